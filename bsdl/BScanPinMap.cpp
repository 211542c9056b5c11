/*
 * Models one device's boundary scan as a list of ports, a table of cells and a packed bit image of
 * the register. The cell table has to be allocated before cells are added, and ports should
 * already exist by then, because a cell whose port is not found stays unbound. Lookups by port
 * name or pin number use indexes that are rebuilt on demand, when a change counter or the port
 * count differs from the last build. Setting a port passes the level to its cells and then copies
 * the cell levels into the bits. Direction and value are read back from ports and cells, not from
 * the bits.
 */
#include "bsdl/BScanPinMap.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "bsdl/BsdlText.h"

namespace {

bool IsDriverFunction(CellFunction f)
{
    return f == eOutput2 || f == eOutput3 || f == eBidir;
}

// A cell that names a control cell is enabled while that cell holds a level
// other than its disable value; a two-state output without one always is.
bool IsEnabled(const BBScanCell& cell)
{
    const BBScanCell* control = cell.GetControlCell();
    if (control == nullptr)
        return cell.GetFunction() == eOutput2;
    // A control cell at DONTCARE enables nothing, even though that differs from the disable value.
    // A cell may be its own control: an eOutput2 with disable value HIGH drives while it holds LOW
    // and is off while it holds HIGH.
    const eSignal v = control->GetCurrentValue();
    return (v == LOW || v == HIGH) && v != cell.GetDisableValue();
}

} // namespace

BScanPinMap::BScanPinMap() = default;

BScanPinMap::~BScanPinMap()
{
    // Members are destroyed after this body, so cell pointers held by the ports still point into a
    // live table while the ports go.
    for (int i = 0; i < m_ports.GetCount(); ++i)
        delete m_ports.GetAt(i);
}

void BScanPinMap::AppendPort(const char* name, const char* type, int vectorIndex)
{
    auto* port = new BPinNode(vectorIndex);
    port->SetPortName(name);
    port->SetPortType(type);
    m_ports.AddTail(port);
}

void BScanPinMap::AddNewPorts(const char* name, const char* type, int first, int last)
{
    if (first < 0 || last < 0)
        return;
    // The vector index is a place counted from 0, not the declared subscript. For 8 down to 1, n
    // is 8 and the ports get 7, 6, ... 0; for 1 to 8 they get 0, 1, ... 7.
    const int n = std::abs(last - first) + 1;
    for (int i = 0; i < n; ++i)
        AppendPort(name, type, first <= last ? i : n - 1 - i);
}

void BScanPinMap::AddNewPorts(const char* name, const char* type, int count, bool ascending)
{
    for (int i = 0; i < count; ++i)
        AppendPort(name, type, ascending ? i : count - 1 - i);
}

void BScanPinMap::RefreshNameIndex()
{
    // The count is compared as well because a port appended since the last build has not been
    // given the counter addresses yet. The starting values (~0u and -1) force the first build.
    if (m_nameIndexAt == m_nameChanges && m_nameIndexCount == m_ports.GetCount())
        return;
    const auto count = static_cast<std::size_t>(m_ports.GetCount());
    m_byName.clear();
    m_byName.reserve(count);
    m_groups.clear();
    // Grouping takes two passes: the first counts the ports of each name, the second places them.
    // SIZE_MAX marks a null or nameless port, which stays out of the index.
    std::vector<std::size_t> groupOf(count, SIZE_MAX);
    for (std::size_t i = 0; i < count; ++i) {
        BPinNode* port = PortAt(static_cast<int>(i));
        if (port == nullptr)
            continue;
        // Bound ahead of the name check, so that a port without a name also gets the counters.
        port->m_nameChanges = &m_nameChanges;
        port->m_numberChanges = &m_numberChanges;
        if (port->GetPortName() == nullptr)
            continue;
        // A new name gets the number of the group appended just below; a known name yields its
        // existing group. Keys are upper case, so "data" and "DATA" share one group.
        const auto [it, added] = m_byName.emplace(bsdl::UpperCopy(port->GetPortName()), m_groups.size());
        if (added)
            m_groups.emplace_back();
        groupOf[i] = it->second;
        ++m_groups[it->second].count;
    }
    // Turns the counts into start offsets. Ports A, B, A give counts 2 and 1, hence offsets 0 and
    // 2, and m_named becomes A, A, B. The count is zeroed because the next loop uses it as its
    // write cursor, which brings it back to the full value.
    std::size_t offset = 0;
    for (Group& group : m_groups) {
        group.offset = offset;
        offset += group.count;
        group.count = 0;
    }
    m_named.assign(offset, nullptr);
    for (std::size_t i = 0; i < count; ++i)
        if (groupOf[i] != SIZE_MAX) {
            Group& group = m_groups[groupOf[i]];
            m_named[group.offset + group.count++] = PortAt(static_cast<int>(i));
        }
    m_nameIndexAt = m_nameChanges;
    m_nameIndexCount = m_ports.GetCount();
    // The remembered span points into the old contents of m_named and must not outlive them.
    m_lastName.clear();
    m_lastPorts = {};
}

