#include "bsdl/BPinNode.h"

#include "bsdl/BBScanCell.h"
#include "bsdl/BsdlText.h"

namespace {

bool IsOutputFunction(CellFunction f)
{
    return f == eOutput2 || f == eOutput3 || f == eBidirOut || f == eBidir;
}

bool IsInputFunction(CellFunction f)
{
    return f == eInput || f == eBidirIn || f == eBidir;
}

bool SuitsPort(PortType type, CellFunction f)
{
    switch (type) {
    case ePortIn:
        return f == eInput || f == eClock || f == eObserveOnly;
    case ePortOut:
        return f == eOutput2 || f == eOutput3;
    case ePortInout:
        return f == eInput || f == eOutput2 || f == eOutput3 || f == eBidir || f == eBidirIn || f == eBidirOut ||
               f == eObserveOnly;
    case ePortBuffer:
        return f == eOutput2;
    default:
        return false;
    }
}

eSignal Level(eSignal v)
{
    return v == HIGH ? HIGH : LOW;
}

BBScanCell* CellAt(const BObjList& list, int i)
{
    return static_cast<BBScanCell*>(list.GetAt(i));
}

} // namespace

BPinNode::~BPinNode() = default;

void BPinNode::NoteNameChange() const
{
    if (m_nameChanges != nullptr)
        ++*m_nameChanges;
}

void BPinNode::NoteNumberChange() const
{
    if (m_numberChanges != nullptr)
        ++*m_numberChanges;
}

void BPinNode::SetPortName(const char* name)
{
    if (name == nullptr)
        return;
    m_portName = name;
    m_hasPortName = true;
    NoteNameChange();
}

void BPinNode::SetPinNumber(int number)
{
    m_pinNumber = number;
    NoteNumberChange();
}

void BPinNode::SetPinName(const char* name)
{
    if (name == nullptr)
        return;
    m_pinName = name;
    m_hasPinName = true;
}

PortType BPinNode::ConvertPortType(const char* mode)
{
    if (mode == nullptr)
        return ePortOther;
    static constexpr const char* kModes[] = {"in", "out", "inout", "buffer"};
    for (int i = 0; i < 4; ++i)
        if (bsdl::EqualsNoCase(mode, kModes[i]))
            return static_cast<PortType>(i);
    return ePortOther;
}

void BPinNode::SetPortType(const char* mode)
{
    const PortType t = ConvertPortType(mode);
    if (t != ePortOther)
        m_type = t;
}

int BPinNode::AssociateBScanCell(BBScanCell* cell)
{
    if (cell == nullptr || !SuitsPort(m_type, cell->GetFunction()))
        return bsdl::kFailed;
    if (m_cells == nullptr)
        m_cells = std::make_unique<BObjList>();
    m_cells->AddTail(cell);
    return bsdl::kOk;
}

void BPinNode::DetachBScanCell(const BBScanCell* cell)
{
    if (m_cells == nullptr)
        return;
    for (int i = m_cells->GetCount() - 1; i >= 0; --i)
        if (m_cells->GetAt(i) == cell)
            m_cells->Delete(i);
}

void BPinNode::ClearBScanCells()
{
    if (m_cells != nullptr)
        m_cells = std::make_unique<BObjList>();
}

BBScanCell* BPinNode::FirstCell(bool (*role)(CellFunction)) const
{
    if (m_cells == nullptr)
        return nullptr;
    for (int i = 0; i < m_cells->GetCount(); ++i)
        if (role(CellAt(*m_cells, i)->GetFunction()))
            return CellAt(*m_cells, i);
    return nullptr;
}

BBScanCell* BPinNode::InputCell() const
{
    return FirstCell(IsInputFunction);
}

BBScanCell* BPinNode::OutputCell() const
{
    return FirstCell(IsOutputFunction);
}

// The control cell that the last output cell names: where a port has
// several drivers, the last one listed decides.
BBScanCell* BPinNode::ControlCell() const
{
    if (m_cells == nullptr)
        return nullptr;
    for (int i = m_cells->GetCount() - 1; i >= 0; --i)
        if (IsOutputFunction(CellAt(*m_cells, i)->GetFunction()))
            return CellAt(*m_cells, i)->GetControlCell();
    return nullptr;
}

BBScanCell* BPinNode::ObserveCell() const
{
    return FirstCell([](CellFunction f) { return f == eObserveOnly; });
}

int BPinNode::SetBScanCell(PortType type, eSignal v)
{
    if (type != ePortIn && type != ePortOut)
        return bsdl::kFailed;
    switch (m_type) {
    case ePortIn:
        return type == ePortIn ? SetInput(v) : bsdl::kFailed;
    case ePortOut:
    case ePortBuffer:
        return type == ePortOut ? SetOutput(v) : bsdl::kFailed;
    default:
        return type == ePortIn ? SetInput(v) : SetOutput(v);
    }
}

int BPinNode::SetInput(eSignal v)
{
    if (!HasCells())
        return bsdl::kFailed;
    // An observe-only cell is the one that sees the pin where there is one.
    BBScanCell* observe = ObserveCell();
    BBScanCell* input = observe != nullptr ? observe : InputCell();
    if (input == nullptr)
        return bsdl::kFailed;
    input->SetCurrentValue(Level(v));
    if (m_type != ePortInout)
        return bsdl::kOk;

    BBScanCell* control = ControlCell();
    BBScanCell* output = OutputCell();
    if (control == nullptr || output == nullptr)
        return bsdl::kFailed;
    control->SetCurrentValue(output->GetDisableValue()); // the driver is switched off
    if (output == input)
        return bsdl::kOk;
    // The output cell holds the level that the pull leaves on the pin.
    const eSignal pulled = output->GetDisableResult();
    output->SetCurrentValue(pulled == PULL1 || pulled == WEAK1 ? HIGH : LOW);
    return bsdl::kOk;
}

int BPinNode::SetOutput(eSignal v)
{
    if (!HasCells())
        return bsdl::kFailed;
    BBScanCell* control = ControlCell();
    BBScanCell* output = OutputCell();
    if (output == nullptr)
        return bsdl::kFailed;
    // A two-state output without a control cell always drives.
    if (control == nullptr && output->GetFunction() != eOutput2)
        return bsdl::kFailed;
    if (control != nullptr)
        control->SetCurrentValue(output->GetDisableValue() == LOW ? HIGH : LOW); // the enabling level
    output->SetCurrentValue(Level(v));
    if (m_type == ePortInout && InputCell() == nullptr && ObserveCell() == nullptr)
        return bsdl::kFailed;
    return bsdl::kOk;
}
