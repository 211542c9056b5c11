#include "programs/kestrad/dialogs/KestradDatabaseDevices.h"

#include <memory>

#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

namespace kestrad {

namespace {

using dialogs::kDeviceInvalid;
using dialogs::kDeviceNotValid;
using dialogs::kFamilyInvalid;
using dialogs::kFamilyNotValid;
using dialogs::kPackageNotValid;
using dialogs::kFamilyCustom;

std::string Text(const char* text)
{
    return text ? text : "";
}

// The entry equal to text, letter case kept; -1 when none.
int Exactly(const dialogs::ChoiceBox& box, const std::string& text)
{
    for (std::size_t i = 0; i < box.items.size(); ++i)
        if (box.items[i] == text)
            return static_cast<int>(i);
    return -1;
}

} // namespace

std::string DatabaseDeviceModel::CustomFilePath() const
{
    return m_context.g_strWorkingDir + "/Custom.xdf";
}

bool DatabaseDeviceModel::FillDevices(const FamilyList& fam, const char* missing)
{
    for (int i = 0; i < fam.GetDeviceCount(); ++i) {
        const DeviceInfo* dev = fam.GetDevice(i);
        if (!dev)
            return Fail(missing);
        device.Add(Text(dev->GetCodeName()));
    }
    return true;
}

void DatabaseDeviceModel::OnInitDialog()
{
    family.Reset();
    device.Reset();
    package.Reset();
    description.clear();
    ClearInfo();
    DeviceList* list = Custom();
    if (!list) {
        family.Add(kFamilyCustom);
        family.Select(0);
        record.family = kFamilyCustom;
        return;
    }
    for (int i = 0; i < list->GetFamilyCount(); ++i)
        if (const FamilyList* fam = list->GetFamily(i))
            family.Add(Text(fam->GetName()));
    if (record.family.empty()) {
        family.Select(0);
        record.family = kFamilyCustom;
    } else {
        record.family = dialogs::Trimmed(record.family);
        const int at = Exactly(family, record.family);
        if (at < 0) {
            Fail(kFamilyNotValid);
            return;
        }
        family.Select(at);
    }
    const FamilyList* fam = list->GetFamily(record.family.c_str());
    if (!fam) {
        Fail(kFamilyNotValid);
        return;
    }
    if (!FillDevices(*fam, kDeviceNotValid))
        return;
    if (record.device.empty()) {
        device.Select(0);
        record.device = device.text;
    } else {
        record.device = dialogs::Trimmed(record.device);
        const int at = Exactly(device, record.device);
        if (at < 0) {
            Fail(kDeviceNotValid);
            return;
        }
        device.Select(at);
    }
    if (!FillPackages(kFamilyNotValid, kDeviceNotValid, kPackageNotValid))
        return;
    if (record.package.empty()) {
        package.Select(0);
        record.package = package.text;
    } else {
        record.package = dialogs::Trimmed(record.package);
        const int at = Exactly(package, record.package);
        if (at < 0) {
            Fail(kDeviceNotValid);
            return;
        }
        package.Select(at);
    }
    ShowChosenPackage();
}

void DatabaseDeviceModel::OnSelchangeFamily()
{
    if (!family.HasSelection()) {
        device.Reset();
        package.Reset();
        description.clear();
        return;
    }
    record.family = family.SelectedText();
    if (record.family.empty() || !Custom())
        return;
    device.Reset();
    const FamilyList* fam = Custom()->GetFamily(record.family.c_str());
    if (!fam) {
        Fail(kFamilyNotValid);
        return;
    }
    if (!FillDevices(*fam, kDeviceNotValid))
        return;
    family.text = record.family;
    device.Select(0);
    record.device = device.ItemText(0);
    OnSelchangeDevice();
}

void DatabaseDeviceModel::Store(DeviceInfo& dev)
{
    PackageList* packages = dev.GetDevicePackage();
    Package* pkg = packages->GetLastPackage();
    if (!pkg)
        pkg = packages->NewPackage();
    dev.SetName(record.device.c_str());
    dev.SetCodeName(record.device.c_str());
    WriteCustomRecord(dev, *pkg);
    if (!record.description.empty())
        description = record.description;
}

void DatabaseDeviceModel::OnAdd()
{
    dialogs::CustomDeviceFields fields;
    if (!m_editors.EditCustomDevice(fields))
        return;
    RecordFromCustom(fields);
    DeviceInfo* dev = nullptr;
    if (DeviceList* list = Custom()) {
        dev = FindIdentity(record.interface, record.idCode, record.device);
        if (dev && !DisplayYesNoBox(m_context, "Device already exist!\nOverwrite Existing Device?"))
            return;
        if (!dev) {
            FamilyList* last = list->GetFamily(list->GetFamilyCount() - 1);
            dev = last->NewDevice();
            dev->SetFamily(last->GetName());
        }
    } else {
        auto created = std::make_unique<DeviceList>();
        created->SetComment("");
        created->SetVersion(kListVersion);
        FamilyList* fam = created->NewFamily();
        fam->SetName(record.family.c_str());
        for (const std::string& op : m_operations)
            fam->AddOperationList(op.c_str());
        dev = fam->NewDevice();
        dev->SetFamily(fam->GetName());
        m_context.g_pCustomDeviceList = std::move(created);
    }
    Store(*dev);
    Refresh(true);
}

void DatabaseDeviceModel::OnEdit()
{
    DeviceList* list = Custom();
    if (!list)
        return;
    record.family = family.text;
    record.device = device.text;
    dialogs::CustomDeviceFields fields;
    // The record to change is found by its identity before the editor
    // opens, so that a new name, ID or interface is written into it.
    DeviceInfo* target = nullptr;
    const FamilyList* fam = record.device.empty() ? nullptr : list->GetFamily(record.family.c_str());
    if (const DeviceInfo* current = fam ? fam->GetDeviceWithCodeName(record.device.c_str()) : nullptr) {
        fields = CustomEditorFields(*current, "%.2lX");
        const bool zev = fields.interface == "ZEV";
        target = FindIdentity(fields.interface, zev ? current->GetqorDeviceID() : current->GetjtagDeviceID(),
                              Text(current->GetCodeName()));
    }
    if (!m_editors.EditCustomDevice(fields))
        return;
    RecordFromCustom(fields);
    if (target)
        Store(*target);
    Refresh(true);
}

void DatabaseDeviceModel::OnRemove()
{
    FamilyList* fam = RemoveChosenDevice(true);
    if (!fam)
        return;
    if (fam->GetDeviceCount() > 0) {
        ListAfterRemove(*fam);
        return;
    }
    m_context.g_pCustomDeviceList.reset();
    device.Reset();
    package.Reset();
    description.clear();
    ClearInfo();
}

bool DatabaseDeviceModel::OnOK()
{
    const std::string path = CustomFilePath();
    DeviceList* list = Custom();
    if (!list)
        return RemoveCustomFile(path);
    record.family = family.text;
    record.device = device.text;
    record.package = package.text;
    const FamilyList* fam = list->GetFamily(record.family.c_str());
    if (!fam)
        return Fail(kFamilyNotValid);
    const DeviceInfo* dev = fam->GetDeviceWithCodeName(record.device.c_str());
    if (!dev)
        return Fail(kDeviceNotValid);
    const PackageList* packages = dev->GetDevicePackage();
    const Package* pkg = packages ? packages->GetPackage(record.package.c_str()) : nullptr;
    if (!pkg)
        return Fail(std::string(kPackageNotValid) + " ");
    record.description = Text(pkg->GetPON());
    description = record.description;

    if (!WriteCustomFile(path, "Custom Device file Write Failed.", "Custom Device XDF file Write Failed."))
        return false;
    if (DeviceList* db = m_context.g_pDeviceList.get()) {
        if (db->GetFamily(kFamilyCustom))
            db->DeleteFamily(kFamilyCustom);
        db->AddNewDeviceList(list);
    }
    return true;
}

} // namespace kestrad