void BScanPinMap::RefreshNumberIndex()
{
    if (m_numberIndexAt == m_numberChanges && m_numberIndexCount == m_ports.GetCount())
        return;
    RefreshNameIndex(); // binds ports added since to this map's counters
    m_byNumber.clear();
    m_byNumber.reserve(static_cast<std::size_t>(m_ports.GetCount()));
    for (int i = 0; i < m_ports.GetCount(); ++i) {
        BPinNode* port = PortAt(i);
        // emplace keeps an existing entry, so when two ports share a pin number the earlier one in
        // the list wins. Numbers below 1 are left out, in line with GetPort, which refuses them.
        if (port != nullptr && port->GetPinNumber() >= 1)
            m_byNumber.emplace(port->GetPinNumber(), port);
    }
    m_numberIndexAt = m_numberChanges;
    m_numberIndexCount = m_ports.GetCount();
}

// The span points into m_named and holds only until the next rebuild, so don't keep it across
// adding or renaming ports.
std::span<BPinNode* const> BScanPinMap::PortsNamed(const char* portName)
{
    if (portName == nullptr || *portName == '\0')
        return {};
    RefreshNameIndex();
    // Has to follow the refresh, which drops an outdated span. A hit saves the upper-case copy and
    // the hash lookup.
    if (!m_lastPorts.empty() && bsdl::EqualsNoCase(m_lastName, portName))
        return m_lastPorts;
    auto it = m_byName.find(bsdl::UpperCopy(portName));
    if (it == m_byName.end())
        return {};
    const Group& group = m_groups[it->second];
    m_lastName = it->first;
    m_lastPorts = std::span<BPinNode* const>(m_named.data() + group.offset, group.count);
    return m_lastPorts;
}

void BScanPinMap::SerialSetPinName(const char* portName, int k, const char* pinName)
{
    const auto ports = PortsNamed(portName);
    if (k >= 0 && k < static_cast<int>(ports.size()))
        ports[static_cast<std::size_t>(k)]->SetPinName(pinName);
}

void BScanPinMap::SerialSetPinNumber(const char* portName, int k, int number)
{
    const auto ports = PortsNamed(portName);
    if (k >= 0 && k < static_cast<int>(ports.size()))
        ports[static_cast<std::size_t>(k)]->SetPinNumber(number);
}

void BScanPinMap::SetPinNumber(const char* portName, int vectorIndex, int number)
{
    if (BPinNode* port = GetPort(portName, vectorIndex))
        port->SetPinNumber(number);
}

int BScanPinMap::AllocateBScanCellTable(int n)
{
    if (n < 0)
        return bsdl::kFailed;
    // The ports must not keep cells of the table that goes.
    for (int i = 0; i < m_ports.GetCount(); ++i)
        if (BPinNode* port = PortAt(i))
            port->ClearBScanCells();
    m_cells.assign(static_cast<std::size_t>(n), BBScanCell());
    // Rounds up to whole bytes: 9 cells need (9 + 7) / 8 = 2. With n at 0 the array is empty, and
    // UpdateBScanBitArray then fails.
    m_bits.assign((static_cast<std::size_t>(n) + 7) / 8, 0);
    return bsdl::kOk;
}

