#include "programs/kestrad/dialogs/KestradDatabaseDevices.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "base/ErrorHandler.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "devicedb/XdfCodec.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

namespace kestrad {

namespace {

constexpr const char* kCustom = "Custom";
constexpr const char* kFamilyValid = "Device Family is not Valid!";
constexpr const char* kDeviceValid = "Device is not Valid!";
constexpr const char* kPackageValid = "Device Package is not Valid!";
constexpr const char* kPackageValidAtOk = "Device Package is not Valid! ";
constexpr const char* kFamilyInvalid = "Device Family is not valid.";
constexpr const char* kDeviceInvalid = "Device is not valid.";

std::string Text(const char* text)
{
    return text ? text : "";
}

std::string Hex(const char* format, unsigned long value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return std::string("0x") + text;
}

// The entry equal to text, letter case kept; -1 when none.
int Exactly(const dialogs::ChoiceBox& box, const std::string& text)
{
    for (std::size_t i = 0; i < box.items.size(); ++i)
        if (box.items[i] == text)
            return static_cast<int>(i);
    return -1;
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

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
        family.Add(kCustom);
        family.Select(0);
        record.family = kCustom;
        return;
    }
    for (int i = 0; i < list->GetFamilyCount(); ++i)
        if (const FamilyList* fam = list->GetFamily(i))
            family.Add(Text(fam->GetName()));
    if (record.family.empty()) {
        family.Select(0);
        record.family = kCustom;
    } else {
        record.family = dialogs::Trimmed(record.family);
        const int at = Exactly(family, record.family);
        if (at < 0) {
            Fail(kFamilyValid);
            return;
        }
        family.Select(at);
    }
    const FamilyList* fam = list->GetFamily(record.family.c_str());
    if (!fam) {
        Fail(kFamilyValid);
        return;
    }
    if (!FillDevices(*fam, kDeviceValid))
        return;
    if (record.device.empty()) {
        device.Select(0);
        record.device = device.text;
    } else {
        record.device = dialogs::Trimmed(record.device);
        const int at = Exactly(device, record.device);
        if (at < 0) {
            Fail(kDeviceValid);
            return;
        }
        device.Select(at);
    }
    if (!FillPackages(kFamilyValid, kDeviceValid, kPackageValid))
        return;
    DeviceInfo* dev = list->GetFamily(record.family.c_str())->GetDeviceWithCodeName(record.device.c_str());
    if (record.package.empty()) {
        package.Select(0);
        record.package = package.text;
    } else {
        record.package = dialogs::Trimmed(record.package);
        const int at = Exactly(package, record.package);
        if (at < 0) {
            Fail(kDeviceValid);
            return;
        }
        package.Select(at);
    }
    const Package* pkg = dev->GetDevicePackage()->GetPackage(record.package.c_str());
    if (!pkg) {
        Fail(kPackageValid);
        return;
    }
    record.description = Text(pkg->GetPON());
    description = record.description;
    if (!description.empty())
        ShowDeviceInformation();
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
        Fail(kFamilyValid);
        return;
    }
    if (!FillDevices(*fam, kDeviceValid))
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

dialogs::CustomDeviceFields DatabaseDeviceModel::EditorFields(const DeviceInfo& dev) const
{
    dialogs::CustomDeviceFields f;
    f.name = Text(dev.GetName());
    f.fullName = Text(dev.GetPON());
    f.interface = Text(dev.GetComm());
    if (f.interface == "ZEV") {
        f.id = Hex("%.2lX", dev.GetqorDeviceID());
        f.idMask = Hex("%.2lX", dev.GetDeviceIDMask());
    } else {
        f.id = Hex("%.8lX", dev.GetjtagDeviceID());
        f.idMask = Hex("%.8lX", dev.GetDeviceIDMask());
    }
    f.idLength = dev.GetIDLength();
    f.bsdlFile = record.bsdlFile;
    f.irLength = dev.GetIRLength();
    f.vendor = Text(dev.GetVendor());
    f.totalFuses = static_cast<int>(dev.GetFuseNumber());
    f.bscanLength = static_cast<int>(dev.GetBSCANLength());
    f.usercodeLength = static_cast<int>(dev.GetPhysicalUESLength());
    f.addressLength = static_cast<int>(dev.GetAddressLength());
    f.rowWidth = static_cast<int>(dev.GetDataLength());
    f.eraseTime = static_cast<int>(dev.GetEraseTime());
    f.programTime = dev.GetProgramTime();
    f.readIdInstruction = Hex("%.2lX", dev.GetIDInstruction());
    f.bypassPattern = Text(dev.GetInstructionBypassPattern());
    if (const Package* last = dev.GetDevicePackage()->GetLastPackage()) {
        f.package = Text(last->GetType());
        f.kestradControl = Text(last->GetKestradSetting());
        if (last->GetAdapterCount() > 0) {
            f.adapterName = Text(last->GetAdapterName(0));
            f.adapterVendor = Text(last->GetAdapterVendor(0));
        }
    }
    return f;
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
        fields = EditorFields(*current);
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
    DeviceList* list = Custom();
    if (!list)
        return;
    record.family = family.text;
    record.device = device.text;
    if (record.device.empty()) {
        Fail(kDeviceInvalid);
        return;
    }
    FamilyList* fam = list->GetFamily(record.family.c_str());
    if (!fam) {
        Fail(kFamilyInvalid);
        return;
    }
    if (!fam->GetDeviceWithCodeName(record.device.c_str())) {
        Fail(kDeviceInvalid);
        return;
    }
    if (!DisplayYesNoBox(m_context, "Are you sure want to remove " + record.device + " device ?"))
        return;
    // The position counts from 0; the family takes them from 1.
    std::unique_ptr<DeviceInfo> gone(fam->DeleteDevice(fam->GetDevicePos(record.device.c_str()) + 1));
    device.Reset();
    package.Reset();
    if (fam->GetDeviceCount() == 0) {
        m_context.g_pCustomDeviceList.reset();
        description.clear();
        ClearInfo();
        return;
    }
    for (int i = 0; i < fam->GetDeviceCount(); ++i) {
        const DeviceInfo* dev = fam->GetDevice(i);
        if (!dev) {
            Fail(kDeviceInvalid);
            return;
        }
        record.device = Text(dev->GetCodeName());
        device.Add(record.device);
    }
    device.Select(Exactly(device, record.device));
    OnEditchangeDevice(record.device);
    ShowDeviceInformation();
}

bool DatabaseDeviceModel::OnOK()
{
    const std::string path = CustomFilePath();
    DeviceList* list = Custom();
    if (!list) {
        // A file that is no device database is not this dialog's to remove.
        if (FileExists(path) && ReadCustomFile(path, true) && ::unlink(path.c_str()) != 0) {
            DisplayMessageBox(m_context, "Custom Device file " + path + " cannot be removed.\r\n");
            return false;
        }
        return true;
    }
    record.family = family.text;
    record.device = device.text;
    record.package = package.text;
    const FamilyList* fam = list->GetFamily(record.family.c_str());
    if (!fam)
        return Fail(kFamilyValid);
    const DeviceInfo* dev = fam->GetDeviceWithCodeName(record.device.c_str());
    if (!dev)
        return Fail(kDeviceValid);
    const PackageList* packages = dev->GetDevicePackage();
    const Package* pkg = packages ? packages->GetPackage(record.package.c_str()) : nullptr;
    if (!pkg)
        return Fail(kPackageValidAtOk);
    record.description = Text(pkg->GetPON());
    description = record.description;

    XdfCodec codec;
    if (codec.InitXDFFile(path.c_str(), m_context.g_strStartDir.c_str(), "WRITE") < 0) {
        DisplayMessageBox(m_context, "Custom Device file Write Failed.\r\n");
        return false;
    }
    codec.SetXDF(list);
    const int rc = codec.Write();
    codec.CloseFile();
    if (rc < 0) {
        std::string text;
        if (ErrorHandler* errors = codec.GetErrorHandler())
            for (int i = 0; i < errors->GetNumberOfErrorOccured(); ++i)
                if (const char* e = errors->GetErrorOccured(i))
                    text += std::string(e) + "\n";
        DisplayMessageBox(m_context, text + "\r\nCustom Device XDF file Write Failed.\r\n");
        return false;
    }
    if (DeviceList* db = m_context.g_pDeviceList.get()) {
        if (db->GetFamily(kCustom))
            db->DeleteFamily(kCustom);
        db->AddNewDeviceList(list);
    }
    return true;
}

} // namespace kestrad
