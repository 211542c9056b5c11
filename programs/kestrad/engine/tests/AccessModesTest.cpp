// The access-mode pages: which operations each mode offers for an access
// list, the option entries a device gets, and the operation filter.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bitstream/CAES.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "programs/kestrad/engine/AccessModes.h"
#include "programs/kestrad/engine/tests/KestradTestSupport.h"
#include "programs/tarkon/shell/data/KeyForm.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"

namespace {

using Ops = std::vector<std::string>;

// The names overlap on purpose for the page tests: "XSRAM Program" contains "SRAM" and "XFLASH
// Program" contains "FLASH", so a plain word search would offer too much. The empty name must not
// turn up in any expected list.
const Ops kFamily = {"Erase,Program,Verify",
                     "Serial Program",
                     "JTAG Burst Program",
                     "XSRAM Program",
                     "SRAM Program",
                     "FLASH Erase",
                     "XFLASH Program",
                     "SPI Flash Program",
                     "Fast Program",
                     "Parallel Program",
                     "",
                     "ATDI Program"};

// One row of the page table: a mode and an access list go in, and the option entry, the operations
// in family order and the default operation are expected back. An empty defaultOperation expects
// the page to name none.
struct PageCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    const char* mode;
    const char* list;
    const char* entry;
    Ops operations;
    // May be an operation the family does not have: the first row expects "Program,Verify", which
    // kFamily lacks.
    const char* defaultOperation;
};

// Against the list "JTAG/SERIAL" the JTAG page keeps seven of the twelve names. Without a list it
// keeps eleven, dropping just the empty one, and even offers "SPI Flash Program", which the
// operation filter refuses elsewhere.
const PageCase pages[] = {
    {"JtagOnSerialList",
     "JTAG",
     "JTAG/SERIAL",
     "JTAG Mode",
     {"Erase,Program,Verify", "JTAG Burst Program", "XSRAM Program", "SRAM Program", "FLASH Erase", "XFLASH Program",
      "Fast Program"},
     "Program,Verify"},
    {"JtagWithoutListOffersAllUnfiltered",
     "JTAG",
     "",
     "JTAG 1532 Mode",
     {"Erase,Program,Verify", "Serial Program", "JTAG Burst Program", "XSRAM Program", "SRAM Program", "FLASH Erase",
      "XFLASH Program", "SPI Flash Program", "Fast Program", "Parallel Program", "ATDI Program"},
     "Erase,Program,Verify"},
    {"SerialOnSerialList", "SERIAL", "JTAG/SERIAL", "Serial Mode", {"Serial Program"}, "Serial Program"},
    {"BurstTakesBurstAndFast",
     "BURST",
     "JTAG/BURST/SERIAL",
     "JTAG Fast Mode",
     {"JTAG Burst Program", "Fast Program"},
     ""},
    {"XflashOnFlashList", "XFLASH", "FLASH/XFLASH/SRAM/XSRAM", "Flash Background Mode", {"XFLASH Program"}, ""},
    {"FlashExcludesXflashAndSpi", "FLASH", "FLASH/XFLASH/SRAM/XSRAM", "Flash Programming Mode", {"FLASH Erase"}, ""},
    {"SramExcludesXsram", "SRAM", "FLASH/XFLASH/SRAM/XSRAM", "Static RAM Cell Mode", {"SRAM Program"}, ""},
    {"BackgroundOnXsramList", "X-SRAM", "JTAG/XSRAM", "JTAG Background Mode", {"XSRAM Program"}, ""},
};

// Adds nothing to the gtest base; it exists to give the table its own suite.
class AccessPages : public ::testing::TestWithParam<PageCase> {};

TEST_P(AccessPages, OfferTheModesOperations)
{
    const PageCase& c = GetParam();
    const kestrad::AccessPage page = kestrad::PageFor(c.mode, c.list, kFamily);
    // Stops the case here if there is no page, since the remaining fields would then say nothing
    // useful.
    ASSERT_TRUE(page.found);
    EXPECT_EQ(page.entry, c.entry);
    EXPECT_EQ(page.operations, c.operations);
    EXPECT_EQ(page.defaultOperation, c.defaultOperation);
}

// The generator appends the row's name, giving tests such as
// Pages/AccessPages.OfferTheModesOperations/SerialOnSerialList, which can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Pages, AccessPages, ::testing::ValuesIn(pages),
                         [](const auto& info) { return std::string(info.param.name); });

// A mode must fit the access list: "JTAG/XSRAM" has no SERIAL part. The empty list is no free pass
// either, as it has a page for JTAG in the table above but none for BURST.
TEST(AccessModes, APageWithoutARowForTheListDoesNothing)
{
    EXPECT_FALSE(kestrad::PageFor("SERIAL", "JTAG/XSRAM", kFamily).found);
    EXPECT_FALSE(kestrad::PageFor("BURST", "", kFamily).found);
}