int BScanPinMap::AddNewRegister(int position, const char* cellType, const char* portName, int vectorIndex,
                                const char* function, eSignal safeValue, int controlPosition,
                                eSignal disableValue, eSignal disableResult, eSignal currentValue,
                                const char* originalPinName)
{
    const int length = GetBScanLength();
    // A negative control position is accepted and means no control cell. An empty port name is
    // accepted too: it finds no port, and the cell is filled without being bound to one.
    if (position < 0 || position >= length || controlPosition >= length || portName == nullptr)
        return bsdl::kFailed;
    BPinNode* port = GetPort(portName, vectorIndex);

    BBScanCell& cell = m_cells[static_cast<std::size_t>(position)];
    cell.SetBoundaryCellPosition(position);
    cell.SetCellType(cellType);
    cell.SetPinNode(port);
    cell.SetFunction(function);
    cell.SetSafeValue(safeValue);
    cell.SetCurrentValue(currentValue);
    cell.SetOriginalPinName(originalPinName);
    // Place 3 of port D gives "D3" and place 0 gives plain "D". For indexed entries FillCells then
    // replaces this with the subscript written in the file.
    const std::string pinName = vectorIndex == 0 ? std::string(portName) : portName + std::to_string(vectorIndex);
    cell.SetPinName(pinName.c_str());
    // Without a control position the cell's earlier control and disable fields stay, so a cell
    // that is filled again must be reset first, as FillCells does.
    if (controlPosition >= 0) {
        // The control cell may still be unfilled. Its address in the table is fixed until the next
        // allocation, so entries can come in any order.
        cell.SetControlCell(&m_cells[static_cast<std::size_t>(controlPosition)]);
        cell.SetDisableValue(disableValue);
        cell.SetDisableResult(disableResult);
    }
    SetBit(position, currentValue);
    // By now the cell and its bit are written, so a refusal by the port does not undo them.
    return port != nullptr ? port->AssociateBScanCell(&cell) : bsdl::kOk;
}

void BScanPinMap::InitBSCANBitArray()
{
    std::fill(m_bits.begin(), m_bits.end(), 0);
}

void BScanPinMap::ResetAllPort()
{
    InitBSCANBitArray();
}

int BScanPinMap::SetBit(int position, eSignal v)
{
    if (position < 0 || position >= GetBScanLength())
        return bsdl::kFailed;
    // Position 10 lies in byte 10 / 8 = 1 with mask 0x80 >> 2 = 0x20.
    const unsigned char bit = static_cast<unsigned char>(0x80 >> (position % 8));
    unsigned char& byte = m_bits[static_cast<std::size_t>(position / 8)];
    // Any level other than HIGH clears the bit, so DONTCARE goes out as 0.
    byte = v == HIGH ? (byte | bit) : (byte & ~bit);
    return bsdl::kOk;
}

int BScanPinMap::UpdateBScanBitArray(BPinNode* port)
{
    if (m_bits.empty() || port == nullptr)
        return bsdl::kFailed;
    int result = bsdl::kOk;
    // Cells naming the same control position share one table entry, so the control bit written
    // here can count for other ports too.
    for (BBScanCell* cell : {port->InputCell(), port->OutputCell(), port->ControlCell(), port->ObserveCell()})
        if (cell != nullptr)
            result = SetBit(cell->GetBoundaryCellPosition(), cell->GetCurrentValue() == HIGH ? HIGH : LOW);
    return result;
}

int BScanPinMap::setPort(int n, PortType type, eSignal v)
{
    BPinNode* port = GetPort(n);
    if (port == nullptr)
        return bsdl::kFailed;
    // Stored before the cell check, so a port without cells still takes the value and the call
    // succeeds.
    port->SetPortValue(v);
    if (!port->HasCells())
        return bsdl::kOk;
    // On a negative code the bits stay as they were, although the port value has already changed.
    const int r = port->SetBScanCell(type, v);
    if (r < 0)
        return r;
    return UpdateBScanBitArray(port);
}

