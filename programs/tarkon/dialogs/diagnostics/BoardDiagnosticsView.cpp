/*
 * Compares a configured project with the one scanned from the board and builds a table for
 * display: one row per chain position, a mark for each line or pin in a bad state, and text
 * reports of differences. DiagnoseBoardView fixes the columns first, then walks the chains twice
 * through a Filler that writes into the same view. The first walk adds the rows and may rename
 * board devices; the second compares devices and places marks by row number. The second depends on
 * the first, both for the row layout and for the names and IDs it settled.
 */
#include "programs/tarkon/dialogs/diagnostics/BoardDiagnosticsView.h"

#include <algorithm>
#include <cstring>

#include "base/TextFormat.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "rules/FamilyRules.h"

namespace dialogs {

namespace {

// Marks compares this with the pin state after casting that to int.
constexpr int kSuspect = 9;

// Turns a null C string into an empty one, so names can be compared and stored without a null
// check at each use.
std::string Text(const char* s)
{
    return s ? s : "";
}

// A null result covers a missing database, device or name as well as a name the database lacks, so
// callers handle all of these as one unknown case.
const DeviceInfo* Record(const DeviceList* db, const XcfChainDev* device)
{
    return db && device && device->GetName() ? db->GetDeviceWithCodeName(device->GetName()) : nullptr;
}

bool PseudoDevice(const DeviceInfo& r)
{
    const std::string name = Text(r.GetName());
    return name == "JTAG-NOP" || name == "JTAG-SVF" || name == "JTAG-ISC" || name == "JTAG-STAPL";
}

bool BypassType(const DeviceInfo& r)
{
    return PseudoDevice(r) || IsFlashProgrammerName(r.GetName()) || Text(r.GetFamily()) == "NARV2C/T";
}

// The first option pin of that name other than absent.
bool OptionPinPresent(const XcfProjectOption& options, const char* name)
{
    for (int p = 0; p < options.GetPinCount(); ++p)
        if (Text(options.GetPinName(p)) == name)
            return options.GetPinState(p) != ABSENT;
    return false;
}

// Without JTAG, only the low byte of the ID is shown, as two digits. With JTAG, whole bytes are
// written from the highest down, as many as the ID length holds: length 32 and ID 0x0A1B2C3D use
// shifts 24, 16, 8 and 0 and give 0x0A1B2C3D, while length 16 gives four digits.
std::string ExpectedId(const DeviceInfo& r, bool jtag)
{
    if (!jtag)
        return base::FormatText("0x%.2s", base::FormatText("%02X", r.GetqorDeviceID() & 0xFF).c_str());
    const int length = r.GetIDLength();
    std::string digits;
    for (int i = 0; i < length / 8; ++i) {
        const int shift = length - 8 * (i + 1);
        // The range check comes before the shift because shifting a 32-bit value by 32 or more is
        // undefined; such bytes print as 00.
        const unsigned byte = shift >= 0 && shift < 32 ? (r.GetjtagDeviceID() >> shift) & 0xFF : 0;
        digits += base::FormatText("%02X", byte);
    }
    return "0x" + digits.substr(0, 8);
}

// The precision is a minimum digit count: 0x1A becomes 0x0000001A with JTAG and 0x1A without.
std::string DetectedId(const XcfChainDev& d, bool jtag)
{
    return jtag ? base::FormatText("0x%.8X", d.GetDeviceID()) : base::FormatText("0x%.2X", d.GetDeviceID());
}

int CountDevices(const XcfProject& p)
{
    int n = 0;
    for (int c = 0; c < p.GetChainCount(); ++c)
        n += p.GetChain(c)->GetDeviceCount();
    return n;
}

// Lets the two chains differ in length: a missing chain or a position past its end gives null,
// which leaves that side of the row blank.
XcfChainDev* DeviceAt(const XcfChain* chain, int j)
{
    return chain && j < chain->GetDeviceCount() ? chain->GetDevice(j) : nullptr;
}

// Holds the view by reference, so rows, marks and reports gather in the caller's object, which
// must outlive the filler.
struct Filler {
    BoardDiagnosticsView& view;
    const DeviceList* db;
    BoardDiagnosticsVariant variant;

