#include "devicedb/FamilyList.h"

#include <string_view>

#include "devicedb/DeviceMatch.h"
#include "devicedb/RecordWatch.h"
#include "devicedb/TextLists.h"

FamilyList::FamilyList()
{
    // The ICF file reads as an empty text while none is set.
    m_icfFile.SetString("");
}

FamilyList::FamilyList(const FamilyList* source) : FamilyList()
{
    if (!source)
        return;
    m_xfpFile = source->m_xfpFile;
    SetICFFile(source->GetICFFile());
    m_name = source->m_name;
    m_bypassInst = source->m_bypassInst;
    m_idCodeInst = source->m_idCodeInst;
    m_iscRelease = source->m_iscRelease;
    m_extension = source->m_extension;
    m_reInitialize = source->m_reInitialize;
    m_compliant1532 = source->m_compliant1532;
    m_cdrFixed = source->m_cdrFixed;
    m_hidden = source->m_hidden;
    m_debugMode = source->m_debugMode;
    m_aliasName = source->m_aliasName;
    m_fpgaLoaderSupport = source->m_fpgaLoaderSupport;
    m_staplSupport = source->m_staplSupport;
    m_fpgaDevice = source->m_fpgaDevice;
    m_cfgPinCount = source->m_cfgPinCount;
    m_bitstreamModelTemplate = source->m_bitstreamModelTemplate;
    SetListBScanControl(source->m_bscanControl);
    SetListProgrammingModeControl(source->m_programmingModeControl);
    for (const auto& device : source->m_devices) {
        auto copy = std::make_unique<DeviceInfo>(device.get());
        copy->SetFamilyObject(*this);
        m_devices.push_back(std::move(copy));
    }
    devicedb::CopyTexts(m_operations, source->m_operations);
}

FamilyList::~FamilyList()
{
    m_programmingModeControl.clear();
    m_bscanControl.clear();
    while (!m_devices.empty())
        m_devices.pop_back();
    while (!m_operations.empty())
        m_operations.pop_back();
}

void FamilyList::SetICFFile(const char* text)
{
    m_sharedMark.Edited();
    m_icfFile.SetString(text ? text : "");
}

char* FamilyList::GetICFFile() const
{
    return m_icfFile.GetString();
}

void FamilyList::SetBitstreamModelTemplate(const char* text)
{
    m_sharedMark.Edited();
    m_bitstreamModelTemplate = text ? text : "";
}

const char* FamilyList::GetBitstreamModelTemplate() const
{
    return m_bitstreamModelTemplate.empty() ? nullptr : m_bitstreamModelTemplate.c_str();
}

void FamilyList::Changed() const
{
    if (m_watched)
        devicedb::NoteWatchedChange();
}

void FamilyList::MarkShared() const
{
    m_sharedMark.Mark();
    for (const auto& d : m_devices)
        d->MarkShared();
}

void FamilyList::MarkWatched() const
{
    m_watched = true;
    for (const DeviceStrElement* text : {&m_name, &m_aliasName})
        text->MarkWatched();
}

DeviceInfo* FamilyList::InsertAt(std::size_t index)
{
    m_sharedMark.Edited();
    auto device = std::make_unique<DeviceInfo>(*this);
    DeviceInfo* result = device.get();
    if (index >= m_devices.size())
        m_devices.push_back(std::move(device));
    else
        m_devices.insert(m_devices.begin() + static_cast<std::ptrdiff_t>(index), std::move(device));
    Changed();
    return result;
}

DeviceInfo* FamilyList::NewDevice()
{
    m_sharedMark.Edited();
    return InsertAt(m_devices.size());
}

DeviceInfo* FamilyList::InsertNewDevice(int position)
{
    m_sharedMark.Edited();
    if (position < 1 || position > GetDeviceCount())
        return InsertAt(m_devices.size());
    return InsertAt(static_cast<std::size_t>(position - 1));
}

DeviceInfo* FamilyList::AddNewDevice(int index)
{
    m_sharedMark.Edited();
    if (index < 0 || index >= GetDeviceCount())
        return InsertAt(m_devices.size());
    return InsertAt(static_cast<std::size_t>(index));
}

DeviceInfo* FamilyList::InsertCopy(int position, const DeviceInfo& source)
{
    m_sharedMark.Edited();
    auto copy = std::make_unique<DeviceInfo>(&source);
    copy->SetFamilyObject(*this);
    DeviceInfo* result = copy.get();
    const std::size_t at = position < 1 || position > GetDeviceCount() ? m_devices.size()
                                                                       : static_cast<std::size_t>(position - 1);
    m_devices.insert(m_devices.begin() + static_cast<std::ptrdiff_t>(at), std::move(copy));
    Changed();
    return result;
}

DeviceInfo* FamilyList::DeleteDevice(int position)
{
    m_sharedMark.Edited();
    if (position < 1 || position > GetDeviceCount())
        return nullptr;
    const auto it = m_devices.begin() + (position - 1);
    DeviceInfo* device = it->release();
    m_devices.erase(it);
    Changed();
    return device;
}

DeviceInfo* FamilyList::GetDevice(int index) const
{
    if (index < 0 || index >= GetDeviceCount())
        return nullptr;
    return m_devices[static_cast<std::size_t>(index)].get();
}

