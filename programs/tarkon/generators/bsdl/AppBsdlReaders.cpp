// The design's data file and the generic BSDL file's pin map, read into
// the generator's tables.

#include "base/TextFormat.h"
#include "programs/tarkon/generators/bsdl/AppBsdlGenerator.h"
#include "programs/tarkon/generators/bsdl/AppBsdlText.h"
#include "programs/tarkon/generators/bsdl/ScanPattern.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

namespace appbsdl {

namespace {

constexpr const char* kNoPins =
    "No application specific I/O's found in data file.\nRegenerate the data file using qorLEVER V3.1 SP1 or "
    "greater.\n\nQuesk2 devices require data files generated using qorLEVER V4.2 or greater.\nContact Brenvok "
    "Techsupport for an application specific BSDL files for Quesk2 devices.";

// Works on its own copy, so a caller writes f = TrimAll(f) to keep the result.
std::vector<std::string> TrimAll(std::vector<std::string> fields)
{
    for (std::string& f : fields)
        f = Trim(f);
    return fields;
}

// Takes off one star at most: "NOTE A B*" gives "NOTE A B", and a line without a star comes back
// as it was.
std::string DropFinalStar(std::string line)
{
    if (!line.empty() && line.back() == '*')
        line.pop_back();
    return line;
}

// The design's signal as a BSDL identifier: DATA(3) gives B_DATA_3.
std::string SignalName(std::string signal)
{
    // A closing parenthesis goes before the rest are replaced; left in, DATA(3) would end in an
    // underscore, which a BSDL identifier may not. The B_ in front also makes a name that starts
    // with a digit begin with a letter.
    if (!signal.empty() && signal.back() == ' ')
        signal.pop_back();
    if (!signal.empty() && (signal.back() == '_' || signal.back() == ')'))
        signal.pop_back();
    for (char& c : signal)
        if (c == '(' || c == ')')
            c = '_';
    return "B_" + signal;
}

} // namespace

void AppBsdlGenerator::AddPin(const std::string& signal, const std::string& pin, const std::string& direction,
                              bool& ok)
{
    // Without the conversion option each pin becomes BIDIR and its direction is not looked at.
    // With it, a direction other than in, out or inout shows a message and clears ok, yet the pin
    // is still added, with an empty cell type. ok is never set back to true here, so one bad pin
    // marks the whole read.
    AppPinRecord r;
    r.signal = SignalName(signal);
    r.pin = pin;
    if (!r.pin.empty() && r.pin.back() == ' ')
        r.pin.pop_back();
    if (!m_bConvertBidir) {
        r.cellType = "BIDIR";
    } else if (direction == "in") {
        r.cellType = "INPUT";
    } else if (direction == "out") {
        r.cellType = "OUTPUT3";
    } else if (direction == "inout") {
        r.cellType = "BIDIR";
    } else {
        Box("Invalid cell type.");
        ok = false;
    }
    m_aPins.push_back(r);
}

const AppPinRecord* AppBsdlGenerator::PinOfPort(const std::string& port) const
{
    // Pins that ReadBsdlFile found no port for have an empty port and are passed over, so an empty
    // name finds nothing. The pointer leads into m_aPins and lasts only until that table changes.
    for (const AppPinRecord& p : m_aPins)
        if (!p.port.empty() && p.port == port)
            return &p;
    return nullptr;
}

const AppPinRecord* AppBsdlGenerator::PinOfPin(const std::string& pin) const
{
    // The first record wins when a pin is listed twice. ReadBsdlFile gives the port to the first
    // one too, so the record found here is the one that has it.
    for (const AppPinRecord& p : m_aPins)
        if (p.pin == pin)
            return &p;
    return nullptr;
}

bool AppBsdlGenerator::ReadDataFile()
{
    m_strDataFile = dataEdit;
    LineReader in(m_strDataFile);
    if (!in.IsOpen()) {
        Box("Invalid Data File");
        return false;
    }
    // The kind is looked for anywhere in the path, .jed before .isc before .alt, so "top.jed.alt"
    // is read as jed.
    const std::string kind = ContainsNoCase(m_strDataFile, ".jed")   ? "jed"
                             : ContainsNoCase(m_strDataFile, ".isc") ? "isc"
                             : ContainsNoCase(m_strDataFile, ".alt") ? "alt"
                                                                     : "";
    if (kind.empty()) {
        Box(base::FormatText("Unknown file type: .%s", m_strDataType.c_str()));
        return false;
    }
    m_strDataType = kind;
    // Tables filled from the data file start empty, so a second run does not add to the first.
    // m_aPinMap belongs to ReadBsdlFile, which clears it itself.
    m_aNotes.clear();
    m_aPins.clear();
    m_aLvds.clear();
    m_aPairs.clear();
    m_aVref.clear();
    bool ok = true;
    std::vector<std::string> f;
    std::string raw;
    std::string line;
    if (kind != "isc") {
        std::string key;
        while (in.Next(raw)) {
            line.assign(TrimView(raw));
            // The key is tested on the same turn, so the CONFIGURATION line already ends the
            // reading and does not become a note. A line starting with L0 begins the fuse data,
            // where no more notes are looked for.
            if (ScanLine(line, "NOTE %s MODE: %[^'*']*", f) >= 1)
                key = f[0];
            if (line.rfind("L0", 0) == 0 || key == "CONFIGURATION")
                break;
            // These tests do not exclude one another: a line that fills a pin or pair record can
            // also be kept as a note further down.
            if (ScanLine(line, "NOTE PINS %[^':'] : %[^':'] : %[^'*']*", f) == 3 && !line.empty()) {
                f = TrimAll(f);
                AddPin(f[0], f[1], f[2], ok);
            }
            // The name ends at the first P or N, which gives the polarity. "NOTE LVDS_1P A5*" is
            // scanned as 1, P, A5 and stored as pin A5, name 1, polarity P.
            if (ScanLine(line, "NOTE LVDS_%[^'PN']%s %[^'*']", f) == 3) {
                f = TrimAll(f);
                m_aLvds.push_back({f[2], f[0], f[1]});
            }
            // Only the pin is known here; WriteAppSpecificBsdl fills in the signal and the port.
            if (ScanLine(line, "NOTE VREF_%s %[^'*']", f) == 2)
                m_aVref.push_back({Trim(f[1]), {}, {}});
            if (ScanLine(line, "NOTE %s %s", f) == 2 && f[0] != "NODES")
                m_aNotes.push_back(DropFinalStar(line));
        }
    } else {
        while (in.Next(raw)) {
            line.assign(TrimView(raw));
            if (line == "IEEE_1532_Data" || line == "IEEE_1532_Data (")
                break;
            // The leading "-- " goes, so notes from an isc file have the form of those from the
            // other kinds. NODES may be the first word or follow NOTE, hence the two comparisons.
            if (ScanLine(line, "-- %s %s", f) == 2 && f[0] != "NODES" && f[1] != "NODES")
                m_aNotes.push_back(Trim(DropFinalStar(line).substr(3)));
            if (ScanLine(line, "-- PINS %[^':'] : %[^':'] : %[^'*']", f) == 3 && !line.empty()) {
                f = TrimAll(f);
                AddPin(f[0], f[1], f[2], ok);
            }
            if (ScanLine(line, "-- NOTE LVDS_%[^'PN']%s %[^'*']", f) == 3) {
                f = TrimAll(f);
                m_aLvds.push_back({f[2], f[0], f[1]});
            }
            if (ScanLine(line, "-- NOTE VREF_%s %[^'*']", f) == 2)
                m_aVref.push_back({Trim(f[1]), {}, {}});
        }
    }
    if (m_aPins.empty()) {
        Box(kNoPins);
        ok = false;
    }
    // Each pair needs a P and an N record, so an odd count cannot be complete. Like the check for
    // pins, this one lets the method run on, and both messages can appear.
    if (m_aLvds.size() % 2 != 0) {
        Box("Uneven number of LVDS Pair signals.");
        ok = false;
    }
    return ok;
}

bool AppBsdlGenerator::ReadBsdlFile()
{
    m_strBsdlFile = bsdlEdit;
    LineReader in(m_strBsdlFile);
    if (!in.IsOpen()) {
        Box("Invalid BSDL File");
        return false;
    }
    if (ContainsNoCase(m_strBsdlFile, ".bsm") || ContainsNoCase(m_strBsdlFile, ".bsd"))
        m_strBsdlExt = "bsm";
    if (!EqualsNoCase(m_strBsdlExt, "bsm") && !EqualsNoCase(m_strBsdlExt, "bsd")) {
        Box(base::FormatText("Unknown file type: .%s", m_strBsdlExt.c_str()));
        Box("No application specific I/O matches found.");
        return false;
    }
    m_aPinMap.clear();
    std::size_t matched = 0;
    std::string raw;
    std::vector<std::string> f;
    bool found = false;
    std::string m;
    while (in.Next(raw)) {
        TrimUpperInto(raw, m);
        // The search runs on a copy in capitals because BSDL keywords may be written in any case.
        if (!m.empty() && Matches(m, "CONSTANT %s : PIN_MAP_STRING :=")) {
            found = true;
            break;
        }
    }
    if (!found) {
        Box("Cannot locate PIN_MAP_STRING.");
        return false;
    }
    // One entry a line: each gives its port to the design's pin on it.
    bool more = in.Next(raw);
    std::string line = Trim(raw);
    int n = more ? ScanLine(line, "\"%[^':']: %[^',']", f) : 0;
    // Ends at the first line that yields 0 fields, or as soon as as many entries have matched as
    // the design has pins. A line such as "IO1: A5, " & gives port IO1 and pin A5.
    while (more && (n >= 1 || n == -1) && matched < m_aPins.size()) {
        if (n == 2) {
            const std::string port = Trim(f[0]), pin = Trim(f[1]);
            m_aPinMap.push_back({pin, port});
            for (AppPinRecord& p : m_aPins)
                if (p.pin == pin) {
                    p.port = port;
                    ++matched;
                    break;
                }
        }
        more = in.Next(raw);
        line = Trim(raw);
        n = more ? ScanLine(line, "\"%[^':']: %[^',\"']", f) : 0;
    }
    // When the last match ended the loop, the next line had already been read. It is recorded
    // here, as the loop below starts with the line after it.
    if (n == 2 && matched >= m_aPins.size())
        m_aPinMap.push_back({Trim(f[1]), Trim(f[0])});
    // The rest of the map is still needed: the negative pin of a pair may not be among the
    // design's pins, and WriteAppSpecificBsdl then looks it up in m_aPinMap.
    while (more && in.Next(raw)) {
        TrimUpperInto(raw, m);
        if (m.empty())
            continue;
        if (Matches(m, "ATTRIBUTE TAP_SCAN_CLOCK OF TCK : %s IS (%s, %s);"))
            break;
        // Tells the writer to add its pairs to the file's own grouping and not to write a new
        // attribute.
        if (Matches(m, "ATTRIBUTE PORT_GROUPING OF %s : ENTITY IS;"))
            m_bHasPortGrouping = true;
        if (ScanLine(m, "\"%[^':']: %[^',\"']", f) == 2)
            m_aPinMap.push_back({Trim(f[1]), Trim(f[0])});
    }
    if (matched == 0) {
        Box("No application specific I/O matches found.");
        return false;
    }
    return true;
}

} // namespace appbsdl
