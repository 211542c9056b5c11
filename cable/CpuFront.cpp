// The CPU cable front and its exported functions.

#include "cable/CpuFront.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "base/FileDoor.h"
#include "base/WholeFile.h"
#include "cable/BitOrder.h"
#include "cable/Engine.h"
#include "cable/ports/CabGenerateVector.h"
#include "platform/filewriter/AtomicFile.h"

namespace cablelink {

namespace {

constexpr int kDoneWait = 256;
constexpr int kInitLowWait = 256;
constexpr int kInitHighWait = 2000;
constexpr int kReadbackCount = 2000;
constexpr int kStartupTries = 32;
constexpr int kDumpBytes = 1024;
constexpr int kDumpLine = 40;

} // namespace

bool CpuFront::ReadDataFile(const char* name, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    std::string text;
    if (!name || bkit::ReadRegularFile(name, text, bkit::kMaxDataFile) != bkit::WholeFile::kRead)
        return false;
    try {
        bytes.assign(text.begin(), text.end());
    } catch (const std::bad_alloc&) {
        bytes.clear();
        return false;
    }
    for (uint8_t& b : bytes)
        b = ReverseBits(b);
    return !bytes.empty();
}

void CpuFront::SetPin(unsigned char code, unsigned char level)
{
    if (m_cpuMode)
        return;
    switch (code) {
    case kPinTdi: m_cable.SetTDI(level == 1, true); break;
    case kPinTck:
        if (level)
            m_cable.SetTCK(true);
        else
            m_cable.UnsetTCK(true);
        break;
    case kPinTms: m_cable.SetTMS(level == 1, true); break;
    default: break;
    }
}

unsigned char CpuFront::ReadTdo()
{
    return (!m_cpuMode && m_cable.ReadTDO(true)) ? 1 : 0;
}

int CpuFront::ReadCeo()
{
    return m_cable.GetDONER(true) ? 1 : 0;
}

void CpuFront::SetPort(short port)
{
    if (port != 0)
        m_cable.port = static_cast<uint16_t>(port);
}

bool CpuFront::Detect(short port)
{
    SetPort(port);
    return m_cable.DetectCable();
}

bool CpuFront::DetectVcc(short port)
{
    SetPort(port);
    if (!m_cable.DetectVCC())
        return false;
    if (m_cpuMode)
        m_cable.InitializeCPU();
    else
        m_cable.InitializeJTAG();
    return true;
}

void CpuFront::SetProcessMode(bool cpu)
{
    m_cpuMode = cpu;
    if (cpu)
        m_cable.InitializeCPU();
    else
        m_cable.InitializeJTAG();
}

int CpuFront::WriteDataArray(const std::vector<uint8_t>& bytes)
{
    if (m_cpuMode)
        m_cable.WriteCPUDataArray(bytes);
    return kCableOk;
}

int CpuFront::ReadBackDump(const std::string& file)
{
    platform::AtomicFile out;
    // The read-back runs even when the dump cannot be written.
    const bool writing = out.Open(file);
    m_cable.InitializeCPU();
    const bool reset = m_cable.ResetReadback(kReadbackCount);
    for (int i = 0; i < kDumpBytes; ++i) {
        const uint8_t b = ReverseBits(m_cable.ReadCPUDataByte(true));
        if (writing) {
            std::fprintf(out.Stream(), "%.2X", b);
            if ((i + 1) % kDumpLine == 0)
                std::fputs("\r\n", out.Stream());
        }
    }
    if (writing && !out.Commit())
        Current().Log().Problem("The read-back dump \"" + file + "\" cannot be written: " + out.GetError());
    m_cable.InitializeCPU();
    return reset ? 1 : 0;
}

int CpuFront::Configure(const std::vector<uint8_t>& bytes)
{
    m_cable.InitializeCPU();
    if (!m_cable.ResetProgram(kDoneWait, kInitLowWait, kInitHighWait))
        return kCableFailed;
    m_cable.WriteCPUDataArray(bytes);
    bool init = false;
    for (int i = 0; i < kStartupTries && !init; ++i) {
        init = m_cable.GetINITR(true);
        if (!init)
            m_cable.ToggleCCLK(1);
    }
    if (!init)
        return kCpuInitStayedLow;
    m_cable.SetDONE(true, true);
    bool done = false;
    for (int i = 0; i < kStartupTries && !done; ++i) {
        done = m_cable.GetDONER(true);
        if (!done)
            m_cable.ToggleCCLK(1);
    }
    if (!done)
        return kCpuDoneStayedLow;
    m_cable.SetCS0B(true, true);
    return kCableOk;
}

int CpuFront::Process(const char* dataFile, const char* operation, std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> data;
    if (!ReadDataFile(dataFile, data))
        return kCableFailed;
    const std::string op = operation ? operation : "";
    if (op == "Program")
        return Configure(data);
    if (op != "Read")
        return kCableOk;
    m_cable.ResetReadback(kReadbackCount);
    for (size_t i = 0; i < data.size(); ++i)
        bytes.push_back(ReverseBits(m_cable.ReadCPUDataByte(true)));
    m_cable.InitializeCPU();
    return kCableOk;
}

// The read-back is compared in the file's own bit order: a byte read from
// the port, reversed, against the file's byte as it stands.
int CpuFront::Verify(const char* dataFile, const char* maskFile, const char* operation, const char* logFile)
{
    std::vector<uint8_t> data;
    std::vector<uint8_t> mask;
    if (!ReadDataFile(dataFile, data) || !ReadDataFile(maskFile, mask))
        return kCableFailed;
    if (!operation || std::strcmp(operation, "Verify") != 0)
        return kCableOk;
    // One mask byte per data byte: a shorter mask leaves bytes unjudged.
    if (mask.size() < data.size()) {
        Current().Log().Problem("The mask file is shorter than the data file.");
        return kCableFailed;
    }
    m_cable.ResetReadback(kReadbackCount);
    for (size_t i = 0; i < data.size(); ++i) {
        const uint8_t got = ReverseBits(m_cable.ReadCPUDataByte(true));
        const uint8_t expected = ReverseBits(data[i]);
        if (mask[i] == 0 || got == expected)
            continue;
        m_cable.InitializeCPU();
        std::FILE* log = logFile ? bkit::OpenForWriting(logFile, "a", bkit::WritePermit::Log("")) : nullptr;
        if (!log)
            return kCableFailed;
        std::fprintf(log, "\nError Byte %zu: Expected 0x%.2X Read 0x%.2X\n", i + 1, expected, got);
        const bool written = std::fclose(log) == 0;
        return written ? kCablePortMode : kCableFailed;
    }
    m_cable.InitializeCPU();
    return kCableOk;
}

int CpuFront::ProgramVector(const char* vectorFile, const char* dataFile, bool returnToZero)
{
    std::vector<uint8_t> data;
    if (!ReadDataFile(dataFile, data))
        return kCableFailed;
    cabGenerateVector writer(vectorFile, returnToZero);
    if (!writer.IsOpen())
        return kCableFailed;
    writer.InitializeCPU();
    writer.ResetProgram();
    writer.WriteCPUDataArray(data);
    writer.GetINITR(cabGenerateVector::kExpectHigh, false);
    writer.ToggleCCLK(1);
    writer.GetDONER(cabGenerateVector::kExpectHigh, false);
    writer.ToggleCCLK(1);
    writer.SetINITB(cabGenerateVector::kDontCare, false);
    writer.SetDONE(cabGenerateVector::kDontCare, false);
    writer.SetCS0B(cabGenerateVector::kDriveLow, false);
    writer.ToggleCCLK(1);
    return writer.Close() ? kCableOk : kCableFailed;
}

int CpuFront::ReadVector(const char* vectorFile, const char* dataFile, const char* maskFile, bool returnToZero)
{
    std::vector<uint8_t> data;
    std::vector<uint8_t> mask;
    if (!ReadDataFile(dataFile, data) || !ReadDataFile(maskFile, mask) || mask.size() < data.size())
        return kCableFailed;
    cabGenerateVector writer(vectorFile, returnToZero);
    if (!writer.IsOpen())
        return kCableFailed;
    writer.InitializeCPU();
    writer.ResetRead();
    writer.WriteCPUReadArray(data, mask);
    writer.SetCS0B(cabGenerateVector::kDriveHigh, false);
    writer.GetDONER(cabGenerateVector::kExpectHigh, false);
    writer.ToggleCCLK(1);
    return writer.Close() ? kCableOk : kCableFailed;
}

} // namespace cablelink

