#pragma once

// The CPU cable front: one CPU-parallel cable object and the operations the
// engine and the programs run on it: JTAG pins for the pin layer, bytes and
// clocks for the byte-mode shift, and whole configuration, read-back and
// verify runs from data files, also written as vector files.

#include <cstdint>
#include <string>
#include <vector>

#include "cable/CpuCableFront.h"
#include "cable/ports/CabCpuCable.h"

namespace cablelink {

class CpuFront final : public CpuCableFront {
public:
    // ---- What the engine calls ----
    void SetOS(bool nt) override { m_cable.SetNT(nt); }
    void SetPin(unsigned char code, unsigned char level) override;
    unsigned char ReadTdo() override;
    int ReadCeo() override;
    void BufferAccess() override { m_cable.nCPUBufferAccess(); }
    void WriteByte(unsigned char byte) override { m_cable.WriteCPUData(byte); }
    unsigned char ReadByte() override { return m_cable.ReadCPUDataByte(true); }
    void ClockTck() override { m_cable.ToggleTCK(1); }

    // ---- The cable ----
    void SetPort(short port);
    bool Detect(short port);
    // Power present: the cable is initialised for the process mode.
    bool DetectVcc(short port);
    bool IsNT() const { return m_cable.IsNT(); }
    void SetProcessMode(bool cpu);
    bool CpuMode() const { return m_cpuMode; }
    cabCPUCableInterface& Cable() { return m_cable; }

    // ---- Runs ----
    int WriteDataArray(const std::vector<uint8_t>& bytes);
    // 1024 bytes of read-back as hexadecimal text into `file`; the result
    // of the read-back reset (1).
    int ReadBackDump(const std::string& file);
    // "Program" configures the device with the data file, "Read" reads back
    // as many bytes as the file holds into `bytes`; others only read the file.
    int Process(const char* dataFile, const char* operation, std::vector<uint8_t>& bytes);
    // "Verify": the read-back compared with the data file where the mask
    // file's bytes are not 0; a difference is logged and gives kCablePortMode.
    int Verify(const char* dataFile, const char* maskFile, const char* operation, const char* logFile);
    int ProgramVector(const char* vectorFile, const char* dataFile, bool returnToZero);
    int ReadVector(const char* vectorFile, const char* dataFile, const char* maskFile, bool returnToZero);

    // A data file's bytes, each bit-reversed (bit 7 becomes bit 0): false for
    // no name, a file that does not read, or an empty file.
    static bool ReadDataFile(const char* name, std::vector<uint8_t>& bytes);

private:
    int Configure(const std::vector<uint8_t>& bytes);

    cabCPUCableInterface m_cable;
    bool m_cpuMode = false;
};

} // namespace cablelink
