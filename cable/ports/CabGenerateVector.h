#pragma once

// The CPU-parallel cable's configuration and read-back sequences written as
// a text vector file instead of driving the cable: one column per cable
// signal, one line per clock state, a comment line before each step. Lines
// end in CR LF. The file is written beside its target and renamed over it
// when the writer is closed, so a failed run never leaves half a file.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/filewriter/AtomicFile.h"

class cabGenerateVector {
public:
    // Column states.
    enum : int {
        kDriveLow = 0,
        kDriveHigh = 1,
        kExpectLow = 2,
        kExpectHigh = 3,
        kDontCare = 4,
    };

    // Opens the file (see IsOpen) and writes the header. With returnToZero
    // the CCLK column stays 1 and each clock is one line.
    cabGenerateVector(const char* file, bool returnToZero);
    // Closes the file as Close does.
    virtual ~cabGenerateVector();
    cabGenerateVector(const cabGenerateVector&) = delete;
    cabGenerateVector& operator=(const cabGenerateVector&) = delete;

    // False when the file could not be created: nothing is ever written then.
    bool IsOpen() const { return m_file.IsOpen(); }
    const std::string& GetError() const { return m_file.GetError(); }
    // Puts the written file in place of the target; false when it could not
    // be written (the target is left as it was).
    bool Close();

    void ReturnToZero(bool flag);

    // (state 0, 1 or 4; write): the comment, then the column; other states
    // change nothing. With write, a vector line follows.
    void SetCS0B(int state, bool write);
    void SetCFG0(int state, bool write);
    void SetINITB(int state, bool write);
    void SetDONE(int state, bool write);
    void SetWRITEB(int state, bool write);
    void SetPROGRAMB(int state, bool write);
    void SetD0(bool value, bool write);
    void SetD1(bool value, bool write);
    void SetD2(bool value, bool write);
    void SetD3(bool value, bool write);
    void SetD4(bool value, bool write);
    void SetD5(bool value, bool write);
    void SetD6(bool value, bool write);
    void SetD7(bool value, bool write);
    void SetCCLK(bool write);
    void UnSetCCLK(bool write);
    // (state 3 expect high, 2 expect low; write).
    void GetINITR(int state, bool write);
    void GetDONER(int state, bool write);
    void ToggleCCLK(int count);

    void WriteCPUData(uint8_t byte);
    void WriteCPUDataArray(const std::vector<uint8_t>& bytes);
    // Each byte as expected levels where its mask byte has a 1, else don't
    // care; stops at the shorter vector.
    void WriteCPUReadArray(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& mask);

    void InitializeCPU();
    void ResetProgram();
    void ResetRead();

    void WriteHeader();

protected:
    void WriteVector();
    void SetData(uint8_t byte);
    void SetReadData(uint8_t expected, uint8_t mask);
    void SetReadData(int state);

private:
    enum Column : int { kCfg0, kCclk, kCs, kProgram, kInit, kWrite, kDone, kD7 };
    static constexpr int kColumns = 15;

    void Text(const char* text);
    void SetControl(Column column, int state, const char* low, const char* high, const char* dontCare, bool write);
    void SetCheck(Column column, int state, const char* high, const char* low, bool write);
    void SetDataColumn(int bit, bool value, bool write);

    platform::AtomicFile m_file;
    int m_states[kColumns];
    bool m_returnToZero = false;
};