int BScanPinMap::setPort(int n, PortType, eSignal v, bool)
{
    BPinNode* port = GetPort(n);
    if (port == nullptr)
        return bsdl::kFailed;
    port->SetPortValue(v);
    if (!port->HasCells())
        return bsdl::kOk;
    if (m_bits.empty())
        return bsdl::kFailed;
    int result = bsdl::kOk;
    // The bits are set whatever v is, and the cells keep their own levels. Bits and cells can
    // therefore disagree until the three-argument setPort writes the port again.
    for (BBScanCell* cell : {port->InputCell(), port->OutputCell(), port->ControlCell()})
        if (cell != nullptr)
            result = SetBit(cell->GetBoundaryCellPosition(), HIGH);
    return result;
}

PortType BScanPinMap::GetPortType(int n)
{
    BPinNode* port = GetPort(n);
    return port != nullptr ? port->GetPortType() : ePortOther;
}

int BScanPinMap::GetPortDirection(int n)
{
    BPinNode* port = GetPort(n);
    if (port == nullptr)
        return ePortOther;
    // The declared mode settles this without a look at the cells, so an output port whose driver
    // is disabled still reports ePortOut.
    if (port->GetPortType() == ePortOut || port->GetPortType() == ePortBuffer)
        return ePortOut;
    if (port->GetPortType() == ePortIn)
        return ePortIn;
    if (!port->HasCells())
        return ePortOther;
    const BObjList& cells = *port->GetBScanCells();
    // Runs from the last cell to the first, so the last driver cell in the list decides.
    for (int i = cells.GetCount() - 1; i >= 0; --i) {
        const auto* cell = static_cast<const BBScanCell*>(cells.GetAt(i));
        if (!IsDriverFunction(cell->GetFunction()))
            continue;
        // Only a two-state output is known to drive without a control cell; for the other driver
        // functions the direction stays open.
        if (cell->GetControlCell() == nullptr && cell->GetFunction() != eOutput2)
            return ePortOther;
        return IsEnabled(*cell) ? ePortOut : ePortIn;
    }
    return ePortOther;
}

eSignal BScanPinMap::GetPortValue(int n)
{
    BPinNode* port = GetPort(n);
    if (port == nullptr || port->GetBScanCells() == nullptr)
        return DONTCARE;
    const PortType type = port->GetPortType();
    if (type == ePortBuffer || type == ePortOther)
        return port->GetPortValue();

    // Holds the level of the latest input or observe-only cell as a fallback, while an enabled
    // driver returns at once wherever it stands. An input at LOW followed by an eOutput3 at HIGH
    // gives HIGH if the output is enabled, else LOW.
    eSignal result = DONTCARE;
    const BObjList& cells = *port->GetBScanCells();
    for (int i = 0; i < cells.GetCount(); ++i) {
        const auto* cell = static_cast<const BBScanCell*>(cells.GetAt(i));
        switch (cell->GetFunction()) {
        case eOutput2:
        case eOutput3:
            if (IsEnabled(*cell))
                return cell->GetCurrentValue();
            break;
        case eInput:
        case eObserveOnly:
            result = cell->GetCurrentValue();
            break;
        case eBidir:
            if (cell->GetControlCell() == nullptr)
                break;
            if (IsEnabled(*cell))
                return cell->GetCurrentValue();
            if (cell->GetCurrentValue() == DONTCARE || cell->GetCurrentValue() == HIGH)
                return cell->GetCurrentValue();
            return HIGH_Z;
        default:
            break;
        }
    }
    return result;
}

bool BScanPinMap::HasBScanCell(int n)
{
    BPinNode* port = GetPort(n);
    return port != nullptr && port->HasCells();
}

const char* BScanPinMap::GetPortName(int n)
{
    BPinNode* port = GetPort(n);
    return port != nullptr ? port->GetPortName() : nullptr;
}