// The way back from the entry the user sees to the mode. The two background entries part here: the
// flash one means XFLASH, the static RAM one X-SRAM. An unknown entry gives an empty mode instead
// of a default.
TEST(AccessModes, OptionEntriesNameTheirModes)
{
    EXPECT_EQ(kestrad::ModeOfOptionEntry("Flash Background Mode"), "XFLASH");
    EXPECT_EQ(kestrad::ModeOfOptionEntry("Static RAM Cell Background Mode"), "X-SRAM");
    EXPECT_EQ(kestrad::ModeOfOptionEntry("JTAG Fast Mode"), "BURST");
    EXPECT_EQ(kestrad::ModeOfOptionEntry("Advanced Security Keys Programming"), "SECKEYS");
    EXPECT_EQ(kestrad::ModeOfOptionEntry("Something else"), "");
}

// The second name starts like the ordinary "XFLASH Program", which the pages do offer, so the
// refusal must come from the rest of the name.
TEST(AccessModes, TheFilterRefusesSpiAndPromFileUserFlash)
{
    EXPECT_FALSE(kestrad::PassesOperationFilter("SPI Flash Program"));
    EXPECT_FALSE(kestrad::PassesOperationFilter("XFLASH Program USF from PROM file"));
    EXPECT_TRUE(kestrad::PassesOperationFilter("Erase,Program,Verify"));
}

TEST(AccessModes, AnOptionListPerAccessList)
{
    // Two XEE operations add a single "X-EE" entry, so the entries are not repeated per operation.
    const kestrad::AccessOptions cpu = kestrad::OptionsFor("JTAG/CPU", {"XEE Program", "XEE Verify"});
    EXPECT_EQ(cpu.entries, (Ops{"EE", "X-EE"}));
    EXPECT_FALSE(cpu.selectFirst);
    // The flash list gets its start mode and both entries even with no operations given.
    const kestrad::AccessOptions flash = kestrad::OptionsFor("FLASH/XFLASH/SRAM/XSRAM", {});
    EXPECT_EQ(flash.startMode, "FLASH");
    EXPECT_EQ(flash.entries, (Ops{"Flash Programming Mode", "Flash Background Mode"}));
    // An access list without a row reports found as false.
    EXPECT_FALSE(kestrad::OptionsFor("JTAG/ATDI", {}).found);
    // "OTHER" is dropped as unknown, and "SPI" is dropped because the last flag is off. The three
    // entries left keep the order of the controls.
    EXPECT_EQ(kestrad::ControlEntries({"JTAG", "FLASH", "XFLASH", "SPI", "OTHER"}, false, false),
              (Ops{"JTAG 1532 Mode", "Flash Programming Mode", "Flash Background Mode"}));
    // With the first flag set, SECURITY gets the same shorter entry that the Juvo2 row of the
    // extra pages expects.
    EXPECT_EQ(kestrad::ControlEntries({"SECURITY"}, true, false), (Ops{"Advanced Security File Programming"}));
    // The SPI flash entries only for a device whose loader reaches a flash.
    EXPECT_EQ(kestrad::ControlEntries({"JTAG", "SPI", "SSPI Flash"}, false, true),
              (Ops{"JTAG 1532 Mode", "SPI Flash Programming", "SSPI Flash Programming"}));
}

// The flash page offers the loader's flash operations the flash run knows:
// not the device's own, not the slave port's, and reading back only into a
// named file.
TEST(AccessModes, TheLoaderFlashPageOffersTheFlashOperationsThatCanRun)
{
    // A mix with one reason to be dropped per name: the first two are not flash operations, and
    // "Slave SPI Program" belongs to the slave port. "SPI Flash Read and Save" depends on the last
    // argument alone, as the two calls below show.
    const Ops family = {"Bypass",
                        "Verify ID",
                        "SPI Flash Erase,Program,Verify",
                        "Slave SPI Program",
                        "SPI Flash Read and Save",
                        "SPI Flash Blank Check"};
    const kestrad::AccessPage page = kestrad::LoaderFlashPageFor("SPI Flash Programming", family, false);
    ASSERT_TRUE(page.found);
    EXPECT_EQ(page.entry, "SPI Flash Programming");
    EXPECT_EQ(page.operations, (Ops{"SPI Flash Erase,Program,Verify", "SPI Flash Blank Check"}));
    EXPECT_EQ(kestrad::LoaderFlashPageFor("SPI Flash Programming", family, true).operations,
              (Ops{"SPI Flash Erase,Program,Verify", "SPI Flash Read and Save", "SPI Flash Blank Check"}));
    // The page answers to its own mode name; JTAG gets none even with the flag set.
    EXPECT_FALSE(kestrad::LoaderFlashPageFor("JTAG", family, true).found);
    // This entry is its own mode name, unlike "JTAG Mode" and the others that map to a short word.
    EXPECT_EQ(kestrad::ModeOfOptionEntry("SPI Flash Programming"), "SPI Flash Programming");
}

