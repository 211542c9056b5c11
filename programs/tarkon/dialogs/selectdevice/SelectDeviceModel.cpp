/*
 * Runs the family, vendor, device and package boxes of the device selection dialog without its
 * window. OnInitDialog fills them from the top down and checks the names preset by the caller.
 * Afterwards each change handler refills the box below it, takes its first entry and calls the
 * next handler, ending at the package, which brings the description and adapters. The boxes hold
 * lists and shown text, while the m_str members hold the chosen names. OnOK reads the boxes once
 * more and validates them. The dialog's kind and variant decide the filters, the wording and the
 * fallbacks.
 */
#include "programs/tarkon/dialogs/selectdevice/SelectDeviceModel.h"

#include <algorithm>

#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/FamilyRules.h"

namespace dialogs {

namespace {

// These texts must end in "valid.", because Msg cuts off exactly that many characters.
constexpr const char* kFamilyInvalid = "Device Family is not valid.";
constexpr const char* kDeviceInvalid = "Device is not valid.";
constexpr const char* kPackageInvalid = "Device Package is not valid.";

std::string Text(const char* text)
{
    return text ? text : "";
}

} // namespace

// One object made on first use and kept until the program ends, so the reference returned stays
// good for any model.
const SelectDeviceVariant& TarkonSelectDevice()
{
    static const SelectDeviceVariant variant;
    return variant;
}

SelectDeviceModel::SelectDeviceModel(tarkon::ShellContext& context, SelectDeviceKind kind,
                                     const SelectDeviceVariant& variant)
    : m_context(context), m_kind(kind), m_variant(variant)
{
    vendor.sorted = true;
}

SelectDeviceModel::~SelectDeviceModel() = default;

// The model owns the DeviceList it makes here. A null list drops the earlier one, and Database
// then answers with the context's.
bool SelectDeviceModel::SetDeviceList(const DeviceList* list)
{
    m_pDeviceList = list ? std::make_unique<DeviceList>(list) : nullptr;
    return true;
}

// The Compact kind works on the context's database even when a list was set. The result can be
// null, which FindFamily and InitFamilies allow for.
const DeviceList* SelectDeviceModel::Database() const
{
    if (m_pDeviceList && m_kind != SelectDeviceKind::Compact)
        return m_pDeviceList.get();
    return m_context.g_pDeviceList.get();
}

// Tells the failure in a message box and in the message output. The line end is added here, so
// callers pass the text without one.
bool SelectDeviceModel::Fail(const std::string& text)
{
    DisplayMessageBox(m_context, text + "\r\n");
    DisplayMessage(m_context, text + "\r\n");
    return false;
}

// Selection changes of the plain dialog say "is not Valid!"; the others
// keep the initialisation's words.
std::string SelectDeviceModel::Msg(const char* base) const
{
    // For example "Device is not valid." loses its last six characters and becomes "Device is not
    // Valid!".
    std::string text(base);
    if (m_kind == SelectDeviceKind::Plain)
        text = text.substr(0, text.size() - std::string("valid.").size()) + "Valid!";
    return text;
}

// The wording while the dialog opens: it follows the kind only when the variant asks for that,
// else the text stays as written.
std::string SelectDeviceModel::InitMsg(const char* base) const
{
    return m_variant.exclaimAtInit ? Msg(base) : std::string(base);
}

FamilyList* SelectDeviceModel::FindFamily(const std::string& name) const
{
    const DeviceList* db = Database();
    return db ? db->GetFamily(name.c_str()) : nullptr;
}

// Null when there is no database, no such family or no such device, so callers have a single test
// to make.
DeviceInfo* SelectDeviceModel::FindDevice(const std::string& familyName, const std::string& code) const
{
    FamilyList* fam = FindFamily(familyName);
    return fam ? fam->GetDeviceWithCodeName(code.c_str()) : nullptr;
}

// Fills the family box and settles m_strFamily, on which the later steps depend. It can change a
// preset name or clear the presets below it, so it must run first.
bool SelectDeviceModel::InitFamilies()
{
    family.Reset();
    const DeviceList* db = Database();
    const std::string cable = ReadPortCableSetting(m_context, kKeyCable);
    // With this cable chosen, a variant that sets serialCableFamilies offers only the families
    // IsNarvFamily accepts. The Compact kind doesn't look at the cable; it asks for a non-zero
    // release instead.
    const bool narv = cable == "NARV Serial";
    for (int i = 0; db && i < db->GetFamilyCount(); ++i) {
        const FamilyList* fam = db->GetFamily(i);
        if (!fam)
            continue;
        const std::string name = Text(fam->GetName());
        if (m_kind == SelectDeviceKind::Compact) {
            if (db->GetISCReleasewfamilyName(name.c_str()) != 0)
                family.Add(name);
        } else if (!narv || !m_variant.serialCableFamilies || IsNarvFamily(name.c_str())) {
            family.Add(name);
        }
    }
    if (m_strFamily.empty()) {
        // The box shows the family the devices come from, when it has it.
        family.Select(m_variant.emptyFamily.empty() ? 0 : std::max(0, family.Find(m_variant.emptyFamily)));
        // The name is taken even when the list lacks it: Find gives a negative index, the box then
        // shows entry 0, and the devices still come from the variant's family.
        m_strFamily = m_variant.emptyFamily.empty() ? family.text : m_variant.emptyFamily;
        return true;
    }
    m_strFamily = Trimmed(m_strFamily);
    const int at = family.Find(m_strFamily);
    if (at >= 0) {
        family.Select(at);
        return true;
    }
    // The user is told in either case; the variant only decides whether the dialog then opens on
    // the first family or not at all.
    Fail(InitMsg(kFamilyInvalid));
    if (m_kind == SelectDeviceKind::Compact || !m_variant.unknownFamilyFallsBack)
        return false;
    family.Select(0);
    m_strFamily = family.text;
    // The other presets belonged to the unknown family. Emptied, they make the following steps
    // choose the first entries instead of failing.
    m_strDevice.clear();
    m_strPackage.clear();
    m_strDescription.clear();
    return true;
}

// Adds to the device box without emptying it, so the caller resets it first. With byVendor an
// empty m_strVendor lists the devices that have no vendor. A null device ends the fill, leaving
// the entries added so far.
bool SelectDeviceModel::FillDevices(FamilyList& fam, bool byVendor)
{
    for (int i = 0; i < fam.GetDeviceCount(); ++i) {
        const DeviceInfo* dev = fam.GetDevice(i);
        if (!dev)
            return Fail(Msg(kDeviceInvalid));
        if (byVendor && Text(dev->GetVendor()) != m_strVendor)
            continue;
        device.Add(Text(dev->GetCodeName()));
    }
    return true;
}

bool SelectDeviceModel::FillVendors(FamilyList& fam)
{
    for (int i = 0; i < fam.GetDeviceCount(); ++i) {
        const DeviceInfo* dev = fam.GetDevice(i);
        if (!dev)
            return Fail(kDeviceInvalid);
        const std::string v = Text(dev->GetVendor());
        // Each vendor is listed once and devices without one add nothing: vendors A, B, A and none
        // give two entries.
        if (!v.empty() && vendor.Find(v) < 0)
            vendor.Add(v);
    }
    return true;
}

bool SelectDeviceModel::FillPackages(DeviceInfo& dev)
{
    const PackageList* packages = dev.GetDevicePackage();
    for (int i = 0; i < packages->GetPackageCount(); ++i) {
        const Package* pkg = packages->GetPackage(i);
        if (!pkg)
            return Fail(Msg(kPackageInvalid));
        package.Add(Text(pkg->GetType()));
    }
    return true;
}

// Settles the vendor before InitDevices, which filters by it. With no device preset the first
// vendor is used; otherwise the vendor is derived from the device.
bool SelectDeviceModel::InitVendors()
{
    vendor.Reset();
    FamilyList* fam = FindFamily(m_strFamily);
    if (!fam)
        return Fail(kFamilyInvalid);
    if (!FillVendors(*fam))
        return false;
    if (m_strDevice.empty()) {
        vendor.Select(0);
        m_strVendor = vendor.text;
        return true;
    }
    m_strDevice = Trimmed(m_strDevice);
    // The given vendor helps to find the device only if there is one and the variant doesn't
    // search by name alone.
    const bool byName = m_strVendor.empty() || m_variant.vendorDeviceByName;
    const DeviceInfo* dev = byName ? fam->GetDevice(m_strDevice.c_str())
                                   : fam->GetDeviceWithCodeNameandVendor(m_strDevice.c_str(), m_strVendor.c_str());
    if (!dev) {
        // No vendor chosen: only the devices without one are offered (or
        // those of the vendor given, where the variant keeps it).
        if (!m_variant.vendorDeviceByName)
            m_strVendor.clear();
        return true;
    }
    const int at = vendor.Find(Text(dev->GetVendor()));
    if (at < 0)
        return Fail("Vendor is not valid.");
    vendor.Select(at);
    // Replaces the vendor given with the device's own, so the device filter that follows keeps the
    // preset device in the list.
    m_strVendor = Text(dev->GetVendor());
    return true;
}

bool SelectDeviceModel::InitDevices()
{
    device.Reset();
    FamilyList* fam = FindFamily(m_strFamily);
    if (!fam)
        return Fail(InitMsg(kFamilyInvalid));
    // Fills the box here instead of through FillDevices, because messages at opening are worded by
    // InitMsg rather than Msg.
    for (int i = 0; i < fam->GetDeviceCount(); ++i) {
        const DeviceInfo* dev = fam->GetDevice(i);
        if (!dev)
            return Fail(InitMsg(kDeviceInvalid));
        if (m_kind == SelectDeviceKind::Vendor && Text(dev->GetVendor()) != m_strVendor)
            continue;
        device.Add(Text(dev->GetCodeName()));
    }
    if (m_strDevice.empty()) {
        device.Select(0);
        m_strDevice = device.ItemText(0);
        return true;
    }
    m_strDevice = Trimmed(m_strDevice);
    // Unlike an unknown family, an unknown device has no fallback: the dialog doesn't open. For
    // the Vendor kind this includes a device that the vendor filter left out.
    const int at = device.Find(m_strDevice);
    if (at < 0)
        return Fail(InitMsg(kDeviceInvalid));
    device.Select(at);
    return true;
}

// Expects the family and device settled by the steps before it. It lists the packages, then takes
// the description, setting and adapters from the chosen one.
bool SelectDeviceModel::InitPackages()
{
    package.Reset();
    adapter.Reset();
    if (!FindFamily(m_strFamily))
        return Fail(InitMsg(kFamilyInvalid));
    DeviceInfo* dev = FindDevice(m_strFamily, m_strDevice);
    if (!dev)
        return Fail(InitMsg(kDeviceInvalid));
    const PackageList* packages = dev->GetDevicePackage();
    for (int i = 0; i < packages->GetPackageCount(); ++i) {
        const Package* pkg = packages->GetPackage(i);
        if (!pkg)
            return Fail(InitMsg(kPackageInvalid));
        package.Add(Text(pkg->GetType()));
    }
    // An ISC device takes its data from its own file: no package of its own.
    if (m_variant.iscKeepsDescription && (m_strDevice == "JTAG-ISC" || m_strFamily == "IEEE 1532"))
        return true;
    // Stays 0 when no package is preset, which matches the first entry taken just below and keeps
    // the final selection in step with it.
    int at = 0;
    if (m_strPackage.empty()) {
        package.Select(0);
        m_strPackage = package.ItemText(0);
    } else {
        m_strPackage = Trimmed(m_strPackage);
        at = package.Find(m_strPackage);
        if (at < 0)
            return Fail(InitMsg(kDeviceInvalid));
    }
    // The box holds only type names, so the package itself is looked up again by name.
    const Package* pkg = packages->GetPackage(m_strPackage.c_str());
    if (!pkg)
        return Fail(InitMsg(kPackageInvalid));
    TakePackage(*pkg);
    ShowAdapters(*pkg);
    package.Select(at);
    return true;
}

// Copies what the dialog returns for a package. Only the Plain kind carries a programmer setting:
// an empty one becomes eight zeros and a longer one is cut to its first 12 characters.
void SelectDeviceModel::TakePackage(const Package& pkg)
{
    m_strDescription = Text(pkg.GetPON());
    if (m_kind == SelectDeviceKind::Plain) {
        const std::string setting = Text(pkg.GetKestradSetting());
        m_szKestradSetting = setting.empty() ? "00000000" : setting.substr(0, 12);
    }
}

void SelectDeviceModel::ShowAdapters(const Package& pkg)
{
    adapter.Reset();
    // A variant without a label for the adapters shows none, so the list stays empty.
    if (m_variant.adapterLabel.empty())
        return;
    for (int i = 0; i < pkg.GetAdapterCount(); ++i)
        adapter.Add(Text(pkg.GetAdapterName(i)) + " (" + Text(pkg.GetAdapterVendor(i)) + ")");
    adapter.Select(0);
}

// With no description the information rows are left as they are, even when fillInfo is set.
void SelectDeviceModel::ShowDescription(bool fillInfo)
{
    if (m_strDescription.empty()) {
        description.clear();
        return;
    }
    description = m_strDescription;
    if (fillInfo)
        FillDeviceInformation();
}

// Each step reads what the one before it settled, so the order is fixed and the first failure ends
// the opening. Only the Vendor kind has the vendor step.
bool SelectDeviceModel::OnInitDialog()
{
    if (!InitFamilies())
        return false;
    if (m_kind == SelectDeviceKind::Vendor && !InitVendors())
        return false;
    if (!InitDevices() || !InitPackages())
        return false;
    ShowDescription(true);
    return true;
}

void SelectDeviceModel::FillDeviceInformation()
{
    if (m_kind == SelectDeviceKind::Compact)
        return;
    DeviceInfoRequest request;
    request.database = m_pDeviceList.get();
    // The family comes from the box's text, the device from the member, so the handlers must have
    // set both before this is called.
    request.family = family.text;
    request.device = m_strDevice;
    if (m_kind == SelectDeviceKind::Plain) {
        // Passed by address, so TakePackage has to have filled the setting first; ShowDescription
        // is called after it for that reason.
        request.programmerSetting = &m_szKestradSetting;
        const FamilyList* fam = FindFamily(family.text);
        const bool juvo2 = fam && IsJuvo2Family(Text(fam->GetName()).c_str());
        // These modes appear only where the variant offers them. The family changes just the
        // wording of the SECURITY entry.
        if (m_variant.securityModes)
            request.extraModes = {
                {"ATDI", "ATDI Pin Selected Programming|"},
                {"SECURITY",
                 juvo2 ? "Advanced Security File Programming|" : "Advanced Security Encryption File Programming|"},
                {"SECKEYS", "Advanced Security Keys Programming|"},
                {"SECPRODUCT", "Advanced Security Production Programming|"},
            };
    } else {
        request.pulseWidthRows = false;
    }
    info = DeviceInfoRows(m_context, request);
}

void SelectDeviceModel::OnSelchangeFamily()
{
    // No selection empties the lists below, so that nothing from the former family remains to be
    // picked.
    if (!family.HasSelection()) {
        if (m_kind == SelectDeviceKind::Vendor)
            vendor.Reset();
        device.Reset();
        package.Reset();
        description.clear();
        return;
    }
    m_strFamily = family.SelectedText();
    if (m_strFamily.empty())
        return;
    FamilyList* fam = FindFamily(m_strFamily);
    if (m_kind == SelectDeviceKind::Vendor) {
        vendor.Reset();
        if (!fam) {
            Fail(kFamilyInvalid);
            return;
        }
        if (!FillVendors(*fam))
            return;
        // Set before the next handlers run, because OnSelchangeDevice takes the family from the
        // box's text and would otherwise search the former one.
        family.text = m_strFamily;
        vendor.Select(0);
        m_strVendor = vendor.ItemText(0);
        // The vendor handler goes on to the device and the package, so nothing more is done here.
        OnSelchangeVendor();
        return;
    }
    // Emptied before the family is tested, so a failed lookup doesn't leave another family's
    // devices on offer.
    device.Reset();
    if (!fam) {
        Fail(Msg(kFamilyInvalid));
        return;
    }
    if (!FillDevices(*fam, false))
        return;
    family.text = m_strFamily;
    device.Select(0);
    m_strDevice = device.ItemText(0);
    OnSelchangeDevice();
}

void SelectDeviceModel::OnSelchangeVendor()
{
    if (!family.HasSelection()) {
        device.Reset();
        package.Reset();
        vendor.Reset();
        description.clear();
        return;
    }
    m_strFamily = family.SelectedText();
    if (m_strFamily.empty())
        return;
    // Without a vendor there is nothing to filter by, so the boxes below are emptied. A family
    // whose devices name no vendor ends here when its vendor list offers no selection.
    if (!vendor.HasSelection()) {
        device.Reset();
        package.Reset();
        description.clear();
        return;
    }
    m_strVendor = vendor.SelectedText();
    device.Reset();
    FamilyList* fam = FindFamily(m_strFamily);
    if (!fam) {
        Fail(kFamilyInvalid);
        return;
    }
    if (!FillDevices(*fam, true))
        return;
    vendor.text = m_strVendor;
    device.Select(0);
    m_strDevice = device.ItemText(0);
    OnSelchangeDevice();
}

void SelectDeviceModel::OnSelchangeDevice()
{
    // Read from the text and not from the selection, since the box can hold a typed name.
    m_strFamily = family.text;
    if (!device.HasSelection())
        return;
    m_strDevice = device.SelectedText();
    if (m_strDevice.empty())
        return;
    package.Reset();
    adapter.Reset();
    if (!FindFamily(m_strFamily)) {
        Fail(Msg(kFamilyInvalid));
        return;
    }
    DeviceInfo* dev = FindDevice(m_strFamily, m_strDevice);
    if (!dev) {
        Fail(Msg(kDeviceInvalid));
        return;
    }
    if (!FillPackages(*dev))
        return;
    // OnSelchangePackage takes the device from this text, so it has to be set before that call.
    device.text = m_strDevice;
    package.Select(0);
    m_strPackage = package.ItemText(0);
    if (!m_strPackage.empty())
        OnSelchangePackage();
    // Repeated after the package handler so that the box and the rows are also refreshed when that
    // handler wasn't called.
    ShowDescription(true);
}

void SelectDeviceModel::OnSelchangePackage()
{
    m_strFamily = family.text;
    m_strDevice = device.text;
    if (!package.HasSelection())
        return;
    m_strPackage = package.SelectedText();
    // Emptied before the lookups, so a failure doesn't leave the adapters of the package shown
    // before.
    adapter.Reset();
    if (m_strPackage.empty())
        return;
    if (!FindFamily(m_strFamily)) {
        Fail(Msg(kFamilyInvalid));
        return;
    }
    DeviceInfo* dev = FindDevice(m_strFamily, m_strDevice);
    if (!dev) {
        Fail(Msg(kDeviceInvalid));
        return;
    }
    const Package* pkg = dev->GetDevicePackage()->GetPackage(m_strPackage.c_str());
    if (!pkg) {
        Fail(Msg(kPackageInvalid));
        return;
    }
    // Must come before ShowDescription, which shows m_strDescription and passes the programmer
    // setting on.
    TakePackage(*pkg);
    ShowAdapters(*pkg);
    ShowDescription(true);
}

// A typed name stays as typed: the lists under its box follow the entry it
// names (letter case ignored), while OK and the other boxes' handlers look
// the typed text up as the box shows it.
void SelectDeviceModel::OnEditchangeFamily(const std::string& text)
{
    if (TypeInto(family, m_strFamily, text)) {
        OnSelchangeFamily();
        // The handler puts the entry's own spelling into the box; the typed text goes back
        // afterwards so the user's typing isn't overwritten.
        family.text = text;
    }
}

void SelectDeviceModel::OnEditchangeDevice(const std::string& text)
{
    if (TypeInto(device, m_strDevice, text)) {
        OnSelchangeDevice();
        device.text = text;
    }
}

void SelectDeviceModel::OnEditchangePackage(const std::string& text)
{
    if (TypeInto(package, m_strPackage, text)) {
        OnSelchangePackage();
        package.text = text;
    }
}

// Stands for a click in the list. The selection is set first because the handler reads it; the
// other three picks work the same way.
void SelectDeviceModel::PickFamily(int i)
{
    family.Select(i);
    OnSelchangeFamily();
}

void SelectDeviceModel::PickVendor(int i)
{
    vendor.Select(i);
    OnSelchangeVendor();
}

void SelectDeviceModel::PickDevice(int i)
{
    device.Select(i);
    OnSelchangeDevice();
}

void SelectDeviceModel::PickPackage(int i)
{
    package.Select(i);
    OnSelchangePackage();
}

// Starts from the texts in the boxes, since a typed name can differ from the members the handlers
// set. Each name is looked up in the database again, and the first one not found refuses OK.
bool SelectDeviceModel::OnOK()
{
    m_strFamily = family.text;
    m_strDevice = device.text;
    m_strPackage = package.text;
    const bool plain = m_kind == SelectDeviceKind::Plain;
    FamilyList* fam = FindFamily(m_strFamily);
    if (!fam)
        return Fail(Msg(kFamilyInvalid));
    DeviceInfo* dev = fam->GetDeviceWithCodeName(m_strDevice.c_str());
    if (!dev)
        return Fail(Msg(kDeviceInvalid));
    const PackageList* packages = dev->GetDevicePackage();
    if (m_kind == SelectDeviceKind::Compact) {
        // The part number of the package typed, as a pick of it would show;
        // a device typed from another family than the list's keeps no stale one.
        const Package* typed = packages->GetPackageCount() > 0 ? packages->GetPackage(m_strPackage.c_str()) : nullptr;
        // A package that isn't found doesn't refuse OK in this kind; the description on show is
        // taken instead.
        m_strDescription = typed ? Text(typed->GetPON()) : description;
        m_strPONList.clear();
        const int n = packages->GetPackageCount();
        for (int i = 0; i < n; ++i) {
            const Package* pkg = packages->GetPackage(i);
            // A null entry in last place just ends the list, while one before it refuses OK.
            if (!pkg) {
                if (i + 1 < n)
                    return Fail(kPackageInvalid);
                break;
            }
            m_strPONList += Text(pkg->GetBackupPON());
            // The separator goes between entries, so the part numbers A and B give A, the
            // separator, then B.
            if (i + 1 < n)
                m_strPONList += ", \n\t\t\t\t\t\t";
        }
        return true;
    }
    const Package* pkg = packages->GetPackage(m_strPackage.c_str());
    if (!pkg)
        return Fail(plain ? "Device Package is not Valid! " : "Device Package is not valid ");
    // Taken again because the package text may never have passed through OnSelchangePackage; the
    // description and setting then belong to the package accepted here.
    TakePackage(*pkg);
    return true;
}

} // namespace dialogs