const char* BScanPinMap::GetPinName(int n)
{
    BPinNode* port = GetPort(n);
    return port != nullptr ? port->GetPinName() : nullptr;
}

int BScanPinMap::GetPinNumber(const char* pinName)
{
    BPinNode* port = GetPort(pinName);
    return port != nullptr ? port->GetPinNumber() : bsdl::kFailed;
}

int BScanPinMap::GetPinNumberwPortName(const char* portName)
{
    BPinNode* port = GetPortwName(portName);
    return port != nullptr ? port->GetPinNumber() : bsdl::kFailed;
}

int BScanPinMap::GetPinIndexwPortName(const char* portName)
{
    BPinNode* port = GetPortwName(portName);
    if (port == nullptr)
        return bsdl::kFailed;
    // The cell that captures the pin: an input cell, else an observe-only one.
    const BBScanCell* input = port->InputCell() != nullptr ? port->InputCell() : port->ObserveCell();
    return input != nullptr ? input->GetBoundaryCellPosition() : 0;
}

BPinNode* BScanPinMap::GetPort(int n)
{
    if (n < 1)
        return nullptr;
    RefreshNumberIndex();
    auto it = m_byNumber.find(n);
    return it == m_byNumber.end() ? nullptr : it->second;
}

BPinNode* BScanPinMap::GetPort(const char* portName, int vectorIndex)
{
    for (BPinNode* port : PortsNamed(portName))
        if (port->GetVectorIndex() == vectorIndex)
            return port;
    return nullptr;
}

// With one text argument the search is by package pin name, not port name. Pin names have no
// index, so each call walks the list and the first match wins.
BPinNode* BScanPinMap::GetPort(const char* pinName)
{
    if (pinName == nullptr)
        return nullptr;
    for (int i = 0; i < m_ports.GetCount(); ++i) {
        BPinNode* port = PortAt(i);
        if (port != nullptr && port->GetPinName() != nullptr && bsdl::EqualsNoCase(port->GetPinName(), pinName))
            return port;
    }
    return nullptr;
}

BPinNode* BScanPinMap::GetPortwName(const char* portName)
{
    const auto ports = PortsNamed(portName);
    return ports.empty() ? nullptr : ports.front();
}

BBScanCell* BScanPinMap::GetBScanCell(int position)
{
    if (position < 0 || position >= GetBScanLength())
        return nullptr;
    // The pointer is good until AllocateBScanCellTable replaces the table.
    return &m_cells[static_cast<std::size_t>(position)];
}

// The member pointer selects which of a cell's texts is compared, so one walk in position order
// serves both name lookups.
BBScanCell* BScanPinMap::CellNamed(const char* name, const char* (BBScanCell::*text)() const)
{
    if (name == nullptr)
        return nullptr;
    for (BBScanCell& cell : m_cells)
        if (bsdl::EqualsNoCase((cell.*text)(), name))
            return &cell;
    return nullptr;
}

BBScanCell* BScanPinMap::GetBScanCell(const char* name)
{
    return CellNamed(name, &BBScanCell::GetPinName);
}

BBScanCell* BScanPinMap::GetBScanCellByOriginalName(const char* name)
{
    return CellNamed(name, &BBScanCell::GetOriginalPinName);
}

bool BScanPinMap::IsPositiveElement(int n)
{
    BPinNode* port = GetPort(n);
    return port != nullptr && port->IsPositive();
}

bool BScanPinMap::IsNegativeElement(int n)
{
    BPinNode* port = GetPort(n);
    return port != nullptr && port->IsNegative();
}

void BScanPinMap::SetIOName(const char* names)
{
    if (names != nullptr)
        m_ioNames.emplace_back(names);
}

const char* BScanPinMap::GetIOName(int index) const
{
    if (index < 0 || index >= GetIOTypeCount())
        return nullptr;
    // The text belongs to the vector; a later SetIOName may move it, so callers should not hold
    // the pointer across one.
    return m_ioNames[static_cast<std::size_t>(index)].c_str();
}