// The mode a device chosen in the dialog starts in: the first family
// operation's page, the first test that holds winning (an XSRAM operation
// is the background mode, not the plain SRAM one).
TEST(AccessModes, TheFirstOperationChoosesTheStartingPage)
{
    // A list and a first operation go in; the other four fields are compared with the FirstModeFor
    // result of the same name.
    struct Case {
        const char* list;
        const char* op;
        const char* mode;
        const char* page;
        const char* without;
        bool listed;
    };
    // The rows pin the order of the tests. "XSRAM Fast Program" on a list with both XSRAM and
    // BURST must start in X-SRAM, although "Fast Program" alone leads to BURST. "Serial Program"
    // opens the SERIAL page on "JTAG/BURST/SERIAL", but on "JTAG/SERIAL" it leaves the page empty.
    // The last two rows are lists that count as not listed.
    for (const Case& c : {Case{"JTAG/CPU", "XEE Program", "", "X-EE", "", true},
                          Case{"JTAG/CPU", "XSRAM Program", "", "X-SRAM", "", true},
                          Case{"JTAG/CPU", "SRAM Program", "", "SRAM", "", true},
                          Case{"JTAG/CPU", "PCM Program", "", "CPU", "", true},
                          Case{"JTAG/CPU", "Erase,Program,Verify", "", "EE", "", true},
                          Case{"JTAG/SERIAL", "Serial Program", "JTAG", "", "Serial", true},
                          Case{"JTAG/BURST/SERIAL", "Serial Program", "JTAG", "SERIAL", "", true},
                          Case{"JTAG/BURST/SERIAL", "Fast Program", "JTAG", "BURST", "", true},
                          Case{"JTAG/XSRAM/BURST/SERIAL", "XSRAM Fast Program", "JTAG", "X-SRAM", "", true},
                          Case{"JTAG/XSRAM/BURST/SERIAL", "JTAG Burst Program", "JTAG", "BURST", "", true},
                          Case{"JTAG/XSRAM/SERIAL", "Erase,Program,Verify", "JTAG", "JTAG", "", true},
                          Case{"JTAG/XSRAM", "XSRAM Program", "JTAG", "X-SRAM", "", true},
                          Case{"FLASH/XFLASH/SRAM/XSRAM", "XFLASH Program", "FLASH", "XFLASH", "", true},
                          Case{"FLASH/XFLASH/SRAM/XSRAM", "XSRAM Program", "FLASH", "X-SRAM", "", true},
                          Case{"FLASH/XFLASH/SRAM/XSRAM", "SRAM Program", "FLASH", "SRAM", "", true},
                          Case{"FLASH/XFLASH/SRAM/XSRAM", "FLASH Erase,Program,Verify", "FLASH", "FLASH", "", true},
                          Case{"JTAG/BYTEWIDE", "Erase,Program,Verify", "", "", "ATDI", false},
                          Case{"", "Erase,Program,Verify", "", "", "ATDI", false}}) {
        const kestrad::FirstMode f = kestrad::FirstModeFor(c.list, c.op);
        // List and operation are added to each message because the loop runs inside a single test,
        // where a bare mismatch would not show which row failed.
        EXPECT_EQ(f.listed, c.listed) << c.list << " " << c.op;
        EXPECT_EQ(f.mode, c.mode) << c.list << " " << c.op;
        EXPECT_EQ(f.page, c.page) << c.list << " " << c.op;
        EXPECT_EQ(f.without, c.without) << c.list << " " << c.op;
    }
}

// The JTAG page of a "JTAG/BURST/SERIAL" device shows its default
// "Program,Verify" when the panel's operation is not offered: the panel
// then runs that operation, whether or not a project stood before.
TEST(AccessModes, AShownDefaultIsTheOperationTheJtagPageLeaves)
{
    kestradtest::Panel p;
    ASSERT_EQ(p.loaded, 0);
    // A reference to the live view, so the later checks see what the next Choose changed.
    const kestrad::PanelView& v = p.panel->View();
    p.Choose("kc8");
    // The first round starts without an earlier device. The default is the second entry of the
    // list, not the first, so this also shows that the page's default was applied.
    EXPECT_EQ(v.operations.Selected(), "Program,Verify");
    p.Choose("sf256");
    // Plants an operation that kc8 does not offer. If the panel kept it, the list would show one
    // operation while the panel ran another, which is why the selection, the control's text and
    // m_strOperation are checked separately below.
    p.panel->m_strOperation = "Read and Save JEDEC";
    p.Choose("kc8");
    EXPECT_EQ(v.operations.Selected(), "Program,Verify");
    EXPECT_EQ(v.controls.at(kestrad::kOperationList).text, "Program,Verify");
    EXPECT_EQ(p.panel->m_strOperation, "Program,Verify");
}

// With no access modes to choose from, the operation list must still be filled and its first entry
// selected, or the panel would have nothing to run.
TEST(AccessModes, ADeviceWithoutAnAccessListHidesTheGroup)
{
    kestradtest::Panel p;
    ASSERT_EQ(p.loaded, 0);
    p.Choose("sf256");
    EXPECT_FALSE(p.panel->View().controls.at(kestrad::kAccessGroup).shown);
    EXPECT_EQ(p.panel->m_strAccessMode, "");
    EXPECT_FALSE(p.panel->View().operations.entries.empty());
    EXPECT_EQ(p.panel->View().operations.selected, 0);
}

} // namespace

