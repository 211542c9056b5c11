/*
 * Writes a text file of test vectors, in which each line holds one character per signal column for
 * the level to drive or expect. The setters change a table of column states and mostly add a
 * comment line, and a vector is a snapshot of that table, written when a setter is told to or when
 * CCLK is toggled. States persist from vector to vector, so a sequence has to clear its own
 * checks. The constructor opens the file and writes the legend, and closing commits it.
 */
#include "cable/ports/CabGenerateVector.h"

#include <cstdio>

namespace {

// Indexed by a column's state number, so the order has to match the state constants.
const char kStateChar[] = {'0', '1', 'L', 'H', 'X'};

// The legend reads downwards: the first column spells CFG0, the second CCLK. D7 stands before D0,
// hence the index kD7 + 7 - bit used for data.
const char* const kHeader[] = {
    "// Sendra Generated Vector file\t\n",
    "//\t\t\t\t\t\t\t\t\n",
    "// Signal Name and Order\t\t\t\n",
    "// CC////DDDDDDDDD\t\t\t\t\n",
    "// FCCPIWO76543210\t\t\t\t\n",
    "// GLSRNRN\t\t\t\t\t\t\n",
    "// 0K OIIE\t\t\t\t\t\t\n",
    "//    GTT\t\t\t\t\t\t\t\n",
    "//    R E\t\t\t\t\t\t\t\n",
    "//    A\t\t\t\t\t\t\t\n",
    "//    M\t\t\t\t\t\t\t\n",
    "//--------------------------------\n",
};

} // namespace

cabGenerateVector::cabGenerateVector(const char* file, bool returnToZero)
{
    // This has to run before ReturnToZero, whose CCLK level it would otherwise wipe out.
    for (int& s : m_states)
        s = kDontCare;
    if (file)
        m_file.Open(file);
    ReturnToZero(returnToZero);
    WriteHeader();
}

cabGenerateVector::~cabGenerateVector()
{
    Close();
}

bool cabGenerateVector::Close()
{
    // False when no file is open. The destructor drops this result, so a caller that needs it must
    // call Close itself.
    return m_file.IsOpen() && m_file.Commit();
}

// Every line end of the file is CR LF.
void cabGenerateVector::Text(const char* text)
{
    std::FILE* out = m_file.Stream();
    if (!out)
        return;
    for (const char* c = text; *c; ++c) {
        if (*c == '\n')
            std::fputc('\r', out);
        std::fputc(*c, out);
    }
}

void cabGenerateVector::WriteHeader()
{
    for (const char* line : kHeader)
        Text(line);
}

void cabGenerateVector::WriteVector()
{
    char line[kColumns + 2];
    // The state is used directly as an index, so callers of SetReadData(int), which stores its
    // argument as given, must pass a state constant.
    for (int i = 0; i < kColumns; ++i)
        line[i] = kStateChar[m_states[i]];
    line[kColumns] = '\n';
    line[kColumns + 1] = '\0';
    Text(line);
}

// The mode can be turned on here but not off, as false changes nothing. With it on, the clock
// setters leave the CCLK column high and one vector stands for a whole clock.
void cabGenerateVector::ReturnToZero(bool flag)
{
    if (!flag)
        return;
    m_returnToZero = true;
    m_states[kCclk] = kDriveHigh;
}

void cabGenerateVector::SetControl(Column column, int state, const char* low, const char* high, const char* dontCare,
                                   bool write)
{
    // A state outside these three, such as an expect state, adds no comment and leaves the column
    // alone, yet write still puts out a vector with the earlier state.
    const char* comment = state == kDriveLow    ? low
                          : state == kDriveHigh ? high
                          : state == kDontCare  ? dontCare
                                                : nullptr;
    if (comment) {
        Text(comment);
        m_states[column] = state;
    }
    if (write)
        WriteVector();
}

