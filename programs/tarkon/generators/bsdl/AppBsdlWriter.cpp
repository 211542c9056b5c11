// The application-specific BSDL file: the generic file copied line by line,
// its header box, notice, port list, pin map and boundary register
// rewritten for the design, then checked with the BSDL parser.

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/TextFormat.h"
#include "ieee1532/ScanUnit.h"
#include "iscmodel/IscModel.h"
#include "platform/system/PrivateTempFolder.h"
#include "base/FileDoor.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/tarkon/generators/bsdl/AppBsdlGenerator.h"
#include "programs/tarkon/generators/bsdl/AppBsdlText.h"
#include "programs/tarkon/generators/bsdl/ScanPattern.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

namespace appbsdl {

namespace {

constexpr const char* kEndsUnexpectedly = "BSDL file ends unexpectedly.\r\n";
// 4 + 66 + 1 makes 71 columns, the width the other box lines are padded to.
const std::string kEmptyBox = "-- *" + std::string(66, ' ') + "*";

// Thrown from any depth of the writer to give up the run; WriteAppSpecificBsdl catches it and
// shows the text.
struct Failure {
    std::string text;
};

// One entry of a boundary register line, split at its commas:
// "<number> (<cell>, <port>, <function>, <safe>[, <ccell>, <disval>, <rslt>])".
struct CellEntry {
    std::string number;
    std::vector<std::string> fields;
    // From "12 (BC_7, IO1, BIDIR, X, 11, 1, Z),"& it takes number 12 and seven fields, BC_7 to Z.
    // False when the quote, a parenthesis or the number is missing, or with fewer than four
    // fields. Safe() reads the fourth field, so it may be called only after a true result.
    bool Parse(const std::string& line)
    {
        const auto quote = line.find('"');
        const auto open = line.find('(', quote == std::string::npos ? 0 : quote);
        const auto close = line.find(')', open == std::string::npos ? 0 : open);
        if (quote == std::string::npos || open == std::string::npos || close == std::string::npos)
            return false;
        number = Trim(line.substr(quote + 1, open - quote - 1));
        fields.clear();
        // The parts between commas; an empty last part is none, as a
        // stream read to its end gives no part there.
        const std::string_view inside = std::string_view(line).substr(open + 1, close - open - 1);
        for (std::size_t at = 0; at < inside.size();) {
            const std::size_t comma = inside.find(',', at);
            const std::size_t end = comma == std::string_view::npos ? inside.size() : comma;
            fields.emplace_back(TrimView(inside.substr(at, end - at)));
            if (comma == std::string_view::npos)
                break;
            at = comma + 1;
        }
        return !number.empty() && fields.size() >= 4;
    }
    const std::string& Safe() const { return fields[3]; }
};

// The writer of one run: the generic file in, the new one out.
class Writer {
public:
    Writer(AppBsdlGenerator& g, LineReader& in) : m_g(g), m_in(in) {}

    // The whole new file is gathered here and goes to disk only after Run has returned, so a
    // Failure halfway leaves nothing half written.
    std::string out;
    bool pairsMatched = true;

    void Run()
    {
        int number = 0;
        std::string line;
        for (;;) {
            if (!Read(line))
                throw Failure{kEndsUnexpectedly};
            ++number;
            if (number >= 2 && number <= 4) {
                Header(number, line);
                continue;
            }
            const std::string inHand = Classify(line);
            if (StartsWithNoCase(inHand, "end"))
                return;
        }
    }

private:
    // Lines handed back by PairGrouping come before the file's next one, so they pass through
    // Classify like any other.
    bool Read(std::string& line)
    {
        if (!m_pushed.empty()) {
            line = m_pushed.front();
            m_pushed.pop_front();
            return true;
        }
        return m_in.Next(line);
    }
    std::string ReadOrFail(const char* failure)
    {
        std::string line;
        if (!Read(line))
            throw Failure{failure};
        return line;
    }
    void Put(const std::string& text) { out += text; }
    // LineReader has removed the line's end, so every line written through here gets CR LF,
    // whatever the generic file used.
    void Line(const std::string& text)
    {
        out += text;
        out += "\r\n";
    }