namespace {

// Again names that share words: "Security Program" is the beginning of "Security Program Key", and
// "SPI Intelligent Program" has the word that marks the adaptive page's operation but must not be
// offered there.
const Ops kSecurityFamily = {"Security Program",           "Security Program Key",   "Security Erase Feature Row",
                             "Manufacturing Program Lock", "Security Option Write",  "Intelligent Erase,Program,Verify",
                             "Byte-wide Program",          "SPI Intelligent Program"};

// Like PageCase, but with the Juvo2 flag and without a default operation.
struct ExtraCase {
    const char* name;
    const char* mode;
    const char* list;
    bool juvo2;
    const char* entry;
    Ops operations;
};

// The two SECURITY rows offer the same operation and differ in the entry's wording, which depends
// on the flag. "Security Erase Feature Row" is expected on both the key page and the production
// page, so the pages are not a partition of the family.
const ExtraCase extras[] = {
    {"Adaptive", "Adaptive", "JTAG/BYTEWIDE", false, "Adaptive JTAG", {"Intelligent Erase,Program,Verify"}},
    {"ByteWide", "Byte-wide", "JTAG/BYTEWIDE", false, "Byte-wide", {"Byte-wide Program"}},
    {"Security",
     "SECURITY",
     "JTAG/XSRAM/SERIAL",
     false,
     "Advanced Security Encryption File Programming",
     {"Security Program"}},
    {"SecurityOfJuvo2",
     "SECURITY",
     "FLASH/XFLASH/SRAM/XSRAM",
     true,
     "Advanced Security File Programming",
     {"Security Program"}},
    {"SecKeys",
     "SECKEYS",
     "JTAG/XSRAM/SERIAL",
     false,
     "Advanced Security Keys Programming",
     {"Security Program Key", "Security Erase Feature Row", "Manufacturing Program Lock"}},
    {"SecProduct",
     "SECPRODUCT",
     "JTAG/XSRAM/SERIAL",
     false,
     "Advanced Security Production Programming",
     {"Security Erase Feature Row", "Security Option Write"}},
};

// A suite of its own, because gtest ties a parameterized suite to one parameter type.
class ExtraPages : public ::testing::TestWithParam<ExtraCase> {};

TEST_P(ExtraPages, OfferTheirOperations)
{
    const ExtraCase& c = GetParam();
    const kestrad::AccessPage page = kestrad::ExtraPageFor(c.mode, c.list, kSecurityFamily, c.juvo2);
    ASSERT_TRUE(page.found);
    EXPECT_EQ(page.entry, c.entry);
    EXPECT_EQ(page.operations, c.operations);
}

INSTANTIATE_TEST_SUITE_P(Fillers, ExtraPages, ::testing::ValuesIn(extras),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AccessModes, SecurityPagesNeedTheirAccessLists)
{
    // The mode names are valid here and have pages on other lists; the list alone causes the
    // refusal.
    EXPECT_FALSE(kestrad::ExtraPageFor("SECURITY", "JTAG/BYTEWIDE", kSecurityFamily, false).found);
    EXPECT_FALSE(kestrad::ExtraPageFor("Adaptive", "JTAG/XSRAM", kSecurityFamily, false).found);
    // The bare prefix leads to SECURITY, so the longer key and production entries have to be
    // recognised before it.
    EXPECT_EQ(kestrad::ModeOfOptionEntry("Advanced Security"), "SECURITY");
}

// The key dialogs answered as a user would.
class ScriptedKeys : public engine::KeyDialogs {
public:
    // The answers are optionals. One that is not set acts as a cancelled dialog, which is the
    // state a test starts in.
    std::optional<int> EraseFeatureRowOptions(const std::string&) override { return featureRow; }
    // The two overloads without a preset answer too, but leave no trace in asked. A test that
    // checks asked therefore also shows that the panel used the overloads with a preset.
    std::optional<engine::ProtectKeyEntry> FlashProtectKey(const std::string&, const std::string&) override
    {
        return protect;
    }
    std::optional<engine::EncryptionKeyEntry> EncryptionKey(const std::string&, const std::string&) override
    {
        return encryption;
    }
    std::optional<engine::ProtectKeyEntry> FlashProtectKey(const std::string&, const std::string&,
                                                           const engine::ProtectKeyPreset& preset) override
    {
        // Each preset is overwritten by the next call, so a test sees what the latest dialog was
        // opened with; asked keeps the order of the calls.
        protectPreset = preset;
        asked.push_back("protect");
        return protect;
    }
    std::optional<engine::EncryptionKeyEntry> EncryptionKey(const std::string&, const std::string&,
                                                            const engine::EncryptionKeyPreset& preset) override
    {
        encryptionPreset = preset;
        asked.push_back("encryption");
        return encryption;
    }
    engine::ProtectKeyPreset protectPreset;
    engine::EncryptionKeyPreset encryptionPreset;
    std::vector<std::string> asked;
    std::optional<int> featureRow;
    std::optional<engine::ProtectKeyEntry> protect;
    std::optional<engine::EncryptionKeyEntry> encryption;
};

// Replaces just the key dialogs of the recording interface, so the rest of the panel's questions
// are handled as in other tests.
class KeyUi : public kestrad::RecordingKestradUi {
public:
    engine::KeyDialogs& KeyDialogs() override { return keys; }
    ScriptedKeys keys;
};

// A panel on sf256 whose key dialogs answer from a script.
class KeyPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests need no
        // check of their own.
        ASSERT_EQ(p.loaded, 0);
        panel.OnInitDialog();
        // The name is set as text and then announced, as when a user types it. OnDeviceChanged
        // comes last because it works from that field.
        panel.View()[kestrad::kDeviceName].text = "sf256";
        panel.OnDeviceChanged();
    }
    // The order of these three members matters: the panel takes the shell's context and pointers
    // to the interface and the hardware, so it is declared last, built last and destroyed first.
    // It is separate from the panel that p itself owns.
    kestradtest::Panel p;
    KeyUi ui;
    CDeviceSetupPanel panel{p.shell.context, &ui, &p.hardware};
};

