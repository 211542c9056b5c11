/*
 * Implements the loader description for a flash and the parts it is built from: flash device, FPGA
 * device with its local chain, and flash chain. Ownership is exclusive throughout: objects passed
 * in are copied, and the pointers handed out are borrowed from the owner. Copying a loader runs
 * through its own setters, which copy each part in turn, down to the single devices of the flash
 * chain. Replacing a loader part ends the old object, whereas a device replaced inside a flash
 * chain is kept alive.
 */
#include "chain/XcfFPGALoader.h"

#include "chain/ReplaceWithCopy.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfFPGADevice.h"
#include "chain/XcfFlashChain.h"
#include "chain/XcfFlashDevice.h"

// The XcfChainDev part is default-constructed and then filled setter by setter, so a property
// missing from this list keeps its default in the copy. A new field must be added here to survive
// copying. The source must not be null.
XcfFlashDevice::XcfFlashDevice(const XcfFlashDevice* source)
{
    // Calls through base are looked up in XcfChainDev, calls through source in XcfFlashDevice
    // first. The two can differ where the derived class declares the same name, so do not swap
    // them casually.
    const XcfChainDev* base = source;
    SetDevicePos(source->GetDevicePos());
    SetFamilyName(source->GetFamilyName());
    SetName(source->GetName());
    SetVendor(source->GetVendor());
    SetPON(source->GetPON());
    SetPackage(base->GetPackage());
    SetAlgTemplate(source->GetAlgTemplate());
    SetAddressBase(source->GetAddressBase());
    SetDeviceSize(source->GetDeviceSize());
    SetDataSize(source->GetDataSize());
    SetReadBackFile(base->GetReadBackFile());
    SetOperation(base->GetOperation());
    SetNumberFlash(source->GetNumberFlash());
    SetWEConnect(source->IsWEConnect());
    SetBUSYConnect(source->IsBUSYConnect());
    SetDeviceID(base->GetDeviceID());
    SetEndAddress(source->GetEndAddress());
    SetReinitialize(source->IsReinitialize());
    SetSecure(source->IsSecure());
    SetFile(base->GetFile());
    SetFileTime(base->GetFileTime());
}

XcfFlashDevice::~XcfFlashDevice() = default;

CLocalFPGAChain::~CLocalFPGAChain() = default;

// The local chain is copied by value, so later edits on either device leave the other alone. The
// source must not be null, since its chain is read here.
XcfFPGADevice::XcfFPGADevice(const XcfFPGADevice* source)
    : XcfChainDev(source), m_localChain(source->Get_LocalFPGAChain())
{
}

// Builds an FPGA device from a plain chain device; the local chain starts empty.
XcfFPGADevice::XcfFPGADevice(const XcfChainDev* source) : XcfChainDev(source) {}

XcfFPGADevice::~XcfFPGADevice() = default;

void XcfFPGADevice::SetLocalFPGAChain(std::vector<CLocalFPGAChain> chain)
{
    // Passing an empty list is not a way to clear the chain; the pointer overload with null does
    // that.
    if (chain.empty())
        return;
    m_localChain = std::move(chain);
}

void XcfFPGADevice::SetLocalFPGAChain(const CLocalFPGAChain* entry)
{
    if (!entry) {
        m_localChain.clear();
        return;
    }
    m_localChain.push_back(*entry);
}

void XcfFPGADevice::SetLocalFPGAChain(int index, const char* name, const char* file)
{
    // The index is stored as given: it is neither checked for duplicates nor used as the position
    // in the list.
    m_localChain.emplace_back(index, name, file);
}

XcfFlashChain::XcfFlashChain() = default;

XcfFlashChain::XcfFlashChain(const XcfFlashChain* source)
{
    // Null is accepted here and gives an empty chain. Devices that the source has set aside in
    // m_detached are not copied.
    if (!source)
        return;
    for (const auto& device : source->m_devices)
        m_devices.push_back(std::make_unique<XcfFlashDevice>(device.get()));
}

XcfFlashChain::~XcfFlashChain()
{
    DeleteAllChain();
}

XcfFlashDevice* XcfFlashChain::NewDevice()
{
    // The list holds pointers, so the returned device stays at its address when the list grows.
    m_devices.push_back(std::make_unique<XcfFlashDevice>());
    return m_devices.back().get();
}

XcfFlashDevice* XcfFlashChain::GetDevice(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_devices.size()))
        return nullptr;
    return m_devices[static_cast<size_t>(index)].get();
}

