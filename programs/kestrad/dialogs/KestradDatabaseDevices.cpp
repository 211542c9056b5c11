/*
 * Edits this run's list of custom devices and, on OK, merges it into Custom.xdf in the working
 * folder. Adding, editing and removing change the list held by the shell context; a device taken
 * out, or edited into another identity, is also noted in g_removedCustomDevices. OnOK checks the
 * selection and calls WriteChanges, which reads the file, merges the list into it and asks about
 * each noted device the file still holds. Once that succeeds, the notes are cleared and the list
 * replaces the custom family in the loaded device database.
 */
#include "programs/kestrad/dialogs/KestradDatabaseDevices.h"

#include <strings.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

using Removed = tarkon::ShellContext::RemovedCustomDevice;

// A device on the "ZEV" interface is known by its qor ID and one on any other interface by its
// JTAG ID, so the ID for the interface not in use plays no part in matching.
std::uint32_t IdOf(const DeviceInfo& dev)
{
    return Text(dev.GetComm()) == "ZEV" ? dev.GetqorDeviceID() : dev.GetjtagDeviceID();
}

// The strings are copied, so an identity stays usable after its device is rewritten or deleted;
// OnEdit and OnRemove depend on this.
Removed IdentityOf(const DeviceInfo& dev, const std::string& family)
{
    return {family, Text(dev.GetComm()), Text(dev.GetCodeName()), IdOf(dev)};
}

// The same device by the identity an Add overwrites: interface, ID and
// code name (case ignored).
bool Same(const Removed& a, const Removed& b)
{
    // The family is not compared, so a note made under one family also matches an equal device
    // under another.
    return a.comm == b.comm && a.id == b.id && ::strcasecmp(a.codeName.c_str(), b.codeName.c_str()) == 0;
}

// The device's position in the family (from 1); 0 when it holds none such.
int PositionOf(const FamilyList& fam, const Removed& identity)
{
    // GetDevice counts from 0 but the result counts from 1, as DeleteDevice takes it: a match at i
    // = 2 returns 3, which leaves 0 free to mean not found.
    for (int i = 0; i < fam.GetDeviceCount(); ++i)
        if (const DeviceInfo* dev = fam.GetDevice(i); dev && Same(IdentityOf(*dev, identity.family), identity))
            return i + 1;
    return 0;
}

int DeviceCount(const DeviceList& list)
{
    int count = 0;
    for (int i = 0; i < list.GetFamilyCount(); ++i)
        if (const FamilyList* fam = list.GetFamily(i))
            count += fam->GetDeviceCount();
    return count;
}

// This run's devices into the file's list: each in place of the file's
// device of its identity, or after the devices of its family; a family the
// file lacks comes whole.
void MergeInto(DeviceList& merged, const DeviceList& list)
{
    for (int f = 0; f < list.GetFamilyCount(); ++f) {
        const FamilyList* ours = list.GetFamily(f);
        if (!ours)
            continue;
        const std::string name = Text(ours->GetName());
        FamilyList* theirs = merged.GetFamily(name.c_str());
        if (!theirs) {
            DeviceList one(&list);
            // Only family f is to remain. Deleting from the last index down keeps the lower
            // indices valid: with three families and f = 1, index 2 goes first and then index 0.
            for (int i = one.GetFamilyCount() - 1; i >= 0; --i)
                if (i != f)
                    one.DeleteFamily(i);
            merged.AddNewDeviceList(&one);
            continue;
        }
        for (int d = 0; d < ours->GetDeviceCount(); ++d) {
            const DeviceInfo* dev = ours->GetDevice(d);
            if (!dev)
                continue;
            const int at = PositionOf(*theirs, IdentityOf(*dev, name));
            // DeleteDevice hands back the device it takes out, and it is freed here. The position
            // is kept for InsertCopy, so the replacement lands where the old device stood.
            if (at > 0)
                delete theirs->DeleteDevice(at);
            theirs->InsertCopy(at, *dev);
        }
    }
}

void Forget(std::vector<Removed>& removed, const Removed& identity)
{
    std::erase_if(removed, [&](const Removed& r) { return Same(r, identity); });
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

// Entries are added to whatever the box holds, so callers reset it first. A null device ends the
// fill through Fail, with the entries before it still in the box.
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

// Fills the family, device and package boxes in that order, since each depends on the choice
// before it. An empty device or package in the record takes the first entry; a given one is
// trimmed and must equal an entry, letter case included. A failure returns at once and leaves the
// later boxes unfilled.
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
        // OnAdd names the first family of a new list from record.family, so it is set even though
        // there is no list to show yet.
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

// A new family makes the old device choice meaningless, so the device box is refilled, its first
// entry chosen, and OnSelchangeDevice called to bring the rest into line.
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

// Serves new and existing devices alike: the last package is reused, and one is made only when the
// device has none. The device name is written as both name and code name, and an empty description
// leaves the displayed one unchanged.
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

// Cancelling the editor changes nothing. Otherwise a device of the same identity is overwritten
// after a Yes, a new one goes into the last family, or, with no list yet, a list with one family
// is created. Answering No leaves the list alone, though the record already holds the editor's
// values.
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
        // The move passes on ownership without moving the list itself, so dev still points into it
        // for the Store below.
        m_context.g_pCustomDeviceList = std::move(created);
    }
    // The identity forgotten next is read from the device, so the record has to be stored first.
    Store(*dev);
    // A device taken out earlier and added again is no longer removed.
    Forget(m_context.g_removedCustomDevices, IdentityOf(*dev, Text(dev->GetFamily())));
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
    // When no device is chosen or the list lacks it, target stays null: the editor still opens,
    // and its result reaches the record but no device.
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
    if (target) {
        // Taken before Store, which overwrites the name, ID and interface it is made of.
        const Removed before = IdentityOf(*target, Text(target->GetFamily()));
        Store(*target);
        // A new name, ID or interface leaves the old device behind in the
        // file: it goes as a removed one does.
        const Removed after = IdentityOf(*target, before.family);
        Forget(m_context.g_removedCustomDevices, after);
        // Changing only letter case, such as "Abc" to "ABC", keeps the identity, so nothing is
        // noted as removed.
        if (!Same(before, after))
            m_context.g_removedCustomDevices.push_back(before);
    }
    Refresh(true);
}