DeviceInfo* FamilyList::GetLastDevice() const
{
    return m_devices.empty() ? nullptr : m_devices.back().get();
}

DeviceInfo* FamilyList::GetDevice(const char* name) const
{
    const int pos = GetDevicePos(name);
    return pos == kNoDevice ? nullptr : GetDevice(pos);
}

int FamilyList::GetDevicePos(const char* name) const
{
    if (!name)
        return kNoDevice;
    const std::string_view key(name);
    for (std::size_t i = 0; i < m_devices.size(); ++i) {
        if (devicedb::IsTextNoCase(m_devices[i]->NameText(), key))
            return static_cast<int>(i);
    }
    return kNoDevice;
}

DeviceInfo* FamilyList::GetDeviceWithCodeName(const char* codeName) const
{
    if (!codeName)
        return nullptr;
    const std::string_view key(codeName);
    for (const auto& d : m_devices) {
        if (devicedb::IsTextNoCase(d->CodeNameText(), key))
            return d.get();
    }
    for (const auto& d : m_devices) {
        if (devicedb::AliasMatches(*d, key))
            return d.get();
    }
    return nullptr;
}

DeviceInfo* FamilyList::GetDeviceWithCodeNameandVendor(const char* codeName, const char* vendor) const
{
    if (!codeName || !vendor)
        return nullptr;
    for (const auto& d : m_devices) {
        if (devicedb::IsTextNoCase(d->CodeNameText(), codeName) && devicedb::IsTextNoCase(d->VendorText(), vendor))
            return d.get();
    }
    return nullptr;
}

DeviceInfo* FamilyList::GetDevice(const char* comm, uint32_t id) const
{
    if (!comm)
        return nullptr;
    for (const auto& d : m_devices) {
        if (devicedb::ExactIdMatches(*d, comm, id))
            return d.get();
    }
    return nullptr;
}

DeviceInfo* FamilyList::GetDeviceWithComm(const char* comm, const char* name) const
{
    if (!comm || !name)
        return nullptr;
    for (const auto& d : m_devices) {
        if (devicedb::IsText(d->CommText(), comm) && devicedb::IsTextNoCase(d->NameText(), name))
            return d.get();
    }
    return nullptr;
}

DeviceInfo* FamilyList::GetDeviceWithCodeName(const char* comm, const char* codeName) const
{
    if (!comm || !codeName)
        return nullptr;
    for (const auto& d : m_devices) {
        if (devicedb::IsText(d->CommText(), comm) && devicedb::IsTextNoCase(d->CodeNameText(), codeName))
            return d.get();
    }
    return nullptr;
}

namespace {
bool HasPackageType(const DeviceInfo& d, std::string_view type)
{
    const PackageList* packages = d.GetDevicePackage();
    for (int i = 0; i < packages->GetPackageCount(); ++i) {
        if (devicedb::IsText(packages->GetPackage(i)->TypeText(), type))
            return true;
    }
    return false;
}
} // namespace

DeviceInfo* FamilyList::GetDeviceWithPackage(const char* packageType, const char* name) const
{
    if (!packageType || !name)
        return nullptr;
    for (const auto& d : m_devices) {
        if (devicedb::IsTextNoCase(d->NameText(), name) && HasPackageType(*d, packageType))
            return d.get();
    }
    return nullptr;
}

DeviceInfo* FamilyList::GetDevice(const char* packageType, const char* codeName) const
{
    if (!packageType || !codeName)
        return nullptr;
    for (const auto& d : m_devices) {
        if (devicedb::IsTextNoCase(d->CodeNameText(), codeName) && HasPackageType(*d, packageType))
            return d.get();
    }
    return nullptr;
}

void FamilyList::SetOperationList(const char* text)
{
    m_sharedMark.Edited();
    devicedb::SetQuotedTexts(m_operations, text);
}

void FamilyList::AddOperationList(const char* text)
{
    m_sharedMark.Edited();
    devicedb::AddText(m_operations, text);
}

char* FamilyList::GetOperation(int index) const { return devicedb::TextAt(m_operations, index); }

void FamilyList::SetListProgrammingModeControl(const char* text)
{
    m_sharedMark.Edited();
    if (!text)
        return;
    m_programmingModeControl = devicedb::SplitSemicolonList(text);
}

void FamilyList::SetListProgrammingModeControl(std::vector<std::string> list)
{
    m_sharedMark.Edited();
    if (!list.empty())
        m_programmingModeControl = std::move(list);
}

void FamilyList::SetListBScanControl(const char* text)
{
    m_sharedMark.Edited();
    if (!text)
        return;
    CBScanControl entry;
    entry.Operations = devicedb::SplitSemicolonList(text);
    m_bscanControl.push_back(std::move(entry));
}

void FamilyList::SetBScanDefaultValue(int value)
{
    m_sharedMark.Edited();
    if (!m_bscanControl.empty())
        m_bscanControl.front().DefaultValue = value;
}

void FamilyList::SetListBScanControl(std::vector<CBScanControl> list)
{
    m_sharedMark.Edited();
    if (!list.empty())
        m_bscanControl = std::move(list);
}
