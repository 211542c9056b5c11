/*
 * Checks how the family handlers of CGenerateBitstream turn a family name, command line words, an
 * input file and changed settings into an output format with its items. Bench creates handlers
 * directly by family name, while InputBench opens a generated file and uses the handler that input
 * brings. Results are read from the settings tree under the format item, the messages recorded by
 * the user interface and the window's exit code. Arguments have to be stored in the window before
 * the handler or device item that reads them runs. The family differences are kept in tables, one
 * row for each case.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "programs/promwright/app/Documents.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "programs/promwright/app/Settings.h"
#include "programs/promwright/formats/CBitstreamDevice.h"
#include "programs/promwright/formats/CFormat.h"
#include "programs/promwright/formats/FamilyLists.h"
#include "programs/promwright/generators/CGenerateBitstream.h"
#include "programs/promwright/tests/PromwrightTestSupport.h"

namespace {

using Kind = promwright::PromwrightUi::Kind;

// A main window over the program's database with a bitstream generator.
struct Bench {
    promwright::RecordingUi ui;
    PromwrightMainWindow window{ui};
    // The generator is built on the window's address, so it is declared last and destroyed first.
    std::unique_ptr<CGenerateBitstream> generator;

    Bench()
    {
        prwtest::GiveProgramDatabase(window);
        window.SetCommandLineMode(true);
        generator = std::make_unique<CGenerateBitstream>(&window);
    }
    // The handler belongs to the caller. A null family asks for the handler of unknown devices,
    // and a null initial name leaves the choice of format to the family's default.
    std::unique_ptr<CBitstreamDevice> Handler(const char* family, const char* initial = nullptr)
    {
        return generator->CreateDeviceHandler(family, initial);
    }
};

// One "-oft" word applied to one family. For a refused word, format is the value that must remain:
// the initial name if there was one, else the family's default.
struct OftCase {
    const char* name;
    const char* family; // null: no device
    const char* initial;
    const char* oft;
    const char* handler;
    const char* format;
    const char* report; // null: none of "Format: Single ..."
    bool refused = false; // a word the family does not take fails the run
};

class OftWords : public ::testing::TestWithParam<OftCase> {};

TEST_P(OftWords, ChooseTheFamilysFormatOrRefuseTheWord)
{
    const OftCase& c = GetParam();
    Bench b;
    std::unique_ptr<CBitstreamDevice> h = b.Handler(c.family, c.initial);
    ASSERT_TRUE(h);
    EXPECT_STREQ(h->GetName(), c.handler);
    // ApplyCommandLine reads the arguments from the window, so they are stored before it is
    // called.
    b.window.StoreArguments({"promwright", "-oft", c.oft, "-op", "P"});
    h->ApplyCommandLine();
    EXPECT_EQ(h->GetFormatItem()->GetValue(), c.format);
    if (c.report)
        EXPECT_TRUE(b.ui.Has(Kind::Information, c.report)) << b.ui.Texts(Kind::Information);
    else
        EXPECT_FALSE(b.ui.Has(Kind::Information, "Format: Single")) << b.ui.Texts(Kind::Information);
    if (c.refused) {
        EXPECT_EQ(b.window.GetExitCode(), -24);
    }
    // Comparing with c.refused checks both directions: a refused word must be reported, and an
    // accepted one must not be.
    EXPECT_EQ(b.ui.Has(Kind::Error, std::string("The output file type ") + c.oft + " is not supported for "),
              c.refused)
        << b.ui.Texts(Kind::Error);
}

// The same word can mean different things. "-pcm" gives "Bitstream Binary" for Rovip and "PCM
// Binary" for Rubo1, and Narv refuses it and keeps "Motorola Hex". Family names match in any case,
// as "brenvokrovip3" shows, and that family is served by the Rovip2 handler. A name without a
// handler of its own falls to the unknown one.
INSTANTIATE_TEST_SUITE_P(
    Handlers, OftWords,
    ::testing::Values(
        OftCase{"RovipMerge", "BrenvokRovip", nullptr, "-MERGE", "Bitstream Rovip", "Intel Hex Merge", nullptr},
        OftCase{"RovipPcm", "BrenvokRovip", "Intel Hex", "-pcm", "Bitstream Rovip", "Bitstream Binary", nullptr},
        OftCase{"RovipMot", "BrenvokRovip", nullptr, "-mot", "Bitstream Rovip", "Motorola Hex",
                "Format: Single Motorola Hex"},
        OftCase{"Rovip3MergeCascade", "brenvokrovip3", nullptr, "-merge-cascade", "Bitstream Rovip2",
                "Intel Hex Merge Cascade", nullptr},
        OftCase{"VondraCascade", "BrenvokVondra", nullptr, "-cascade", "Bitstream Vondra", "Intel Hex Cascade",
                nullptr},
        OftCase{"VondraNoMerge", "BrenvokVondra", "Intel Hex", "-merge", "Bitstream Vondra", "Intel Hex", nullptr,
                true},
        OftCase{"FerrikRamNoMerge", "BrenvokFerrikRam", nullptr, "-merge", "Bitstream Ferrik", "Bitstream Binary",
                nullptr, true},
        OftCase{"FerrikNoCascade", "BrenvokFerrik", nullptr, "-cascade", "Bitstream Ferrik", "Bitstream Binary",
                nullptr, true},
        OftCase{"Juvo2Split", "BrenvokJuvo2", nullptr, "-split", "Bitstream Juvo2", "Intel Hex Split", nullptr},
        OftCase{"Juvo2Xtek", "BrenvokJuvo2", nullptr, "-xtek", "Bitstream Juvo2", "Extended Tektronix Hex",
                "Format: Single Extended Tektronix Hex"},
        OftCase{"NarvNoPcm", "BrenvokNarv", "Motorola Hex", "-pcm", "Bitstream NARV", "Motorola Hex", nullptr, true},
        OftCase{"NarvNoMerge", "BrenvokNarv", nullptr, "-merge", "Bitstream NARV", "Intel Hex", nullptr, true},
        OftCase{"UnknownMergeSplit", nullptr, nullptr, "-merge-split", "Bitstream Unknown", "Intel Hex Merge Split",
                nullptr},
        OftCase{"UnknownNoCascade", nullptr, nullptr, "-cascade", "Bitstream Unknown", "Intel Hex", nullptr, true},
        OftCase{"OtherFamilyIsUnknown", "NoSuchFamily", nullptr, "-int", "Bitstream Unknown", "Intel Hex",
                "Format: Single Intel Hex"},
        OftCase{"Rubo1Pcm", "BrenvokRubo1", "Intel Hex", "-pcm", "Bitstream Rubo1", "PCM Binary", nullptr},
        OftCase{"GlimboIntWithoutReport", "BrenvokGlimbo", nullptr, "-int", "Bitstream Glimbo", "Intel Hex",
                nullptr},
        OftCase{"GlimboNoCascade", "BrenvokGlimbo", nullptr, "-cascade", "Bitstream Glimbo", "PCM Binary",
                nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The format menu of one family. The first of singles is also the default, and images says whether
// the merge and split choices follow.
struct MenuCase {
    const char* name;
    const char* family;
    std::vector<const char*> singles;
    bool images;
};

class Menus : public ::testing::TestWithParam<MenuCase> {};

TEST_P(Menus, OfferTheFamilysGroupsInOrderWithTheFirstSingleAsDefault)
{
    const MenuCase& c = GetParam();
    Bench b;
    std::unique_ptr<CBitstreamDevice> h = b.Handler(c.family);
    CSettings* item = h->GetFormatItem();
    // With images, three suffixes times three hex kinds add nine names, grouped by suffix: the
    // three "Merge" names, then "Split", then "Merge Split". The vectors are compared whole, so
    // the order counts as well.
    std::vector<std::string> expected(c.singles.begin(), c.singles.end());
    if (c.images)
        for (const char* suffix : {" Merge", " Split", " Merge Split"})
            for (const char* kind : {"Intel Hex", "Motorola Hex", "Extended Tektronix Hex"})
                expected.push_back(std::string(kind) + suffix);
    std::vector<std::string> choices;
    for (int i = 0; i < item->GetChoiceCount(); ++i)
        choices.emplace_back(item->GetChoice(i));
    EXPECT_EQ(choices, expected);
    EXPECT_EQ(item->GetLabel(), "Output Format");
    EXPECT_EQ(item->GetValue(), c.singles.front());
    EXPECT_EQ(item->HasKey("Merge-Split Bitstream"), c.images);
}

const std::vector<const char*> kBitstream{"Bitstream Binary", "Bitstream ASCII", "Intel Hex", "Motorola Hex",
                                          "Extended Tektronix Hex"};
const std::vector<const char*> kPcm{"PCM Binary", "PCM Hex", "Intel Hex", "Motorola Hex", "Extended Tektronix Hex"};
const std::vector<const char*> kHex{"Intel Hex", "Motorola Hex", "Extended Tektronix Hex"};

// The menu and the command line words are not the same set. Vondra lists merge formats here
// although "-merge" is refused for it, and Juvo2 has no split choices although "-split" gives it
// "Intel Hex Split".
INSTANTIATE_TEST_SUITE_P(Handlers, Menus,
                         ::testing::Values(MenuCase{"Rovip", "BrenvokRovip", kBitstream, true},
                                           MenuCase{"Rovip2", "BrenvokRovip2", kBitstream, true},
                                           MenuCase{"Vondra", "BrenvokVondra", kBitstream, true},
                                           MenuCase{"Juvo2", "BrenvokJuvo2", kBitstream, false},
                                           MenuCase{"Rubo1", "BrenvokRubo1", kPcm, true},
                                           MenuCase{"Narv", "BrenvokNarv", kHex, true},
                                           MenuCase{"Unknown", nullptr, kHex, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormatItem, AnInitialNameIsKeptWhenOfferedInAnyCaseElseTheDefault)
{
    Bench b;
    auto narv = b.Handler("BrenvokNarv", "motorola HEX");
    // The item takes over the menu's spelling, not the one passed in.
    EXPECT_EQ(narv->GetFormatItem()->GetValue(), "Motorola Hex");
    ASSERT_NE(narv->GetFormat(), nullptr) << "a case-changed name still makes its format";
    EXPECT_EQ(narv->GetFormat()->GetFormatName(), "Motorola Hex");
    EXPECT_EQ(b.Handler("BrenvokRovip", "PCM Hex")->GetFormatItem()->GetValue(), "Bitstream Binary");
    // The cascade format can be reached with "-cascade", but it is not among the choices of the
    // menu, so as an initial name it gives way to the default.
    EXPECT_EQ(b.Handler("BrenvokVondra", "Intel Hex Cascade")->GetFormatItem()->GetValue(), "Bitstream Binary");
    EXPECT_EQ(b.Handler("BrenvokGlimbo", "Intel Hex Merge Split")->GetFormatItem()->GetValue(),
              "Intel Hex Merge Split");
}

TEST(FormatItem, ANameWithoutFormatLeavesNoFormatAndGenerateRefuses)
{
    Bench b;
    auto h = b.Handler("BrenvokJuvo2");
    // The handler has a format at first, so the null pointer below results from the change of
    // name.
    ASSERT_NE(h->GetFormat(), nullptr);
    // The family has no cascade format: the single format must not stay
    // behind and write a file of another kind.
    h->GetFormatItem()->SetValue("Intel Hex Cascade");
    EXPECT_EQ(h->GetFormat(), nullptr);
    // Generate has to cope with a missing format: it returns -29 and warns.
    EXPECT_EQ(h->Generate(), -29);
    EXPECT_TRUE(b.ui.Has(Kind::Warning,
                         "Failed to generate bitstream.  Please check the input file(s) and device selection."));
}

TEST(FormatItem, SwitchingWithinAKindKeepsItsItemsAndToAnotherKindResetsThem)
{
    Bench b;
    auto h = b.Handler("BrenvokGlimbo", "Intel Hex");
    // The items are looked up anew at each use, because a change of format may replace them and a
    // stored pointer could then dangle.
    auto operation = [&] { return h->GetFormatItem()->FindChildByLabel("Operation"); };
    auto mirror = [&] { return h->GetFormatItem()->FindChildByLabel("Byte Wide Bit Mirroring"); };
    operation()->SetValue("Read_Mask");
    mirror()->SetValue("ON");
    // Intel and Motorola are both hex formats, so the changed values must survive.
    h->GetFormatItem()->SetValue("Motorola Hex");
    EXPECT_EQ(operation()->GetValue(), "Read_Mask");
    EXPECT_EQ(mirror()->GetValue(), "ON");
    // PCM Binary is of another kind: the operation is back at "Program", and the mirroring item is
    // gone from the tree.
    h->GetFormatItem()->SetValue("PCM Binary");
    EXPECT_EQ(operation()->GetValue(), "Program");
    EXPECT_EQ(mirror(), nullptr);
}

TEST(TemplateFamilies, AreFilledOnceAndTheFirstPredicateInOrderWins)
{
    DeviceList db;
    // Adds a family to the database; a null template leaves it without a bitstream model.
    auto add = [&](const char* name, const char* tpl) {
        FamilyList* f = db.NewFamily();
        f->SetName(name);
        if (tpl)
            f->SetBitstreamModelTemplate(tpl);
    };
    // Two families share one name but have different templates, so the name ends up in two lists.
    add("Twice", "Rovip Template");
    add("Twice", "Glimbo Template");
    add("R3", "Rovip3 Template");
    add("R2", "Rovip2 Template");
    add("None", nullptr);
    CTemplateFamilies lists;
    lists.InitAll(db);
    std::vector<std::string> encrypting;
    lists.GetEncryptingTemplateFamilies(encrypting);
    // R3 was added before R2, yet R2 comes first. The result follows the order of the lists, not
    // that of the database.
    EXPECT_EQ(encrypting, (std::vector<std::string>{"R2", "R3"})) << "Rovip2 families before Rovip3 ones";
    EXPECT_TRUE(lists.IsRovipTemplateFamily("twice"));
    EXPECT_TRUE(lists.IsGlimboTemplateFamily("TWICE"));
    // A null name is answered with false, as is a family that has no template.
    EXPECT_FALSE(lists.IsRovipTemplateFamily(nullptr));
    EXPECT_FALSE(lists.IsRovipTemplateFamily("None"));
    add("Late", "Rovip Template");
    // InitAll skips a list that already has entries. Families added later need a new
    // CTemplateFamilies object to be seen.
    lists.InitAll(db);
    EXPECT_FALSE(lists.IsRovipTemplateFamily("Late")) << "a filled list is not refreshed";
}

TEST(TemplateFamilies, AFamilyInTwoListsGetsTheFirstHandlerInCreationOrder)
{
    promwright::RecordingUi ui;
    PromwrightMainWindow window{ui};
    auto db = std::make_unique<DeviceList>();
    for (const char* tpl : {"Rovip Template", "Glimbo Template"}) {
        FamilyList* f = db->NewFamily();
        f->SetName("Twice");
        f->SetBitstreamModelTemplate(tpl);
    }
    // The window takes over the list, so db is empty from here on. The generator is created
    // afterwards and finds the two families in the window.
    window.SetDeviceList(std::move(db));
    CGenerateBitstream generator(&window);
    // The Rovip family was added first, but the Glimbo handler is chosen: the order in which
    // handlers are tried decides, not the order in the database.
    EXPECT_STREQ(generator.CreateDeviceHandler("Twice", nullptr)->GetName(), "Bitstream Glimbo");
}

// One option with its value, the label of the item it sets, and the value that item must show
// afterwards.
struct OptionCase {
    const char* name;
    const char* family;
    std::vector<std::string> args;
    const char* item;
    const char* value;
    const char* report; // null: an error of exit status -24 instead
};

class SingleOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(SingleOptions, SetTheFamilysItemsOrStopWithAnError)
{
    const OptionCase& c = GetParam();
    Bench b;
    auto h = b.Handler(c.family);
    std::vector<std::string> args{"promwright"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    b.window.StoreArguments(args);
    h->ApplyCommandLine();
    CSettings* item = nullptr;
    // Looking at the direct children is enough, since a handler without an ISC input has these
    // items right under the format item.
    for (CSettings* child : h->GetFormatItem()->GetChildren())
        if (child->GetLabel() == c.item)
            item = child;
    ASSERT_NE(item, nullptr) << c.item;
    // For a value that is refused this checks that the item still stands at "Default".
    EXPECT_EQ(item->GetValue(), c.value);
    if (c.report) {
        EXPECT_TRUE(b.ui.Has(Kind::Information, c.report)) << b.ui.Texts(Kind::Information);
        EXPECT_EQ(b.window.GetExitCode(), 0);
    } else {
        EXPECT_EQ(b.window.GetExitCode(), -24) << b.ui.Texts(Kind::Error);
    }
}

// Some options state the opposite of their item. "-DIS_CRC OFF" switches the calculation on,
// "-DIS_CRC ON" switches it off, and "-id_noop ON" turns the ID check off while the report repeats
// the option's own "ON". A frequency of "7" is completed to "7 MHz".
INSTANTIATE_TEST_SUITE_P(
    Families, SingleOptions,
    ::testing::Values(
        OptionCase{"Juvo2IdNoopIsReversed", "BrenvokJuvo2", {"-id_noop", "ON"}, "Verify ID Code", "OFF", "ID noop: ON"},
        OptionCase{"Juvo2CrcOffMeansOn", "BrenvokJuvo2", {"-DIS_CRC", "OFF"}, "CRC Calculation", "ON",
                   "CRC Calculation: ON"},
        OptionCase{"Juvo2CrcFrame", "BrenvokJuvo2", {"-dis_crc", "frame"}, "CRC Calculation", "Global CRC Only",
                   "CRC Calculation: Global CRC"},
        OptionCase{"Rovip2CrcOn", "BrenvokRovip2", {"-DIS_CRC", "ON"}, "CRC Calculation", "OFF",
                   "CRC Calculation: OFF"},
        OptionCase{"FerrikBadCrc", "BrenvokFerrik", {"-DIS_CRC", "x"}, "CRC Calculation", "Default", nullptr},
        OptionCase{"FerrikTakesAnyFrequency", "BrenvokFerrik", {"-frequency", "7"}, "Frequency", "7 MHz",
                   "Frequency: 7 MHz"},
        OptionCase{"VondraCompressionDefaultsFirst", "BrenvokVondra", {"-compress", "off"}, "Compression", "OFF",
                   "Compression: OFF"},
        OptionCase{"VondraBadCompression", "BrenvokVondra", {"-compress", "maybe"}, "Compression", "Default",
                   nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceChange, WithoutADeviceWarnsExceptTheUnknownHandler)
{
    Bench b;
    // With no such file and no name on the command line, nothing can supply a device.
    CSettingDevice none(nullptr, "/nonexistent/a.bit", nullptr, b.window);
    EXPECT_TRUE(b.Handler("BrenvokRovip")->OnDeviceChanged(&none));
    EXPECT_TRUE(b.ui.Has(Kind::Warning, "Failed to determine the device from the data file.  Please select the device."));
    // A second bench starts without messages, so the warning recorded above cannot be found here.
    Bench quiet;
    CSettingDevice alsoNone(nullptr, "/nonexistent/a.bit", nullptr, quiet.window);
    // The unknown handler also returns true; the missing warning is what sets it apart.
    EXPECT_TRUE(quiet.Handler(nullptr)->OnDeviceChanged(&alsoNone));
    EXPECT_FALSE(quiet.ui.Has(Kind::Warning, "Failed to determine the device"));
}

// The device named with -dev: an "_es" ending in any case goes, a part
// number with a suffix after its last "-" is found without it, and a name
// nothing matches is said so before the file's own name is tried.
TEST(DeviceChange, TheCommandLinesDeviceNameIsFoundOrSaidInvalid)
{
    struct Case {
        const char* name;
        const char* found; // code name, or null
    };
    // "KC8-SIM8-5" is not found as it stands. Without the part from its last "-" it is "KC8-SIM8",
    // which leads to kc8.
    for (const Case c : {Case{"sf256_ES", "sf256"}, Case{"KC8-SIM8-5", "kc8"}, Case{"KC8-SIM8", "kc8"},
                         Case{"nosuch", nullptr}}) {
        Bench b;
        b.window.StoreArguments({"promwright", "-dev", c.name});
        // The device is looked up while the item is constructed, so the arguments have to be in
        // the window by then.
        CSettingDevice item(nullptr, "/nonexistent/a.bit", nullptr, b.window);
        const bool warned = b.ui.Has(
            Kind::Warning, "Device name from command line is invalid.  Defaulting to the device name in the data file.");
        if (c.found) {
            ASSERT_TRUE(item.HasDevice()) << c.name;
            EXPECT_STREQ(item.GetDevice()->GetCodeName(), c.found) << c.name;
            EXPECT_EQ(item.GetValue(), c.found) << c.name;
            EXPECT_FALSE(warned) << c.name;
        } else {
            EXPECT_FALSE(item.HasDevice()) << c.name;
            // The question marks are the value shown for an item without a device.
            EXPECT_EQ(item.GetValue(), "??????") << c.name;
            EXPECT_TRUE(warned) << c.name << ": " << b.ui.Texts(Kind::Warning);
        }
    }
}

// A family of clock-data-recovery parts takes the part its file names; the
// next file starts again from the database's values.
TEST(DeviceChange, ACdrFamilyTakesThePartTheFileNames)
{
    Bench b;
    prwtest::Scratch dir;
    // Writes a minimal JEDEC file: the start character, a note with the part's name, a fuse count
    // and the end character. The stream is a temporary, so the file is closed and complete when
    // the path is returned.
    const auto jedec = [&](const char* name, const char* part) {
        const std::string path = dir.File(name);
        std::ofstream(path) << "\x02NOTE DEVICE NAME: " << part << " *\nQF256*\n\x03";
        return path;
    };
    DeviceInfo* kc8 = b.window.GetDeviceList().GetDeviceWithCodeName("kc8");
    ASSERT_NE(kc8, nullptr);
    // The rest of the test means something just for a family of this kind, so the database entry
    // is checked first.
    ASSERT_TRUE(kc8->GetFamilyObject()->IsCDRFixed());

    CSettingDevice cdr(nullptr, jedec("h.jed", "KC8H-SIM8").c_str(), nullptr, b.window);
    cdr.SetDevice(kc8, nullptr);
    // The part name from the file is written into the database's own device object, while the item
    // keeps showing the code name.
    EXPECT_STREQ(kc8->GetPON(), "KC8H-SIM8");
    EXPECT_EQ(cdr.GetValue(), "kc8");

    CSettingDevice plain(nullptr, jedec("p.jed", "KC8-SIM8").c_str(), nullptr, b.window);
    // Both items work on the same DeviceInfo. Without a reset, the "KC8H-SIM8" of the first file
    // would still be there after the second.
    plain.SetDevice(kc8, nullptr);
    EXPECT_STREQ(kc8->GetPON(), kc8->GetCodeName()) << "the database's own part again";

    // Another family's device is left as the database has it.
    DeviceInfo* other = b.window.GetDeviceList().GetDeviceWithCodeName("sf256");
    ASSERT_NE(other, nullptr);
    // Copied into a string because SetDevice could change the text behind the pointer. A null part
    // name counts as empty on both sides of the comparison.
    const std::string otherPart = other->GetPON() ? other->GetPON() : "";
    CSettingDevice notCdr(nullptr, jedec("o.jed", "SF256H-X").c_str(), nullptr, b.window);
    notCdr.SetDevice(other, nullptr);
    EXPECT_EQ(std::string(other->GetPON() ? other->GetPON() : ""), otherPart);

    // A package is known by its alias part number as well.
    Package* package = other->GetDevicePackage()->GetPackage(0);
    ASSERT_NE(package, nullptr);
    package->SetAliasPON("SF256-ALIAS");
    // The item is created below notCdr, whose device is the one that owns the package with the
    // alias.
    CSettingPackage packageItem(&notCdr, b.window);
    packageItem.SetValue("SF256-ALIAS");
    ASSERT_NE(packageItem.GetPackageType(), nullptr);
    EXPECT_STREQ(packageItem.GetPackageType(), package->GetType());
}

} // namespace

namespace {

// Every family the database gives a bitstream model is served by a family
// handler of its own, never the handler for unknown devices. Nebula's
// template names no model the bitstream library has: its files go through
// the unknown handler (hex of the file's bytes).
TEST(FamilyHandlers, EveryFamilyWithABitstreamModelHasItsHandler)
{
    Bench b;
    const DeviceList& db = b.window.GetDeviceList();
    int served = 0;
    for (int i = 0; i < db.GetFamilyCount(); ++i) {
        FamilyList* family = db.GetFamily(i);
        const char* tpl = family->GetBitstreamModelTemplate();
        // These families are passed over, one by its name and the other by its template, along
        // with families that have no template.
        if (!tpl || !*tpl || std::string(family->GetName()) == "Tavrin" || std::string(tpl) == "nebula_model")
            continue;
        std::unique_ptr<CBitstreamDevice> h = b.Handler(family->GetName());
        ASSERT_TRUE(h) << family->GetName();
        // The name is taken from a fresh unknown handler, so the check does not depend on how that
        // handler is called.
        const std::unique_ptr<CBitstreamDevice> unknown = b.Handler(nullptr);
        EXPECT_STRNE(h->GetName(), unknown->GetName()) << family->GetName() << " (" << tpl << ")";
        ++served;
    }
    // Without this the test would also pass if the database were empty or the loop skipped each
    // family.
    EXPECT_GT(served, 0);
}

// The item of that label anywhere below root, or null.
CSettings* FindItem(CSettings* root, const std::string& label)
{
    // The search goes depth first in tree order: a child is compared before the items below it,
    // and those before its next sibling. Where a label occurs twice the first one wins, and root
    // itself is not compared.
    for (CSettings* child : root->GetChildren()) {
        if (child->GetLabel() == label)
            return child;
        if (CSettings* below = FindItem(child, label))
            return below;
    }
    return nullptr;
}

// A bitstream generator holding one input file of the device, with the
// format of the handler that input brought.
struct InputBench : Bench {
    prwtest::Scratch dir;
    CSettings* root = nullptr;

    // Returns false if the file is refused, if it brings no handler, or if the family has no
    // format of that name. Tests assert the result, because root may still be null after a
    // failure.
    bool Open(const char* device, bool isc, const char* format = "Bitstream Binary")
    {
        const std::string in =
            isc ? prwtest::MakeIsc(dir, "in.isc", device, 7) : prwtest::MakeBitstream(dir, "in.bit", device, 7);
        if (!generator->OpenInputFile(in.c_str()) || !generator->GetDeviceHandler())
            return false;
        // Setting the format can rebuild the items below it, so tests fetch their items after Open
        // and not before.
        generator->GetDeviceHandler()->GetFormatItem()->SetValue(format);
        root = generator->GetDeviceHandler()->GetFormatItem();
        return generator->GetDeviceHandler()->GetFormat() != nullptr;
    }
    // Needs a successful Open, since root is null until then.
    CSettings* Item(const char* label) const { return FindItem(root, label); }
    std::vector<std::string> Hidden() const
    {
        std::vector<std::string> labels;
        Collect(root, labels);
        return labels;
    }

private:
    static void Collect(CSettings* item, std::vector<std::string>& labels)
    {
        for (CSettings* child : item->GetChildren()) {
            if (child->IsHidden())
                labels.push_back(child->GetLabel());
            // The walk goes on below hidden and visible items alike, and a parent's state does not
            // count for its children. Labels therefore come in tree order, one for each item that
            // is itself hidden.
            Collect(child, labels);
        }
    }
};

struct HideCase {
    const char* name;
    const char* device;
    const char* format;
    std::vector<std::string> hiddenForRead; // in tree order
};

class ProgramOnlyItems : public ::testing::TestWithParam<HideCase> {};

TEST_P(ProgramOnlyItems, HideForReadAndShowAgainForProgram)
{
    const HideCase& c = GetParam();
    InputBench b;
    // The input is an ISC file because that kind brings the "Operation" item this test switches.
    ASSERT_TRUE(b.Open(c.device, true, c.format)) << b.ui.Texts(Kind::Warning);
    CSettings* operation = b.Item("Operation");
    ASSERT_NE(operation, nullptr);
    EXPECT_TRUE(b.Hidden().empty());
    operation->SetValue("Read");
    // The whole list is compared, so an item hidden without need fails the test just like one left
    // visible.
    EXPECT_EQ(b.Hidden(), c.hiddenForRead);
    operation->SetValue("Read_Mask");
    EXPECT_EQ(b.Hidden(), c.hiddenForRead);
    operation->SetValue("program");
    EXPECT_TRUE(b.Hidden().empty()) << "the operation is matched in any case";
}

// The lists differ by family: Juvo2 hides "CRC Calculation" for a readback, while the Ferrik row
// does not list it. For PR2-S1 "Program Secure" comes last because it stands outside the
// operation, and it is hidden nevertheless.
INSTANTIATE_TEST_SUITE_P(
    Families, ProgramOnlyItems,
    ::testing::Values(
        HideCase{"Rovip", "PR1-S1", "Intel Hex", {"Frequency", "Compression", "Program Secure", "Ignore ID Code"}},
        HideCase{"Rovip2", "PR2-S1", "Intel Hex", {"Frequency", "Compression", "Ignore ID Code", "Program Secure"}},
        HideCase{"Ferrik", "PRF-S1", "Bitstream Binary", {"Program Secure", "Ignore ID Code"}},
        HideCase{"Vondra", "PRV-S1", "Bitstream Binary", {"Compression"}},
        HideCase{"Juvo2",
                 "PRJ-S1",
                 "Bitstream Binary",
                 {"CRC Calculation", "Program Secure", "Frequency", "Compression", "Verify ID Code"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The items under "Output Format" as the settings tree shows them: each
// label, its children in brackets.
std::string Tree(const CSettings* item)
{
    // Builds the text recursively, for instance "Operation [Compression, Byte Wide Bit
    // Mirroring]". Commas go between siblings, and an item without children gets no brackets.
    // Hidden items are included, since visibility is not looked at.
    std::string text;
    for (const CSettings* child : item->GetChildren()) {
        if (!text.empty())
            text += ", ";
        text += child->GetLabel();
        if (!child->GetChildren().empty())
            text += " [" + Tree(child) + "]";
    }
    return text;
}

// One input and format with the tree expected for it. With isc set the input is an ISC file,
// otherwise a plain bitstream.
struct PlaceCase {
    const char* name;
    const char* device;
    bool isc;
    const char* format;
    const char* tree;
};

class ItemPlaces : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(ItemPlaces, FollowTheFamilysOrderUnderTheOperationForAnIscInput)
{
    const PlaceCase& c = GetParam();
    InputBench b;
    ASSERT_TRUE(b.Open(c.device, c.isc, c.format)) << b.ui.Texts(Kind::Warning);
    EXPECT_EQ(Tree(b.root), c.tree);
}

// An ISC input adds "Operation" and moves items below it. For PR2E-S1 the whole list moves, but
// for PR2-S1 "CRC Calculation" and "Program Secure" stay outside. The mirroring item appears in
// the rows with a hex format and is absent from the binary and ASCII ones.
INSTANTIATE_TEST_SUITE_P(
    Families, ItemPlaces,
    ::testing::Values(
        PlaceCase{"RovipIscMotorola", "PR1-S1", true, "Motorola Hex",
                  "Operation [Frequency, Compression, Program Secure, Ignore ID Code, Byte Wide Bit Mirroring]"},
        PlaceCase{"Rovip2EncryptingIntel", "PR2E-S1", false, "Intel Hex",
                  "Frequency, Compression, Ignore ID Code, Byte Wide Bit Mirroring, Encryption [Program Secure], "
                  "CRC Calculation"},
        PlaceCase{"Rovip2EncryptingIscIntel", "PR2E-S1", true, "Intel Hex",
                  "Operation [Frequency, Compression, Ignore ID Code, Byte Wide Bit Mirroring, Encryption [Program "
                  "Secure], CRC Calculation]"},
        PlaceCase{"Rovip2IscIntel", "PR2-S1", true, "Intel Hex",
                  "Operation [Frequency, Compression, Ignore ID Code, Byte Wide Bit Mirroring], CRC Calculation, "
                  "Program Secure"},
        PlaceCase{"FerrikIsc", "PRF-S1", true, "Bitstream Binary",
                  "Operation [CRC Calculation, Program Secure, Ignore ID Code]"},
        PlaceCase{"FerrikBitstreamHex", "PRF-S1", false, "Intel Hex",
                  "CRC Calculation, Program Secure, Ignore ID Code, Frequency, Byte Wide Bit Mirroring"},
        PlaceCase{"VondraIscHex", "PRV-S1", true, "Extended Tektronix Hex",
                  "Operation [Compression, Byte Wide Bit Mirroring]"},
        PlaceCase{"Juvo2Isc", "PRJ-S1", true, "Bitstream ASCII",
                  "Operation [CRC Calculation, Program Secure, Frequency, Compression, Verify ID Code]"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ExtensionCase {
    const char* name;
    const char* device;
    const char* format;
    // File names in the scratch folder, in the same order as the operations array of the test.
    std::vector<std::string> outputs; // for "Program", "Read", "Read_Mask"
};

class OperationExtensions : public ::testing::TestWithParam<ExtensionCase> {};

// The output of an ISC input follows the operation: a readback or mask
// bitstream takes its own extension, a hex output keeps its kind's.
TEST_P(OperationExtensions, RenameTheOutputWhenTheOperationChanges)
{
    const ExtensionCase& c = GetParam();
    InputBench b;
    ASSERT_TRUE(b.Open(c.device, true, c.format)) << b.ui.Texts(Kind::Warning);
    // The output is added without an extension, so the one it ends up with comes from the format
    // and the operation.
    ASSERT_TRUE(b.generator->AddFile(b.dir.File("out").c_str()));
    const char* const operations[] = {"Program", "Read", "Read_Mask"};
    for (size_t i = 0; i < 3; ++i) {
        b.Item("Operation")->SetValue(operations[i]);
        // The file has to be renamed in place. A second entry would mean the old name had stayed,
        // and a count of 0 must stop the test before the entry is used.
        ASSERT_EQ(b.generator->GetOutputFileCount(), 1);
        EXPECT_EQ(b.generator->GetOutputFile(0)->GetName(), b.dir.File(c.outputs[i])) << operations[i];
    }
}

// A readback takes "rbk" and a mask "msk" in binary, with an "a" added in ASCII. Motorola hex
// stays "exo" for the three operations.
INSTANTIATE_TEST_SUITE_P(
    Families, OperationExtensions,
    ::testing::Values(ExtensionCase{"RovipBinary", "PR1-S1", "Bitstream Binary", {"out.bit", "out.rbk", "out.msk"}},
                      ExtensionCase{"RovipAscii", "PR1-S1", "Bitstream ASCII", {"out.rbt", "out.rbka", "out.mska"}},
                      ExtensionCase{"RovipMotorola", "PR1-S1", "Motorola Hex", {"out.exo", "out.exo", "out.exo"}},
                      ExtensionCase{"Rovip2Binary", "PR2-S1", "Bitstream Binary", {"out.bit", "out.rbk", "out.msk"}},
                      ExtensionCase{"Juvo2Ascii", "PRJ-S1", "Bitstream ASCII", {"out.rbt", "out.rbka", "out.mska"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HiddenItems, ARovip3CompressionIsHiddenOffAndStaysHiddenForProgram)
{
    InputBench b;
    ASSERT_TRUE(b.Open("PR3-S2", true)) << b.ui.Texts(Kind::Warning);
    CSettings* compression = b.Item("Compression");
    ASSERT_NE(compression, nullptr);
    EXPECT_TRUE(compression->IsHidden());
    EXPECT_EQ(compression->GetValue(), "OFF");
    b.Item("Operation")->SetValue("Read");
    // Going to "Read" and back to "Program" shows the items that the operation had hidden.
    // Compression is hidden for another reason and must not come back with them; the frequency
    // below is the counterexample that does.
    b.Item("Operation")->SetValue("Program");
    EXPECT_TRUE(compression->IsHidden());
    EXPECT_FALSE(b.Item("Frequency")->IsHidden());
}

TEST(HiddenItems, EncryptionOnHidesProgramSecureSetOnAndOffShowsItAtDefault)
{
    InputBench b;
    ASSERT_TRUE(b.Open("PR2E-S1", true)) << b.ui.Texts(Kind::Warning);
    CSettings* encryption = b.Item("Encryption");
    CSettings* secure = b.Item("Program Secure");
    ASSERT_NE(encryption, nullptr);
    ASSERT_NE(secure, nullptr);
    // Encryption fixes "Program Secure" at "ON" and hides it, so the user is not offered a value
    // that could not be changed.
    encryption->SetValue("ON");
    EXPECT_TRUE(secure->IsHidden());
    EXPECT_EQ(secure->GetValue(), "ON");
    // Programming again does not offer the value that encryption fixes.
    b.Item("Operation")->SetValue("Read");
    b.Item("Operation")->SetValue("Program");
    // Hiding by operation and hiding by encryption have to be kept apart: returning to "Program"
    // lifts the first but not the second.
    EXPECT_TRUE(secure->IsHidden());
    EXPECT_FALSE(encryption->IsHidden()) << "the encryption item applies to every operation";
    encryption->SetValue("OFF");
    EXPECT_FALSE(secure->IsHidden());
    // The forced "ON" is not kept once encryption is off; the item is visible again and back at
    // "Default".
    EXPECT_EQ(secure->GetValue(), "Default");
}

} // namespace
