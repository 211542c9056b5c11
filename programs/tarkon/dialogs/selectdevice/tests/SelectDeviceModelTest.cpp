/*
 * Runs the Select Device dialog model against a small simulated database in its plain, vendor and
 * compact kinds. Presets go into the m_str members, OnInitDialog checks them and fills the family,
 * vendor, device and package lists, and the Pick and OnEditchange handlers then refresh the lists
 * below the one changed. OnOK looks up the texts the boxes show, not the selected entries, and
 * stores the outcome in the m_str members. Settings, presets and a replacement device list must
 * therefore be in place before OnInitDialog. The recorded message boxes show which check refused
 * and how often.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devicedb/FamilyList.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/dialogs/selectdevice/SelectDeviceModel.h"
#include "programs/tarkon/dialogs/selectdevice/tests/SelectDeviceTestSupport.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"

namespace {

using dialogs::SelectDeviceKind;
using dialogs::SelectDeviceModel;

class SelectDevice : public ::testing::Test {
protected:
    SelectDeviceModel Model(SelectDeviceKind kind = SelectDeviceKind::Plain)
    {
        return SelectDeviceModel(db.shell.context, kind);
    }
    dialogstest::DatabaseShell db;
};

TEST_F(SelectDevice, EmptyPresetsTakeTheFirstFamilyDeviceAndPackage)
{
    SelectDeviceModel m(db.shell.context, SelectDeviceKind::Plain);
    ASSERT_TRUE(m.OnInitDialog());
    // SimHidden is offered here, although the device support tree leaves it out.
    EXPECT_EQ(m.family.items, (std::vector<std::string>{"SimLogic", "SimNarv", "SimSPI Flash", "SimISC", "SimHidden"}));
    EXPECT_EQ(m.m_strFamily, "SimLogic");
    EXPECT_EQ(m.m_strDevice, "sl64");
    EXPECT_EQ(m.m_strPackage, "SIM6");
    EXPECT_EQ(m.description, "SL64-SIM6");
    EXPECT_EQ(m.m_szKestradSetting, "01010000");
    EXPECT_TRUE(db.Boxes().empty());
}

// Presets as the Select Device dialog's edge cases give them.
struct PresetCase {
    const char* name;
    const char* family;
    const char* device;
    const char* package;
    bool init;
    const char* box; // "" for none
    const char* familyAfter;
    const char* deviceAfter;
};

// Combines the database fixture with a test parameter, so each case starts with a fresh database
// and an empty list of boxes.
class SelectDevicePresets : public SelectDevice, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(SelectDevicePresets, InitialisationFollowsThePresets)
{
    const PresetCase& c = GetParam();
    SelectDeviceModel m(db.shell.context, SelectDeviceKind::Plain);
    m.m_strFamily = c.family;
    m.m_strDevice = c.device;
    m.m_strPackage = c.package;
    // The result and the box are independent: an unknown family raises a box, and the
    // initialisation still succeeds with the first family.
    EXPECT_EQ(m.OnInitDialog(), c.init);
    const std::vector<std::string> boxes = db.Boxes();
    if (*c.box)
        EXPECT_EQ(boxes, std::vector<std::string>{std::string(c.box) + "\r\n"});
    else
        EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(m.m_strFamily, c.familyAfter);
    EXPECT_EQ(m.m_strDevice, c.deviceAfter);
}

// Families and packages are compared with case, devices without. A family that differs only in
// case ends the initialisation, while one that matches nothing falls back to SimLogic and sl64 and
// drops the device and package presets. SIM6 is a package of sl64 but not of sl128, and that
// mismatch is reported as an invalid device.
const PresetCase kPresets[] = {
    {"BlanksAroundArePassedOver", "  SimLogic ", " sl128 ", "TQ100 ", true, "", "SimLogic", "sl128"},
    {"FamilyInOtherCaseEndsTheInitialisation", "simlogic", "", "", false, "Device Family is not valid.", "simlogic",
     ""},
    {"DeviceInOtherCaseIsFound", "SimLogic", "SL128", "", true, "", "SimLogic", "SL128"},
    {"PackageInOtherCaseIsRefused", "SimLogic", "sl128", "tq100", false, "Device Package is not valid.", "SimLogic",
     "sl128"},
    {"PackageTheDeviceLacks", "SimLogic", "sl128", "SIM6", false, "Device is not valid.", "SimLogic", "sl128"},
    {"UnknownFamilyFallsBackToTheFirst", "Nothing", "x", "y", true, "Device Family is not valid.", "SimLogic", "sl64"},
};
// The case name becomes part of the test name, so it must be unique and made of letters and digits
// only, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Cases, SelectDevicePresets, ::testing::ValuesIn(kPresets),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectDevice, SerialCableOffersOnlyItsFamilies)
{
    // The cable is written to the settings before the model initialises, because it limits the
    // family list. SimLogic is then not offered, so the preset is reported and replaced by
    // SimNarv.
    tarkon::WriteSetting(db.shell.context, dialogs::kPortCableSection, dialogs::kKeyCable, "NARV Serial");
    SelectDeviceModel m(db.shell.context, SelectDeviceKind::Plain);
    m.m_strFamily = "SimLogic";
    ASSERT_TRUE(m.OnInitDialog());
    EXPECT_EQ(m.family.items, std::vector<std::string>{"SimNarv"});
    EXPECT_EQ(m.m_strFamily, "SimNarv");
    EXPECT_EQ(m.m_strDevice, "nv8");
    EXPECT_EQ(db.Boxes(), std::vector<std::string>{"Device Family is not valid.\r\n"});
}

TEST_F(SelectDevice, SelectingAFamilyTakesItsFirstDeviceAndPackage)
{
    SelectDeviceModel m(db.shell.context, SelectDeviceKind::Plain);
    ASSERT_TRUE(m.OnInitDialog());
    // Entry 1 is sl128. Its package list replaces that of sl64, and entry 2 of the new list,
    // TQ144, brings its own description and programmer setting.
    m.PickDevice(1);
    EXPECT_EQ(m.package.items, (std::vector<std::string>{"SIM8", "TQ100", "TQ144"}));
    m.PickPackage(2);
    EXPECT_EQ(m.description, "C");
    EXPECT_EQ(m.m_szKestradSetting, "00010000");
    // The list shows the programmer setting's supply (characters 2-4 "001").
    ASSERT_FALSE(m.info.rows.empty());
    EXPECT_EQ(m.info.rows[0].label, "VCC Voltage Supply");
    EXPECT_EQ(m.info.rows[0].value, "2.5V");

    // One pick of a family refreshes everything below it: the device list, the first device, its
    // first package and the description.
    m.PickFamily(3);
    EXPECT_EQ(m.device.items, std::vector<std::string>{"si32"});
    EXPECT_EQ(m.m_strPackage, "QFN16");
    EXPECT_EQ(m.description, "SI32-QFN16");
}

TEST_F(SelectDevice, APackageWithoutPartNumberKeepsTheInformationList)
{
    SelectDeviceModel m(db.shell.context, SelectDeviceKind::Plain);
    ASSERT_TRUE(m.OnInitDialog());
    const auto before = m.info.rows.size();
    ASSERT_GT(before, 0u);
    // The added row would vanish if the list were rebuilt. Entry 1 of sl64 is TQ44, which has no
    // part number, so the description is emptied and the setting goes to zeros, but the rows stay.
    m.info.rows.push_back({"marker", "", 5, ""});
    m.PickPackage(1);
    EXPECT_EQ(m.description, "");
    EXPECT_EQ(m.info.rows.back().label, "marker");
    EXPECT_EQ(m.m_szKestradSetting, "00000000");
}

TEST_F(SelectDevice, AdvancedRowsAreTheDeviceInformationRows)
{
    SelectDeviceModel m(db.shell.context, SelectDeviceKind::Plain);
    ASSERT_TRUE(m.OnInitDialog());
    dialogs::DeviceInfoRequest request;
    request.family = "SimLogic";
    request.device = "sl64";
    // The request points at the model's own setting, so both lists are built from the same
    // programmer setting.
    request.programmerSetting = &m.m_szKestradSetting;
    const dialogs::DeviceInfoList expected = dialogs::DeviceInfoRows(db.shell.context, request);
    // The sizes must match before the loop, since it indexes both lists with the same counter.
    ASSERT_EQ(m.info.rows.size(), expected.rows.size());
    for (std::size_t i = 0; i < expected.rows.size(); ++i) {
        EXPECT_EQ(m.info.rows[i].label, expected.rows[i].label);
        EXPECT_EQ(m.info.rows[i].value, expected.rows[i].value);
    }
}

TEST_F(SelectDevice, OkLooksUpTheShownTexts)
{
    SelectDeviceModel m(db.shell.context, SelectDeviceKind::Plain);
    ASSERT_TRUE(m.OnInitDialog());
    // Writing the text directly stands for typing without a selection. OnOK finds the device
    // despite the other case and stores it as typed.
    m.device.text = "SL128";
    m.package.text = "TQ144";
    EXPECT_TRUE(m.OnOK());
    EXPECT_EQ(m.m_strDevice, "SL128");
    EXPECT_EQ(m.m_strDescription, "C");

    // Each refusal adds one box and the family is checked before the package, so the list below
    // holds exactly two messages. Their wording differs from that of OnInitDialog.
    m.family.text = "simlogic";
    EXPECT_FALSE(m.OnOK());
    m.family.text = "SimLogic";
    m.package.text = "nothing";
    EXPECT_FALSE(m.OnOK());
    EXPECT_EQ(db.Boxes(),
              (std::vector<std::string>{"Device Family is not Valid!\r\n", "Device Package is not Valid! \r\n"}));
}

// Typing selects the entry (case ignored) and keeps the text as typed: the
// lists under the box follow, while the later lookups take the text the box
// shows, so a family in another case is refused there as at OK.
TEST_F(SelectDevice, TypingAnEntrySelectsIt)
{
    SelectDeviceModel m(db.shell.context, SelectDeviceKind::Plain);
    ASSERT_TRUE(m.OnInitDialog());
    // The entry is found without regard to case, so the device follows to si32, but the box keeps
    // "SIMisc". That text then fails the exact family lookup when a package is typed.
    m.OnEditchangeFamily("SIMisc");
    EXPECT_EQ(m.family.text, "SIMisc");
    EXPECT_EQ(m.m_strDevice, "si32");
    m.OnEditchangePackage(" qfn32");
    EXPECT_EQ(db.Boxes(), std::vector<std::string>{"Device Family is not Valid!\r\n"});
    // With the family spelled exactly, the same package text works: its leading blank is ignored
    // in the lookup but kept in the box. The box count stays at 1.
    m.OnEditchangeFamily("SimISC");
    m.OnEditchangePackage(" qfn32");
    EXPECT_EQ(m.package.text, " qfn32");
    EXPECT_EQ(m.description, "SI32-QFN32");
    EXPECT_EQ(db.Boxes().size(), 1u);
}

TEST_F(SelectDevice, EmptyDatabaseEndsTheInitialisation)
{
    // The list is swapped before the model is built. With no family to fall back to, the same
    // message as for an unknown family now ends the initialisation.
    db.shell.context.g_pDeviceList = std::make_unique<DeviceList>();
    SelectDeviceModel m(db.shell.context, SelectDeviceKind::Plain);
    EXPECT_FALSE(m.OnInitDialog());
    EXPECT_TRUE(m.family.items.empty());
    EXPECT_EQ(db.Boxes(), std::vector<std::string>{"Device Family is not valid.\r\n"});
}

TEST_F(SelectDevice, OwnCopyOfTheDatabaseServesTheLookups)
{
    // SimNarv can only come from the model's copy: the shell's list would still start with
    // SimLogic, and the list emptied further below would start with SimSPI Flash.
    DeviceList reduced(db.shell.context.g_pDeviceList.get());
    reduced.DeleteFamily("SimLogic");
    SelectDeviceModel m(db.shell.context, SelectDeviceKind::Plain);
    m.SetDeviceList(&reduced);
    reduced.DeleteFamily("SimNarv"); // the dialog keeps its own copy
    ASSERT_TRUE(m.OnInitDialog());
    EXPECT_EQ(m.m_strFamily, "SimNarv");
}

TEST_F(SelectDevice, VendorsAreSortedAndTheUnnamedOneIsNotOffered)
{
    SelectDeviceModel m(db.shell.context, SelectDeviceKind::Vendor);
    m.m_strFamily = "SimSPI Flash";
    ASSERT_TRUE(m.OnInitDialog());
    // Sorting ignores case; a plain byte comparison would put "Zeta" before "alpha".
    EXPECT_EQ(m.vendor.items, (std::vector<std::string>{"alpha", "Zeta"}));
    EXPECT_EQ(m.m_strVendor, "alpha");
    EXPECT_EQ(m.device.items, (std::vector<std::string>{"a16", "a64"}));
    // Picking a vendor narrows the device list to that vendor's devices and selects the first one.
    m.PickVendor(1);
    EXPECT_EQ(m.device.items, std::vector<std::string>{"z32"});
    EXPECT_EQ(m.m_strDevice, "z32");
    // No maximum pulse rows, no programmer setting supply.
    for (const auto& row : m.info.rows)
        EXPECT_EQ(row.label.find("Pulse"), std::string::npos);
    EXPECT_TRUE(m.OnOK());
    EXPECT_EQ(m.m_strVendor, "Zeta");
}

// The device preset may be a code name or a name, and whether a vendor is given decides which of
// the two is looked up. An empty box text means that no message is expected.
struct VendorCase {
    const char* name;
    const char* device;
    const char* vendor;
    bool init;
    const char* box;
    const char* vendorAfter;
};

class SelectVendorPresets : public SelectDevice, public ::testing::WithParamInterface<VendorCase> {};

TEST_P(SelectVendorPresets, TheVendorComesFromThePresetDevice)
{
    const VendorCase& c = GetParam();
    SelectDeviceModel m(db.shell.context, SelectDeviceKind::Vendor);
    m.m_strFamily = "SimSPI Flash";
    m.m_strDevice = c.device;
    m.m_strVendor = c.vendor;
    EXPECT_EQ(m.OnInitDialog(), c.init);
    if (*c.box)
        EXPECT_EQ(db.Boxes(), std::vector<std::string>{std::string(c.box) + "\r\n"});
    else
        EXPECT_TRUE(db.Boxes().empty());
    // The vendor is checked after a failed initialisation as well, because it can be filled in
    // from the device before the device box refuses the name.
    EXPECT_EQ(m.m_strVendor, c.vendorAfter);
}

const VendorCase kVendorPresets[] = {
    // With a vendor the device is found by code name and vendor.
    {"CodeNameAndVendor", "a64", "alpha", true, "", "alpha"},
    // Without one it is found by its name ("SPI-Z32" names z32), which the
    // device box, of code names, then does not hold.
    {"NameWithoutVendor", "SPI-Z32", "", false, "Device is not valid.", "Zeta"},
    // A code name is no name: no vendor, and only unnamed vendors' devices.
    {"CodeNameWithoutVendor", "z32", "", false, "Device is not valid.", ""},
    {"DeviceWithoutVendorText", "SPI-N8", "", false, "Vendor is not valid.", ""},
};
INSTANTIATE_TEST_SUITE_P(Cases, SelectVendorPresets, ::testing::ValuesIn(kVendorPresets),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectDevice, VendorOkWordsItsPackageMessages)
{
    SelectDeviceModel m(db.shell.context, SelectDeviceKind::Vendor);
    m.m_strFamily = "SimSPI Flash";
    ASSERT_TRUE(m.OnInitDialog());
    // The vendor kind ends this message with a blank and no exclamation mark, so its text cannot
    // be shared with the plain kind.
    m.package.text = "none";
    EXPECT_FALSE(m.OnOK());
    EXPECT_EQ(db.Boxes(), std::vector<std::string>{"Device Package is not valid \r\n"});
}

// The compact kind shows no information rows. OnOK joins the part numbers of the device's packages
// into one list, separated by a comma, a line break and tabs, while the description holds only the
// selected package's number.
TEST_F(SelectDevice, CompactOffersOnlyIscFamiliesAndCollectsPartNumbers)
{
    SelectDeviceModel m(db.shell.context, SelectDeviceKind::Compact);
    ASSERT_TRUE(m.OnInitDialog());
    EXPECT_EQ(m.family.items, std::vector<std::string>{"SimISC"});
    EXPECT_TRUE(m.info.rows.empty());
    EXPECT_TRUE(m.OnOK());
    EXPECT_EQ(m.m_strPONList, "SI32-QFN16, \n\t\t\t\t\t\tSI32-QFN32");
    EXPECT_EQ(m.m_strDescription, "SI32-QFN16");
    // A device typed from a family the list does not show: its own part number.
    m.family.text = "SimLogic";
    m.device.text = "sl64";
    m.package.text = "SIM6";
    // The lookup goes to the database and not to the offered families, so a typed SimLogic is
    // accepted although the list holds only SimISC.
    EXPECT_TRUE(m.OnOK());
    EXPECT_EQ(m.m_strDescription, "SL64-SIM6");

    SelectDeviceModel other(db.shell.context, SelectDeviceKind::Compact);
    other.m_strFamily = "SimLogic";
    // A preset family outside the list ends the initialisation here with nothing selected; the
    // plain kind, limited by a serial cable, falls back to the first family instead.
    EXPECT_FALSE(other.OnInitDialog());
    EXPECT_FALSE(other.family.HasSelection());
    EXPECT_TRUE(other.device.items.empty());
}

} // namespace