TEST_F(KeyPanel, AProtectionKeyIsStoredReversedAndGivenToTheDevice)
{
    ui.keys.protect = engine::ProtectKeyEntry{"0123456789ABCDEF", 1};
    panel.SetupSecurityKeys();
    // Stops before the pointer is followed in case the dialog's answer was not taken.
    ASSERT_TRUE(panel.m_pSecurityOption);
    // Digits in reverse order, each digit's four bits reversed.
    EXPECT_EQ(std::string(panel.m_pSecurityOption->GetProtectKey()), "F7B3D591E6A2C480");
    // Looks at the project's device as well: the panel's copy alone would pass even if
    // StoreSecurityOption had not been reached.
    const SecurityOption* stored = panel.Project()->GetChain(0)->GetDevice(0)->GetDeviceOption()->GetSecurityOption();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(std::string(stored->GetProtectKey()), "F7B3D591E6A2C480");
}

// A short key counts as padded with zero digits, both ways.
TEST_F(KeyPanel, AShortProtectionKeyIsPaddedBeforeItIsReversed)
{
    // "8" is padded on the right to "8000000000000000". Reversing the digits moves the 8 to the
    // end, and reversing its bits turns 1000 into 0001, hence a final 1.
    ui.keys.protect = engine::ProtectKeyEntry{"8", 1};
    panel.SetupSecurityKeys();
    ASSERT_TRUE(panel.m_pSecurityOption);
    EXPECT_EQ(std::string(panel.m_pSecurityOption->GetProtectKey()), "0000000000000001");
    // The second launch turns the stored form back for the dialog. The padding stays, so the user
    // sees sixteen digits and not the single one that was typed.
    panel.SetupSecurityKeys();
    EXPECT_EQ(ui.keys.protectPreset.key, "8000000000000000");
}

