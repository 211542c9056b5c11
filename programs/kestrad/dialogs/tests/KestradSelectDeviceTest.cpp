/*
 * Runs the Select Device model without a window and compares what it leaves in its boxes, result
 * strings and message boxes. A test fills the m_str members as a caller would, calls OnInitDialog,
 * and may then pick a package or call OnOK. The rules passed to the constructor select Kestrad's
 * behaviour, and several tests build the same model with Tarkon's rules to pin the difference.
 * Message boxes collect in the test shell, so models made within one test add to the same record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/kestrad/dialogs/KestradSelectDevice.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/dialogs/selectdevice/SelectDeviceModel.h"
#include "programs/tarkon/dialogs/selectdevice/tests/SelectDeviceTestSupport.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"

namespace {

using dialogs::SelectDeviceKind;
using dialogs::SelectDeviceModel;
using Strings = std::vector<std::string>;

// Kestrad's Select Device dialog over a database with adapters, the generic
// family and the ISC families.
class KestradSelectDevice : public ::testing::Test {
protected:
    KestradSelectDevice()
    {
        // The list goes into the shell's context before any model exists, because the tests that
        // call Model() mostly give it no list of their own.
        shell.context.g_pDeviceList = dialogstest::ReadXdf(TARKON_SOURCE_DIR
                                                           "/programs/kestrad/dialogs/tests/data/KestradSelectDevices.xdf");
    }
    // Each call builds a fresh model over the same shell, so a setting or database change made
    // earlier in the test is there for it.
    SelectDeviceModel Model() { return SelectDeviceModel(shell.context, SelectDeviceKind::Plain, kestrad::SelectDeviceRules()); }
    Strings Boxes() const { return shell.ui.Texts("box"); }
    shelltest::TestShell shell;
};

// The first texts go into the model before initialisation; those ending in After are what it must
// hold afterwards. The box text is written without its line ending, which the test appends.
struct PresetCase {
    const char* name;
    const char* family;
    const char* device;
    const char* package;
    bool init;
    const char* box; // "" for none
    const char* familyAfter;
    const char* deviceAfter;
    const char* packageAfter;
    const char* descriptionAfter;
    Strings adapters;
};

// Each case runs on a new fixture, so a box shown in one case cannot be counted in another.
class KestradSelectDevicePresets : public KestradSelectDevice, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(KestradSelectDevicePresets, InitialisationFollowsKestradsRules)
{
    const PresetCase& c = GetParam();
    SelectDeviceModel m = Model();
    m.m_strFamily = c.family;
    m.m_strDevice = c.device;
    m.m_strPackage = c.package;
    // Every case starts with a project description, so the result shows who wrote the box: a
    // normal package replaces it with SL128-SIM8, the ISC and IEEE 1532 cases carry it over, and a
    // failed initialisation leaves the box empty.
    m.m_strDescription = "from the project";
    EXPECT_EQ(m.OnInitDialog(), c.init);
    if (*c.box)
        EXPECT_EQ(Boxes(), Strings{std::string(c.box) + "\r\n"});
    else
        EXPECT_EQ(Boxes(), Strings{});
    // A failed initialisation must leave the three stored names as given; the empty family is the
    // one case where they are filled in.
    EXPECT_EQ(m.m_strFamily, c.familyAfter);
    EXPECT_EQ(m.m_strDevice, c.deviceAfter);
    EXPECT_EQ(m.m_strPackage, c.packageAfter);
    EXPECT_EQ(m.description, c.descriptionAfter);
    EXPECT_EQ(m.adapter.items, c.adapters);
}

// A package the device lacks is reported with the device's message: sl128 with DIP8 gives the same
// box as the unknown sl64. In both cases the adapter list stays empty.
const PresetCase kPresets[] = {
    {"EmptyFamilyIsTheGenericOne", "", "", "", true, "", "Generic JTAG Device", "generic", "ANY", "GENERIC-ANY", {}},
    {"UnknownFamilyEndsTheInitialisation", "Nothing", "x", "y", false, "Device Family is not Valid!", "Nothing", "x",
     "y", "", {}},
    {"UnknownDevice", "SimLogic", "sl64", "", false, "Device is not Valid!", "SimLogic", "sl64", "", "", {}},
    {"PackageTheDeviceLacks", "SimLogic", "sl128", "DIP8", false, "Device is not Valid!", "SimLogic", "sl128", "DIP8",
     "", {}},
    {"ChosenPackagesAdapters", "SimLogic", "sl128", "SIM8", true, "", "SimLogic", "sl128", "SIM8", "SL128-SIM8",
     {"KA-8 (Tarkon)", "SE-8W (Sockeye)"}},
    {"IscDeviceKeepsTheDescription", "Generic JTAG Device", "JTAG-ISC", "", true, "", "Generic JTAG Device",
     "JTAG-ISC", "", "from the project", {}},
    {"Ieee1532FamilyKeepsTheDescription", "IEEE 1532", "isc32", "BGA32", true, "", "IEEE 1532", "isc32", "BGA32",
     "from the project", {}},
};
// The name becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, KestradSelectDevicePresets, ::testing::ValuesIn(kPresets),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KestradSelectDevice, TheFamilyBoxShowsTheGenericFamilyOrStaysEmptyWithoutIt)
{
    SelectDeviceModel m = Model();
    ASSERT_TRUE(m.OnInitDialog());
    EXPECT_EQ(m.family.text, "Generic JTAG Device") << "the box and the devices listed agree";
    EXPECT_EQ(m.device.items, (Strings{"generic", "JTAG-ISC"}));
    // With nothing preset, the setting is already that of the generic device chosen by default.
    EXPECT_EQ(m.m_szKestradSetting, "00001100");

    // The generic family is deleted from a second list, which is declared before the model that
    // points to it and therefore outlives that model.
    DeviceList without(shell.context.g_pDeviceList.get());
    without.DeleteFamily("Generic JTAG Device");
    SelectDeviceModel n = Model();
    // The replacement list has to be set before OnInitDialog, which looks the family up.
    n.SetDeviceList(&without);
    EXPECT_FALSE(n.OnInitDialog());
    EXPECT_EQ(Boxes(), Strings{"Device Family is not Valid!\r\n"});
    // The box text and the stored family differ here: the box shows SimLogic, the first family,
    // while the member already holds the generic name that could not be found. No devices are
    // listed for either.
    EXPECT_EQ(n.family.text, "SimLogic");
    EXPECT_EQ(n.m_strFamily, "Generic JTAG Device");
    EXPECT_TRUE(n.device.items.empty());
}

TEST_F(KestradSelectDevice, EveryFamilyIsOfferedWhateverTheCable)
{
    // The cable is stored before the models are made. Under Kestrad's rules it must not narrow the
    // families, whereas the model built below without rules keeps just SimNarv.
    tarkon::WriteSetting(shell.context, dialogs::kPortCableSection, dialogs::kKeyCable, "NARV Serial");
    SelectDeviceModel m = Model();
    m.m_strFamily = "SimLogic";
    ASSERT_TRUE(m.OnInitDialog());
    EXPECT_EQ(m.family.items, (Strings{"SimLogic", "Generic JTAG Device", "IEEE 1532", "SimNarv"}));
    EXPECT_EQ(m.m_strFamily, "SimLogic");

    SelectDeviceModel tarkon(shell.context, SelectDeviceKind::Plain);
    tarkon.SetDeviceList(shell.context.g_pDeviceList.get());
    tarkon.OnInitDialog();
    EXPECT_EQ(tarkon.family.items, Strings{"SimNarv"}) << "Tarkon's dialog keeps the serial cable's families";
}

TEST_F(KestradSelectDevice, ThePackageChangeShowsThatPackagesAdaptersAndOkReturnsItsSetting)
{
    SelectDeviceModel m = Model();
    m.m_strFamily = "SimLogic";
    ASSERT_TRUE(m.OnInitDialog());
    EXPECT_EQ(m.adapter.items, (Strings{"KA-8 (Tarkon)", "SE-8W (Sockeye)"}));
    EXPECT_EQ(m.adapter.selected, 0);
    // The setting belongs to the selected package, here SIM8 at index 0, and changes with it.
    EXPECT_EQ(m.m_szKestradSetting, "00100000");

    m.PickPackage(1);
    EXPECT_EQ(m.adapter.items, Strings{"KA-100 (Tarkon)"});
    EXPECT_EQ(m.m_szKestradSetting, "00000000") << "a package without a setting";
    m.PickPackage(2);
    EXPECT_TRUE(m.adapter.items.empty());
    EXPECT_EQ(m.description, "SL128-TQ144");

    // Going back to the first package must bring its setting back; a value left over from the
    // packages between would be all zeros.
    m.PickPackage(0);
    m.adapter.Select(1); // the adapter chosen is not returned
    ASSERT_TRUE(m.OnOK());
    EXPECT_EQ(m.m_strPackage, "SIM8");
    EXPECT_EQ(m.m_strDescription, "SL128-SIM8");
    EXPECT_EQ(m.m_szKestradSetting, "00100000");

    // The text is written straight into the box, as typing would, so no package is picked and OnOK
    // has to refuse the unknown name. The blank before the line ending is part of the message.
    m.package.text = "QFN";
    EXPECT_FALSE(m.OnOK());
    EXPECT_EQ(Boxes(), Strings{"Device Package is not Valid! \r\n"});
}

// The device information offers the family's access modes without the ATDI
// pin and advanced security modes, which Tarkon's dialog adds; the supply
// comes from the package's setting.
TEST_F(KestradSelectDevice, TheAccessModesLeaveOutTheSecurityModes)
{
    // This changes the family in the shared list, so both programs' models below start from the
    // same six codes. Kestrad turns them into two entries, Tarkon into six.
    shell.context.g_pDeviceList->GetFamily("SimLogic")->SetListProgrammingModeControl(
        {"JTAG", "ATDI", "SECURITY", "SECKEYS", "SECPRODUCT", "FLASH"});
    struct Case {
        const char* program;
        const dialogs::SelectDeviceVariant& variant;
        const char* options;
    };
    // The expected options are one string with a bar after each entry, the last one included.
    const Case cases[] = {
        {"Kestrad", kestrad::SelectDeviceRules(), "JTAG 1532 Mode|Flash Programming Mode|"},
        {"Tarkon", dialogs::TarkonSelectDevice(),
         "JTAG 1532 Mode|ATDI Pin Selected Programming|Advanced Security Encryption File Programming|"
         "Advanced Security Keys Programming|Advanced Security Production Programming|Flash Programming Mode|"},
    };
    for (const Case& c : cases) {
        SelectDeviceModel m(shell.context, SelectDeviceKind::Plain, c.variant);
        m.m_strFamily = "SimLogic";
        ASSERT_TRUE(m.OnInitDialog()) << c.program;
        // This has to stop the test on a negative row, because the cast below would turn it into a
        // huge index.
        ASSERT_GE(m.info.choiceRow, 0) << c.program;
        const dialogs::DeviceInfoRow& modes = m.info.rows[static_cast<std::size_t>(m.info.choiceRow)];
        EXPECT_EQ(modes.label, "Program Access Modes") << c.program;
        EXPECT_EQ(modes.options, c.options) << c.program;
        EXPECT_EQ(modes.value, "Flash Programming Mode") << c.program;
        EXPECT_EQ(m.info.rows[0].label, "VCC Voltage Supply") << c.program;
        EXPECT_EQ(m.info.rows[0].value, "3.3V") << c.program;
    }
}

// The flash dialog finds a stored device by its name and keeps the vendor
// given when none has it; Tarkon's then offers the unnamed vendor's devices.
struct VendorCase {
    // One box text serves both programs, since each case expects the same outcome from both; just
    // the vendor left behind may differ.
    const char* name;
    const char* device;
    const char* vendor;
    bool init;
    const char* box;
    const char* kestradVendor;
    const char* tarkonVendor;
};

class KestradSelectFlash : public ::testing::TestWithParam<VendorCase> {
protected:
    dialogstest::DatabaseShell db;
};

TEST_P(KestradSelectFlash, TheStoredDeviceIsFoundByName)
{
    const VendorCase& c = GetParam();
    std::string vendors[2];
    for (int k = 0; k < 2; ++k) {
        // Run 0 is Kestrad and run 1 is Tarkon, both over the same database shell.
        SelectDeviceModel m(db.shell.context, SelectDeviceKind::Vendor,
                            k ? dialogs::TarkonSelectDevice() : kestrad::SelectFlashRules());
        m.m_strFamily = "SimSPI Flash";
        m.m_strDevice = c.device;
        m.m_strVendor = c.vendor;
        EXPECT_EQ(m.OnInitDialog(), c.init) << k;
        // The vendor is read even after a failed initialisation, as that is where the programs
        // differ: for SPI-A64 with alpha, Kestrad keeps alpha and Tarkon leaves an empty text.
        vendors[k] = m.m_strVendor;
    }
    Strings boxes;
    // Both runs record into one shell, so a failing case expects its box twice and a passing case
    // expects none.
    for (int k = 0; k < 2 && *c.box; ++k)
        boxes.push_back(std::string(c.box) + "\r\n");
    EXPECT_EQ(db.Boxes(), boxes);
    EXPECT_EQ(vendors[0], c.kestradVendor);
    EXPECT_EQ(vendors[1], c.tarkonVendor);
}

// The lookup succeeds with the short name a64 under its own vendor. The long name SPI-A64 fails,
// and so does z32 when alpha is given.
const VendorCase kVendorCases[] = {
    {"NameWithItsVendor", "SPI-A64", "alpha", false, "Device is not valid.", "alpha", ""},
    {"CodeNameOfTheVendorGiven", "a64", "alpha", true, "", "alpha", "alpha"},
    {"CodeNameOfAnotherVendor", "z32", "alpha", false, "Device is not valid.", "alpha", ""},
    {"DeviceWithoutVendorText", "SPI-N8", "", false, "Vendor is not valid.", "", ""},
};
INSTANTIATE_TEST_SUITE_P(Cases, KestradSelectFlash, ::testing::ValuesIn(kVendorCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