using cablelink::Current;

namespace {

cablelink::CpuFront& Front()
{
    return Current().OwnCpuFront();
}

} // namespace

void fnSendroCableSetPort(short port)
{
    Front().SetPort(port);
}
bool fnSendroCableDetect(short port)
{
    return Front().Detect(port);
}
bool fnSendroVCCDetect(short port)
{
    return Front().DetectVcc(port);
}
bool fnCPUCableGetOS()
{
    return Front().IsNT();
}
void fnCPUCableSetOS(bool nt)
{
    Front().SetOS(nt);
}
void fnSendroSetProcessMode(bool cpu)
{
    Front().SetProcessMode(cpu);
}
void fnSendroCableSetPin(unsigned char pin, unsigned char level)
{
    Front().SetPin(pin, level);
}
unsigned char fnSendroReadTDO()
{
    return Front().ReadTdo();
}
int fnSendroReadCEO()
{
    return Front().ReadCeo();
}
void nfnSendroBufferAccess()
{
    Front().BufferAccess();
}
int fnWriteCPUDataArray(std::vector<unsigned char>& bytes)
{
    return Front().WriteDataArray(bytes);
}
int fnCPUWriteByte(unsigned char byte)
{
    Front().WriteByte(byte);
    return kCableOk;
}
unsigned char fnCPUReadByte()
{
    return Front().ReadByte();
}
void fnCPUClock()
{
    Front().ClockTck();
}
int fnCPUReadByteArray()
{
    return Front().ReadBackDump(Current().State().cpuReadBackFile);
}
int fnProcessByteArray(const char* dataFile, const char* operation, std::vector<unsigned char>& bytes)
{
    return Front().Process(dataFile, operation, bytes);
}
int fnProcessByteArray(const char* dataFile, const char* maskFile, const char* operation, std::vector<unsigned char>&,
                       const char* logFile)
{
    return Front().Verify(dataFile, maskFile, operation, logFile);
}
int fnGenerateProgramVector(const char* vectorFile, const char* dataFile, bool returnToZero)
{
    return Front().ProgramVector(vectorFile, dataFile, returnToZero);
}
int fnGenerateReadVector(const char* vectorFile, const char* dataFile, const char* maskFile, bool returnToZero)
{
    return Front().ReadVector(vectorFile, dataFile, maskFile, returnToZero);
}
void fnSetCPUReadBackFile(const char* path)
{
    Current().State().cpuReadBackFile = (path && *path) ? path : "out.tst";
}