// The dialogs open with the key already held, as the user typed it.
TEST_F(KeyPanel, TheDialogsOpenWithTheHeldKeyOrTheOperationsPresets)
{
    // Clearing the selection makes LookUpPanelDevice fall back to the control's text. That way an
    // operation can be tried without being in the device's list.
    const auto use = [&](const char* op) {
        panel.View().operations.selected = -1;
        panel.View()[kestrad::kOperationList].text = op;
    };

    // Nothing is held and no answer is scripted yet, so this launch shows the empty preset and
    // leaves the panel without a key.
    panel.SetupSecurityKeys();
    EXPECT_EQ(ui.keys.protectPreset.key, "");
    EXPECT_FALSE(ui.keys.protectPreset.display);
    ui.keys.protect = engine::ProtectKeyEntry{"0123456789ABCDEF", 1};
    // Two launches are needed: the preset is recorded before the answer is taken, so the first one
    // still opens empty and the second one opens with the key the first one stored.
    panel.SetupSecurityKeys();
    panel.SetupSecurityKeys();
    EXPECT_EQ(ui.keys.protectPreset.key, "0123456789ABCDEF");
    EXPECT_EQ(ui.keys.protectPreset.display, 1);

    // The expected preset for one operation. The last row repeats the second one's operation with
    // a key held, which shows that the held key is what changes the preset.
    struct Case {
        const char* operation;
        bool fresh; // no key held
        std::string key;
        bool lock;
        bool defaultKey;
        const char* confirmation;
    };
    const std::string typed = "00112233445566778899AABBCCDDEEFF";
    const Case cases[] = {
        {"Program Key Fuses with Hashing OFF", true, "7E19C0A4B3F25D68E9A1074BC6D382F5", false, true, ""},
        {"Security Program Encryption Key", true, "", false, false, ""},
        {"Security Program Key Lock", true, "", true, false, "yes"},
        {"Security Program Encryption Key", false, typed, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // Drops the keys left by the row before, which would otherwise fill the dialog in place of
        // the operation's own preset.
        if (c.fresh)
            panel.m_pSecurityOption.reset();
        use(c.operation);
        // The dialog is answered in each row, but the preset is captured before that, so a fresh
        // row does not see this key in its own check.
        ui.keys.encryption = engine::EncryptionKeyEntry{typed, 0, 0, 0, "", ""};
        panel.EditEncryptionKeys();
        if (!c.fresh) {
            // Asked once more with the key now held.
            panel.EditEncryptionKeys();
        }
        const engine::EncryptionKeyPreset& got = ui.keys.encryptionPreset;
        EXPECT_EQ(got.key, c.key);
        EXPECT_EQ(got.lock, c.lock);
        EXPECT_EQ(got.defaultKey, c.defaultKey);
        EXPECT_EQ(got.lockConfirmation, c.confirmation);
        // The display choice is preset in two cases: with the default key and with a held key. A
        // fresh dialog without a default leaves it open.
        EXPECT_EQ(got.display.has_value(), c.defaultKey || !c.fresh);
    }
}

// Choosing a key operation in the list asks for its key at once; the
// button stays for a second look.
TEST_F(KeyPanel, ChoosingAKeyOperationAsksForItsKey)
{
    // An empty asked list together with a null caption describes an operation without keys: no
    // dialog opens and the button is hidden.
    struct Case {
        int mode; // the option entry that offers the operation
        const char* operation;
        std::vector<std::string> asked;
        const char* caption;
    };
    // The encryption key's operation also protects the flash: both keys.
    const Case cases[] = {
        {1, "Security Program Encryption Key", {"protect", "encryption"}, "Security Key..."},
        {1, "Security Program Flash Protect Key", {"protect"}, "Protection Key..."},
        {0, "Erase,Program,Verify", {}, nullptr},
    };
    panel.View()[kestrad::kDeviceName].text = "dn256";
    panel.OnDeviceChanged();
    // The rows pick entry 1 by its index, so a changed order of entries fails here and not later
    // with a confusing message.
    ASSERT_EQ(panel.View().accessModes.entries.at(1), "Advanced Security Keys Programming");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // The mode has to be applied first, since OnAccessOptionChanged fills the operation list
        // that Select searches afterwards.
        panel.View().accessModes.selected = c.mode;
        panel.OnAccessOptionChanged();
        // Cleared after the mode change, so that what is counted comes from choosing the
        // operation.
        ui.keys.asked.clear();
        panel.View().operations.Select(c.operation);
        // Select leaves -1 for a name it does not find, and OnOperationChanged would then return
        // without doing anything.
        ASSERT_GE(panel.View().operations.selected, 0);
        panel.OnOperationChanged();
        const kestrad::ControlState& key = panel.View().controls.at(kestrad::kKeyButton);
        EXPECT_EQ(ui.keys.asked, c.asked);
        EXPECT_EQ(key.shown, c.caption != nullptr);
        if (c.caption)
            EXPECT_EQ(key.text, c.caption);
        // No answers are scripted, so the dialogs end as cancelled, and yet the operation must
        // have reached the device.
        EXPECT_EQ(std::string(panel.Project()->GetChain(0)->GetDevice(0)->GetOperation()), c.operation);
    }
}

// The DN-256's encryption key asks for the protection key first: each
// answer that was given reaches the device, and a Dunor key is stored as
// its last round key, reversed.
TEST_F(KeyPanel, TheDunorsKeysReachTheDeviceAsTheyAreEntered)
{
    panel.View()[kestrad::kDeviceName].text = "dn256";
    panel.OnDeviceChanged();
    panel.View().operations.selected = -1;
    panel.View()[kestrad::kOperationList].text = "Security Program Encryption Key";
    // Fetches the option anew at each check, so no check rests on a pointer that a later store may
    // have replaced.
    const auto stored = [&] {
        return panel.Project()->GetChain(0)->GetDevice(0)->GetDeviceOption()->GetSecurityOption();
    };

    // The protection key entered, the encryption key then cancelled.
    panel.SetModified(false);
    // The encryption launch itself returns without a key here. The stored key and the changed mark
    // below come through the protectionTaken flag of EditEncryptionKeys.
    ui.keys.protect = engine::ProtectKeyEntry{"0123456789ABCDEF", 1};
    ui.keys.encryption.reset();
    panel.EditEncryptionKeys();
    EXPECT_EQ(ui.keys.asked, (std::vector<std::string>{"protect", "encryption"}));
    ASSERT_NE(stored(), nullptr);
    EXPECT_EQ(std::string(stored()->GetProtectKey()), "F7B3D591E6A2C480");
    EXPECT_TRUE(panel.Modified());

    // Both entered: the key is the reversed last round key of the typed one.
    panel.SetModified(false);
    ui.keys.encryption = engine::EncryptionKeyEntry{"2B7E151628AED2A6ABF7158809CF4F3C", 0, 0, 0, "", ""};
    panel.EditEncryptionKeys();
    ASSERT_NE(stored(), nullptr);
    // The last round key of this AES-128 key ends in 0CA6. Taking the digits from the end and
    // reversing the bits of each turns 6, A, C, 0 into 6, 5, 3, 0, the start of the stored key.
    EXPECT_EQ(std::string(stored()->GetSecurityKey()), "6530C66D1330FC8791A47793159F280B");
    // The round key is not what the user typed, so the typed form is held beside it.
    EXPECT_EQ(std::string(stored()->GetOriginalSecurityKey()), "2B7E151628AED2A6ABF7158809CF4F3C");
    EXPECT_EQ(std::string(stored()->GetProtectKey()), "F7B3D591E6A2C480");
    EXPECT_TRUE(panel.Modified());

    // Both cancelled: nothing changes.
    panel.SetModified(false);
    // The fixture's answers last until they are changed, so both must be cleared to play a full
    // cancel.
    ui.keys.protect.reset();
    ui.keys.encryption.reset();
    panel.EditEncryptionKeys();
    // The earlier keys survive and the project stays unmarked, so a cancelled dialog does not
    // count as an edit.
    EXPECT_EQ(std::string(stored()->GetSecurityKey()), "6530C66D1330FC8791A47793159F280B");
    EXPECT_FALSE(panel.Modified());
}

