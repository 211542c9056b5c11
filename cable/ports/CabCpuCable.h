#pragma once

// cpucable: the CPU-parallel cable as register images and signals.
//
// The cable carries three latches behind the port's data register (the CPU
// data byte D0-D7, the CPU control lines, the JTAG lines); the port's
// control register picks the latch, turns the data lines around and carries
// the configuration clock CCLK, and the status register returns the board's
// feedback lines. Setting a signal changes the image of its register;
// writing pushes the image to the port through the select sequence that
// register needs. Port access goes through LptGate: its driver queue when the
// NT flag is set, else register by register.

#include <cstdint>
#include <vector>

// One register or latch as last written (image) or read (read value), with
// the mark of a change since the setter before and the flag that lets writes
// of an unchanged image be skipped.
struct cabRegisterImage {
    uint8_t read = 0;
    uint8_t image = 0;
    bool changed = false;
    bool optimise = false;
};

// The port part: where the cable is and how it is reached.
class cabParallelPortCPUCable {
public:
    cabParallelPortCPUCable() = default;
    virtual ~cabParallelPortCPUCable() = default;

    // True when status bit 7 follows data bit 7 (the cable's loop-back).
    bool DetectCable();
    // Status bit 3: the target has power.
    bool DetectVCC();
    // Sends what the driver queue holds (NT flag only).
    void nCPUBufferAccess();

    void SetNT(bool nt) { m_nt = nt; }
    bool IsNT() const { return m_nt; }

    // The base I/O address; callers write it directly.
    uint16_t port = 0x378;

protected:
    void WriteRegister(uint16_t address, uint8_t value);
    // 0 to 255, or negative when the port cannot be read.
    int ReadRegister(uint16_t address);
    // The driver is open and its queue made (NT flag); false when it cannot be.
    bool PrepareDriver();
    bool OpenDriver();

    uint16_t Data() const { return port; }
    uint16_t Status() const { return static_cast<uint16_t>(port + 1); }
    uint16_t Control() const { return static_cast<uint16_t>(port + 2); }

private:
    bool m_nt = false;
};

// The port's control register: the latch select, the data direction, CCLK.
class cabCPUCableCommonControl : public cabParallelPortCPUCable {
public:
    // Each setter takes `write`: when true the whole control image is
    // written to the control register at once, whatever the marks say.
    void SetReadCable(bool write);
    void SetWriteCable(bool write);
    void SetCPU(bool write);
    void SetJTAG(bool write);
    void SetCPUData(bool write);
    void SetCPUControl(bool write);
    void SetPortIn(bool write);
    void SetPortOut(bool write);
    // count pulses of CCLK, three control writes each (low, high, low).
    void ToggleClock(int count);

    bool IsReadCable() const;
    bool IsWriteCable() const;
    bool IsCPU() const;
    bool IsJTAG() const;
    bool IsCPUData() const;
    bool IsCPUControl() const;
    bool IsPortIn() const;
    bool IsPortOut() const;

    void SetOptimizeCommonControl(bool on) { m_control.optimise = on; }

protected:
    void ChangeControl(uint8_t bit, bool set, bool write);
    void WriteControl();
    // Writes the control image unless optimisation lets an unchanged one pass.
    void WriteControlIfNeeded();
    void PulseClock();

    cabRegisterImage m_control;
};

// The whole cable: the port part, the six register images and every signal.
class cabCPUCableInterface : public cabCPUCableCommonControl {
public:
    cabCPUCableInterface() = default;

    // ---- Signals (value, write): the image changes; with write the
    // register is written through its select sequence. ----
    void SetD0(bool value, bool write);
    void SetD1(bool value, bool write);
    void SetD2(bool value, bool write);
    void SetD3(bool value, bool write);
    void SetD4(bool value, bool write);
    void SetD5(bool value, bool write);
    void SetD6(bool value, bool write);
    void SetD7(bool value, bool write);
    void SetCS0B(bool value, bool write);
    void SetCS1B(bool value, bool write);
    void SetWRITEB(bool value, bool write);
    void SetPROGRAMB(bool value, bool write);
    void SetCFG0(bool value, bool write);
    void SetCFG1(bool value, bool write);
    // DONE and /INIT are open-drain: true releases the line, false pulls it low.
    void SetDONE(bool value, bool write);
    void SetINITB(bool value, bool write);
    void SetTDI(bool value, bool write);
    void SetTMS(bool value, bool write);
    void SetCableEn(bool value, bool write);
    void SetTCK(bool write);
    void UnsetTCK(bool write);
    // CCLK high / low (the control bit is inverted).
    void SetCCLK(bool write);
    void UnSetCCLK(bool write);

    void SetOptimizeCPUData(bool on) { m_data.optimise = on; }
    void SetOptimizeCPUControl(bool on) { m_cpuControl.optimise = on; }
    void SetOptimizeJTAGControl(bool on) { m_jtag.optimise = on; }

    // ---- Register writes and reads ----
    void WriteCPUData2Port();
    void WriteCPUControl2Port();
    void ReadCPUDataFromPort();
    void ReadCPUCtrlFromPort();
    uint8_t SampleCPUData();
    uint8_t ReadCPUDataByte(bool read);
    // count bytes from the data port, each sampled after its own CCLK.
    void ReadCPUDataArray(int count, std::vector<uint8_t>& bytes);
    // CFG0 as the CPU control latch reads back; without read, from the
    // last such read.
    bool GetCFG0(bool read);
    bool GetINITR(bool release);
    bool GetDONER(bool release);
    void ReadJTAGPort();
    bool ReadTDO(bool read);
    void WriteCPUData(uint8_t byte);
    void WriteCPUDataArray(const std::vector<uint8_t>& bytes);
    void ToggleCCLK(int count);
    void ToggleTCK(int count);

    // ---- Sequences ----
    void InitializeCPU();
    void InitializeJTAG();
    // Pulses /PROGRAM and waits, CCLK by CCLK, for /INIT low, DONE low and
    // /INIT high again; false when a wait runs out of tries. The device is
    // then selected for writing.
    bool ResetProgram(int doneWait, int initLowWait, int initHighWait);
    // Selects the device for reading. The count is not used.
    bool ResetReadback(int count);

    virtual bool WaitForRelease();

    // Images, for tests and diagnostics.
    uint8_t DataImage() const { return m_data.image; }
    uint8_t CpuControlImage() const { return m_cpuControl.image; }
    uint8_t JtagImage() const { return m_jtag.image; }
    uint8_t ControlImage() const { return m_control.image; }

private:
    void SetDataBit(uint8_t bit, bool set, bool write);
    void SetControlLatchBit(uint8_t bit, bool set, bool write);
    void SetJtagBit(uint8_t bit, bool set, bool write);
    void WriteJTAGControl2Port();
    // Brings the control image to CPU data or CPU control selection, the
    // data lines out and the cable writing.
    void PrepareWrite(bool dataLatch, bool write);
    // Up to `tries` tests of the condition, one CCLK after each failed one.
    template <typename Condition>
    bool WaitFor(int tries, Condition condition);

    cabRegisterImage m_data;
    cabRegisterImage m_cpuControl;
    cabRegisterImage m_jtag;
    uint8_t m_feedback = 0; // the status register as sampled for /INIT and DONE
    uint8_t m_tdo = 0;      // the status register as sampled for TDO
    int m_waitCounter = 0;
};