    void Header(int number, const std::string& line)
    {
        if (number == 2) {
            Line(line);
            Line("-- *   Application Specific BSDL File                                 *");
            Line(kEmptyBox);
        } else if (number == 3) {
            Line("-- * Created by qorAppBSDL Version 2.4" + std::string(32, ' ') + "*");
        } else {
            // 21 columns of label, 8 for a date such as 01/02/03, 41 blanks and the star make 71;
            // a date of another length would shift the border.
            Line("-- * File Date:      " + BoxDate() + std::string(41, ' ') + "*");
            Line(kEmptyBox);
            Line("-- * Application Specific BSDL file has been syntax checked with:     *");
            Line("-- * - Brenvok BSDL Syntax Checker" + std::string(36, ' ') + "*");
            Line(kEmptyBox);
            Line("-- " + std::string(68, '*'));
        }
    }

    // One turn of the copy loop; the line the turn ends on.
    std::string Classify(const std::string& line)
    {
        // Patterns are tested on a trimmed copy in capitals, while the line itself is what gets
        // copied. Each branch writes all it has read and returns the line it ended on, which Run
        // tests for "end".
        std::string& m = m_classifyUpper;
        TrimUpperInto(line, m);
        std::vector<std::string>& f = m_classifyFields;
        if (m.empty() || line.find("IEEE Standard 1149.1-2001") != std::string::npos) {
            Line(line);
            return line;
        }
        if (ScanLine(m, "-- * %s *", f) >= 1 && f[0] == "IMPORTANT")
            return Notice(line);
        if (Matches(m, "PORT %s"))
            return PortList(line);
        if (Matches(m, "CONSTANT %s : PIN_MAP_STRING :="))
            return PinMap(line);
        if (Matches(m, "USE %s;")) {
            Line(line);
            return line;
        }
        // The text of these attributes is copied in one go. Turned over to the copy loop line by
        // line, a warning text that looks like a port list or an "end" would be acted on.
        if (Matches(m, "ATTRIBUTE DESIGN_WARNING OF %s : ENTITY IS"))
            return CopyToSemicolon(line, kEndsUnexpectedly);
        if (Matches(m, "ATTRIBUTE INSTRUCTION_OPCODE OF %s : ENTITY IS") ||
            Matches(m, "ATTRIBUTE REGISTER_ACCESS OF %s : ENTITY IS"))
            return CopyToSemicolon(line, "BSDL file ends inside attribute INSTRUCTION_OPCODE.\r\n");
        if (Matches(m, "ATTRIBUTE BOUNDARY_REGISTER OF %s : ENTITY IS"))
            return BoundaryRegister(line);
        Line(line);
        return line;
    }

    // The first line is written before the test, so an attribute that ends on its opening line
    // reads nothing more.
    std::string CopyToSemicolon(std::string line, const char* failure)
    {
        Line(line);
        while (line.find(';') == std::string::npos) {
            line = ReadOrFail(failure);
            Line(line);
        }
        return line;
    }

    // The first word after "-- * " of a box line.
    std::string BoxWord(const std::string& line, int index = 0)
    {
        std::vector<std::string>& f = m_boxFields;
        ScanLine(line, "-- * %s %s %s", f);
        // A box line with too few words gives an empty string, which callers can compare without a
        // further check.
        return index < static_cast<int>(f.size()) ? f[static_cast<std::size_t>(index)] : std::string();
    }

