#include <gtest/gtest.h>

#include "platform/system/Clock.h"

#include <algorithm>
#include <filesystem>

#include "bitstream/XFPBitstreamFile.h"
#include "bitstream/XFPObjectFactory.h"
#include "bitstream/tests/TestStreams.h"
#include "devicedb/DeviceInfo.h"
#include "bitstream/templates/XFPTemplateCipherConfig.h"
#include "devicedb/DeviceList.h"
#include "programs/promwright/app/Documents.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "programs/promwright/app/Settings.h"
#include "programs/promwright/formats/CBitstreamDevice.h"
#include "programs/promwright/formats/CBitstreamEncryptionMap.h"
#include "programs/promwright/formats/FormatContext.h"
#include "programs/promwright/generators/CGenerateBitstream.h"
#include "programs/promwright/tests/PromwrightTestSupport.h"

namespace {

using prwtest::Bytes;
using prwtest::InProcessRun;
using prwtest::Scratch;
using Kind = promwright::PromwrightUi::Kind;

// The bytes of a bitstream file after its header comment.
Bytes DataOf(const std::string& file)
{
    XFPBitstreamFile in;
    EXPECT_GE(in.OpenFile(file.c_str()), 0) << file;
    std::string text;
    Bytes comment;
    in.GetComment(text, &comment);
    in.SetToBeginningOfData();
    Bytes data;
    for (int b = in.GetByte(); b >= 0; b = in.GetByte())
        data.push_back(static_cast<unsigned char>(b));
    return data;
}

long Find(const Bytes& hay, const Bytes& needle)
{
    const auto at = std::search(hay.begin(), hay.end(), needle.begin(), needle.end());
    return at == hay.end() ? -1 : static_cast<long>(at - hay.begin());
}

// NARV-family headers: dummy, preamble, three length bytes, separator.
constexpr long kNarvHeader = 6;

bool IsNarvFamily(const std::string& device)
{
    return device == "PRV-S1" || device == "PRN-S1";
}

// A merge input of the device: NARV-family bitstreams from streams of known
// structure (random fuse data is no NARV frame stream), others from random
// fuse data.
std::string MergeInput(const Scratch& dir, const std::string& name, const std::string& device, unsigned seed)
{
    if (device == "PRV-S1")
        return prwtest::StructuredBitstream(dir, name, "PRV-S1", modeltest::VondraStream(modeltest::StructuredRows(12, 64, seed)));
    if (device == "PRN-S1")
        return prwtest::StructuredBitstream(
            dir, name, "PRN-S1",
            modeltest::NarvStream(modeltest::StructuredRows(3, 8192, seed), prwtest::Device("PRN-S1").GetjtagDeviceID()));
    return prwtest::MakeBitstream(dir, name, device.c_str(), seed);
}

// The NARV-family inputs' frames follow in order, unchanged after their
// headers; a header holds the merged length in bits, or is blanked after
// another NARV-family input under DOUT; a combine keeps the input's own.
void ExpectNarvHeaders(const Bytes& image, const std::vector<const char*>& names, const std::vector<std::string>& inputs,
                       bool combine, bool dout)
{
    const unsigned long bits = 8ul * image.size();
    const Bytes total = {0xFF, 0xF2, static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 8),
                         static_cast<unsigned char>(bits), 0xFF};
    long from = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (!IsNarvFamily(names[i]))
            continue;
        const Bytes data = DataOf(inputs[i]);
        ASSERT_GT(static_cast<long>(data.size()), kNarvHeader);
        const Bytes body(data.begin() + kNarvHeader, data.end());
        const Bytes rest(image.begin() + from, image.end());
        const long at = Find(rest, body);
        ASSERT_GE(at, kNarvHeader) << inputs[i];
        const Bytes header(rest.begin() + at - kNarvHeader, rest.begin() + at);
        if (combine)
            EXPECT_EQ(header, Bytes(data.begin(), data.begin() + kNarvHeader)) << "combine keeps input " << i;
        else if (dout && i > 0 && IsNarvFamily(names[i - 1]))
            EXPECT_EQ(header, Bytes(kNarvHeader, 0xFF)) << "DOUT blanks the header of input " << i;
        else
            EXPECT_EQ(header, total) << "input " << i << " carries the merged length";
        from += at + static_cast<long>(body.size());
        if (i + 1 == inputs.size()) {
            EXPECT_EQ(from, static_cast<long>(image.size())) << "the last input ends the image";
        }
    }
}

