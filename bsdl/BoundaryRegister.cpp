#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bsdl/BScanParser.h"
#include "bsdl/BsdlText.h"
#include "bsdl/PinMapString.h"

// The BOUNDARY_REGISTER attribute: one entry per cell,
//   number (cell type, port, function, safe value [, control cell, disable value, disable result])
// with the port "*", a port name, or a name and a vector index in parentheses.
// A comment on the line of an entry becomes that cell's original pin name.

// One entry; its texts point into the register's value.
struct BScanParser::CellEntry {
    int number = -1;
    std::string_view cellType;
    std::string_view port; // empty for "*"
    bool indexed = false;  // the port was written NAME(i)
    int index = 0;
    std::string_view function;
    eSignal safe = DONTCARE;
    int control = -1;
    eSignal disableValue = LOW;
    eSignal disableResult = HIGH_Z;
    int comment = -1; // the entry's original pin name in the list of names
    std::uint64_t line = 0; // where the entry begins in the file (0: not known)
};

namespace {

bool SafeValue(std::string_view text, eSignal& v)
{
    if (bsdl::EqualsNoCase(text, "X"))
        v = DONTCARE;
    else if (text == "1")
        v = HIGH;
    else if (text == "0")
        v = LOW;
    else
        return false;
    return true;
}

bool DisableValue(std::string_view text, eSignal& v)
{
    if (text != "0" && text != "1")
        return false;
    v = text == "1" ? HIGH : LOW;
    return true;
}

bool DisableResult(std::string_view text, eSignal& v)
{
    static constexpr const char* kResults[] = {"Z", "PULL0", "PULL1", "WEAK0", "WEAK1"};
    for (int i = 0; i < 5; ++i)
        if (bsdl::EqualsNoCase(text, kResults[i])) {
            v = static_cast<eSignal>(HIGH_Z + i);
            return true;
        }
    return false;
}

// The pin name of the cell of a grouping element: NAME(i) is NAMEi.
std::string CellName(const std::string& element)
{
    const std::size_t open = element.find('(');
    if (open == std::string::npos || element.back() != ')')
        return element;
    return std::string(bsdl::Trim(std::string_view(element).substr(0, open))) +
           std::string(bsdl::Trim(std::string_view(element).substr(open + 1, element.size() - open - 2)));
}

// The comment as an original pin name: its '-' and blanks left out.
std::string OriginalName(std::string_view comment)
{
    std::string name;
    for (char c : comment)
        if (c != '-' && !bsdl::IsSpace(c))
            name += c;
    return name;
}

} // namespace

