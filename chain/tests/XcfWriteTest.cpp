#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "XcfTestSupport.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfFPGADevice.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashChain.h"
#include "chain/XcfFlashDevice.h"

using namespace xcftest;

namespace {

std::string WriteToText(const XcfProject& project)
{
    TempDir dir;
    const auto path = dir / "out.xcf";
    std::vector<std::string> errors;
    const int rc = WriteChainFile(&project, path.string(), &errors);
    EXPECT_EQ(rc, 0) << (errors.empty() ? "" : errors.front());
    return Slurp(path);
}

class CanonicalFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(CanonicalFixture, ReadingAndWritingGivesItBackByteForByte)
{
    const std::string original = Slurp(DataFile(GetParam()));
    const ReadResult r = ReadChainFile(DataFile(GetParam()));
    ASSERT_EQ(r.rc, 0) << (r.errors.empty() ? "" : r.errors.front());
    const std::string written = WriteToText(*r.project);

    // Line by line first, so that a difference names its line.
    size_t a = 0, b = 0;
    int line = 1;
    while (a < original.size() && b < written.size()) {
        const size_t ea = original.find("\r\n", a), eb = written.find("\r\n", b);
        ASSERT_NE(eb, std::string::npos) << "line " << line << " has no CR LF";
        ASSERT_EQ(original.substr(a, ea - a), written.substr(b, eb - b)) << "line " << line;
        a = ea + 2;
        b = eb + 2;
        ++line;
    }
    EXPECT_EQ(written, original);
}

INSTANTIATE_TEST_SUITE_P(XcfWrite, CanonicalFixture, ::testing::Values("full.xcf", "bypass_chain.xcf"));

TEST(XcfWrite, AModelBuiltInCodeSurvivesWriteAndRead)
{
    XcfProject project;
    project.SetVersion("v\"1\"");
    project.SetComment("x < y && z");
    XcfChain* chain = project.NewChain();
    chain->SetComm("JTAG");
    XcfChainDev* d = chain->NewDevice();
    d->SetPos(1);
    d->SetName("A&B");
    d->SetFile("/tmp/<odd> name.jed");
    d->SetTimeOutCounter(0);
    d->SetAdaptProgStatusBit(true);
    d->GetDeviceOption()->SetTCKFrequency(33.333333f);
    d->GetDeviceOption()->SetUSERCODE("it's");
    XcfAction* action = d->NewActionList()->NewAction();
    action->SetActionName("a \"quoted\" & <odd> action");
    action->Initialize(1);
    action->SetProcedureName(0, "p&q");
    XcfFPGALoader* loader = d->NewFPGALoader();
    loader->NewFLASHDevice()->SetName("lone flash"); // no flash chain: written once
    loader->NewFPGADevice()->SetLocalFPGAChain(3, "n\"a\"me", "f<i>le");
    project.GetOptions()->AddPin("QOREN", LOW);
    project.GetUSBOptions()->SetPortName("USB&1");

    const std::string first = WriteToText(project);
    TempDir dir;
    Spit(dir / "a.xcf", first);
    const ReadResult r = ReadChainFile((dir / "a.xcf").string());
    ASSERT_EQ(r.rc, 0) << (r.errors.empty() ? "" : r.errors.front());
    EXPECT_EQ(WriteToText(*r.project), first);

    const XcfProject* p = r.project.get();
    EXPECT_STREQ(p->GetVersion(), "v\"1\"");
    EXPECT_STREQ(p->GetComment(), "x < y && z");
    const XcfChainDev* back = p->GetChain(0)->GetDevice(0);
    EXPECT_STREQ(back->GetName(), "A&B");
    EXPECT_STREQ(back->GetFile(), "/tmp/<odd> name.jed");
    EXPECT_EQ(back->GetTimeOutCounter(), 0);
    EXPECT_TRUE(back->GetAdaptProgStatusBit());
    EXPECT_FALSE(back->GetAdaptProgStatusPin());
    EXPECT_FLOAT_EQ(back->GetDeviceOption()->GetTCKFrequency(), 33.333333f);
    EXPECT_STREQ(back->GetDeviceOption()->GetUSERCODE(), "it's");
    EXPECT_STREQ(back->GetActionList()->GetAction(0)->GetActionName(), "a \"quoted\" & <odd> action");
    EXPECT_STREQ(back->GetActionList()->GetAction(0)->GetProcedureName(0), "p&q");
    // The lone flash reads back as the loader's own, outside any chain.
    const XcfFPGALoader* l = back->GetFPGALoader();
    ASSERT_TRUE(l && l->GetFlashDeviceInfo());
    EXPECT_STREQ(l->GetFlashDeviceInfo()->GetName(), "lone flash");
    EXPECT_TRUE(l->GetFlashChainInfo() == nullptr || l->GetFlashChainInfo()->GetDeviceCount() == 0);
    EXPECT_EQ(l->GetFPGADeviceInfo()->Get_LocalFPGAChain()[0].GetName(), "n\"a\"me");
    EXPECT_EQ(l->GetFPGADeviceInfo()->Get_LocalFPGAChain()[0].GetFile(), "f<i>le");
    EXPECT_EQ(p->GetOptions()->IsQORENConnect(), 1);
    EXPECT_STREQ(p->GetUSBOptions()->GetPortName(), "USB&1");
}

// Frequencies are written in MHz with six decimals as peers expect, and in a
// form that keeps them where that would round them away.
TEST(XcfWrite, EveryFrequencyReadsBackToTheValueWritten)
{
    struct Case {
        float mhz;
        const char* text;
    };
    const Case cases[] = {
        {25.0f, "<TCKFrequency>25.000000 MHz</TCKFrequency>"},
        {0.1f, "<TCKFrequency>0.100000 MHz</TCKFrequency>"},
        {4e-7f, "<TCKFrequency>0.400000 Hz</TCKFrequency>"},   // below one hertz
        {2.5e-7f, "<TCKFrequency>0.250000 Hz</TCKFrequency>"},
        {1e-15f, "<TCKFrequency>1e-15 MHz</TCKFrequency>"},
    };
    for (const Case& c : cases) {
        XcfProject project;
        XcfChainDev* d = project.NewChain()->NewDevice();
        d->SetPos(1);
        d->GetDeviceOption()->SetTCKFrequency(c.mhz);
        const std::string first = WriteToText(project);
        EXPECT_NE(first.find(c.text), std::string::npos) << c.text << "\n" << first;
        TempDir dir;
        Spit(dir / "a.xcf", first);
        const ReadResult r = ReadChainFile((dir / "a.xcf").string());
        ASSERT_EQ(r.rc, 0) << c.text;
        EXPECT_EQ(r.project->GetChain(0)->GetDevice(0)->GetDeviceOption()->GetTCKFrequency(), c.mhz) << c.text;
        EXPECT_EQ(WriteToText(*r.project), first) << c.text;
    }
}

TEST(XcfWrite, SecurityKeysOfAnyLengthSurviveSaveAndReload)
{
    const size_t keyLengths[] = {1, 31, 32, 33, 63, 64, 65, 200};
    const size_t originalLengths[] = {0, 32, 64};
    for (size_t k : keyLengths) {
        for (size_t o : originalLengths) {
            XcfProject project;
            XcfChainDev* d = project.NewChain()->NewDevice();
            SecurityOption* s = d->GetDeviceOption()->NewSecurityOption();
            const std::string key(k, 'K'), original(o, 'o');
            s->SetSecurityKey(key.c_str());
            s->SetOriginalSecurityKey(original.c_str());
            TempDir dir;
            ASSERT_EQ(WriteChainFile(&project, (dir / "k.xcf").string()), 0);
            if (k == 32 && o == 32) { // the form older programs read
                EXPECT_NE(Slurp(dir / "k.xcf").find("<SecurityKey>" + key + original + "</SecurityKey>"), std::string::npos);
            }
            const ReadResult r = ReadChainFile((dir / "k.xcf").string());
            ASSERT_EQ(r.rc, 0);
            const SecurityOption* back = r.project->GetChain(0)->GetDevice(0)->GetDeviceOption()->GetSecurityOption();
            EXPECT_EQ(std::string(back->GetSecurityKey()), key) << k << "/" << o;
            EXPECT_EQ(std::string(back->GetOriginalSecurityKey()), original) << k << "/" << o;
        }
    }
}

TEST(XcfWrite, LayoutOfSmallProjects)
{
    XcfProject empty;
    EXPECT_EQ(WriteToText(empty),
              "<?xml version='1.0' encoding='utf-8' ?>\r\n"
              "<!DOCTYPE\t\tqorXCF\tSYSTEM\t\"QorXCF.dtd\" >\r\n"
              "<qorXCF version=\"\">\r\n"
              "\t<Comment></Comment>\r\n"
              "\t<ProjectOptions>\r\n"
              "\t\t<VerifyUsercode value=\"FALSE\"/>\r\n"
              "\t</ProjectOptions>\r\n"
              "</qorXCF>\r\n");

    XcfProject project;
    XcfChainDev* d = project.NewChain()->NewDevice();
    d->SetPos(1);
    d->SetDeviceIDMask(0x0f); // without an ID instruction neither is written
    d->GetByPass()->SetInstrLen(4);
    d->GetByPass()->SetBypassLen(0);
    d->GetDeviceOption()->SetSVFVendor("");
    d->GetDeviceOption()->SetSVFProcessor("");
    d->NewActionList();
    project.GetOptions()->SetProcessType("ALL");
    project.GetOptions()->SetDeviceSelectPos(3); // only written for a selected device
    EXPECT_EQ(WriteToText(project),
              "<?xml version='1.0' encoding='utf-8' ?>\r\n"
              "<!DOCTYPE\t\tqorXCF\tSYSTEM\t\"QorXCF.dtd\" >\r\n"
              "<qorXCF version=\"\">\r\n"
              "\t<Comment></Comment>\r\n"
              "\t<Chain>\r\n"
              "\t\t<Device>\r\n"
              "\t\t\t<Pos>1</Pos>\r\n"
              "\t\t\t<Name></Name>\r\n"
              "\t\t\t<Bypass>\r\n"
              "\t\t\t\t<InstrLen>4</InstrLen>\r\n"
              "\t\t\t\t<InstrVal></InstrVal>\r\n"
              "\t\t\t\t<BScanLen>0</BScanLen>\r\n"
              "\t\t\t\t<BScanVal></BScanVal>\r\n"
              "\t\t\t</Bypass>\r\n"
              "\t\t\t<ActionList>\r\n"
              "\t\t\t</ActionList>\r\n"
              "\t\t\t<Option>\r\n"
              "\t\t\t</Option>\r\n"
              "\t\t</Device>\r\n"
              "\t</Chain>\r\n"
              "\t<ProjectOptions>\r\n"
              "\t\t<Process>ALL</Process>\r\n"
              "\t\t<VerifyUsercode value=\"FALSE\"/>\r\n"
              "\t</ProjectOptions>\r\n"
              "</qorXCF>\r\n");
}

TEST(XcfWrite, TheFlashChainDecidesWhichFlashDevicesAreWritten)
{
    // The names in the order written; a device of the chain ends with its
    // ReInitialize line, the loader's own flash outside a chain has none.
    const auto flashes = [](const std::string& text, bool inChain) {
        std::vector<std::string> names;
        for (size_t at = text.find("<FlashDevice>"); at != std::string::npos; at = text.find("<FlashDevice>", at + 1)) {
            const size_t name = text.find("<Name>", at) + 6;
            names.push_back(text.substr(name, text.find("</Name>", name) - name));
            const size_t close = text.find("</FlashDevice>", at);
            const size_t line = text.rfind("<ReInitialize value=", close);
            EXPECT_EQ(line != std::string::npos && line > at, inChain) << text.substr(at, close - at);
        }
        return names;
    };

    XcfProject project;
    XcfFPGALoader* loader = project.NewChain()->NewDevice()->NewFPGALoader();
    loader->NewFLASHDevice()->SetName("own");
    XcfFlashChain* chain = loader->NewFlashChain();
    // An empty chain (a file's device without its ReInitialize flag): the
    // loader's own device, which reads back as the loader's own again, not
    // as a device of the chain.
    EXPECT_EQ(flashes(WriteToText(project), false), (std::vector<std::string>{"own"}));
    {
        TempDir dir;
        ASSERT_EQ(WriteChainFile(&project, (dir / "own.xcf").string()), 0);
        const ReadResult r = ReadChainFile((dir / "own.xcf").string());
        ASSERT_EQ(r.rc, 0) << (r.errors.empty() ? "" : r.errors.front());
        const XcfFPGALoader* back = r.project->GetChain(0)->GetDevice(0)->GetFPGALoader();
        ASSERT_TRUE(back && back->GetFlashDeviceInfo());
        EXPECT_STREQ(back->GetFlashDeviceInfo()->GetName(), "own");
        EXPECT_TRUE(back->GetFlashChainInfo() == nullptr || back->GetFlashChainInfo()->GetDeviceCount() == 0);
    }

    for (const char* name : {"f1", "f2", "f3"})
        chain->NewDevice()->SetName(name);
    EXPECT_EQ(flashes(WriteToText(project), true), (std::vector<std::string>{"f1", "f2", "f3"}));
}

TEST(XcfWrite, PinsWhoseNamesThePinSettingCannotHoldAreLeftOut)
{
    XcfProject project;
    XcfProjectOption* o = project.GetOptions();
    o->AddPin("TRST", HIGH);
    for (const char* name : {"A B", "C;D", "E\tF", "", "G\x7fH"})
        o->AddPin(name, LOW);
    o->AddPin("PROG", ABSENT);
    TempDir dir;
    ASSERT_EQ(WriteChainFile(&project, (dir / "p.xcf").string()), 0);
    const ReadResult r = ReadChainFile((dir / "p.xcf").string());
    ASSERT_EQ(r.rc, 0) << (r.errors.empty() ? "" : r.errors.front());
    const XcfProjectOption* back = r.project->GetOptions();
    ASSERT_EQ(back->GetPinCount(), 2);
    EXPECT_STREQ(back->GetPinName(0), "TRST");
    EXPECT_EQ(back->GetPinState(0), HIGH);
    EXPECT_STREQ(back->GetPinName(1), "PROG");
    EXPECT_EQ(back->GetPinState(1), ABSENT);
    // With none left there is no element at all: the next save writes the same.
    XcfProject only;
    only.GetOptions()->AddPin("A B", LOW);
    ASSERT_EQ(WriteChainFile(&only, (dir / "q.xcf").string()), 0);
    const std::string first = Slurp(dir / "q.xcf");
    EXPECT_EQ(first.find("PinSetting"), std::string::npos) << first;
    const ReadResult again = ReadChainFile((dir / "q.xcf").string());
    ASSERT_EQ(again.rc, 0);
    ASSERT_EQ(WriteChainFile(again.project.get(), (dir / "r.xcf").string()), 0);
    EXPECT_EQ(Slurp(dir / "r.xcf"), first);
}

TEST(XcfWrite, AFailedWriteLeavesTheOldFileAsItWas)
{
    TempDir dir;
    const auto path = dir / "keep.xcf";
    Spit(path, "old contents");

    XcfCodec codec;
    ASSERT_EQ(codec.InitXCFFile(path.string().c_str(), ProgramDir(), "WRITE"), 0);
    EXPECT_EQ(Slurp(path), "old contents"); // preparing the output touches nothing
    codec.SetXCF(nullptr);
    EXPECT_EQ(codec.Write(), XcfCodec::kErrNoProject);
    EXPECT_EQ(Slurp(path), "old contents");

    XcfProject project;
    XcfCodec second;
    ASSERT_EQ(second.InitXCFFile(path.string().c_str(), ProgramDir(), "WRITE"), 0);
    second.SetXCF(&project);
    ASSERT_EQ(second.Write(), 0);
    EXPECT_EQ(second.Write(), XcfCodec::kErrOutput); // the output is closed after a write
    EXPECT_NE(Slurp(path).find("<qorXCF"), std::string::npos);

    // No temporary file is left beside the target.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path()))
        ++entries;
    EXPECT_EQ(entries, 1);

    XcfCodec nowhere;
    EXPECT_EQ(nowhere.InitXCFFile((dir.Path() / "missing" / "x.xcf").string().c_str(), ProgramDir(), "WRITE"),
              XcfCodec::kErrOutput);
    EXPECT_EQ(nowhere.GetErrorHandler()->GetNumberOfErrorOccured(), 1);
    // No name: the output cannot be written, said once in the chain file's words.
    for (const char* name : {"", static_cast<const char*>(nullptr)}) {
        XcfCodec unnamed;
        EXPECT_EQ(unnamed.InitXCFFile(name, ProgramDir(), "WRITE"), XcfCodec::kErrOutput);
        ASSERT_EQ(unnamed.GetErrorHandler()->GetNumberOfErrorOccured(), 1);
        EXPECT_EQ(std::string(unnamed.GetErrorHandler()->GetErrorOccured(0)),
                  "The chain file cannot be written; a file of that name is left as it was.");
    }
}

// A text no XML file can hold is refused before anything is written; the
// tab and the line ends of a text are no such bytes.
TEST(XcfWrite, AControlCharacterInATextIsRefusedAndNothingIsWritten)
{
    TempDir dir;
    const auto path = dir / "c.xcf";
    Spit(path, "old contents");
    XcfProject project;
    XcfChain* chain = project.NewChain();
    ASSERT_NE(chain, nullptr);
    XcfChainDev* device = chain->NewDevice();
    ASSERT_NE(device, nullptr);
    device->SetRef("U\x01");
    std::vector<std::string> errors;
    EXPECT_EQ(WriteChainFile(&project, path.string(), &errors), XcfCodec::kErrForbiddenText);
    EXPECT_EQ(Slurp(path), "old contents");
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find("control character"), std::string::npos) << errors.front();

