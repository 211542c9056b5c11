#pragma once

#include <memory>
#include <string>

#include "programs/tarkon/dialogs/ChoiceBox.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoRows.h"

class DeviceInfo;
class DeviceList;
class FamilyList;
class Package;

namespace tarkon {
struct ShellContext;
}

namespace dialogs {

// The three Select Device dialogs: family, device and package (Plain, with
// its device information list and programmer setting), the same with a
// vendor between family and device (Vendor), and the small one of the
// families with an ISC release that also collects every package's backup
// part-order number (Compact).
enum class SelectDeviceKind { Plain, Vendor, Compact };

// Where another program's family, device and package dialog differs from
// Tarkon's; the defaults are Tarkon's.
struct SelectDeviceVariant {
    bool serialCableFamilies = true;    // the "NARV Serial" cable lists only its families
    bool unknownFamilyFallsBack = true; // else the initialisation stops at an unknown family
    std::string emptyFamily;            // what an empty family text becomes; empty: the first entry
    bool exclaimAtInit = false;         // initialisation messages read "is not Valid!"
    bool iscKeepsDescription = false;   // "JTAG-ISC" or family "IEEE 1532": no package chosen
    std::string adapterLabel;           // empty: no adapter box
    std::string packageLabel = "&Package Type";
    bool vendorDeviceByName = false;    // vendor dialog: a stored device found by its name alone
    bool securityModes = true;          // the ATDI and advanced security access modes in the list
};
const SelectDeviceVariant& TarkonSelectDevice();

// The dialogs' members and handlers; a form shows the boxes after each
// handler and hands the user's selections and typing to them. Messages go
// to the box and the log.
class SelectDeviceModel {
public:
    SelectDeviceModel(tarkon::ShellContext& context, SelectDeviceKind kind,
                      const SelectDeviceVariant& variant = TarkonSelectDevice());
    ~SelectDeviceModel();
    SelectDeviceModel(const SelectDeviceModel&) = delete;
    SelectDeviceModel& operator=(const SelectDeviceModel&) = delete;

    // Keeps a deep copy of list (the caller keeps its own); lookups then go
    // to it instead of the program's database.
    bool SetDeviceList(const DeviceList* list);
    const DeviceList* Database() const;

    // Presets before OnInitDialog, results after a true OnOK.
    std::string m_strFamily, m_strDevice, m_strPackage, m_strDescription, m_strVendor;
    std::string m_szKestradSetting = "00000000";
    std::string m_strPONList; // Compact only

    ChoiceBox family, vendor, device, package;
    ChoiceBox adapter; // "name (vendor)" of the chosen package's adapters, when the variant has the box
    std::string description; // what the description field shows
    DeviceInfoList info;     // the device information list (not Compact)

    bool OnInitDialog();
    void OnSelchangeFamily();
    void OnSelchangeVendor();
    void OnSelchangeDevice();
    void OnSelchangePackage();
    void OnEditchangeFamily(const std::string& text);
    void OnEditchangeDevice(const std::string& text);
    void OnEditchangePackage(const std::string& text);
    bool OnOK();

    // What the user does: select entry i, or type text, in a box.
    void PickFamily(int i);
    void PickVendor(int i);
    void PickDevice(int i);
    void PickPackage(int i);

    SelectDeviceKind Kind() const { return m_kind; }
    const SelectDeviceVariant& Variant() const { return m_variant; }
    // The device information rows of the family and device shown now.
    void FillDeviceInformation();

private:
    bool Fail(const std::string& text);
    std::string Msg(const char* base) const; // the kind's wording of a lookup message
    std::string InitMsg(const char* base) const;
    FamilyList* FindFamily(const std::string& name) const;
    DeviceInfo* FindDevice(const std::string& familyName, const std::string& code) const;
    bool InitFamilies();
    bool InitDevices();
    bool InitVendors();
    bool InitPackages();
    bool FillVendors(FamilyList& fam);
    bool FillDevices(FamilyList& fam, bool byVendor);
    bool FillPackages(DeviceInfo& dev);
    void TakePackage(const Package& pkg);
    void ShowAdapters(const Package& pkg);
    void ShowDescription(bool fillInfo);

    tarkon::ShellContext& m_context;
    SelectDeviceKind m_kind;
    const SelectDeviceVariant& m_variant;
    std::unique_ptr<DeviceList> m_pDeviceList;
};

} // namespace dialogs