// Cuts the value into entries and reads each: 0, or kBadValue for anything
// that is not a list of entries separated by commas, or that lists more
// than maxEntries.
int BScanParser::ParseBoundaryEntries(const std::string& value,
                                      const std::vector<std::pair<std::size_t, std::string_view>>& comments,
                                      const std::vector<std::pair<std::size_t, std::uint64_t>>& lines,
                                      std::size_t maxEntries, std::vector<CellEntry>& entries,
                                      std::vector<std::string>& names)
{
    std::vector<std::string_view> texts;
    std::vector<std::uint64_t> startLines; // the line each entry begins on
    auto line = lines.begin();
    std::vector<std::size_t> ends; // where each entry's text ends in the value
    std::size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && bsdl::IsSpace(value[i]))
            ++i;
        if (i >= value.size())
            break;
        const std::size_t start = i;
        while (line != lines.end() && line->first <= start)
            ++line;
        startLines.push_back(line != lines.end() ? line->second : 0);
        int depth = 0;
        for (; i < value.size(); ++i) {
            if (value[i] == '(') {
                ++depth;
            } else if (value[i] == ')') {
                if (--depth < 0)
                    return bsdl::kBadValue;
                if (depth == 0)
                    break;
            }
        }
        if (i >= value.size())
            return bsdl::kBadValue; // an entry that never closes
        if (texts.size() == maxEntries)
            return Refuse(bsdl::kBadValue, "the boundary register lists more than " + std::to_string(maxEntries) +
                                               " entries, twice BOUNDARY_LENGTH");
        texts.push_back(std::string_view(value).substr(start, i + 1 - start));
        ends.push_back(++i);
        while (i < value.size() && bsdl::IsSpace(value[i]))
            ++i;
        if (i < value.size() && value[i++] != ',')
            return bsdl::kBadValue;
    }
    if (texts.empty())
        return bsdl::kBadValue;

    entries.assign(texts.size(), CellEntry());
    std::vector<std::string_view> fields;
    for (std::size_t e = 0; e < texts.size(); ++e) {
        const std::string_view text = texts[e];
        CellEntry& entry = entries[e];
        const std::size_t open = text.find('(');
        long number = 0;
        if (!bsdl::ParseCount(bsdl::Trim(text.substr(0, open)), number))
            return bsdl::kBadValue;
        bsdl::SplitTopLevel(text.substr(open + 1, text.size() - open - 2), fields);
        if (fields.size() != 4 && fields.size() != 7)
            return bsdl::kBadValue;
        entry.number = static_cast<int>(number);
        entry.line = startLines[e];
        entry.cellType = fields[0];
        entry.function = fields[2];
        if (entry.cellType.empty() || entry.function.empty() || !SafeValue(fields[3], entry.safe))
            return bsdl::kBadValue;

        const std::string_view port = fields[1];
        const std::size_t paren = port.find('(');
        if (port == "*") {
            entry.port = std::string_view();
        } else if (paren == std::string::npos) {
            entry.port = port;
        } else {
            long index = 0;
            if (port.back() != ')' || !bsdl::ParseCount(bsdl::Trim(port.substr(paren + 1, port.size() - paren - 2)), index))
                return bsdl::kBadValue;
            entry.port = bsdl::Trim(port.substr(0, paren));
            entry.indexed = true;
            entry.index = static_cast<int>(index);
        }
        if (port != "*" && (entry.port.empty() || !bsdl::IsIdentifier(entry.port)))
            return bsdl::kBadValue;

        if (fields.size() == 7) {
            long control = 0;
            if (!bsdl::ParseCount(fields[4], control) || !DisableValue(fields[5], entry.disableValue) ||
                !DisableResult(fields[6], entry.disableResult))
                return bsdl::kBadValue;
            entry.control = static_cast<int>(control);
        }
    }

    // A comment belongs to the last entry that was complete where its line ended.
    std::size_t e = 0;
    for (const auto& [at, comment] : comments) {
        while (e < ends.size() && ends[e] <= at)
            ++e;
        if (e > 0) {
            entries[e - 1].comment = static_cast<int>(names.size());
            names.push_back(OriginalName(comment));
        }
    }
    return 0;
}

// The level a cell starts at: the caller's level where it gave one (a masked
// cell stays at don't care), else the safe value.
eSignal BScanParser::StartingLevel(int cell, eSignal safeValue) const
{
    const auto at = static_cast<std::size_t>(cell);
    if (m_levels.empty() || at >= m_levels.size())
        return safeValue;
    const bool counts = m_mask[at] != 0;
    switch (m_levels[at]) {
    case 0:
        return counts ? LOW : DONTCARE;
    case 1:
        return counts ? HIGH : DONTCARE;
    default:
        return DONTCARE;
    }
}