    device->SetRef("U1\tU2\r\n");
    ASSERT_EQ(WriteChainFile(&project, path.string()), 0);
    const ReadResult back = ReadChainFile(path.string());
    ASSERT_EQ(back.rc, 0);
    EXPECT_STREQ(back.project->GetChain(0)->GetDevice(0)->GetRef(), "U1\tU2\r\n");
}

TEST(XcfWrite, AFileHoldingKeysIsReadableByItsOwnerOnly)
{
    struct Case {
        bool key;
        bool ownerOnly;
    };
    const Case cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        XcfProject project;
        SecurityOption* s = project.NewChain()->NewDevice()->GetDeviceOption()->NewSecurityOption();
        if (c.key)
            s->SetSecurityKey("00112233445566778899AABBCCDDEEFF");
        TempDir dir;
        const auto path = dir / "k.xcf";
        ASSERT_EQ(WriteChainFile(&project, path.string()), 0);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        if (c.ownerOnly)
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        else
            EXPECT_NE(st.st_mode & 0044, 0u) << "a file without keys keeps the usual mode";
    }
}

TEST(XcfWrite, KeyFilePasswordEncodingIsAPairwiseExchange)
{
    XcfCodec codec;
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    const std::string once = codec.EncodeString(all.c_str());
    ASSERT_EQ(once.size(), all.size());
    EXPECT_EQ(std::string(codec.EncodeString(once.c_str())), all);
    int moved = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        const auto c = static_cast<unsigned char>(all[i]);
        if (once[i] != all[i]) {
            ++moved;
            EXPECT_TRUE(c >= 36 && c <= 122) << int(c);
        }
    }
    EXPECT_EQ(moved, 64); // 32 pairs; the other 23 of '$' to 'z' stay
    EXPECT_STREQ(codec.EncodeString(nullptr), "");
    EXPECT_STREQ(codec.EncodeString("s3cret!"), "sSCret!");
}

} // namespace