    // The first four columns have a fixed order, so either naming of a line finds its place: TCK
    // and SCLK both give 1. The optional columns are searched by name from index 4, since TRST
    // sits at 4 or 5 depending on whether QOREN is there. A signal with no column gives -1.
    int Column(const std::string& signal) const
    {
        static const char* const lines[][2] = {{"TMS", "MODE"}, {"TCK", "SCLK"}, {"TDI", "SDI"}, {"TDO", "SDO"}};
        for (int i = 0; i < 4; ++i)
            if (signal == lines[i][0] || signal == lines[i][1])
                return i < static_cast<int>(view.columns.size()) ? i : -1;
        if (signal == "QOREN" || signal == "TRST")
            for (std::size_t i = 4; i < view.columns.size(); ++i)
                if (view.columns[i] == signal)
                    return static_cast<int>(i);
        return -1;
    }
    void Mark(const std::string& signal, int row)
    {
        const int column = Column(signal);
        if (column < 0)
            return;
        // Cells are stored as column, then row. The duplicate check matters because both pin loops
        // in Marks can name the same cell.
        const std::pair<int, int> cell{column, row};
        if (std::find(view.marks.begin(), view.marks.end(), cell) == view.marks.end())
            view.marks.push_back(cell);
    }

    bool Bypass(const DeviceInfo& r) const { return variant.pseudoOnlyBypass ? PseudoDevice(r) : BypassType(r); }

    // Adds exactly one row even when one side is null, because the row numbers used for marks
    // count every position.
    void Texts(const XcfChain& configChain, const XcfChain* boardChain, XcfChainDev* c, XcfChainDev* b)
    {
        BoardDiagnosticsView::Row row;
        if (const DeviceInfo* r = Record(db, c)) {
            row.text[0] = Text(r->GetName());
            // A DUAL part in a JTAG chain answers with its older-protocol
            // ID: it has no JTAG one to show.
            if (!Bypass(*r))
                row.text[1] = ExpectedId(*r, Text(configChain.GetComm()) == "JTAG" && Text(r->GetComm()) != "DUAL");
        }
        if (b) {
            const DeviceInfo* rb = Record(db, b);
            const bool jtag = boardChain && Text(boardChain->GetComm()) == "JTAG";
            if (rb && Bypass(*rb)) {
                row.text[2] = Text(rb->GetName());
                row.text[3] = base::FormatText("0x%.8X", b->GetDeviceID());
            } else if (rb) {
                // This must run before the name and ID are read, as it can change both on the
                // board device; the record is then looked up again under the new name.
                TakeListName(*rb, c, b);
                const DeviceInfo* named = variant.detectedDatabaseName ? Record(db, b) : nullptr;
                row.text[2] = named ? Text(named->GetName()) : Text(b->GetName());
                row.text[3] = DetectedId(*b, jtag);
            } else {
                row.text[2] = "????";
                row.text[3] = DetectedId(*b, jtag);
            }
        }
        view.rows.push_back(row);
    }

    // A device of a hidden family scanned with several names takes the one
    // the configured device has.
    void TakeListName(const DeviceInfo& rb, const XcfChainDev* c, XcfChainDev* b)
    {
        if (!c || !db || !IsHidenFamily(db->GetFamily(rb.GetFamily())) || b->GetNameListCount() == 0)
            return;
        for (int i = 0; i < b->GetNameListCount(); ++i) {
            const DeviceInfo* r = db->GetDeviceWithCodeName(b->GetListName(i));
            if (!r || Text(r->GetName()) != Text(c->GetName()))
                continue;
            // This changes the board project itself, so Mismatch later sees the chosen name and
            // ID. The ID kind follows the record's own protocol.
            b->SetName(r->GetName());
            b->SetDeviceID(Text(r->GetComm()) == "JTAG" ? r->GetjtagDeviceID() : r->GetqorDeviceID());
            return;
        }
    }

    bool Mismatch(const XcfChainDev& c, const XcfChainDev& b, const DeviceInfo& rc, const DeviceInfo& rb) const
    {
        if (Text(rb.GetName()) == Text(rc.GetName()))
            return false;
        // By name, any difference counts unless the board device is a pseudo device. Otherwise the
        // IDs must differ too, and no name from the scan may belong to a record with the
        // configured ID, so parts sharing an ID are not reported.
        if (variant.mismatchByName)
            return !PseudoDevice(rb);
        return !BypassType(rc) && b.GetDeviceID() != c.GetDeviceID() && !ListNamesId(b, c);
    }