// Fills the cell table; a cell listed twice is a merged cell, whose entry
// that names a port keeps the cell (the other one only makes it a control).
int BScanParser::FillCells(const std::vector<CellEntry>& entries, const std::vector<std::string>& names)
{
    const int length = m_pinMap->GetBScanLength();
    std::string cellType;
    std::string port;
    std::string function;
    std::vector<unsigned char> listed(static_cast<std::size_t>(length), 0);
    for (const CellEntry& entry : entries) {
        BBScanCell* cell = m_pinMap->GetBScanCell(entry.number);
        if (cell != nullptr) {
            unsigned char& times = listed[static_cast<std::size_t>(entry.number)];
            const bool again = times > 0;
            if (times < 3)
                ++times;
            if (again) {
                BPinNode* holder = cell->GetPinNode();
                if (entry.port.empty() && holder != nullptr)
                    continue;
                if (holder != nullptr)
                    holder->DetachBScanCell(cell);
                *cell = BBScanCell();
            }
        }
        cellType.assign(entry.cellType);
        port.assign(entry.port);
        function.assign(entry.function);
        const int place = entry.indexed ? VectorPlace(port, entry.index) : 0;
        const int r = m_pinMap->AddNewRegister(entry.number, cellType.c_str(), port.c_str(), place, function.c_str(),
                                               entry.safe, entry.control, entry.disableValue, entry.disableResult,
                                               StartingLevel(entry.number, entry.safe),
                                               entry.comment >= 0 ? names[entry.comment].c_str() : nullptr);
        if (r < 0) // the positions were checked before: only the port's mode is left
            return Refuse(r, "the boundary register's cell " + std::to_string(entry.number) + " is " + function +
                                 ", which the mode of its port " + port + " does not allow");
        if (entry.indexed)
            cell->SetPinName((port + std::to_string(entry.index)).c_str());
    }
    // Every cell of the register is described, none more than twice.
    for (std::size_t c = 0; c < listed.size(); ++c) {
        if (listed[c] == 0 || listed[c] > 2) {
            m_problem = "the boundary register describes cell " + std::to_string(c) +
                        (listed[c] == 0 ? " nowhere" : " more than twice");
            return bsdl::kBadValue;
        }
    }
    return 0;
}

int BScanParser::ReadBSCANBoundaryRegister(const bsdl::Statement& statement, std::size_t valueAt)
{
    std::vector<std::pair<std::size_t, std::string_view>> comments;
    std::vector<std::pair<std::size_t, std::uint64_t>> lines;
    const std::string value = bsdl::StringValue(statement, valueAt, &comments, &lines);
    std::vector<CellEntry> entries;
    std::vector<std::string> names;
    // A cell is listed once, a merged cell twice: no more entries are read.
    const bool table = m_pinMap != nullptr && m_pinMap->GetBScanLength() > 0;
    const std::size_t maxEntries = 2 * static_cast<std::size_t>(table ? m_pinMap->GetBScanLength() : bsdl::kMaxBoundaryLength);
    m_problem.clear();
    if (const int r = ParseBoundaryEntries(value, comments, lines, maxEntries, entries, names); r < 0) {
        if (m_problem.empty())
            m_problem = "the boundary register is not a list of cell entries";
        return r;
    }
    if (!table) {
        // Whether the length comes later or never is known only further on.
        if (m_registerWithoutLength == 0)
            m_registerWithoutLength = m_source.LineNumber();
        return 0;
    }
    if (const int r = CheckCellEntries(entries); r < 0)
        return r;
    const int r = FillCells(entries, names);
    CompleteDifferentialPairs();
    m_registerRead = r == 0;
    return r;
}

namespace {

bool IsControlFunction(std::string_view function)
{
    return bsdl::EqualsNoCase(function, "control") || bsdl::EqualsNoCase(function, "controlr");
}

} // namespace

