/*
 * Stores the actions of a device and, in each action, its procedures as two parallel vectors, one
 * of option bytes and one of names. Initialize sizes both vectors, so it has to run before the
 * indexed setters, which refuse an index outside that size. The list owns its actions, and its
 * copy constructor rebuilds them one by one through the same setters.
 */
#include "chain/IscActionList.h"

#include <new>
#include <string_view>

// source must not be null. The fill index is not taken over; it starts at 0 in the copy.
XcfAction::XcfAction(const XcfAction* source)
{
    SetActionName(source->GetActionName());
    if (source->IsActionProprietary())
        SetActionProprietary();
    const int n = source->GetNumberOfProcedure();
    if (n <= 0 || !Initialize(n))
        return;
    for (int i = 0; i < n; ++i) {
        // A procedure without a name is skipped together with its option byte, which stays kUnset
        // in the copy.
        if (!source->GetProcedureName(i))
            continue;
        SetProcedureName(i, source->GetProcedureName(i));
        SetProcOption(i, source->GetProcOption(i));
    }
}

XcfAction::~XcfAction() = default;

const char* XcfAction::SetActionName(const char* name)
{
    if (name)
        m_name = name;
    return GetActionName();
}

void XcfAction::ClearMemory()
{
    m_options.clear();
    m_procedureNames.clear();
}

bool XcfAction::Initialize(int n)
{
    m_procedureIndex = 0;
    // With n of 0 or less the existing procedures are kept; just the fill index has been reset.
    if (n <= 0)
        return false;
    ClearMemory();
    try {
        m_options.assign(static_cast<size_t>(n), kUnset);
        m_procedureNames.assign(static_cast<size_t>(n), std::nullopt);
    } catch (const std::bad_alloc&) {
        // The second assign may fail after the first succeeded. Clearing both keeps their sizes
        // equal, which InRange relies on because it looks at m_options alone.
        ClearMemory();
        return false;
    }
    return true;
}

const char* XcfAction::SetProcedureName(int index, const char* name)
{
    if (!name || !InRange(index))
        return nullptr;
    auto& slot = m_procedureNames[static_cast<size_t>(index)];
    slot = name;
    return slot->c_str();
}

const char* XcfAction::GetProcedureName(int index) const
{
    if (!InRange(index))
        return nullptr;
    const auto& slot = m_procedureNames[static_cast<size_t>(index)];
    return slot ? slot->c_str() : nullptr;
}

bool XcfAction::SetProcOption(int index, uint8_t option)
{
    if (!InRange(index))
        return false;
    m_options[static_cast<size_t>(index)] = option;
    return true;
}

bool XcfAction::SetProcExecute(int index, bool execute)
{
    if (!InRange(index))
        return false;
    uint8_t& byte = m_options[static_cast<size_t>(index)];
    // kUnset has all bits set, so changing one bit directly would leave 0xFF or give 0x7F. From 0
    // the result is 0x80 or 0x00, while a byte of 0x02 becomes 0x82 or stays 0x02.
    if (byte == kUnset)
        byte = 0;
    byte = execute ? static_cast<uint8_t>(byte | kExecute) : static_cast<uint8_t>(byte & ~kExecute);
    return true;
}

uint8_t XcfAction::GetProcOption(int index) const
{
    return InRange(index) ? m_options[static_cast<size_t>(index)] : kUnset;
}

bool XcfAction::HasBit(int index, uint8_t bit) const
{
    const uint8_t byte = GetProcOption(index);
    // Without the kUnset test, 0xFF would report every option as present.
    return byte != kUnset && (byte & bit) != 0;
}

IscActionList::IscActionList(const IscActionList* source)
{
    for (int a = 0; a < source->GetActionCount(); ++a) {
        const XcfAction* from = source->GetAction(a);
        XcfAction* to = NewAction();
        to->SetActionName(from->GetActionName());
        const int n = from->GetNumberOfProcedure();
        to->Initialize(n);
        if (from->IsActionProprietary())
            to->SetActionProprietary();
        for (int i = 0; i < n; ++i) {
            // A null name is ignored by the setter and leaves the slot unset, but the option byte
            // is still copied. If Initialize failed there are no slots, and both setters refuse
            // the index.
            to->SetProcedureName(i, from->GetProcedureName(i));
            to->SetProcOption(i, from->GetProcOption(i));
        }
    }
    m_selected = source->GetSelectedAction();
}

IscActionList::~IscActionList()
{
    DeleteActionList();
}

// The list keeps ownership. The returned pointer survives later additions, since the vector moves
// its unique_ptrs and not the actions, and ends with DeleteActionList or the list itself.
XcfAction* IscActionList::NewAction()
{
    m_actions.push_back(std::make_unique<XcfAction>());
    return m_actions.back().get();
}

void IscActionList::DeleteActionList()
{
    while (!m_actions.empty())
        m_actions.pop_back();
}

XcfAction* IscActionList::GetAction(int index) const
{
    if (index < 0 || index >= GetActionCount())
        return nullptr;
    return m_actions[static_cast<size_t>(index)].get();
}

const char* IscActionList::GetActionName(int index) const
{
    const XcfAction* action = GetAction(index);
    return action ? action->GetActionName() : nullptr;
}

int IscActionList::GetActionIndex(const char* name) const
{
    if (!name)
        return 0;
    for (int i = 0; i < GetActionCount(); ++i) {
        const char* own = m_actions[static_cast<size_t>(i)]->GetActionName();
        // Comparing through string_view tests the characters, not the pointers; an action without
        // a name never matches.
        if (own && std::string_view(own) == name)
            return i;
    }
    return 0;
}