    // Works in three stretches: the generic notice is dropped, the lines up to "For further
    // assistance" are copied with the source file and the design's notes put in front of that
    // line, and the rest is copied up to the revision heading, under which a new entry goes. It
    // returns the line it was given, so Run does not take this for the file's end.
    std::string Notice(const std::string& line)
    {
        Line(line);
        Line(kEmptyBox);
        // The generic notice text goes, up to the box's next border.
        bool other = false;
        for (;;) {
            const std::string l = Trim(ReadOrFail(kEndsUnexpectedly));
            const std::string word = BoxWord(l);
            // The first line read never ends the loop, even when it is a border itself. The line
            // that does end it is dropped too.
            if (other && !word.empty() && word[0] == '*')
                break;
            other = true;
        }
        std::string held;
        for (;;) {
            const std::string l = Trim(ReadOrFail("Error reading BSDL file."));
            // The third word is cut to its leading letters, so "assistance," and "assistance:"
            // both match.
            std::string third = Lower(BoxWord(l, 2));
            std::size_t letters = 0;
            while (letters < third.size() && std::isalpha(static_cast<unsigned char>(third[letters])))
                ++letters;
            third.resize(letters);
            if (Lower(BoxWord(l, 0)) == "for" && Lower(BoxWord(l, 1)) == "further" && third == "assistance") {
                // Held back and written after the notes, so the contact lines stay together below
                // them.
                held = l;
                break;
            }
            Line(l);
        }
        Line("-- * The following is an application specific BSDL file created from: *");
        Line(kEmptyBox);
        // 5 + 64 + 2 gives the box's 71 columns. A longer path is not cut; it pushes the closing
        // star to the right.
        Line(base::FormatText("-- * %-64s *", m_g.m_strDataFile.c_str()));
        Line(kEmptyBox);
        for (const std::string& note : m_g.m_aNotes) {
            std::string text = "-- * " + note;
            // Padded to 65, so the star lands in column 71. A note of 65 characters or more gets
            // no blanks, and the star follows it directly.
            if (note.size() < 65)
                text += std::string(65 - note.size(), ' ');
            Line(text + "*");
        }
        Line(kEmptyBox);
        Line(held);
        for (;;) {
            const std::string l = Trim(ReadOrFail("Error reading BSDL file."));
            Line(l);
            if (Upper(BoxWord(l)) == "REVISION")
                break;
        }
        Line(kEmptyBox);
        Line("-- * Application Specific BSDL: " + BoxDate() + std::string(30, ' ') + "*");
        Line("-- *  - Created application specific BSDL file.                       *");
        return line;
    }

    bool IsVrefPort(const std::string& port) const
    {
        // The ports are set by WriteAppSpecificBsdl before the writer runs. An empty one belongs
        // to a pin without a map entry and matches nothing.
        for (const VrefRecord& v : m_g.m_aVref)
            if (!v.port.empty() && v.port == port)
                return true;
        return false;
    }
    bool IsNegativePort(const std::string& port) const
    {
        for (const DiffPairRecord& p : m_g.m_aPairs)
            if (!p.negPort.empty() && p.negPort == port)
                return true;
        return false;
    }
    // Keeps the same rule as the generator's method of this name, which is private and cannot be
    // called from here. Null means the design does not use the port, and callers then mostly leave
    // the line as it is.
    const AppPinRecord* PinOfPort(const std::string& port) const
    {
        for (const AppPinRecord& p : m_g.m_aPins)
            if (!p.port.empty() && p.port == port)
                return &p;
        return nullptr;
    }

    // A converted pair's direction for its negative port.
    std::string PartnerDirection(const std::string& port, const std::string& direction) const
    {
        if (!m_g.m_bConvertBidir)
            return direction;
        // Only a pair whose positive pin is INPUT or OUTPUT3 changes the answer. With a BIDIR
        // positive pin, or for a port that is no pair's negative member, the file's own direction
        // stays.
        for (const DiffPairRecord& p : m_g.m_aPairs) {
            const AppPinRecord* positive = p.negPort == port ? PinOfPort(p.posPort) : nullptr;
            if (positive && positive->cellType == "INPUT")
                return "in";
            if (positive && positive->cellType == "OUTPUT3")
                return "out";
        }
        return direction;
    }