void cabGenerateVector::SetCS0B(int state, bool write)
{
    SetControl(kCs, state, "// /CS LOW\t\t\t\t\n", "// /CS HIGH\t\t\t\t\n", "// /CS X\t\t\t\t\n", write);
}
void cabGenerateVector::SetCFG0(int state, bool write)
{
    SetControl(kCfg0, state, "// CFG0 LOW\t\t\t\t\n", "// CFG0 HIGH\t\t\t\t\n", "// CFG0 X\t\t\t\t\n", write);
}
void cabGenerateVector::SetINITB(int state, bool write)
{
    SetControl(kInit, state, "// /INIT LOW\t\t\t\t\n", "// /INIT HIGH\t\t\t\t\n", "// /INIT X\t\t\t\t\n", write);
}
void cabGenerateVector::SetDONE(int state, bool write)
{
    SetControl(kDone, state, "// DONE LOW\t\t\t\t\n", "// DONE HIGH\t\t\t\t\n", "// DONE X\t\t\t\t\n", write);
}
void cabGenerateVector::SetWRITEB(int state, bool write)
{
    SetControl(kWrite, state, "// /WRITE LOW\t\t\t\t\n", "// /WRITE HIGH\t\t\t\t\n", "// /WRITE X\t\t\t\t\n", write);
}
void cabGenerateVector::SetPROGRAMB(int state, bool write)
{
    SetControl(kProgram, state, "// /PROGRAM LOW\t\t\t\t\n", "// /PROGRAM HIGH\t\t\t\t\n", "// /PROGRAM X\t\t\t\t\n",
               write);
}

void cabGenerateVector::SetDataColumn(int bit, bool value, bool write)
{
    m_states[kD7 + 7 - bit] = value ? kDriveHigh : kDriveLow;
    if (write)
        WriteVector();
}

void cabGenerateVector::SetD0(bool v, bool w)
{
    SetDataColumn(0, v, w);
}
void cabGenerateVector::SetD1(bool v, bool w)
{
    SetDataColumn(1, v, w);
}
void cabGenerateVector::SetD2(bool v, bool w)
{
    SetDataColumn(2, v, w);
}
void cabGenerateVector::SetD3(bool v, bool w)
{
    SetDataColumn(3, v, w);
}
void cabGenerateVector::SetD4(bool v, bool w)
{
    SetDataColumn(4, v, w);
}
void cabGenerateVector::SetD5(bool v, bool w)
{
    SetDataColumn(5, v, w);
}
void cabGenerateVector::SetD6(bool v, bool w)
{
    SetDataColumn(6, v, w);
}
void cabGenerateVector::SetD7(bool v, bool w)
{
    SetDataColumn(7, v, w);
}

void cabGenerateVector::SetCCLK(bool write)
{
    Text("// CCLK HIGH\t\t\t\t\n");
    if (!m_returnToZero)
        m_states[kCclk] = kDriveHigh;
    if (write)
        WriteVector();
}

void cabGenerateVector::UnSetCCLK(bool write)
{
    Text("// CCLK LOW\t\t\t\t\n");
    if (!m_returnToZero)
        m_states[kCclk] = kDriveLow;
    if (write)
        WriteVector();
}

void cabGenerateVector::SetCheck(Column column, int state, const char* high, const char* low, bool write)
{
    // A check shares its column with SetINITB or SetDONE, so it stays in later vectors until one
    // of them, or another check, replaces it.
    const char* comment = state == kExpectHigh ? high : state == kExpectLow ? low : nullptr;
    if (comment) {
        Text(comment);
        m_states[column] = state;
    }
    if (write)
        WriteVector();
}

void cabGenerateVector::GetINITR(int state, bool write)
{
    SetCheck(kInit, state, "// Check /INIT to be HIGH\t\t\t\t\t\n", "// Check /INIT to be LOW\t\t\t\t\t\n", write);
}

void cabGenerateVector::GetDONER(int state, bool write)
{
    SetCheck(kDone, state, "// Check DONE to be HIGH\t\t\t\t\t\n", "// Check DONE to be LOW\t\t\t\t\t\n", write);
}

void cabGenerateVector::ToggleCCLK(int count)
{
    for (int i = 0; i < count; ++i) {
        if (m_returnToZero) {
            WriteVector();
            continue;
        }
        // Two flips give two vectors and restore a low or high start level. A don't-care start
        // counts as not low, so it goes low, then high, and stays high.
        for (int half = 0; half < 2; ++half) {
            m_states[kCclk] = m_states[kCclk] == kDriveLow ? kDriveHigh : kDriveLow;
            WriteVector();
        }
    }
}

void cabGenerateVector::SetData(uint8_t byte)
{
    for (int bit = 0; bit < 8; ++bit)
        m_states[kD7 + 7 - bit] = (byte >> bit) & 1 ? kDriveHigh : kDriveLow;
}

// A mask bit of 1 means compare: expected 0xA5 with mask 0xF0 checks D7 to D4 for high, low, high,
// low and leaves D3 to D0 as don't care.
void cabGenerateVector::SetReadData(uint8_t expected, uint8_t mask)
{
    for (int bit = 0; bit < 8; ++bit) {
        const bool care = (mask >> bit) & 1;
        m_states[kD7 + 7 - bit] = !care ? kDontCare : ((expected >> bit) & 1) ? kExpectHigh : kExpectLow;
    }
}