// Refuses entries that would bind a cell wrongly: a cell outside the
// register, a port or element the entity does not have, one cell serving two
// ports, a disable entry whose cell is no control cell. A two-state output
// may name itself: its own level then turns it off (open drain).
int BScanParser::CheckCellEntries(const std::vector<CellEntry>& entries)
{
    const int length = m_pinMap->GetBScanLength();
    const auto cell = [](int number) { return "the boundary register's cell " + std::to_string(number); };
    std::unordered_set<int> controls;
    std::unordered_map<int, std::string> served; // cell number to the port element it serves
    for (const CellEntry& entry : entries) {
        if (entry.number < 0 || entry.number >= length)
            return Refuse(bsdl::kCannotOpen,
                          cell(entry.number) + " lies outside BOUNDARY_LENGTH " + std::to_string(length));
        // A cell of no known function would keep none and bind its port
        // with no role.
        if (BBScanCell::ConvertFunctionToEnum(std::string(entry.function).c_str()) == eFunctionNone)
            return Refuse(bsdl::kBadValue,
                          cell(entry.number) + " has the function " + std::string(entry.function) +
                              ", which is no boundary-scan cell function",
                          entry.line);
        if (IsControlFunction(entry.function))
            controls.insert(entry.number);
        if (entry.port.empty())
            continue;
        if (const std::string fault = PortReferenceFault(entry.port, entry.indexed, entry.index); !fault.empty())
            return Refuse(bsdl::kBadValue, cell(entry.number) + " " + fault);
        std::string element = bsdl::UpperCopy(entry.port);
        if (entry.indexed)
            element += "(" + std::to_string(entry.index) + ")";
        const auto [held, added] = served.emplace(entry.number, element);
        if (!added && held->second != element)
            return Refuse(bsdl::kBadValue, cell(entry.number) + " serves both " + held->second + " and " + element);
    }
    for (const CellEntry& entry : entries) {
        if (entry.control < 0)
            continue;
        if (entry.control >= length)
            return Refuse(bsdl::kCannotOpen, cell(entry.number) + " names the control cell " +
                                                 std::to_string(entry.control) + ", outside BOUNDARY_LENGTH " +
                                                 std::to_string(length));
        const bool self = entry.control == entry.number && bsdl::EqualsNoCase(entry.function, "output2");
        if (!self && controls.count(entry.control) == 0)
            return Refuse(bsdl::kBadValue, cell(entry.number) + " names the cell " + std::to_string(entry.control) +
                                               " as its control, which has no control entry");
    }
    return 0;
}

void BScanParser::DropPair(std::size_t index)
{
    const CDifferentialPair& pair = m_pairs[index];
    if (BPinNode* port = ElementPort(pair.GetPositiveElement()))
        port->SetPositive(false);
    if (BPinNode* port = ElementPort(pair.GetNegativeElement()))
        port->SetNegative(false);
    m_pairs.erase(m_pairs.begin() + static_cast<std::ptrdiff_t>(index));
}

// The negative leg of a pair is described only by a cell whose comment names
// it: that cell becomes a copy of the positive leg's cell, and the cell below
// it a copy of the positive leg's control cell.
void BScanParser::CompleteDifferentialPairs()
{
    for (std::size_t i = 0; i < m_pairs.size();) {
        CDifferentialPair& pair = m_pairs[i];
        BBScanCell* positive = m_pinMap->GetBScanCell(CellName(pair.GetPositiveElement()).c_str());
        if (positive == nullptr) {
            ++i;
            continue;
        }
        BBScanCell* negative = m_pinMap->GetBScanCellByOriginalName(pair.GetNegativeElement());
        if (negative == nullptr) {
            for (int p = 0; p < m_pinMap->GetNumberOfPins(); ++p) {
                auto* port = static_cast<BPinNode*>(m_pinMap->GetPinListArray()->GetAt(p));
                port->SetPositive(false);
                port->SetNegative(false);
            }
            ClearDifferentialPairList();
            return;
        }
        const int p = negative->GetBoundaryCellPosition();
        BBScanCell* control = positive->GetControlCell();
        BPinNode* negativePort = ElementPort(pair.GetNegativeElement());
        BBScanCell* below = m_pinMap->GetBScanCell(p - 1);
        // The copy needs a cell below the negative one, a control cell to copy
        // and a port to bind; without them the pair cannot be completed.
        if (below == nullptr || control == nullptr || negativePort == nullptr || negative == positive ||
            below == positive || control == negative) {
            DropPair(i);
            continue;
        }
        pair.SetPositiveBScanPosition(positive->GetBoundaryCellPosition());
        pair.SetNegativeBScanPosition(p);

        if (BPinNode* holder = negative->GetPinNode())
            holder->DetachBScanCell(negative);
        const BBScanCell controlCopy = *control;
        *negative = *positive;
        negative->SetPinName(pair.GetNegativeElement());
        negative->SetOriginalPinName(pair.GetNegativeElement());
        negative->SetBoundaryCellPosition(p);
        if (BPinNode* holder = below->GetPinNode())
            holder->DetachBScanCell(below);
        *below = controlCopy;
        below->SetBoundaryCellPosition(p - 1);
        negative->SetControlCell(below);
        negative->SetPinNode(negativePort);
        negativePort->AssociateBScanCell(negative);
        ++i;
    }
}