    // Renames the ports the design uses to their signals and sets their directions. The names must
    // agree with those PinMap and BoundaryRegister write, which is why all three look the port up
    // through PinOfPort.
    std::string PortList(const std::string& line)
    {
        Line(line);
        std::vector<std::string> f;
        for (;;) {
            const std::string l = Trim(ReadOrFail(kEndsUnexpectedly));
            if (l.empty())
                continue;
            // "IO1: inout bit;" gives four fields, the fourth being the semicolon. The last port
            // has none and gives three; a closing ");" on a line of its own gives fewer still.
            // Either one ends the list.
            const int n = ScanLine(l, "%[^':']: %s %[^';']%s", f);
            const bool last = n < 4;
            const std::string name = n >= 1 ? Trim(f[0]) : std::string();
            const std::string direction = n >= 2 ? f[1] : std::string();
            const std::string type = n >= 3 ? Trim(f[2]) : std::string();
            const std::string end = last ? "\r\n" : ";\r\n";
            const AppPinRecord* pin = PinOfPort(name);
            // Comes before the direction tests because a reference pin is linkage whatever its
            // cell type. BidirCell turns its cells into internal ones to match, as a linkage port
            // has no boundary cell.
            if (pin && IsVrefPort(name)) {
                Put(base::FormatText("      %-12s:  linkage %s", pin->signal.c_str(), type.c_str()) + end);
            } else if (pin && m_g.m_bConvertBidir && !last && pin->cellType == "INPUT") {
                Put(base::FormatText("      %-12s:  in %s", pin->signal.c_str(), type.c_str()) + end);
            } else if (pin && m_g.m_bConvertBidir && !last && pin->cellType == "OUTPUT3") {
                Put(base::FormatText("      %-12s:  out %s", pin->signal.c_str(), type.c_str()) + end);
            } else if (pin) {
                Put(base::FormatText("      %-12s:  %s %s", pin->signal.c_str(), direction.c_str(), type.c_str()) +
                    end);
            } else if (!direction.empty()) {
                // The unused member of a pair is of its partner's kind, or
                // the pair would join pins of two kinds.
                const std::string kind = !last ? PartnerDirection(name, direction) : direction;
                Put(base::FormatText("      %-12s:  %s %s", name.c_str(), kind.c_str(), type.c_str()) + end);
            } else {
                Line("      " + l);
            }
            if (last)
                return l;
        }
    }

    // True for an entry whose closing quote follows directly on the pin or parenthesis. "IO1: A5";
    // gives IO1, A5 and the semicolon, three fields, while "IO1: A5, " & stops at the comma after
    // A5.
    bool LastEntry(const std::string& line)
    {
        std::vector<std::string>& f = m_lastEntryFields;
        return ScanLine(line, "\"%[^':;,)\"'])\"%[^'&,\"']", f) == 2 ||
               ScanLine(line, "\"%[^':;,)\"']: %[^'\";,(']\"%[^'&,\"']", f) == 3 ||
               ScanLine(line, "\"%[^':;,)\"']: ( %[^'\";,)'])\"%[^'&,\"']", f) == 3;
    }

    // Puts the design's signal in place of the port in each entry and leaves the pin as it is.
    // Afterwards PairGrouping gets the line that follows the map and decides whether it goes back
    // to the copy loop.
    std::string PinMap(const std::string& constant)
    {
        Line(constant);
        std::string inHand;
        bool first = true;
        std::vector<std::string> f;
        for (;;) {
            const std::string raw = Trim(ReadOrFail(kEndsUnexpectedly));
            const std::string l = first ? raw : Upper(raw);
            first = false;
            if (l.empty())
                continue;
            // An attribute can only come after the map, so meeting one here means its last entry
            // was not recognised.
            if (Matches(l, "ATTRIBUTE %s"))
                throw Failure{"Error reading BSDL file: PIN_MAP_STRING."};
            // A middle entry such as "IO1: A5, " & gives three fields, the last one, "IO1: A5";,
            // gives two. An entry listing several pins in parentheses gives one and is copied
            // unchanged.
            const int n = ScanLine(l, "\"%[^':)\",']: %[^',\"&;()'],%[^',&()']&", f);
            const bool last = LastEntry(l);
            if (n == 3 || (n == 2 && last) || n == 2) {
                const AppPinRecord* pin = PinOfPort(Trim(f[0]));
                const bool ends = last || n == 2;
                // The last entry closes the string constant with a semicolon, the others go on
                // with a comma and &.
                if (pin)
                    Line(base::FormatText(ends ? "      \"%12s: %4s \";" : "      \"%12s: %4s, \" &", pin->signal.c_str(),
                                          Trim(f[1]).c_str()));
                else
                    Line("      " + l);
                if (ends) {
                    // The line after the map is the copy loop's again.
                    std::string next;
                    // At the end of the file the line stays empty, and the copy loop reports the
                    // missing rest.
                    if (Read(next))
                        inHand = next;
                    break;
                }
                continue;
            }
            Line("      " + l);
        }
        PairGrouping(inHand);
        return inHand;
    }