    void Marks(XcfChainDev* c, XcfChainDev* b, int row)
    {
        const DeviceInfo* rb = Record(db, b);
        const DeviceInfo* rc = Record(db, c);
        if (rb && rc && Mismatch(*c, *b, *rc, *rb)) {
            view.reports.push_back({false, base::FormatText(
                                               "Device#%d:\tThe configured device %s does not match the board device "
                                               "%s.\r\n",
                                               c->GetPos(), rc->GetName(), rb->GetName())});
        }
        // This loop runs even when neither device has a database record, since a suspect line is
        // worth marking on an unknown part.
        for (int p = 0; p < b->GetPinCount(); ++p) {
            const std::string name = Text(b->GetPinName(p));
            if (static_cast<int>(b->GetPinState(p)) == kSuspect &&
                (name == "TMS" || name == "TCK" || name == "TDI" || name == "TDO" || name == "QOREN" ||
                 name == "TRST"))
                Mark(name, row);
        }
        // The board device's record decides; the configured one is used only when the board device
        // is unknown, and then only for the value 6.
        const bool levels = (rb && (rb->GetPin() == 5 || rb->GetPin() == 6)) || (!rb && rc && rc->GetPin() == 6);
        if (!levels || !variant.levelMarks)
            return;
        for (int p = 0; p < b->GetPinCount(); ++p) {
            const std::string name = Text(b->GetPinName(p));
            const int state = static_cast<int>(b->GetPinState(p));
            if ((name == "QOREN" && state != LOW) || (name == "TRST" && state != HIGH))
                Mark(name, row);
        }
    }

    // Uses the database without a null check, which holds because Mismatch is called only after
    // both records were found in it.
    bool ListNamesId(const XcfChainDev& b, const XcfChainDev& c) const
    {
        const bool jtag = Text(c.GetComm()) == "JTAG";
        for (int i = 0; i < b.GetNameListCount(); ++i)
            if (const DeviceInfo* r = db->GetDeviceWithCodeName(b.GetListName(i)))
                if ((jtag ? r->GetjtagDeviceID() : r->GetqorDeviceID()) == c.GetDeviceID())
                    return true;
        return false;
    }
};

} // namespace

BoardDiagnosticsView DiagnoseBoardView(const XcfProject* config, XcfProject* board, const DeviceList* database,
                                       const BoardDiagnosticsVariant& variant)
{
    BoardDiagnosticsView view;
    if (!config)
        return view;
    const XcfProjectOption& options = *config->GetOptions();
    // The chain count is tested first, so chain 0 is not read from an empty project.
    const bool zev = config->GetChainCount() == 1 && Text(config->GetChain(0)->GetComm()) == "ZEV";
    view.columns = zev ? std::vector<std::string>{"MODE", "SCLK", "SDI", "SDO"}
                       : std::vector<std::string>{"TMS", "TCK", "TDI", "TDO"};
    if (OptionPinPresent(options, "QOREN"))
        view.columns.push_back("QOREN");
    if (!zev && variant.trstColumn && OptionPinPresent(options, "TRST"))
        view.columns.push_back("TRST");
    view.rows.push_back({{"Expected Devices", "Expected ID", "Detected Devices", "Detected ID"}});
    // Without a board the result is just the columns and the heading row, and laidOut is not set
    // here.
    if (!board)
        return view;
    const int boardTotal = CountDevices(*board);
    const int configTotal = CountDevices(*config);
    if (boardTotal != configTotal)
        view.reports.push_back(
            {true, base::FormatText("\r\nError:\tNumber of board devices (%d) does not match \r\n\tnumber of "
                                    "configuration setup devices (%d).\r\n",
                                    boardTotal, configTotal)});
    Filler fill{view, database, variant};
    for (int c = 0; c < config->GetChainCount(); ++c) {
        const XcfChain* configChain = config->GetChain(c);
        // The configuration drives the walk: a chain it has but the board lacks is shown with
        // blank detected cells, while extra board chains get no rows and show up only in the
        // device totals.
        const XcfChain* boardChain = c < board->GetChainCount() ? board->GetChain(c) : nullptr;
        const int count = std::max<int>(configChain->GetDeviceCount(), boardChain ? boardChain->GetDeviceCount() : 0);
        if (c == 1)
            view.rows.push_back({{"CHAIN-MARK", "", "CHAIN-MARK", ""}});
        for (int j = 0; j < count; ++j)
            fill.Texts(*configChain, boardChain, DeviceAt(configChain, j), DeviceAt(boardChain, j));
    }
    view.laidOut = true;
    // Row 0 is the heading, and the counter is raised before use, so the first device is row 1.
    // This walk must count just as the first one added: with chains of two and one devices, the
    // devices are rows 1, 2 and 4, and the CHAIN-MARK row is 3.
    int row = 0;
    for (int c = 0; c < config->GetChainCount(); ++c) {
        const XcfChain* configChain = config->GetChain(c);
        const XcfChain* boardChain = c < board->GetChainCount() ? board->GetChain(c) : nullptr;
        const int count = std::max<int>(configChain->GetDeviceCount(), boardChain ? boardChain->GetDeviceCount() : 0);
        if (c == 1)
            ++row;
        for (int j = 0; j < count; ++j) {
            ++row;
            XcfChainDev* cd = DeviceAt(configChain, j);
            XcfChainDev* bd = DeviceAt(boardChain, j);
            if (cd && bd)
                fill.Marks(cd, bd, row);
        }
    }
    return view;
}

} // namespace dialogs
