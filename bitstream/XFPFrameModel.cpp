/*
 * Manages a frame as an ordered list of named components that it owns, handing them one borrowed
 * CRC calculator. Lookups by name ignore case and scan the list linearly, so component order
 * decides which duplicate is found and which bytes the checksum covers. Changes of name or index
 * are reported to the parent model; component edits are not.
 */
#include "bitstream/XFPFrameModel.h"

#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPNames.h"

XFPFrameModel::XFPFrameModel(const char* name, const XFPBitstreamModel* parent)
    : XFPFrameModel(name, -1, parent)
{
}

XFPFrameModel::XFPFrameModel(const char* name, int index, const XFPBitstreamModel* parent)
    : m_name(name != nullptr ? name : ""), m_index(index), m_parent(parent)
{
}

XFPFrameModel::XFPFrameModel(const XFPFrameModel& other)
    : m_name(other.m_name), m_index(other.m_index), m_parent(other.m_parent)
{
    m_components.reserve(other.m_components.size());
    for (const auto& c : other.m_components)
        m_components.push_back(std::make_unique<XFPFrameComponentModel>(*c));
    // Runs once the copies exist, because it sets m_crc and also points every copied component at
    // that calculator, which both frames then share.
    SetCRCFactory(other.m_crc);
}

XFPFrameModel::~XFPFrameModel() = default;

void XFPFrameModel::SetFrameName(const char* name)
{
    m_name = name != nullptr ? name : "";
    // Comes after the assignment, so that an index rebuilt from here on sees the new name.
    if (m_parent != nullptr)
        m_parent->InvalidateFrameIndex();
}

void XFPFrameModel::SetFrameIndex(int index)
{
    m_index = index;
    if (m_parent != nullptr)
        m_parent->InvalidateFrameIndex();
}

void XFPFrameModel::SetComponentModel(const ComponentList& components)
{
    // The copies are complete before the old list is dropped, so even this frame's own list can be
    // passed in. Component pointers fetched earlier dangle afterwards.
    ComponentList copies;
    copies.reserve(components.size());
    for (const auto& c : components)
        copies.push_back(std::make_unique<XFPFrameComponentModel>(*c));
    m_components = std::move(copies);
}

XFPFrameComponentModel* XFPFrameModel::GetComponent(int i)
{
    return (i >= 0 && i < GetComponentCount()) ? m_components[static_cast<std::size_t>(i)].get() : nullptr;
}

const XFPFrameComponentModel* XFPFrameModel::GetComponent(int i) const
{
    return (i >= 0 && i < GetComponentCount()) ? m_components[static_cast<std::size_t>(i)].get() : nullptr;
}

XFPFrameComponentModel* XFPFrameModel::GetComponent(const char* name, bool create)
{
    for (const auto& c : m_components) {
        if (xfp::EqualsNoCase(c->GetComponentName(), name))
            return c.get();
    }
    return create ? CreateComponent(name) : nullptr;
}

const XFPFrameComponentModel* XFPFrameModel::GetComponent(const char* name) const
{
    for (const auto& c : m_components) {
        if (xfp::EqualsNoCase(c->GetComponentName(), name))
            return c.get();
    }
    return nullptr;
}

XFPFrameComponentModel* XFPFrameModel::GetReverseComponent(const char* name)
{
    // Searching from the back finds the last of several components with the same name, where
    // GetComponent finds the first.
    for (auto it = m_components.rbegin(); it != m_components.rend(); ++it) {
        if (xfp::EqualsNoCase((*it)->GetComponentName(), name))
            return it->get();
    }
    return nullptr;
}

XFPFrameComponentModel* XFPFrameModel::CreateComponent(const char* name)
{
    m_components.push_back(std::make_unique<XFPFrameComponentModel>(name));
    // This pointer survives later growth of the list, since reallocation moves the unique_ptr and
    // not the component.
    XFPFrameComponentModel* c = m_components.back().get();
    c->AddCRCFactory(m_crc);
    return c;
}

void XFPFrameModel::RemoveComponent(const char* name)
{
    for (auto it = m_components.begin(); it != m_components.end(); ++it) {
        if (xfp::EqualsNoCase((*it)->GetComponentName(), name)) {
            // Erasing invalidates the iterator, so the loop has to end here; later components of
            // the same name stay.
            m_components.erase(it);
            return;
        }
    }
}

int XFPFrameModel::GetByteSize() const
{
    int n = 0;
    for (const auto& c : m_components)
        n += c->GetByteSize();
    return n;
}

bool XFPFrameModel::IsNOOP() const
{
    for (const auto& c : m_components) {
        if (!c->IsNOOP())
            return false;
    }
    // A frame without components also counts as NOOP.
    return true;
}

void XFPFrameModel::SetNOOP()
{
    for (const auto& c : m_components)
        c->SetNOOP();
}

void XFPFrameModel::AutoCalculateChecksum8()
{
    unsigned char sum = 0;
    for (const auto& c : m_components) {
        if (xfp::EqualsNoCase(c->GetComponentName(), "Checksum")) {
            // The component ends up with exactly one byte: data 0x12 and 0x34 in front give 0x26.
            // AddData also feeds that byte to an attached CRC calculator. Components behind this
            // one do not count.
            c->ClearData();
            c->AddData(sum);
            return;
        }
        for (unsigned char b : c->GetData())
            sum = static_cast<unsigned char>(sum ^ b);
    }
}

void XFPFrameModel::SetCRCFactory(XFPCRCFactory* crc)
{
    m_crc = crc;
    for (const auto& c : m_components)
        c->AddCRCFactory(crc);
}

void XFPFrameModel::DisableCRC()
{
    // Bit 0 is the top bit of the first byte, so 0x02 becomes 0x82. Passing false keeps a frame
    // without this component from gaining one.
    if (XFPFrameComponentModel* command = GetComponent("Command", false))
        command->SetBit(0, true);
    XFPFrameComponentModel* info = GetComponent("CommandInfo", false);
    // An all-0xFF component is left alone, as clearing its top bit would give 0x7F and end its
    // NOOP state.
    if (info != nullptr && !info->IsNOOP())
        info->SetBit(0, false);
    RemoveComponent("CRC");
}