    // Leaves the line after the map in one of two states. Handed back through m_pushed and
    // cleared, it is classified on the next turn; left in inHand, it has been written already and
    // must not be handed back.
    void PairGrouping(std::string& inHand)
    {
        if (m_g.m_aLvds.empty() || m_g.m_aPairs.empty()) {
            m_pushed.push_back(inHand);
            inHand.clear();
            return;
        }
        // With no grouping in the generic file a new attribute is written. The line in hand is
        // pushed first but read only on the next turn, so it lands after the attribute.
        if (!m_g.m_bHasPortGrouping) {
            m_pushed.push_back(inHand);
            inHand.clear();
            Put("\r\n-- Grouped port mapping and definition\r\n");
            Line(base::FormatText("attribute PORT_GROUPING of %s : entity is", m_g.m_strBsdlEntity.c_str()));
            Line("\t\t\"DIFFERENTIAL_CURRENT ( \" &");
            for (std::size_t i = 0; i < m_g.m_aPairs.size(); ++i) {
                const DiffPairRecord& p = m_g.m_aPairs[i];
                // Two pairs give "(B_A, B_B)," & and then "(B_C, B_D))";, where the second
                // parenthesis closes the group opened above.
                Line(base::FormatText(i + 1 < m_g.m_aPairs.size() ? "  \"(%s, %s),\" &" : "  \"(%s, %s))\";",
                                      p.posSignal.c_str(), p.negSignal.c_str()));
            }
            return;
        }
        Line("      " + Trim(inHand));
        std::string l = inHand;
        // Copies everything up to the existing attribute. These lines do not go through Classify,
        // so nothing in between is rewritten. A blank line never counts as the attribute.
        while (!Matches(Upper(Trim(l)), "ATTRIBUTE PORT_GROUPING OF %s : ENTITY IS;") || Trim(l).empty()) {
            l = Trim(ReadOrFail("BSDL file ends without attribute PORT_GROUPING.\r\n"));
            Line("      " + l);
        }
        l = ReadOrFail("BSDL file ends inside attribute PORT_GROUPING.\r\n");
        Line(l);
        // The design's pairs go right after the group's opening line. The file's own pairs follow
        // through the copy loop, so each line here ends with a comma, the last one included.
        for (const DiffPairRecord& p : m_g.m_aPairs)
            Line(base::FormatText("      \t\t\"(%s, %s),\" &", p.posSignal.c_str(), p.negSignal.c_str()));
        inHand = l;
    }