// The key of the hashing key-fuse setting is stored as the key handler's
// hundred steps leave it; other key-fuse operations store the typed key.
TEST_F(KeyPanel, TheHashingKeyFuseSettingStoresTheScrambledKey)
{
    const std::string typed = "00112233445566778899AABBCCDDEEFF";
    CKHandler handler(tarkon::KeyBytes(typed, 16));
    // The expected value is computed with the same handler class instead of being written out, so
    // the test pins the hundred steps and the storing, not the algorithm.
    handler.begin(100);
    std::string scrambled;
    for (int i = 0; i < 16; ++i) {
        // Room for two hex digits and the closing zero.
        char hex[3];
        std::snprintf(hex, sizeof hex, "%.2X", handler.getValue()[i]);
        scrambled += hex;
    }
    // If the steps left the key as it was, the two cases below could not be told apart.
    ASSERT_NE(scrambled, typed);
    const struct {
        const char* operation;
        std::string key;
    } cases[] = {
        {"Set Key Fuses with Hashing ON", scrambled},
        {"Program Key Fuses with Hashing OFF", typed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        panel.View().operations.selected = -1;
        panel.View()[kestrad::kOperationList].text = c.operation;
        ui.keys.encryption = engine::EncryptionKeyEntry{typed, 0, 0, 0, "", ""};
        panel.EditEncryptionKeys();
        ASSERT_TRUE(panel.m_pSecurityOption);
        // Both cases pass through the same stored form, so the difference between them is the
        // scrambling alone.
        EXPECT_EQ(std::string(panel.m_pSecurityOption->GetSecurityKey()), tarkon::StoredKeyForm(c.key, 16, false));
    }
}

// The default key is a setting; unset, it is the value the table above shows.
TEST_F(KeyPanel, TheDefaultKeyOfKeyFuseOperationsIsASetting)
{
    // The setting must be in place before the dialog opens, because the preset is made at that
    // time.
    tarkon::WriteSetting(p.shell.context, "Encryption", "Default Security Key", "00112233445566778899AABBCCDDEEFF");
    // A held key would go before the default one and hide the setting.
    panel.m_pSecurityOption.reset();
    panel.View().operations.selected = -1;
    panel.View()[kestrad::kOperationList].text = "Program Key Fuses with Hashing OFF";
    ui.keys.encryption = engine::EncryptionKeyEntry{"00112233445566778899AABBCCDDEEFF", 0, 0, 0, "", ""};
    panel.EditEncryptionKeys();
    EXPECT_EQ(ui.keys.encryptionPreset.key, "00112233445566778899AABBCCDDEEFF");
    EXPECT_TRUE(ui.keys.encryptionPreset.defaultKey);
}

// Runs on the support panel with its own interface rather than the scripted one. The option copy
// must not even be created, since its presence would stand for keys that nobody entered.
TEST(PanelKeys, ACancelledKeyDialogChangesNothing)
{
    kestradtest::Panel p;
    ASSERT_EQ(p.loaded, 0);
    p.Choose("sf256");
    p.panel->SetupSecurityKeys();
    p.panel->EditEncryptionKeys();
    EXPECT_FALSE(p.panel->m_pSecurityOption);
}

TEST(PanelKeys, AKeyNeedsADevice)
{
    kestradtest::Panel p;
    ASSERT_EQ(p.loaded, 0);
    // No device was chosen, so LookUpPanelDevice fails and its message is the visible result; no
    // dialog is involved.
    p.panel->SetupSecurityKeys();
    EXPECT_NE(p.Pane().find("Please Select Device.\r\n"), std::string::npos);
}

} // namespace