void cabGenerateVector::SetReadData(int state)
{
    for (int bit = 0; bit < 8; ++bit)
        m_states[kD7 + bit] = state;
}

void cabGenerateVector::WriteCPUData(uint8_t byte)
{
    Text("// Write Data\t\t\t\t\n");
    SetData(byte);
    ToggleCCLK(1);
}

void cabGenerateVector::WriteCPUDataArray(const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return;
    Text("// Start Write Data Array\t\t\t\t\n");
    for (uint8_t b : bytes) {
        SetData(b);
        ToggleCCLK(1);
    }
    Text("// End Write Data Array\t\t\t\t\n");
}

void cabGenerateVector::WriteCPUReadArray(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& mask)
{
    if (expected.empty() || mask.empty())
        return;
    Text("// Begin Write Read Array\t\t\t\t\n");
    // The shorter vector sets the length: four expected bytes with three mask bytes give three
    // checks.
    for (size_t i = 0; i < expected.size() && i < mask.size(); ++i) {
        SetReadData(expected[i], mask[i]);
        ToggleCCLK(1);
    }
    // Keeps the last byte's checks out of the next vector written.
    SetReadData(kDontCare);
    Text("// End Write Read Array\t\t\t\t\n");
}

void cabGenerateVector::InitializeCPU()
{
    Text("// Begin Initialization\t\t\t\t\n");
    SetPROGRAMB(kDriveHigh, false);
    SetWRITEB(kDriveHigh, false);
    SetCS0B(kDriveHigh, false);
    SetINITB(kDontCare, false);
    SetDONE(kDontCare, false);
    SetCFG0(kDriveLow, false);
    // Starting from low, the 0xFF write below gives a high and then a low vector, or a single one
    // in return-to-zero mode.
    UnSetCCLK(false);
    WriteCPUData(0xFF);
    Text("// End Initialization\t\t\t\t\n");
}

// The checks expect what the device does: /INIT and DONE low while
// /PROGRAM is low, /INIT high once it is released (the levels the cable's
// own reset sequence waits for).
void cabGenerateVector::ResetProgram()
{
    // The setters pass write as false, so each group of settings first shows in the clock after
    // it. The eight clocks make sixteen vectors, or eight in return-to-zero mode.
    Text("// Begin Reset Program\t\t\t\t\t\n");
    SetWRITEB(kDriveHigh, false);
    SetCS0B(kDriveHigh, false);
    SetCFG0(kDriveLow, false);
    SetINITB(kDontCare, false);
    SetDONE(kDontCare, false);
    ToggleCCLK(1);
    WriteCPUData(0xFF);
    SetPROGRAMB(kDriveLow, false);
    ToggleCCLK(1);
    GetINITR(kExpectLow, false);
    ToggleCCLK(1);
    GetDONER(kExpectLow, false);
    ToggleCCLK(1);
    SetPROGRAMB(kDriveHigh, false);
    ToggleCCLK(1);
    GetINITR(kExpectHigh, false);
    ToggleCCLK(1);
    // Until here DONE is still expected low, even in the vectors that expect /INIT high, so both
    // checks are cleared before the device is selected.
    SetDONE(kDontCare, false);
    SetINITB(kDontCare, false);
    SetCS0B(kDriveLow, false);
    SetWRITEB(kDriveLow, false);
    ToggleCCLK(1);
    Text("// End Reset Program\t\t\t\t\t\n");
}

void cabGenerateVector::ResetRead()
{
    Text("// Begin Reset Read\t\t\t\t\t\n");
    SetCS0B(kDriveHigh, false);
    SetCFG0(kDriveLow, false);
    SetINITB(kDontCare, false);
    SetDONE(kDontCare, false);
    SetPROGRAMB(kDriveHigh, false);
    SetWRITEB(kDriveLow, false);
    ToggleCCLK(1);
    // Reading back expects a device that is already configured, so DONE must be high.
    GetDONER(kExpectHigh, false);
    ToggleCCLK(1);
    SetDONE(kDontCare, false);
    // /WRITE is high for three clocks before /CS falls, so the device is selected with /WRITE
    // already at its read level.
    SetWRITEB(kDriveHigh, false);
    ToggleCCLK(3);
    SetCS0B(kDriveLow, false);
    ToggleCCLK(1);
    Text("// End Reset Read\t\t\t\t\t\n");
}