    // Collects the register first and writes it afterwards, because a file that starts with cell 0
    // has to be turned round. BidirCell expects a BC_7 cell's control cell on the next line, and
    // the cells are written highest number first.
    std::string BoundaryRegister(const std::string& attribute)
    {
        Line(attribute);
        std::vector<std::string> comments, cells;
        bool ascending = false;
        bool firstCell = true;
        for (;;) {
            const std::string l = Trim(ReadOrFail(kEndsUnexpectedly));
            // Blank lines and comments are gathered apart and written ahead of all cells, so
            // reversing the cells cannot scatter them.
            if (l.empty() || l.find("--") != std::string::npos) {
                comments.push_back(l);
                continue;
            }
            if (firstCell) {
                firstCell = false;
                std::vector<std::string> f;
                ScanLine(l, "\"%s (%[^','], ", f);
                // The number of the first cell decides the order for the whole register: 0 means
                // ascending.
                ascending = !f.empty() && std::atoi(f[0].c_str()) == 0;
                if (ascending) {
                    // Cell 0 first: it becomes the register's last line.
                    if (l.find('&') != std::string::npos) {
                        // Cuts at the comma behind the closing parenthesis: "0 (BC_1, *, CONTROL,
                        // 0)," & becomes "0 (BC_1, *, CONTROL, 0)"; and can end the register.
                        const auto comma = l.find_last_of(',');
                        cells.push_back(l.substr(0, comma) + "\";");
                    }
                    if (l.find('&') == std::string::npos)
                        break;
                    continue;
                }
                cells.push_back(l);
                if (l.find(';') != std::string::npos)
                    break;
                continue;
            }
            if (l.find(';') != std::string::npos) {
                // The opposite change for the line that was last: "107 (BC_1, *, INTERNAL, X)";
                // becomes "107 (BC_1, *, INTERNAL, X),"& as it now comes first.
                cells.push_back(ascending ? l.substr(0, l.find_last_of('"')) + ",\"&" : l);
                break;
            }
            cells.push_back(l);
        }
        std::vector<std::string> order = comments;
        if (ascending)
            order.insert(order.end(), cells.rbegin(), cells.rend());
        else
            order.insert(order.end(), cells.begin(), cells.end());
        std::string last;
        std::vector<std::string> f;
        for (std::size_t i = 0; i < order.size(); ++i) {
            const std::string& l = order[i];
            last = l;
            if (l.empty()) {
                Put("\r\n");
                continue;
            }
            // The table's column heading, a comment with six words after "num cell", is copied
            // before the line is scanned as a cell.
            if (ScanLine(l, "-- num cell %s %s %s %s %s %s", f) == 6) {
                Line("      " + l);
                continue;
            }
            const bool isLast = l.find(';') != std::string::npos;
            ScanLine(l, "\"%s (%[^','], ", f);
            const std::string cell = f.size() >= 2 ? Trim(f[1]) : std::string();
            if (cell == "BC_7" && i + 1 <= order.size()) {
                // True means the next line, the control cell, was written along with this one. The
                // index then skips it, and last moves to it, so that a semicolon on the control
                // line still ends the loop.
                if (BidirCell(l, isLast, i + 1 < order.size() ? &order[i + 1] : nullptr)) {
                    ++i;
                    last = order[i];
                }
            } else if (cell == "BC_2") {
                InputCell(l, isLast);
            } else {
                Line("      " + l);
            }
            if (last.find(';') != std::string::npos)
                break;
        }
        return last;
    }

    static std::string Suffix(bool last) { return last ? "\";" : ",\"&"; }