void DatabaseDeviceModel::OnRemove()
{
    // The device a removal takes, as it stands before (the file may hold it).
    std::optional<Removed> chosen;
    if (const FamilyList* in = Custom() ? Custom()->GetFamily(family.text.c_str()) : nullptr)
        if (const DeviceInfo* dev = in->GetDevice(in->GetDevicePos(device.text.c_str())))
            chosen = IdentityOf(*dev, family.text);
    // The device is noted only after this call returns a family, so a removal that did not go
    // through leaves no note.
    FamilyList* fam = RemoveChosenDevice(true);
    if (!fam)
        return;
    if (chosen) {
        // Dropping an equal entry first leaves exactly one note for this identity.
        Forget(m_context.g_removedCustomDevices, *chosen);
        m_context.g_removedCustomDevices.push_back(*chosen);
    }
    if (fam->GetDeviceCount() > 0) {
        ListAfterRemove(*fam);
        return;
    }
    // An emptied family ends the whole list. The family pointer refers into that list and must not
    // be used after the reset; the next OnAdd starts a new list.
    m_context.g_pCustomDeviceList.reset();
    device.Reset();
    package.Reset();
    description.clear();
    ClearInfo();
}

// With a list, the chosen family, device and package must all be found in it before anything is
// written. Without one, the noted removals alone are carried to the file.
bool DatabaseDeviceModel::OnOK()
{
    const std::string path = CustomFilePath();
    DeviceList* list = Custom();
    if (list) {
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
    }
    std::vector<Removed>& removed = m_context.g_removedCustomDevices;
    if (!WriteChanges(path, list, removed))
        return false;
    // Cleared only after success, so a refused or failed write keeps the notes for the next OK.
    removed.clear();
    if (list) {
        if (DeviceList* db = m_context.g_pDeviceList.get()) {
            // The loaded database may already hold a custom family from before; it is deleted
            // first so that the list takes its place.
            if (db->GetFamily(kFamilyCustom))
                db->DeleteFamily(kFamilyCustom);
            db->AddNewDeviceList(list);
        }
    }
    return true;
}

// A false result means that the user refused to replace an unreadable file or that writing or
// deleting failed; OnOK then returns false as well.
bool DatabaseDeviceModel::WriteChanges(const std::string& path, const DeviceList* list,
                                       const std::vector<tarkon::ShellContext::RemovedCustomDevice>& removed)
{
    // Nothing added, edited or removed in this run: the file stays as it is.
    if (!list && removed.empty())
        return true;
    // The file is shared with Tarkon, whose custom devices this list never
    // held: they stay, and this run's changes go into them.
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    std::unique_ptr<DeviceList> merged = exists ? ReadDeviceFile(path) : nullptr;
    if (exists && !merged) {
        // A file that is no device database is the user's.
        if (!list)
            return true;
        if (!DisplayYesNoBox(m_context, "The custom device file " + path +
                                            " cannot be read.\r\nReplace it with the devices listed here?"))
            return false;
    }
    if (!merged) {
        merged = std::make_unique<DeviceList>();
        merged->SetComment("");
        merged->SetVersion(kListVersion);
    }
    if (list)
        MergeInto(*merged, *list);
    // A device of the file that was removed here goes only when the user
    // says so: the file may hold it for Tarkon too.
    for (const Removed& r : removed) {
        FamilyList* fam = merged->GetFamily(r.family.c_str());
        const int at = fam ? PositionOf(*fam, r) : 0;
        // Passed over when the file has no such device, or when the list still holds one of this
        // identity, which MergeInto has just put into the file and a deletion would take out
        // again.
        if (at == 0 || (list && list->GetDeviceWithCommAndIDAndCodeName(r.comm.c_str(), r.id, r.codeName.c_str())))
            continue;
        // A No keeps the device in the file without failing the write, and as OnOK then clears the
        // notes, the question is not repeated.
        if (DisplayYesNoBox(m_context, "The custom device file " + path + " holds the device " + r.codeName +
                                           ", removed from the list here.\r\nRemove it from the file too?"))
            delete fam->DeleteDevice(at);
    }
    // An empty result is not written: an existing file is deleted instead, and where there was
    // none the call simply succeeds.
    if (DeviceCount(*merged) == 0)
        return !exists || RemoveCustomFile(path);
    bool unchanged = false;
    return WriteCustomFile(path, "Custom Device file Write Failed.", "Custom Device XDF file Write Failed.",
                           merged.get(), &unchanged);
}

} // namespace kestrad