namespace {

// The shipped records of each access list and mode control, set up on the
// panel; then the second option entry picked.
struct RecordCase {
    // The device's code name also serves as the test's name, so a device can have one row.
    const char* device;
    const char* mode;
    Ops entries; // empty: the group is hidden
    Ops operations;
    // What entry 1 leads to. Rows that leave secondOperations empty skip this half, as jv512 does
    // although it has three entries.
    const char* secondMode;
    Ops secondOperations;
};

// Expected results for the device records the panel loads, so a change to those records can fail a
// row here without a change in the code. "customjtag" is the row without an access mode: its group
// stays hidden, but an operation is offered all the same.
const RecordCase records[] = {
    {"ks64", "JTAG", {"JTAG Mode"}, {"Erase,Program,Verify", "Program,Verify", "Read and Save JEDEC"}, "", {}},
    {"customjtag", "", {}, {"Bypass"}, "", {}},
    {"kf1k",
     "JTAG",
     {"JTAG 1532 Mode", "JTAG Background Mode", "JTAG Fast Mode"},
     {"Erase,Program,Verify"},
     "X-SRAM",
     {"XSRAM Fast Program"}},
    {"pm32", "EE", {"EE", "X-EE"}, {"Erase,Program,Verify"}, "X-EE", {"XEE Program"}},
    {"sn16",
     "FLASH",
     {"Flash Programming Mode", "Flash Background Mode"},
     {"FLASH Erase,Program,Verify"},
     "XFLASH",
     {"XFLASH Program"}},
    {"kc8",
     "JTAG",
     {"JTAG 1532 Mode", "JTAG Fast Mode"},
     {"Erase,Program,Verify", "Program,Verify"},
     "BURST",
     {"JTAG Burst Program", "Fast Program"}},
    {"dn256",
     "JTAG",
     {"JTAG 1532 Mode", "Advanced Security Keys Programming", "Advanced Security Encryption File Programming",
      "Advanced Security Production Programming"},
     {"Erase,Program,Verify"},
     "SECKEYS",
     {"Security Program Encryption Key", "Security Program Flash Protect Key"}},
    {"jv512",
     "JTAG",
     {"JTAG 1532 Mode", "Flash Programming Mode", "Flash Background Mode"},
     {"Erase,Program,Verify", "FLASH Erase,Program,Verify", "XFLASH Program"},
     "",
     {}},
    {"vs128",
     "JTAG",
     {"JTAG 1532 Mode", "JTAG Background Mode"},
     {"Erase,Program,Verify"},
     "X-SRAM",
     {"XSRAM Program"}},
    {"kb256",
     "JTAG",
     {"Standard JTAG", "Adaptive JTAG", "Byte-wide"},
     {"Erase,Program,Verify", "Display ID"},
     "Adaptive",
     {"Intelligent Erase,Program,Verify"}},
};

// Each row gets a panel of its own inside the test, so nothing carries over from one device to the
// next.
class AccessRecords : public ::testing::TestWithParam<RecordCase> {};

TEST_P(AccessRecords, GetTheirOptionsAndOperations)
{
    const RecordCase& c = GetParam();
    kestradtest::Panel p;
    ASSERT_EQ(p.loaded, 0);
    p.Choose(c.device);
    ASSERT_NE(p.panel->Project(), nullptr);
    const kestrad::PanelView& v = p.panel->View();
    EXPECT_EQ(p.panel->m_strAccessMode, c.mode);
    EXPECT_EQ(v.controls.at(kestrad::kAccessGroup).shown, !c.entries.empty());
    EXPECT_EQ(v.accessModes.entries, c.entries);
    EXPECT_EQ(v.operations.entries, c.operations);
    // Whatever the list holds, something must be selected, because the panel runs the selected
    // operation.
    EXPECT_FALSE(v.operations.Selected().empty());
    if (c.secondOperations.empty())
        return;
    // Choosing the device may have marked the project already. Clearing the mark makes sure that
    // the "*" seen below comes from the page change.
    p.panel->SetModified(false);
    // Only the index is set, and the handler does the rest. For kc8, entry 1 is "JTAG Fast Mode",
    // so the mode becomes BURST and the list shrinks to its two operations.
    p.panel->View().accessModes.selected = 1;
    p.panel->OnAccessOptionChanged();
    EXPECT_NE(v.title.find('*'), std::string::npos) << "a page marks the project changed";
    EXPECT_EQ(p.panel->m_strAccessMode, c.secondMode);
    EXPECT_EQ(v.operations.entries, c.secondOperations);
    XcfChainDev* d = p.panel->Project()->GetChain(0)->GetDevice(0);
    // Mode and operation must both reach the device. The operation is the first of the new page,
    // since the one chosen before need not be offered there: for kc8 it becomes "JTAG Burst
    // Program".
    EXPECT_EQ(std::string(d->GetDeviceOption()->GetAccessMode()), c.secondMode);
    EXPECT_EQ(std::string(d->GetOperation()), c.secondOperations.front());
}

// The prefix sets these apart from the table tests: a failure here names the device, as in
// Shipped/AccessRecords.GetTheirOptionsAndOperations/kc8.
INSTANTIATE_TEST_SUITE_P(Shipped, AccessRecords, ::testing::ValuesIn(records),
                         [](const auto& info) { return std::string(info.param.device); });

} // namespace
