#include "chain/XcfChain.h"

#include <algorithm>

#include "chain/XcfChainDev.h"

XcfChain::XcfChain() = default;

XcfChain::XcfChain(const XcfChain* source)
{
    if (source->GetComm())
        SetComm(source->GetComm());
    for (const auto& device : source->m_devices)
        m_devices.push_back(std::make_unique<XcfChainDev>(device.get()));
}

XcfChain::~XcfChain()
{
    while (!m_devices.empty())
        m_devices.pop_back();
}

XcfChainDev* XcfChain::GetDevice(uint16_t index) const
{
    return GetDevice(static_cast<int>(index));
}

XcfChainDev* XcfChain::GetDevice(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_devices.size()))
        return nullptr;
    return m_devices[static_cast<size_t>(index)].get();
}

XcfChainDev* XcfChain::GetLastDevice() const
{
    return m_devices.empty() ? nullptr : m_devices.back().get();
}

XcfChainDev* XcfChain::NewDevice()
{
    m_devices.push_back(std::make_unique<XcfChainDev>());
    return m_devices.back().get();
}

XcfChainDev* XcfChain::SetDevice(int index, const XcfChainDev* source)
{
    if (index < 0 || index >= static_cast<int>(m_devices.size()) || !source)
        return nullptr;
    auto copy = std::make_unique<XcfChainDev>(source);
    auto& slot = m_devices[static_cast<size_t>(index)];
    m_detached.push_back(std::move(slot));
    slot = std::move(copy);
    return slot.get();
}

XcfChainDev* XcfChain::SetLastDevice(const XcfChainDev* source)
{
    if (m_devices.empty())
        return nullptr;
    return SetDevice(static_cast<int>(m_devices.size()) - 1, source);
}

XcfChainDev* XcfChain::InsertNewDevice(int position)
{
    return AddNewDevice(position < 1 ? 0 : position - 1);
}

XcfChainDev* XcfChain::AddNewDevice(int index)
{
    if (index < 0)
        index = 0;
    const auto count = static_cast<int>(m_devices.size());
    if (index >= count) {
        m_devices.push_back(std::make_unique<XcfChainDev>());
        return m_devices.back().get();
    }
    for (int i = index; i < count; ++i) {
        XcfChainDev* d = m_devices[static_cast<size_t>(i)].get();
        d->SetPos(static_cast<uint16_t>(d->GetPos() + 1));
    }
    auto it = m_devices.insert(m_devices.begin() + index, std::make_unique<XcfChainDev>());
    return it->get();
}

XcfChainDev* XcfChain::PasteDevice(int index, const XcfChainDev* source)
{
    if (!source)
        return nullptr;
    if (index < 0)
        index = 0;
    const auto count = static_cast<int>(m_devices.size());
    auto copy = std::make_unique<XcfChainDev>(source);
    XcfChainDev* pasted = copy.get();
    if (index > count) {
        m_devices.push_back(std::move(copy));
        return pasted;
    }
    m_devices.insert(m_devices.begin() + index, std::move(copy));
    for (size_t i = static_cast<size_t>(index); i < m_devices.size(); ++i)
        m_devices[i]->SetPos(static_cast<uint16_t>(i + 1));
    return pasted;
}

XcfChainDev* XcfChain::PasteBeforeDevice(int position, const XcfChainDev* source)
{
    return PasteDevice(position < 1 ? 0 : position - 1, source);
}

XcfChainDev* XcfChain::DeleteDevice(int position)
{
    if (position < 1 || position > static_cast<int>(m_devices.size()))
        return nullptr;
    const auto index = static_cast<size_t>(position - 1);
    XcfChainDev* removed = m_devices[index].release();
    m_devices.erase(m_devices.begin() + static_cast<long>(index));
    for (size_t i = index; i < m_devices.size(); ++i)
        m_devices[i]->SetPos(static_cast<uint16_t>(i + 1));
    return removed;
}

void XcfChain::SortDeviceList()
{
    // A chain in position order already (as every written file holds it)
    // is left as it is, which the exchanges below would do too, in far
    // more steps.
    const auto before = [](const auto& a, const auto& b) { return a->GetPos() < b->GetPos(); };
    if (std::is_sorted(m_devices.begin(), m_devices.end(), before))
        return;
    // Where only the lowest position repeats (a chain file's devices without
    // a Pos stand at 0, the others each at their own), the exchanges keep
    // equal devices in their order: a stable sort gives the same list.
    std::vector<uint16_t> positions;
    positions.reserve(m_devices.size());
    for (const auto& d : m_devices)
        positions.push_back(d->GetPos());
    std::sort(positions.begin(), positions.end());
    bool repeatsAboveLowest = false;
    for (size_t i = 1; i < positions.size() && !repeatsAboveLowest; ++i)
        repeatsAboveLowest = positions[i] == positions[i - 1] && positions[i] != positions[0];
    if (!repeatsAboveLowest) {
        std::stable_sort(m_devices.begin(), m_devices.end(), before);
        return;
    }
    for (size_t i = 0; i < m_devices.size(); ++i)
        for (size_t j = i + 1; j < m_devices.size(); ++j)
            if (m_devices[j]->GetPos() < m_devices[i]->GetPos())
                std::swap(m_devices[i], m_devices[j]);
}

void XcfChain::FlipDeviceOrder()
{
    const size_t count = m_devices.size();
    for (size_t i = 0; i < count; ++i)
        m_devices[i]->SetPos(static_cast<uint16_t>(count - i));
    SortDeviceList();
}