    // A BC_7 cell and, where the design takes the pin out of the scan path
    // or makes it an input, its control cell (the next line) with it. True
    // when the control line was consumed.
    bool BidirCell(const std::string& l, bool isLast, const std::string* control)
    {
        // A BC_7 cell without its control cell, disable value and result is copied unchanged,
        // since the rewritten forms below need all seven fields.
        CellEntry e;
        if (!e.Parse(l) || e.fields.size() < 7) {
            Line("      " + l);
            return false;
        }
        const std::string& port = e.fields[1];
        const AppPinRecord* pin = PinOfPort(port);
        // Rewrites a control cell that no longer drives anything as an internal one with its own
        // number and value, so the register keeps its length and numbering. A line that cannot be
        // parsed is copied, and a null pointer writes nothing.
        const auto internal = [this](const std::string* c) {
            CellEntry ce;
            if (!c || !ce.Parse(*c)) {
                if (c)
                    Line("      " + *c);
                return;
            }
            const bool lastControl = c->find(';') != std::string::npos;
            Line(base::FormatText("      \"%s (BC_1,    *, INTERNAL, %s)%s", ce.number.c_str(), ce.Safe().c_str(),
                                  Suffix(lastControl).c_str()));
        };
        // Tested before the pin lookup, so a pair's negative port loses its cell even when the
        // design lists that pin. The port's name stays behind as a comment on the line.
        if (IsNegativePort(port)) {
            Line(base::FormatText("      \"%s (BC_1,    *, INTERNAL, %s)%s  -- %s", e.number.c_str(),
                                  e.Safe().c_str(), Suffix(isLast).c_str(), port.c_str()));
            internal(control);
            return control != nullptr;
        }
        // A port the design does not use keeps its cell. Returning false leaves the control line
        // to the caller's next turn.
        if (!pin) {
            Line("      " + l);
            return false;
        }
        // Both cells become internal with the value 0, in step with the linkage direction PortList
        // gives the port.
        if (IsVrefPort(port)) {
            Line(base::FormatText("      \"%s (BC_2,    *, INTERNAL, 0          )%s", e.number.c_str(),
                                  Suffix(isLast).c_str()));
            CellEntry ce;
            if (control && ce.Parse(*control)) {
                Line(base::FormatText("      \"%s (BC_2,    *, INTERNAL, 0          )%s", ce.number.c_str(),
                                      Suffix(control->find(';') != std::string::npos).c_str()));
            } else if (control) {
                Line("      " + *control);
            }
            return control != nullptr;
        }
        const std::vector<std::string>& x = e.fields;
        // No control cell can follow the register's last line, so only the signal and the cell
        // type are replaced, and the line keeps its closing semicolon.
        if (isLast) {
            Line(base::FormatText("      \"%s (%s, %s, %s, %s, %s, %s, %s)\";", e.number.c_str(), x[0].c_str(),
                                  pin->signal.c_str(), pin->cellType.c_str(), x[3].c_str(), x[4].c_str(),
                                  x[5].c_str(), x[6].c_str()));
            return false;
        }
        // An input has no driver, so the control cell, disable value and result go. With signal
        // B_DATA_3, "12 (BC_7, IO1, BIDIR, X, 11, 1, Z),"& becomes "12 (BC_2, B_DATA_3, INPUT,
        // X),"&, and the control cell after it is made internal.
        if (pin->cellType == "INPUT") {
            Line(base::FormatText("      \"%s (BC_2, %s, %s, %s),\"&", e.number.c_str(), pin->signal.c_str(),
                                  pin->cellType.c_str(), x[3].c_str()));
            internal(control);
            return control != nullptr;
        }
        // A three-state output still needs its control cell, so the last three fields stay and the
        // control line is left for the caller to copy.
        if (pin->cellType == "OUTPUT3") {
            Line(base::FormatText("      \"%s (BC_1, %s, %s, %s, %s, %s, %s),\"&", e.number.c_str(),
                                  pin->signal.c_str(), pin->cellType.c_str(), x[3].c_str(), x[4].c_str(),
                                  x[5].c_str(), x[6].c_str()));
            return false;
        }
        Line(base::FormatText("      \"%s (%s, %s, %s, %s, %s, %s, %s),\"&", e.number.c_str(), x[0].c_str(),
                              pin->signal.c_str(), pin->cellType.c_str(), x[3].c_str(), x[4].c_str(), x[5].c_str(),
                              x[6].c_str()));
        return false;
    }

    void InputCell(const std::string& l, bool isLast)
    {
        CellEntry e;
        // Internal cells, whose port is a star, and ports outside the design find no pin and are
        // copied unchanged. For the rest only the port's name changes; the function stays as the
        // file has it.
        const AppPinRecord* pin = e.Parse(l) ? PinOfPort(e.fields[1]) : nullptr;
        if (!pin) {
            Line("      " + l);
            return;
        }
        Line(base::FormatText("      \"%s (%s, %s, %s, %s            )%s", e.number.c_str(), e.fields[0].c_str(),
                              pin->signal.c_str(), e.fields[2].c_str(), e.Safe().c_str(), Suffix(isLast).c_str()));
    }

