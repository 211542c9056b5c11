/*
 * Turns a device's boundary register, read from a BSDL file, into an editable grid of pin states,
 * and the edited grid back into a register vector with its mask. InitVectorSet has to come first:
 * it fills the two pin maps, one for data and one for the mask, and takes the grid from a vector
 * file or from BuildGrid. Apply then walks the grid, sends each state through ApplyPort and Drive
 * into the maps, and packs both into bytes. The extension of m_strVectorFile decides where these
 * go: a stored grid, an SVF statement, or, on the page form, hex texts for the device option.
 */
#include "programs/tarkon/generators/bsdl/IoVectorModel.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>

#include "base/TextFormat.h"
#include "bsdl/BScanParser.h"
#include "bsdl/BScanPinMap.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/tarkon/dialogs/diagnostics/IovCodec.h"
#include "programs/tarkon/generators/bsdl/AppBsdlText.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/SvfSupport.h"

namespace iovector {

namespace {

using Grid = widgets::PinGridModel;

// A null name becomes an empty string, so callers may pass what the pin map returns without
// testing it first.
std::string UpperName(const char* name)
{
    return appbsdl::Upper(name ? name : "");
}

// The letters and the number of a ball name: "AA10" gives "AA" and 10.
void SplitBall(const std::string& name, std::string& letters, int& number)
{
    // Letters and digits are gathered separately wherever they stand in the name. A name without
    // digits gives number 0, which BuildGrid then turns into a column labelled "0".
    letters.clear();
    std::string digits;
    for (char c : name) {
        if (std::isalpha(static_cast<unsigned char>(c)))
            letters += c;
        else if (std::isdigit(static_cast<unsigned char>(c)))
            digits += c;
    }
    number = digits.empty() ? 0 : std::atoi(digits.c_str());
}

// Mirrors the bit order of one byte: 0x80 becomes 0x01 and 0x13 becomes 0xC8. The packed register
// holds its lowest cell in the top bit of a byte, while the hex texts want it in the lowest bit.
unsigned char Reversed(unsigned char b)
{
    unsigned char r = 0;
    for (int j = 0; j < 8; ++j)
        if (b & (0x80 >> j))
            r = static_cast<unsigned char>(r | (1u << j));
    return r;
}

bool HasExtension(const std::string& path, const char* ext)
{
    return appbsdl::ContainsNoCase(path, ext);
}

} // namespace

IoVectorModel::IoVectorModel(tarkon::ShellContext& context, Form form) : m_context(context), m_form(form) {}

IoVectorModel::~IoVectorModel() = default;

// The page wording is used only on the page form and only when one is given; otherwise both forms
// show dialogText.
void IoVectorModel::Fail(const char* dialogText, const char* pageText)
{
    const char* text = m_form == Form::kPage && pageText ? pageText : dialogText;
    DisplayMessageBox(m_context, std::string(text) + "\r\n");
}

bool IoVectorModel::LegendShowsDefault() const
{
    return m_form == Form::kDialog ? m_strIOState != "Dynamic IO" : m_strIOState == "Custom";
}

// Prepares the maps and the grid, and has to succeed before Apply can do anything. The order of
// the steps matters: the dialog's vector file can cancel the preload, the mask map supplies the
// length that checks the preload, and BuildGrid needs the finished pin map.
IoVectorModel::Start IoVectorModel::InitVectorSet()
{
    m_fromFile = false;
    // Stored bits count only in mode 3. From here until Apply, m_nBitLength is the length of that
    // stored vector, not yet of the register just read.
    m_preload = m_nPreloadMode == 3 && !m_aPreloadBits.empty();
    // The vector file's grid. A file of another version or cut short is
    // refused, told and left for the BSDL file's own grid: its grid would
    // give a vector of zeros.
    enum class Vectors { kNone, kForeign, kRead, kFailed };
    const auto readVectorFile = [this] {
        widgets::PinGridFile file;
        const dialogs::IovCodec::ReadResult r = dialogs::IovCodec::Read(m_strVectorFile, file);
        if (r == dialogs::IovCodec::ReadResult::kForeign) {
            Fail("IO Vector File is not compatibled for this version.\r\nSet to default.");
            return Vectors::kForeign;
        }
        // Any other result is silent: the caller goes on as if no vector file had been named, and
        // the grid is built from the BSDL file.
        if (r != dialogs::IovCodec::ReadResult::kRead)
            return Vectors::kNone;
        m_grid.Load(file);
        m_nPinCount = m_grid.m_nPinCount;
        if (m_nPinCount == 0) {
            Fail("BSDL file is not valid.");
            return Vectors::kFailed;
        }
        return Vectors::kRead;
    };
    // The dialog reads its .iov file first.
    if (m_form == Form::kDialog && HasExtension(m_strVectorFile, ".iov")) {
        const Vectors r = readVectorFile();
        if (r == Vectors::kFailed)
            return Start::kFailed;
        // After a refused file the grid starts from the BSDL file's own values, so the stored bits
        // are dropped as well.
        if (r == Vectors::kForeign)
            m_preload = false;
        m_fromFile = r == Vectors::kRead;
    }
    // The page may be opened before a BSDL file is chosen; this has its own result and shows no
    // message.
    if (m_form == Form::kPage && m_strBsdlFile.empty())
        return Start::kNoBsdl;
    const char* dir = m_context.g_strStartDir.c_str();
    // The same BSDL file is read twice because Apply needs two independent maps of the register,
    // one collecting the values and one marking the cells that count. This first map never
    // receives the stored bits. If its parser cannot be initialised, m_maskMap stays as it was,
    // and the code below tests it before use.
    m_pMaskParser = std::make_unique<BScanParser>();
    if (m_pMaskParser->Initialize(m_strBsdlFile.c_str(), dir) == 0) {
        if (m_pMaskParser->Read() < 0) {
            Fail("BSDL file is not valid.");
            return Start::kFailed;
        }
        m_pMaskParser->CloseFile();
        m_maskMap = m_pMaskParser->GetPinMap();
    }
    m_pBsdlParser = std::make_unique<BScanParser>();
    const bool initialised = m_pBsdlParser->Initialize(m_strBsdlFile.c_str(), dir) == 0;
    if (initialised) {
        // A stored vector of another register length is not this device's.
        const int length = m_maskMap ? m_maskMap->GetBScanLength() : m_nBitLength;
        if (m_preload && length != m_nBitLength) {
            DisplayMessageBox(m_context,
                              base::FormatText("The stored I/O vector has %d cells, the boundary register of this "
                                               "BSDL file %d: its values are not taken.\r\n",
                                               m_nBitLength, length));
            m_preload = false;
        }
        // The stored values go to the parser ahead of Read; CellState later picks the port values
        // up from the resulting map. A missing stored mask is passed as null.
        if (m_preload)
            m_pBsdlParser->SetBSCANBitArray(m_aPreloadBits.data(), m_nBitLength,
                                            m_aPreloadMask.empty() ? nullptr : m_aPreloadMask.data());
        if (m_pBsdlParser->Read() < 0) {
            Fail("BSDL file is not valid.");
            return Start::kFailed;
        }
        m_pBsdlParser->CloseFile();
        m_pinMap = m_pBsdlParser->GetPinMap();
        if (!m_pinMap) {
            Fail("Error Reading BScan Register File.", "Error Reading BScan Register file.");
            return Start::kFailed;
        }
        // The package check is skipped when the package's pin count is not known (zero) or the
        // register is empty; the empty register gets its own message just below.
        if (m_pinMap->GetBScanLength() > 0 && m_nPackagePins > 0 && m_pinMap->GetNumberOfPins() != m_nPackagePins) {
            Fail("Pins Number doesn't match selected device package.");
            return Start::kFailed;
        }
    }
    if (!initialised || !m_pinMap || m_pinMap->GetBScanLength() == 0) {
        Fail("BScan register not found.");
        return Start::kFailed;
    }
    // The page reads its vector file only now, because it compares the file's pin count with the
    // pin map. A file that was not read or was refused leaves m_fromFile false, so the grid is
    // built below and m_nPinCount is set again there.
    if (m_form == Form::kPage && !m_strVectorFile.empty()) {
        const Vectors r = readVectorFile();
        if (r == Vectors::kFailed)
            return Start::kFailed;
        if (r == Vectors::kRead) {
            if (m_nPinCount != m_pinMap->GetNumberOfPins()) {
                Fail("IO Vector file is not valid for this device.");
                return Start::kFailed;
            }
            m_fromFile = true;
        }
    }
    if (!m_fromFile && !BuildGrid())
        return Start::kFailed;
    return Start::kReady;
}

// Builds the grid from the pin map alone. Labels, m_bSequential and m_nPinCount must be in place
// before the cells are filled, since PortAt works from them.
bool IoVectorModel::BuildGrid()
{
    m_grid.Clear();
    m_nPinCount = m_pinMap->GetNumberOfPins();
    if (m_nPinCount == 0) {
        Fail("BSDL File is not valid.", "BSDL file is not valid.");
        return false;
    }
    // One letter in one pin name is enough to treat the package as a ball grid; purely numeric
    // names give the sequential layout.
    bool ballGrid = false;
    for (int n = 1; n <= m_nPinCount && !ballGrid; ++n) {
        const std::string pin = m_pinMap->GetPinName(n) ? m_pinMap->GetPinName(n) : "";
        ballGrid = std::any_of(pin.begin(), pin.end(), [](unsigned char c) { return std::isalpha(c); });
    }
    m_grid.m_bSequential = ballGrid ? 0 : 1;
    m_grid.m_nPinCount = m_nPinCount;
    m_grid.m_strBsdlFile = m_strBsdlFile;
    if (ballGrid) {
        std::set<std::string> letters;
        std::set<int> numbers;
        for (int n = 1; n <= m_nPinCount; ++n) {
            std::string l;
            int number = 0;
            SplitBall(m_pinMap->GetPinName(n) ? m_pinMap->GetPinName(n) : "", l, number);
            letters.insert(l);
            numbers.insert(number);
        }
        std::vector<std::string> rows(letters.begin(), letters.end());
        // Shorter row names come first, so the rows run A, B, Y, AA, AB. The plain order of the
        // set would put AA between A and B.
        std::stable_sort(rows.begin(), rows.end(), [](const std::string& a, const std::string& b) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        // Columns run from the highest number down to the lowest: balls numbered 1 to 3 give the
        // columns 3, 2, 1.
        for (auto it = numbers.rbegin(); it != numbers.rend(); ++it)
            m_grid.AddColumn(std::to_string(*it));
        for (const std::string& r : rows)
            m_grid.AddRow(r);
    } else {
        // Ten pins to a row: 144 pins give 15 rows, the last one labelled "Pins 141 to 144".
        for (int c = 1; c <= 10; ++c)
            m_grid.AddColumn(std::to_string(c));
        for (int first = 1; first <= m_nPinCount; first += 10)
            m_grid.AddRow(base::FormatText("Pins %d to %d", first, std::min(first + 9, m_nPinCount)));
    }
    // Ball grids have positions without a ball, and the last sequential row may be partly empty;
    // such cells get state 0.
    for (int r = 0; r < m_grid.RowCount(); ++r)
        for (int c = 0; c < m_grid.ColumnCount(); ++c) {
            const int port = PortAt(c, r);
            m_grid.SetCellState(c, r, port > 0 ? CellState(port) : 0);
        }
    // Modes 0 and 1 set the whole grid at once, after the cells have received their kinds. In the
    // other modes the states stay as CellState derived them.
    if (m_nPreloadMode == 0)
        m_grid.SetAllStates(Grid::kZero);
    else if (m_nPreloadMode == 1)
        m_grid.SetAllStates(Grid::kHigh);
    return true;
}

// Gives the port number behind a grid cell; a result of zero or less means there is none, and
// callers test for that. In the sequential layout with 144 pins, row 14 and column 3 give 14 * 10
// + 3 + 1 = 144, while column 4 gives 145 and so -1. In a ball grid the row and column labels are
// joined into the pin name, "AA" and "10" into "AA10", so changing how BuildGrid writes labels
// breaks this lookup.
int IoVectorModel::PortAt(int column, int row) const
{
    if (!m_pinMap)
        return -1;
    if (m_grid.m_bSequential) {
        const int port = row * 10 + column + 1;
        return port <= m_nPinCount ? port : -1;
    }
    const std::string name = m_grid.GetRowLabel(row) + m_grid.GetColumnLabel(column);
    return m_pinMap->GetPinNumber(name.c_str());
}

// Chooses the state code for a port when the grid is built. The codes are the ones Drive
// interprets, so an unedited cell leads back to the value it came from: an input with value 1 gets
// table[1][2] = 15, which Drive sets high.
std::uint8_t IoVectorModel::CellState(int port) const
{
    const char* name = m_pinMap->GetPortName(port);
    if (!name)
        return 0;
    const std::string up = UpperName(name);
    const bool cell = m_pinMap->HasBScanCell(port);
    static const std::pair<const char*, std::uint8_t> kinds[] = {{"CLK", Grid::kClock}, {"VCC", Grid::kVcc},
                                                                 {"GND", Grid::kGnd},   {"TDO", Grid::kTdo},
                                                                 {"TDI", Grid::kTdi},   {"TMS", Grid::kTms},
                                                                 {"TCK", Grid::kTck}};
    // Ports without a boundary cell are sorted by parts of their names, and the first match in the
    // list wins. A port that has a cell skips this even if its name contains CLK.
    if (!cell)
        for (const auto& [part, code] : kinds)
            if (up.find(part) != std::string::npos)
                return code;
    // The page's locked port is shown with the TCK code; ApplyPort ignores that state and uses the
    // locked level instead.
    if (m_form == Form::kPage && !m_strLockedPort.empty() && appbsdl::Upper(m_strLockedPort) == up)
        return Grid::kTck;
    if (!cell)
        return Grid::kNoCell;
    // Rows are the port value 0 to 3. Columns are positive pair element, negative pair element,
    // input, output, then the remaining ports with direction 0 and with any other direction. The
    // negative element gets 24 for every value, a code Drive leaves alone. The pair tests come
    // before the type tests, so a pair element that is also an input still lands in column 0 or 1.
    static const std::uint8_t table[4][6] = {
        {26, 24, 16, 20, 14, 3}, {25, 24, 15, 19, 13, 2}, {23, 24, 18, 22, 4, 4}, {23, 24, 16, 20, 14, 14}};
    BScanPinMap& map = *m_pinMap;
    const int value = static_cast<int>(map.GetPortValue(port));
    if (value < 0 || value > 3)
        return Grid::kNoCell;
    int column;
    const PortType type = map.GetPortType(port);
    if (map.IsPositiveElement(port))
        column = 0;
    else if (map.IsNegativeElement(port))
        column = 1;
    else if (type == ePortIn)
        column = 2;
    else if (type == ePortOut)
        column = 3;
    else
        column = map.GetPortDirection(port) == 0 ? 4 : 5;
    return table[value][column];
}

// Writes one state code into the data map and, for the states that count, marks the port in the
// mask map. A bidirectional port is written through its input side, except for codes 2, 3, 25 and
// 26, which write both sides. Codes not listed change neither map.
void IoVectorModel::Drive(int port, std::uint8_t state)
{
    BScanPinMap& map = *m_pinMap;
    const PortType type = map.GetPortType(port);
    const auto d = static_cast<PortType>(map.GetPortDirection(port));
    const bool inout = type == ePortInout;
    // The mark is set for the port's own direction, even where the data of a bidirectional port
    // goes to its input side. Without a mask map only the data is written.
    const auto mark = [&] {
        if (m_maskMap)
            m_maskMap->setPort(port, d, HIGH, true);
    };
    switch (state) {
    // Low without a mark: the value is in the data, but the mask does not claim it.
    case 1: case 17: case 21:
        map.setPort(port, inout ? ePortIn : d, LOW);
        return;
    case 2: case 25: case 3: case 26: {
        // Driven high or low: a bidirectional pin on both its cells.
        const auto level = state == 2 || state == 25 ? HIGH : LOW;
        if (inout) {
            map.setPort(port, ePortIn, level);
            map.setPort(port, ePortOut, level);
        } else {
            map.setPort(port, d, level);
        }
        mark();
        return;
    }
    case 4: case 18: case 22: case 29: case 23:
        map.setPort(port, inout ? ePortIn : d, DONTCARE);
        return;
    case 13: case 15: case 19: case 27:
        map.setPort(port, inout ? ePortIn : d, HIGH);
        mark();
        return;
    case 14: case 16: case 20: case 28:
        map.setPort(port, inout ? ePortIn : d, LOW);
        mark();
        return;
    default:
        return;
    }
}

// Drives one port from its grid state, with two special cases around Drive: the locked port of the
// page and a differential pair that is left alone. Apply calls it only for ports with a boundary
// cell.
void IoVectorModel::ApplyPort(int port, std::uint8_t state)
{
    BScanPinMap& map = *m_pinMap;
    const std::string up = UpperName(map.GetPortName(port));
    if (m_form == Form::kPage && !m_strLockedPort.empty() && appbsdl::Upper(m_strLockedPort) == up) {
        // The locked level overrides whatever the grid holds. Any text other than "L" or "H"
        // leaves the port undriven, so it keeps what the map had after its reset.
        if (m_strLockedLevel == "L")
            Drive(port, Grid::kLow);
        else if (m_strLockedLevel == "H")
            Drive(port, Grid::kHigh);
        return;
    }
    Drive(port, state);
    if (state != Grid::kPairLeave)
        return;
    // D+: the pair is left alone, its negative element with it.
    for (int i = 0; i < m_pBsdlParser->GetDifferentialPairCount(); ++i) {
        const CDifferentialPair* pair = m_pBsdlParser->GetDifferentialPair(i);
        if (!pair || up != pair->GetPositiveElement())
            continue;
        // The negative element is set here because its own grid cell normally holds 24, which
        // Drive ignores. That also makes it irrelevant which of the two cells Apply visits first.
        // The copied pair is later listed in m_strLvds.
        const int negative = map.GetPinNumberwPortName(pair->GetNegativeElement());
        map.setPort(negative, ePortIn, LOW);
        map.setPort(negative, ePortOut, LOW);
        if (m_maskMap)
            m_maskMap->setPort(negative, static_cast<PortType>(map.GetPortDirection(port)), HIGH, true);
        m_aLvdsPairs.push_back(*pair);
        return;
    }
}

// Rebuilds the whole vector from the grid and delivers it in the form the vector file's extension
// asks for. It returns false without a pin map or when an SVF file could not be written; a failed
// .iov write does not change the result.
bool IoVectorModel::Apply()
{
    if (!m_pinMap)
        return false;
    if (m_form == Form::kDialog && HasExtension(m_strVectorFile, ".iov"))
        WriteIov();
    m_pinMap->InitBSCANBitArray();
    if (m_maskMap)
        m_maskMap->InitBSCANBitArray();
    // ApplyPort appends to the pair list, so without this a second Apply would list the pairs
    // twice.
    m_strLvds.clear();
    m_aLvdsPairs.clear();
    for (int r = 0; r < m_grid.RowCount(); ++r)
        for (int c = 0; c < m_grid.ColumnCount(); ++c) {
            const int port = PortAt(c, r);
            if (port > 0 && m_pinMap->HasBScanCell(port))
                ApplyPort(port, m_grid.State(c, r));
        }
    if (!m_aLvdsPairs.empty()) {
        // Two pairs at positions 12, 13 and 40, 41 give "LVDS 2 (12:13,40:41);".
        m_strLvds = base::FormatText("LVDS %d (", static_cast<int>(m_aLvdsPairs.size()));
        for (std::size_t i = 0; i < m_aLvdsPairs.size(); ++i)
            m_strLvds += base::FormatText("%d:%d%s", m_aLvdsPairs[i].GetPositiveBScanPosition(),
                                          m_aLvdsPairs[i].GetNegativeBScanPosition(),
                                          i + 1 < m_aLvdsPairs.size() ? "," : ");");
    }
    // Copies the register out of the map, rounded up to whole bytes: 10 cells take 2 bytes. A map
    // without an array gives an empty vector, which on the page means that no texts are made.
    const auto packed = [](BScanPinMap& map) {
        const unsigned char* a = map.GetBScanBitArray();
        const int bytes = (map.GetBScanLength() + 7) / 8;
        return a ? std::vector<unsigned char>(a, a + bytes) : std::vector<unsigned char>();
    };
    m_aBits = packed(*m_pinMap);
    if (m_maskMap)
        m_aMask = packed(*m_maskMap);
    // From here on the length is that of the register, as SvfStatement and VectorText need it to
    // match m_aBits.
    m_nBitLength = m_pinMap->GetBScanLength();
    if (m_form == Form::kDialog) {
        if (HasExtension(m_strVectorFile, ".svf")) {
            if (!WriteSvf())
                return false;
            // The name is dropped once the file is written, so the next Apply does not write the
            // statement again. After a failure it is kept.
            m_strVectorFile.clear();
        }
        return true;
    }
    if (HasExtension(m_strVectorFile, ".iov")) {
        WriteIov();
    } else if (HasExtension(m_strVectorFile, ".svf")) {
        if (!WriteSvf())
            return false;
        m_strVectorFile.clear();
    } else if (!m_aBits.empty()) {
        MakeVectorTexts();
    }
    return true;
}

bool IoVectorModel::WriteIov()
{
    // The grid carries its pin count and BSDL name into the file, and InitVectorSet reads the
    // count back from there.
    m_grid.m_nPinCount = m_nPinCount;
    m_grid.m_strBsdlFile = m_strBsdlFile;
    std::string error;
    // A file that cannot be written is passed over, as the editor always has.
    return dialogs::IovCodec::Write(m_strVectorFile, m_grid.Store(), error);
}

// Writes the register as one SDR statement, highest cell first. With length 10 and the bytes 0x80,
// 0x40, the last byte reverses to 02 and is cut to "2", the first reverses to 01, and the digits
// are "201". Bytes missing from a short vector are written as zeros.
std::string IoVectorModel::SvfStatement(const std::vector<unsigned char>& bits, int length)
{
    std::string text = base::FormatText("SDR\t%d\tTDI (", length);
    const int bytes = (length + 7) / 8;
    int written = 0;
    for (int k = bytes - 1; k >= 0; --k) {
        const unsigned char b = Reversed(k < static_cast<int>(bits.size()) ? bits[static_cast<std::size_t>(k)] : 0);
        const std::string two = base::FormatText("%02X", b);
        // When the top byte holds only 1 to 4 cells, one hex digit is enough, so the digit count
        // is the length divided by four, rounded up: length 12 gives 3 digits, length 13 gives 4.
        const bool shortTop = k == bytes - 1 && length % 8 >= 1 && length % 8 <= 4;
        text += shortTop ? two.substr(1) : two;
        // The line is broken after every 30 bytes, counted from the highest one.
        if (++written % 30 == 0)
            text += "\r\n\t\t";
    }
    return text + ");\r\n";
}

// Uses the byte order of SvfStatement, but on one line and with two digits for the top byte too:
// the same 10 cells give "0x0201".
std::string IoVectorModel::VectorText(const std::vector<unsigned char>& bits, int length)
{
    std::string text = "0x";
    for (int k = (length + 7) / 8 - 1; k >= 0; --k)
        text += base::FormatText("%02X",
                                 Reversed(k < static_cast<int>(bits.size()) ? bits[static_cast<std::size_t>(k)] : 0));
    return text;
}

bool IoVectorModel::WriteSvf()
{
    platform::AtomicFile out;
    std::error_code ec;
    // Appending to a file that does not exist yet simply starts a new one. The error code overload
    // keeps a file system error from throwing.
    const bool keep = m_bAppend && std::filesystem::exists(m_strVectorFile, ec);
    // When appending, the old content is copied into the new output first, and the statement
    // follows it. Nothing counts as written until Commit succeeds.
    if (!out.Open(m_strVectorFile) || (keep && !out.CopyFrom(m_strVectorFile))) {
        const std::string text = base::FormatText(m_form == Form::kDialog ? "Error Opening: %s.\r\n"
                                                                          : "Error Opening : %s.\r\n",
                                                  m_strVectorFile.c_str());
        DisplayMessageBox(m_context, text);
        DisplayMessage(m_context, text);
        return false;
    }
    const std::string statement = SvfStatement(m_aBits, m_nBitLength);
    std::fwrite(statement.data(), 1, statement.size(), out.Stream());
    return out.Commit();
}

// Hands the vector over as text. Without a device the texts stay in the model's members; with one
// they go straight into its option and the members are not touched. Empty LVDS or mask texts are
// not passed on, so the option keeps what it had for them.
void IoVectorModel::MakeVectorTexts()
{
    const std::string data = VectorText(m_aBits, m_nBitLength);
    const std::string mask = m_aMask.empty() ? std::string() : VectorText(m_aMask, m_nBitLength);
    if (!m_pDevice) {
        m_strDataText = data;
        m_strMaskText = mask;
        return;
    }
    XcfDevOption* option = m_pDevice->GetDeviceOption();
    option->SetIOState(0, "Dynamic IO");
    option->SetPreloadLength(m_nBitLength);
    option->SetIOVector(data.c_str());
    if (!m_strLvds.empty())
        option->SetIOLVDS(m_strLvds.c_str());
    if (!mask.empty())
        option->SetIOVectorMask(mask.c_str());
}

// Settles the file name, then lets Apply do the writing. It returns false if the output is refused
// or the user declines to overwrite, in both cases before m_strVectorFile changes.
bool IoVectorModel::SaveAs(const std::string& chosen, bool svfType)
{
    std::string path = appbsdl::Trim(chosen);
    // An extension already in the name wins over svfType. "board" becomes "board.iov", or
    // "board.svf" on the page when the SVF type is chosen.
    if (!HasExtension(path, ".svf") && !HasExtension(path, ".iov"))
        path += m_form == Form::kPage && svfType ? ".svf" : ".iov";
    if (svfgen::RefuseOutputs(m_context, {path}, {}))
        return false;
    std::error_code ec;
    // The question is asked only when the file would be replaced, not when the vector is to be
    // appended.
    if (!m_bAppend && std::filesystem::exists(path, ec) &&
        !DisplayYesNoBox(m_context,
                         base::FormatText("%s\r\nThis file already exists.\r\nOverwrite existing file?", path.c_str())))
        return false;
    m_strVectorFile = path;
    const bool done = Apply();
    // The page uses the name for this one save. If it stayed, the next Apply would write the file
    // again instead of making the vector texts.
    if (m_form == Form::kPage)
        m_strVectorFile.clear();
    return done;
}

// Ball grids show both the port number and the ball name, as in "Pin 37 - AA10 (IO_37)";
// sequential packages show just the pin name. A cell without a port, or a port without a name,
// gives an empty text.
std::string IoVectorModel::PinDescription(int column, int row) const
{
    const int port = PortAt(column, row);
    if (port <= 0 || !m_pinMap)
        return {};
    const char* portName = m_pinMap->GetPortName(port);
    if (!portName)
        return {};
    if (m_grid.m_bSequential) {
        const char* pin = m_pinMap->GetPinName(port);
        return "Pin " + std::string(pin ? pin : "") + " - " + " (" + UpperName(portName) + ")";
    }
    return base::FormatText("Pin %d - ", port) + m_grid.GetRowLabel(row) + m_grid.GetColumnLabel(column) + " (" +
           UpperName(portName) + ")";
}

std::string IoVectorModel::PortLabel(int column, int row) const
{
    const int port = PortAt(column, row);
    std::string label = port > 0 && m_pinMap ? UpperName(m_pinMap->GetPortName(port)) : std::string();
    // Names of up to five characters are shown whole, longer ones are cut to four: "GCLK0" stays,
    // "IO_L12" becomes "IO_L".
    if (label.size() > 5)
        label.resize(4);
    return label;
}

} // namespace iovector