XcfFlashDevice* XcfFlashChain::GetLastDevice() const
{
    return m_devices.empty() ? nullptr : m_devices.back().get();
}

XcfFlashDevice* XcfFlashChain::SetLastDevice(const XcfFlashDevice* source)
{
    // Despite the name, a call appends a copy and leaves the previous last device in place; null
    // adds nothing.
    if (!source)
        return nullptr;
    m_devices.push_back(std::make_unique<XcfFlashDevice>(source));
    return m_devices.back().get();
}

XcfFlashDevice* XcfFlashChain::SetDevice(int index, const XcfFlashDevice* source)
{
    if (!source)
        return nullptr;
    // Copying comes first, so the source may be the very device being replaced.
    auto copy = std::make_unique<XcfFlashDevice>(source);
    // On an empty list the copy is appended whatever the index, but returned only for index 0:
    // SetDevice(2, source) stores it at position 0 and returns null.
    if (m_devices.empty()) {
        m_devices.push_back(std::move(copy));
        return index == 0 ? m_devices.back().get() : nullptr;
    }
    if (index < 0 || index >= static_cast<int>(m_devices.size()))
        return nullptr;
    auto& slot = m_devices[static_cast<size_t>(index)];
    // The old device is parked instead of destroyed, so pointers obtained earlier from GetDevice
    // stay valid, though they no longer refer to the device in the list.
    m_detached.push_back(std::move(slot));
    slot = std::move(copy);
    return slot.get();
}

void XcfFlashChain::DeleteAllChain()
{
    // Removes devices from the back, last one first. Devices in m_detached are not touched.
    while (!m_devices.empty())
        m_devices.pop_back();
}

// Defined here because the header only forward-declares the part types, and unique_ptr needs them
// complete to delete them.
XcfFPGALoader::XcfFPGALoader() = default;

// Parts missing in the source stay null in the copy. The source itself must not be null.
XcfFPGALoader::XcfFPGALoader(const XcfFPGALoader* source)
{
    if (source->GetCPLDDeviceInfo())
        SetCPLDDeviceInfo(source->GetCPLDDeviceInfo());
    if (source->GetFlashDeviceInfo())
        SetFlashDeviceInfo(source->GetFlashDeviceInfo());
    if (source->GetFlashChainInfo())
        SetFlashChainInfo(source->GetFlashChainInfo());
    if (source->GetFPGADeviceInfo())
        SetFPGADeviceInfo(source->GetFPGADeviceInfo());
    SetReInitial(source->IsReInitial());
    SetTurboMode(source->IsTurboMode());
    SetToggleProgN(source->IsToggleProgN());
}

// Fixes the order in which the parts go; implicit destruction would run in reverse order of
// declaration, flash chain first.
XcfFPGALoader::~XcfFPGALoader()
{
    m_cpld.reset();
    m_flash.reset();
    m_fpga.reset();
    m_flashChain.reset();
}

// Each setter copies before it replaces, so a part may be set from itself.
void XcfFPGALoader::SetCPLDDeviceInfo(const XcfChainDev* device)
{
    chain::ReplaceWithCopy(m_cpld, device);
}

void XcfFPGALoader::SetFlashDeviceInfo(const XcfFlashDevice* device)
{
    chain::ReplaceWithCopy(m_flash, device);
}

void XcfFPGALoader::SetFPGADeviceInfo(const XcfFPGADevice* device)
{
    chain::ReplaceWithCopy(m_fpga, device);
}

void XcfFPGALoader::SetFlashChainInfo(const XcfFlashChain* chain)
{
    // The parameter chain does not hide the namespace here, because a name before :: is looked up
    // only among namespaces and types.
    chain::ReplaceWithCopy(m_flashChain, chain);
}

XcfChainDev* XcfFPGALoader::NewCPLDDevice()
{
    // The previous CPLD device is destroyed by this assignment, so pointers from GetCPLDDeviceInfo
    // must be fetched again. The other three creators behave alike.
    m_cpld = std::make_unique<XcfChainDev>();
    return m_cpld.get();
}

XcfFlashDevice* XcfFPGALoader::NewFLASHDevice()
{
    m_flash = std::make_unique<XcfFlashDevice>();
    return m_flash.get();
}

XcfFPGADevice* XcfFPGALoader::NewFPGADevice()
{
    m_fpga = std::make_unique<XcfFPGADevice>();
    return m_fpga.get();
}

XcfFlashChain* XcfFPGALoader::NewFlashChain()
{
    m_flashChain = std::make_unique<XcfFlashChain>();
    return m_flashChain.get();
}