struct MergeCase {
    const char* name;
    std::vector<const char*> devices; // one bitstream each
    std::vector<std::string> options;
    bool combine;
    bool dout;
};

class Merges : public ::testing::TestWithParam<MergeCase> {};

// The same merge called on XfpCodec directly gives the same file.
TEST_P(Merges, AreTheImageXfpCodecMakesOfTheInputs)
{
    // Both files carry the time they were written; one clock for both.
    platform::VirtualClock clock(1767225600);
    platform::ScopedClock scoped(clock);
    if (!prwtest::HaveTool("srec_cat"))
        GTEST_SKIP() << "srec_cat missing";
    const MergeCase& c = GetParam();
    Scratch dir;
    std::vector<std::string> args{"-oft", "-merge", "-if"};
    std::vector<std::string> inputs;
    std::vector<DeviceInfo*> devices;
    for (size_t i = 0; i < c.devices.size(); ++i) {
        inputs.push_back(MergeInput(dir, "in" + std::to_string(i) + ".bit", c.devices[i], 30 + static_cast<unsigned>(i)));
        devices.push_back(c.combine ? nullptr : &prwtest::Device(c.devices[i]));
        args.push_back(inputs.back());
    }
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"-of", dir.File("m.mcs")});
    InProcessRun run;
    prwtest::RunInProcess(run, args, dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    EXPECT_TRUE(run.ui.Has(Kind::Information, "The file " + dir.File("m.mcs") + " was generated successfully."));
    EXPECT_EQ(run.ui.Has(Kind::Information, "Vondra Output: QOUT"), !c.dout);
    std::vector<CEncryptionKeyMode> keys;
    const std::string direct = dir.File("direct.mcs");
    ASSERT_GE(XFPObjectFactory::MergeBitstream(devices, inputs, dir.File("direct.log").c_str(), direct.c_str(), nullptr,
                                               "Intel Hex", false, c.dout, &keys, "Promwright V2.48 Encryption"),
              0);
    EXPECT_EQ(prwtest::ReadBytes(dir.File("m.mcs")), prwtest::ReadBytes(direct));
    const Bytes image = prwtest::SrecImage(dir.File("m.mcs"), "-Intel", dir);
    EXPECT_EQ(prwtest::ObjcopyImage(dir.File("m.mcs"), "ihex", dir), image);
    EXPECT_EQ(prwtest::Hex2BinImage(dir.File("m.mcs"), dir), prwtest::Mirrored(image));
    // Without -mirror the file holds every byte bit-reversed.
    ExpectNarvHeaders(prwtest::Mirrored(image), c.devices, inputs, c.combine, c.dout);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Merges,
    ::testing::Values(MergeCase{"RovipRovip", {"PR1-S1", "PR1-S1"}, {}, false, true},
                      MergeCase{"RovipRovip2Rovip", {"PR1-S1", "PR2-S1", "PR1-S2"}, {}, false, true},
                      MergeCase{"CombineRovipRovip2", {"PR1-S1", "PR2-S1"}, {"-merge_format", "combine"}, true, true},
                      // "-merge" is a Rovip word: a Rovip first input, then the NARV family.
                      MergeCase{"RovipVondraNarvDout", {"PR1-S1", "PRV-S1", "PRN-S1"}, {}, false, true},
                      MergeCase{"RovipVondraNarvQout", {"PR1-S1", "PRV-S1", "PRN-S1"}, {"-vondra_output_pin", "qout"}, false, false},
                      MergeCase{"RovipNarvNarv", {"PR1-S1", "PRN-S1", "PRN-S1"}, {}, false, true},
                      MergeCase{"NarvRunsEndAtARovip", {"PR1-S1", "PRN-S1", "PR1-S2", "PRN-S1"}, {}, false, true},
                      MergeCase{"CombineRovipNarvVondra", {"PR1-S1", "PRN-S1", "PRV-S1"}, {"-merge_format", "combine"}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MergeSplit, ListsNineNamesTwoGapsAndTheLastAndWritesTheImageInPieces)
{
    if (!prwtest::HaveTool("srec_cat"))
        GTEST_SKIP() << "srec_cat missing";
    Scratch dir;
    const std::string a = prwtest::MakeBitstream(dir, "a.bit", "PR1-S1", 40);
    const std::string b = prwtest::MakeBitstream(dir, "b.bit", "PR1-S1", 41);
    InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", "-merge-split", "-if", a, b, "-size", "2", "-format", "MOTOROLA", "-of",
                                dir.File("s.exo")},
                          dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    std::vector<std::string> names;
    Bytes joined;
    for (const std::string& f : prwtest::FilesIn(dir.Dir()))
        if (f.find(".exo") != std::string::npos)
            names.push_back(f);
    ASSERT_GT(names.size(), 9u);
    const std::string info = run.ui.Texts(Kind::Information);
    EXPECT_NE(info.find("Motorola Hex Merge Split successful.  The following files were generated:\n\n"),
              std::string::npos)
        << info;
    const size_t gaps = info.find(".....\n.....\n");
    ASSERT_NE(gaps, std::string::npos) << info;
    // Nine names come before the gaps.
    EXPECT_EQ(std::count(info.begin() + static_cast<long>(info.find("generated:\n\n")), info.begin() + static_cast<long>(gaps), '\n'), 2 + 9);
}

struct Failure {
    const char* name;
    std::vector<std::string> args; // "@a", "@b" two Rovip bitstreams
    int code;
    Kind kind;
    const char* message;
};

class MergeFailures : public ::testing::TestWithParam<Failure> {};

TEST_P(MergeFailures, EndWithTheirCodeAndWriteNothing)
{
    const Failure& c = GetParam();
    Scratch dir;
    const std::string a = prwtest::MakeBitstream(dir, "a.bit", "PR1-S1", 50);
    const std::string b = prwtest::MakeBitstream(dir, "b.bit", "PR1-S1", 51);
    const std::string out = dir.File("out.mcs");
    prwtest::WriteBytes(out, {'o', 'l', 'd'});
    // A bitstream cut in half: its header names the device, its data is short.
    const std::string cut = prwtest::MakeBitstream(dir, "cut.bit", "PR1-S1", 52);
    Bytes half = prwtest::ReadBytes(cut);
    half.resize(half.size() / 2);
    prwtest::WriteBytes(cut, half);
    const auto before = prwtest::FilesIn(dir.Dir());
    std::vector<std::string> args;
    for (const std::string& x : c.args)
        args.push_back(x == "@a" ? a : x == "@b" ? b : x == "@cut" ? cut : x);
    args.insert(args.end(), {"-of", out});
    InProcessRun run;
    prwtest::RunInProcess(run, args, dir);
    EXPECT_EQ(run.code, c.code);
    EXPECT_TRUE(run.ui.Has(c.kind, c.message)) << run.ui.Texts(Kind::Error) << "|" << run.ui.Texts(Kind::Warning);
    EXPECT_EQ(prwtest::ReadText(out), "old");
    for (const std::string& f : prwtest::FilesIn(dir.Dir()))
        if (std::find(before.begin(), before.end(), f) == before.end()) {
            EXPECT_TRUE(f.find(".log") != std::string::npos || f == "config") << "nothing but the log is new: " << f;
        }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, MergeFailures,
    ::testing::Values(
        Failure{"OneInput", {"-oft", "-merge", "-if", "@a"}, -24, Kind::Error,
                "At least two bitstreams are required to merge."},
        Failure{"OneInputSplit", {"-oft", "-merge-split", "-if", "@a", "-size", "2"}, -24, Kind::Error,
                "At least two bitstreams are required to Merge Split."},
        Failure{"BadMergeFormat", {"-oft", "-merge", "-if", "@a", "@b", "-merge_format", "smart"}, -24, Kind::Error,
                "smart is an unsupported merge format."},
        Failure{"FrequencyWithUnit", {"-oft", "-merge", "-if", "@a", "@b", "-frequency", "2.5MHz"}, -24, Kind::Error,
                "2.5MHz MHz is an invalid frequency."},
        Failure{"BadHexFormat", {"-oft", "-merge", "-if", "@a", "@b", "-format", "binary"}, -24, Kind::Error,
                "binary is an unsupported format."},
        Failure{"NoSize", {"-oft", "-merge-split", "-if", "@a", "@b"}, -24, Kind::Error,
                "Failed to locate the -size parameter."},
        Failure{"SizeNotPowerOfTwo", {"-oft", "-merge-split", "-if", "@a", "@b", "-size", "3"}, -24, Kind::Error,
                "Split size 3 is invalid.  Must be a power of 2 from the range 2-4096."},
        // No merge input ever holds an encryption setting.
        Failure{"KeyForAMergeInput",
                {"-oft", "-merge", "-if", "@a", "-encryption", "-key", "-hex", "0123456789ABCDEF0123456789ABCDEF",
                 "-config_mode", "spi", "@b"},
                -24, Kind::Error, "because it is not an input file."},
        Failure{"MergeOfACutBitstream", {"-oft", "-merge", "-if", "@a", "@cut"}, -29, Kind::Warning,
                "An error occurred while merging the bitstream files.  Please see the log file for more information.\n"},
        Failure{"MergeSplitOfACutBitstream", {"-oft", "-merge-split", "-if", "@a", "@cut", "-size", "2"}, -29,
                Kind::Warning,
                "An error occurred while merge-splitting the bitstream file.  Please see the log file for more "
                "information.\n"},
        Failure{"MissingSecondInput", {"-oft", "-merge", "-if", "@a", "/none/x.bit"}, -6, Kind::Error,
                "File /none/x.bit does not exists."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MergeFrequency, AcceptsTheDevicesOwnTextOnly)
{
    Scratch dir;
    const std::string a = prwtest::MakeBitstream(dir, "a.bit", "PR1-S1", 60);
    const std::string b = prwtest::MakeBitstream(dir, "b.bit", "PR1-S1", 61);
    InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", "-merge", "-if", a, b, "-frequency", "2.5", "-of", dir.File("f.mcs")}, dir);
    EXPECT_EQ(run.code, 0) << run.ui.Texts(Kind::Error) << run.ui.Texts(Kind::Warning);
    EXPECT_TRUE(run.ui.Has(Kind::Information, "Frequency: 2.5 MHz"));
}

// A main window over the program's database with a bitstream generator.
struct Window {
    promwright::RecordingUi ui;
    PromwrightMainWindow window{ui};
    std::unique_ptr<CGenerateBitstream> generator;
    Window()
    {
        prwtest::GiveProgramDatabase(window);
        generator = std::make_unique<CGenerateBitstream>(&window);
    }
    MergeClassState& Merge() { return window.GetFormatContext().merge; }
};

TEST(MergeItems, FrequencyFollowsTheFirstInputAndMergeFormatAndVondraPinNeedsVondraThenNarv)
{
    Scratch dir;
    Window w;
    w.generator->OpenInputFile(prwtest::MakeBitstream(dir, "r.bit", "PR1-S1", 70).c_str());
    CBitstreamDevice* h = w.generator->GetDeviceHandler();
    ASSERT_NE(h, nullptr);
    ASSERT_STREQ(h->GetName(), "Bitstream Rovip");
    h->GetFormatItem()->SetValue("Intel Hex Merge");
    ASSERT_NE(w.Merge().frequency, nullptr) << w.ui.Texts(Kind::Warning) << w.ui.Texts(Kind::Information) << w.generator->GetInputFileCount();
    EXPECT_EQ(w.Merge().frequency->GetValue(), "Default");
    EXPECT_EQ(w.Merge().frequency->GetParent(), w.Merge().mergeFormat);
    w.Merge().mergeFormat->SetValue("Combine");
    EXPECT_EQ(w.Merge().frequency, nullptr);
    w.Merge().mergeFormat->SetValue("Intelligent");
    ASSERT_NE(w.Merge().frequency, nullptr);
    EXPECT_EQ(w.Merge().vondraPin, nullptr);

    Window v;
    v.generator->OpenInputFile(prwtest::RenamedBitstream(dir, "v.bit", "PRV-S1", 71).c_str());
    ASSERT_STREQ(v.generator->GetDeviceHandler()->GetName(), "Bitstream Vondra");
    v.generator->GetDeviceHandler()->GetFormatItem()->SetValue("Intel Hex Merge");
    EXPECT_EQ(v.Merge().vondraPin, nullptr) << "a Vondra device as the last input";
    v.generator->OpenInputFile(prwtest::RenamedBitstream(dir, "n.bit", "PRN-S1", 72).c_str());
    ASSERT_EQ(v.generator->GetInputFileCount(), 2);
    ASSERT_NE(v.Merge().vondraPin, nullptr);
    EXPECT_EQ(v.Merge().vondraPin->GetValue(), "DOUT");
    EXPECT_EQ(v.Merge().frequency, nullptr) << "no frequency for a Vondra first input";

    Window n;
    n.generator->OpenInputFile(prwtest::RenamedBitstream(dir, "n2.bit", "PRN-S1", 73).c_str());
    n.generator->GetDeviceHandler()->GetFormatItem()->SetValue("Intel Hex Merge");
    n.generator->OpenInputFile(prwtest::RenamedBitstream(dir, "v2.bit", "PRV-S1", 74).c_str());
    EXPECT_EQ(n.Merge().vondraPin, nullptr) << "NARV then Vondra is no chain";
}

// The first input decides the family handler, also after a move in the file list.
TEST(MergeItems, MovingAnInputToTheTopGivesItsFamilyTheHandlerAndMovingBackReturnsIt)
{
    Scratch dir;
    Window v;
    v.generator->OpenInputFile(prwtest::RenamedBitstream(dir, "v.bit", "PRV-S1", 75).c_str());
    v.generator->GetDeviceHandler()->GetFormatItem()->SetValue("Intel Hex Merge");
    v.generator->OpenInputFile(prwtest::RenamedBitstream(dir, "n.bit", "PRN-S1", 76).c_str());
    ASSERT_EQ(v.generator->GetInputFileCount(), 2) << v.ui.Texts(Kind::Warning);
    CTextDoc* narv = v.generator->GetInputFile(1);
    ASSERT_TRUE(v.generator->MoveUp(narv));
    ASSERT_EQ(v.generator->GetInputFile(0), narv);
    ASSERT_NE(v.generator->GetDeviceHandler(), nullptr);
    EXPECT_STREQ(v.generator->GetDeviceHandler()->GetName(), "Bitstream NARV");
    EXPECT_EQ(v.generator->GetDeviceHandler()->GetFormatItem()->GetValue(), "Intel Hex Merge") << "the format stays";
    EXPECT_EQ(v.Merge().vondraPin, nullptr) << "NARV then Vondra is no chain";
    ASSERT_TRUE(v.generator->MoveDown(narv));
    EXPECT_STREQ(v.generator->GetDeviceHandler()->GetName(), "Bitstream Vondra");
    EXPECT_NE(v.Merge().vondraPin, nullptr);
}

// A handler left without an output format takes no further input and no
// new order of its inputs: nothing could be written from them.
TEST(MergeItems, WithoutAnOutputFormatTheInputsNeitherGrowNorMove)
{
    Scratch dir;
    Window v;
    v.generator->OpenInputFile(prwtest::RenamedBitstream(dir, "v.bit", "PRV-S1", 77).c_str());
    v.generator->GetDeviceHandler()->GetFormatItem()->SetValue("Intel Hex Merge");
    v.generator->OpenInputFile(prwtest::RenamedBitstream(dir, "w.bit", "PRV-S1", 78).c_str());
    ASSERT_EQ(v.generator->GetInputFileCount(), 2) << v.ui.Texts(Kind::Warning);
    CTextDoc* first = v.generator->GetInputFile(0);
    CTextDoc* second = v.generator->GetInputFile(1);
    v.generator->GetDeviceHandler()->GetFormatItem()->SetValue("no such format");
    ASSERT_EQ(v.generator->GetDeviceHandler()->GetFormat(), nullptr);
    EXPECT_FALSE(v.generator->MoveUp(second));
    EXPECT_EQ(v.generator->GetInputFile(0), first) << "the move is undone";
    EXPECT_EQ(v.generator->OpenInputFile(prwtest::RenamedBitstream(dir, "x.bit", "PRV-S1", 79).c_str()), nullptr);
    EXPECT_EQ(v.generator->GetInputFileCount(), 2);
}

TEST(MergeItems, SwitchingKindKeepsMirroringResetsMergeFormatAndTheLastObjectTakesItAll)
{
    Scratch dir;
    Window w;
    w.generator->OpenInputFile(prwtest::MakeBitstream(dir, "r.bit", "PR1-S1", 73).c_str());
    CBitstreamDevice* h = w.generator->GetDeviceHandler();
    h->GetFormatItem()->SetValue("Intel Hex Merge");
    w.Merge().mirror->SetValue("ON");
    w.Merge().mergeFormat->SetValue("Combine");
    h->GetFormatItem()->SetValue("Motorola Hex Merge");
    EXPECT_EQ(w.Merge().live, 1);
    EXPECT_EQ(w.Merge().mirror->GetValue(), "ON");
    EXPECT_EQ(w.Merge().mergeFormat->GetValue(), "Intelligent");
    EXPECT_STREQ(w.generator->GetOutputFileEnforcer().GetExtension(0), ".exo");
    h->GetFormatItem()->SetValue("Intel Hex Merge Split");
    EXPECT_EQ(w.Merge().live, 0);
    EXPECT_EQ(w.Merge().mirror, nullptr);
    EXPECT_EQ(w.Merge().mergeFormat, nullptr);
    ASSERT_NE(w.window.GetFormatContext().mergeSplit.fileSize, nullptr);
    EXPECT_EQ(w.window.GetFormatContext().mergeSplit.fileSize->GetValue(), "32");
}

// The first input decides the family handler: a family that builds no
// bitstream is refused, closing a later input keeps the handler, closing
// the first makes the next one's, closing the last leaves none and the
// rules of one input and a bitstream output.
TEST(BitstreamInputs, TheFirstInputsFamilyHoldsTheHandlerUntilItCloses)
{
    Scratch dir;
    Window w;
    EXPECT_EQ(w.generator->OpenInputFile(prwtest::RenamedBitstream(dir, "cpld.bit", "sf256-", 60).c_str()), nullptr);
    EXPECT_TRUE(w.ui.Has(Kind::Warning, "Bitstream file cannot be generated for sf256.")) << w.ui.Texts(Kind::Warning);
    EXPECT_EQ(w.generator->GetInputFileCount(), 0);
    EXPECT_EQ(w.generator->GetDeviceHandler(), nullptr);

    w.generator->OpenInputFile(prwtest::RenamedBitstream(dir, "v.bit", "PRV-S1", 61).c_str());
    w.generator->GetDeviceHandler()->GetFormatItem()->SetValue("Intel Hex Merge");
    w.generator->OpenInputFile(prwtest::RenamedBitstream(dir, "n.bit", "PRN-S1", 62).c_str());
    w.generator->OpenInputFile(prwtest::RenamedBitstream(dir, "n2.bit", "PRN-S1", 63).c_str());
    ASSERT_EQ(w.generator->GetInputFileCount(), 3) << w.ui.Texts(Kind::Warning);
    const CBitstreamDevice* vondra = w.generator->GetDeviceHandler();
    CTextDoc* doc = w.generator->GetInputFile(2);
    w.generator->CloseFile(doc);
    EXPECT_EQ(w.generator->GetDeviceHandler(), vondra) << "a later input leaves the handler";
    doc = w.generator->GetInputFile(0);
    w.generator->CloseFile(doc);
    ASSERT_NE(w.generator->GetDeviceHandler(), nullptr);
    EXPECT_STREQ(w.generator->GetDeviceHandler()->GetName(), "Bitstream NARV");
    EXPECT_EQ(w.generator->GetDeviceHandler()->GetFormatItem()->GetValue(), "Intel Hex Merge") << "the format stays";
    doc = w.generator->GetInputFile(0);
    w.generator->CloseFile(doc);
    EXPECT_EQ(w.generator->GetDeviceHandler(), nullptr);
    EXPECT_EQ(w.generator->GetInputFileEnforcer().GetMaxFileCount(), 1);
    EXPECT_STREQ(w.generator->GetOutputFileEnforcer().GetExtension(0), ".bit");
    EXPECT_STREQ(w.generator->GetOutputFileEnforcer().GetExtension(1), ".rbt");
}

// A document window that may refuse to close.
struct View : promwright::DocumentView {
    explicit View(CTextDoc* d, bool allow) : doc(d), allowClose(allow) { d->SetView(this); }
    ~View() override
    {
        if (!gone)
            doc->SetView(nullptr);
    }
    bool CloseView() override { return allowClose; }
    bool IsShown() const override { return true; }
    void Reshow() override {}
    void ShowAndSelect(const std::string&, int, int) override {}
    void PathChanged() override {}
    void DocumentDeleted() override { gone = true; }
    CTextDoc* doc;
    bool allowClose;
    bool gone = false;
};

// Going from a merge of three inputs to a single bitstream: the inputs past
// the one allowed go, the last first, and the output takes the format's
// extension; a window that will not close stops the clean-up there.
TEST(MergeItems, ASingleFormatDropsTheInputsPastItsLimitAndRenamesTheOutput)
{
    Scratch dir;
    Window w;
    std::vector<std::string> inputs;
    for (unsigned i = 0; i < 3; ++i) {
        inputs.push_back(prwtest::RenamedBitstream(dir, "v" + std::to_string(i) + ".bit", "PRV-S1", 80 + i));
        w.generator->OpenInputFile(inputs.back().c_str());
        if (i == 0)
            w.generator->GetDeviceHandler()->GetFormatItem()->SetValue("Intel Hex Merge");
    }
    ASSERT_EQ(w.generator->GetInputFileCount(), 3) << w.ui.Texts(Kind::Warning);
    ASSERT_TRUE(w.generator->AddFile(dir.File("image.mcs").c_str()));
    CBitstreamDevice* h = w.generator->GetDeviceHandler();
    h->GetFormatItem()->SetValue("Bitstream Binary");
    ASSERT_EQ(w.generator->GetInputFileCount(), 1);
    EXPECT_EQ(w.generator->GetInputFile(0)->GetName(), inputs[0]);
    const std::string warnings = w.ui.Texts(Kind::Warning);
    const size_t third = warnings.find("The file " + inputs[2] + " exceeds the supported limit.");
    const size_t second = warnings.find("The file " + inputs[1] + " exceeds the supported limit.");
    ASSERT_NE(third, std::string::npos) << warnings;
    ASSERT_NE(second, std::string::npos) << warnings;
    EXPECT_LT(third, second) << "the last input goes first";
    ASSERT_EQ(w.generator->GetOutputFileCount(), 1);
    EXPECT_EQ(w.generator->GetOutputFile(0)->GetName(), dir.File("image.bit"));

    Window r;
    for (unsigned i = 0; i < 3; ++i) {
        r.generator->OpenInputFile(inputs[i].c_str());
        if (i == 0)
            r.generator->GetDeviceHandler()->GetFormatItem()->SetValue("Intel Hex Merge");
    }
    ASSERT_EQ(r.generator->GetInputFileCount(), 3);
    View last(r.generator->GetInputFile(2), false);
    r.generator->GetDeviceHandler()->GetFormatItem()->SetValue("Bitstream Binary");
    EXPECT_EQ(r.generator->GetInputFileCount(), 3) << "nothing goes past a window that stays";
    EXPECT_FALSE(r.ui.Has(Kind::Warning, "exceeds the supported limit.")) << r.ui.Texts(Kind::Warning);
    EXPECT_FALSE(r.generator->GetDeviceHandler()->CheckFiles());
    last.allowClose = true;
    EXPECT_TRUE(r.generator->GetDeviceHandler()->CheckFiles());
    EXPECT_EQ(r.generator->GetInputFileCount(), 1);
    EXPECT_TRUE(last.gone);
}

TEST(EncryptionMap, PrunesEntriesOfGoneInputsAndIgnoresIndicesPastTheEnd)
{
    CBitstreamEncryptionMap map;
    EXPECT_EQ(map.Find(nullptr), nullptr);
    int docs[3];
    auto* a = reinterpret_cast<CTextDoc*>(&docs[0]);
    auto* b = reinterpret_cast<CTextDoc*>(&docs[1]);
    map.SetAt(a, std::make_unique<CSettingEncryption>(nullptr));
    map.SetAt(b, std::make_unique<CSettingEncryption>(nullptr));
    EXPECT_EQ(map.GetKey(2), nullptr);
    map.RemoveAt(2);
    EXPECT_EQ(map.GetCount(), 2);
    EXPECT_EQ(map.GetKey(0), a) << "in address order";
    map.Prune({b});
    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_EQ(map.Find(a), nullptr);
    EXPECT_NE(map.Find(b), nullptr);
    map.Prune({});
    EXPECT_EQ(map.GetCount(), 0);
}

} // namespace