    AppBsdlGenerator& m_g;
    LineReader& m_in;
    // Lines PairGrouping hands back; Read empties this before it goes on with the file.
    std::deque<std::string> m_pushed;
    // The fields of the scans made on every line, kept from line to line.
    std::vector<std::string> m_classifyFields;
    std::string m_classifyUpper;
    std::vector<std::string> m_boxFields;
    std::vector<std::string> m_lastEntryFields;
};

} // namespace

// ReadDataFile and ReadBsdlFile must have run, as the pins with their ports, the pin map and the
// grouping flag come from them. Pairs and reference pins are settled first, then the text is
// built, written, committed and checked. An early return commits nothing.
bool AppBsdlGenerator::WriteAppSpecificBsdl()
{
    m_strBsdlFile = bsdlEdit;
    LineReader in(m_strBsdlFile);
    if (!in.IsOpen()) {
        Box("Invalid BSDL File");
        return false;
    }
    platform::AtomicFile file;
    if (m_strOutputFile.empty() || !file.Open(m_strOutputFile)) {
        Box("Cannot Open BSDL File");
        return false;
    }
    bool ok = true;
    // Differential pairs: each positive member with the first negative one
    // of its name, from the design's pins or else the generic pin map.
    m_aPairs.clear();
    std::size_t matchedPairs = 0;
    // A pin the design uses gives its signal and port. One found only in the generic map has no
    // signal, so its port name stands for both.
    const auto member = [this](const std::string& pin, std::string& signal, std::string& port) {
        if (const AppPinRecord* p = PinOfPin(pin)) {
            signal = p->signal;
            port = p->port;
            return true;
        }
        for (const PinMapRecord& e : m_aPinMap)
            if (e.pin == pin) {
                signal = e.port;
                port = e.port;
                return true;
            }
        return false;
    };
    // Records {A5, 1, P} and {A6, 1, N} make one pair named 1. A negative pin that cannot be found
    // shows a message and the search goes on with the next of that name; ok stays false even if a
    // later one fits.
    for (const LvdsRecord& positive : m_aLvds) {
        if (positive.polarity != "P")
            continue;
        DiffPairRecord pair;
        pair.pairName = positive.pairName;
        pair.posPin = positive.pin;
        const bool posFound = member(pair.posPin, pair.posSignal, pair.posPort);
        if (!posFound) {
            Box("Error matching LVDS Pair positive signals.");
            ok = false;
        }
        bool negFound = false;
        for (const LvdsRecord& negative : m_aLvds) {
            if (negative.pairName != positive.pairName || negative.polarity != "N")
                continue;
            pair.negPin = negative.pin;
            if (member(pair.negPin, pair.negSignal, pair.negPort)) {
                negFound = true;
                m_aPairs.push_back(pair);
                break;
            }
            Box("Error matching LVDS Pair negative signals.");
            ok = false;
        }
        // A pair without its positive member is still in m_aPairs but is not counted, so the check
        // below stops the run.
        if (posFound && negFound)
            ++matchedPairs;
    }
    // Four records must give two full pairs. Without pair records there is nothing to check.
    if (!m_aLvds.empty() && matchedPairs != m_aLvds.size() / 2) {
        Box("Error matching LVDS Pairs.");
        return false;
    }
    // Must come before the writer, whose IsVrefPort compares these ports. A reference pin has to
    // be among the design's pins; the generic map is not tried for it.
    for (VrefRecord& v : m_aVref) {
        const AppPinRecord* p = PinOfPin(v.pin);
        if (!p) {
            Box("Error matching VREF signals.");
            return false;
        }
        v.signal = p->signal;
        v.port = p->port;
    }

    Writer writer(*this, in);
    try {
        writer.Run();
    } catch (const Failure& f) {
        Box(f.text);
        return false;
    }
    // A short write and a failed commit end the same way. The commit has to come before the
    // parser, which opens the file by its name.
    if (std::fwrite(writer.out.data(), 1, writer.out.size(), file.Stream()) != writer.out.size() || !file.Commit()) {
        Box("Cannot Open BSDL File");
        return false;
    }
    if (!LineReader(m_strOutputFile).IsOpen()) {
        Box("Cannot read BSDL File.  Please check the path.\r\n");
        return false;
    }
    // The parser's report goes to the program's log through its sinks.
    const std::string& temp = platform::PrivateTempFolder();
    // Without a temporary folder the parser gets no log path and its report is not shown, but its
    // result still counts.
    const std::string log = temp.empty() ? std::string() : temp + "/bsdl_check.log";
    IscUserInterface none;
    const int r = ParseBsdl(m_strOutputFile.c_str(), &none, log.empty() ? nullptr : log.c_str());
    if (!log.empty()) {
        std::ifstream report(log, std::ios::binary);
        std::ostringstream text;
        // A report that is missing or empty leaves the text empty, and nothing is displayed.
        text << report.rdbuf();
        if (!text.str().empty())
            DisplayMessage(m_context, text.str());
        bkit::RemoveFile(log, {});
    }
    // The output file is in place by now and stays there when the check fails; only the result
    // tells the caller.
    if (r < 0) {
        Box("BSDL failed Tarkon syntax checker. Please contact Brenvok techsupport.\r\n");
        return false;
    }
    // False here means the file was written and passed the check, but a negative pair member could
    // not be matched on the way.
    return ok;
}

} // namespace appbsdl
