// PROM hex output through the hex codecs, read back by outside tools.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/BLog.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPGenerateFile.h"
#include "bitstream/XFPObjectFactory.h"
#include "bitstream/tests/BitstreamTestSupport.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"

extern char** environ;

namespace {

using Bytes = std::vector<unsigned char>;
using modeltest::Device;
using modeltest::TestLog;

// Runs a program with its arguments (no shell), its standard output into a
// file; its exit status, or -1 when it cannot be started.
int Run(const std::vector<std::string>& args, const std::string& output)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HaveTool(const char* name)
{
    TestLog log;
    return Run({name, "--version"}, log.Dir().Path("v")) == 0;
}

// The binary image of a hex file, as srec_cat reads it.
Bytes SrecImage(const std::string& file, const char* format, const TestLog& log)
{
    const std::string out = log.Dir().Path("image.bin");
    EXPECT_EQ(Run({"srec_cat", file, format, "-o", "-", "-Binary"}, out), 0) << file;
    return modeltest::ReadBytes(out);
}

Bytes ObjcopyImage(const std::string& file, const char* format, const TestLog& log)
{
    const std::string out = log.Dir().Path("objcopy.bin");
    EXPECT_EQ(Run({"objcopy", "-I", format, "-O", "binary", file, out}, log.Dir().Path("o.txt")), 0) << file;
    return modeltest::ReadBytes(out);
}

Bytes RandomImage(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    Bytes b(n);
    for (auto& x : b)
        x = static_cast<unsigned char>(gen());
    return b;
}

TEST(Prom, ImagesInEveryRecordFormatReadBackByOutsideTools)
{
    if (!HaveTool("srec_cat") || !HaveTool("objcopy"))
        GTEST_SKIP() << "srec_cat or objcopy missing";
    struct Format {
        const char* type;
        const char* srec;
        const char* objcopy; // null: not read by objcopy
    };
    const Format formats[] = {{"Intel Hex", "-Intel", "ihex"},
                              {"Motorola Hex", "-Motorola", "srec"},
                              {"Extended Tektronix Hex", "-Tektronix_Extended", nullptr}};
    for (std::size_t size : {40u, 70000u, 1048576u}) {
        const Bytes image = RandomImage(size, static_cast<unsigned>(size));
        for (const Format& f : formats) {
            SCOPED_TRACE(std::string(f.type) + " " + std::to_string(size));
            TestLog log;
            BLog blog(log.Name(), "a");
            std::unique_ptr<XFPGenerateFile> writer(XFPObjectFactory::CreateGenerateFileObject(f.type));
            const std::string file = log.Dir().Path("out.hex");
            std::vector<char> bytes(image.begin(), image.end());
            ASSERT_EQ(writer->Generate(file.c_str(), bytes, true, blog, 0, nullptr, nullptr), 0) << log.Text();
            EXPECT_EQ(SrecImage(file, f.srec, log), image);
            if (f.objcopy != nullptr) {
                EXPECT_EQ(ObjcopyImage(file, f.objcopy, log), image);
            }
            EXPECT_TRUE(log.Contains("is " + std::to_string(size * 8) + " bits.\n")) << log.Text();
        }
    }
}

// A conversion the hex codec refuses fails the writer, which names its
// record format.
TEST(Prom, AFailedConversionNamesItsRecordFormat)
{
    struct Case {
        const char* type;
        const char* message;
    };
    const Case cases[] = {
        {"Intel Hex", "Error: failed to convert bitstream to Intel Hex.\n"},
        {"Motorola Hex", "Error: failed to convert bitstream to Motorola Hex.\n"},
        {"Extended Tektronix Hex", "Error: failed to convert bitstream to Tektronix Hex.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TestLog log;
        BLog blog(log.Name(), "a");
        std::unique_ptr<XFPGenerateFile> writer(XFPObjectFactory::CreateGenerateFileObject(c.type));
        ASSERT_NE(writer, nullptr);
        const XFPBitstreamModel empty;
        EXPECT_EQ(writer->Generate(log.Dir().Path("out.hex").c_str(), empty, true, blog, nullptr),
                  XFPGenerateFile::kErrHexConversion);
        EXPECT_TRUE(log.Contains("XFP Error: missing bitstream image.\n")) << log.Text();
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        std::vector<char> bytes(4, 0x11);
        EXPECT_EQ(writer->Generate(log.Dir().Path("no/such/out.hex").c_str(), bytes, true, blog, 0, nullptr, nullptr),
                  XFPGenerateFile::kErrHexConversion);
        EXPECT_FALSE(std::filesystem::exists(log.Dir().Path("out.hex")));
    }
}

TEST(Prom, TheWriterFlagAndModelHeaders)
{
    if (!HaveTool("srec_cat"))
        GTEST_SKIP() << "srec_cat missing";
    TestLog log;
    BLog blog(log.Name(), "a");
    XFPBitstreamModel model;
    model.SetVerbatimComment({0x01, 0x02});
    model.CreateComponent("A", "x")->SetDataBytes(Bytes(38, 0x01));
    XFPGenerateIntelHex intel;
    const std::string file = log.Dir().Path("m.hex");
    ASSERT_EQ(intel.Generate(file.c_str(), model, false, blog, nullptr), 0);
    Bytes expected = {0x80, 0x40};
    expected.insert(expected.end(), 38, 0x80);
    EXPECT_EQ(SrecImage(file, "-Intel", log), expected);
    const std::string text = modeltest::ReadText(file);
    EXPECT_TRUE(text.ends_with("\r\n:00000001FF")) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), ':'), 4);

    // A bitstream converted to a PROM file: its header becomes 0xFF bytes.
    DeviceInfo& device = Device("RV-8");
    auto data = modeltest::FuseDataFor(device, 4);
    const std::string bit = log.Dir().Path("in.bit");
    ASSERT_EQ(XFPObjectFactory::GenerateBitstreamFile(device, *data, log.Name(), "Bitstream Binary", bit.c_str(), "1",
                                                      "Program", false, eCompressLeave, eSecureLeave, eIgnoreIDLeave,
                                                      nullptr, nullptr),
              0);
    const std::string mcs = log.Dir().Path("out.mcs");
    ASSERT_EQ(XFPObjectFactory::GenerateBitstreamFile(device, bit.c_str(), log.Name(), "Motorola Hex", mcs.c_str(), "1",
                                                      "Program", true, eCompressLeave, eSecureLeave, eIgnoreIDLeave,
                                                      nullptr, nullptr),
              0)
        << log.Text();
    const Bytes file_ = modeltest::ReadBytes(bit);
    std::size_t header = 1;
    while (file_[header] != 0xFF)
        ++header;
    Bytes prom(header + 1, 0xFF);
    prom.insert(prom.end(), file_.begin() + static_cast<std::ptrdiff_t>(header + 1), file_.end());
    EXPECT_EQ(SrecImage(mcs, "-Motorola", log), prom);
}

// The merge as the factory does it before the cascade.
struct Factory : XFPObjectFactory {
    using XFPObjectFactory::CascadeBitstreamHelper;
    using XFPObjectFactory::MergeBitstreamHelper;
};

// The models' frames one after the other, the first as the cascade changes it
// (the number of PROMs in its flash size code): every PROM starts with what
// comes up to the first Control Register 0 frame, and the bits after it go to
// the PROMs in turn.
void ExpectWoven(std::vector<XFPBitstreamModel>& models, const std::vector<std::string>& outs, const TestLog& log)
{
    const std::size_t n = outs.size();
    ASSERT_EQ(models.front().SetSPIFlashSize(static_cast<int>(n), true), 0);
    std::size_t shared = 0;
    for (const auto& f : models.front().GetFrameModel()) {
        shared += static_cast<std::size_t>(f->GetByteSize());
        if (std::string(f->GetFrameName()) == "Control Register 0 Frame")
            break;
    }
    Bytes bytes;
    for (const XFPBitstreamModel& model : models) {
        const Bytes b = modeltest::ModelBytes(model);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    std::vector<Bytes> proms;
    for (const std::string& out : outs)
        proms.push_back(SrecImage(out, "-Intel", log));
    const std::size_t spread = (bytes.size() - shared) * 8;
    for (const Bytes& p : proms) {
        ASSERT_EQ(p.size(), shared + (spread / n + 7) / 8);
        ASSERT_TRUE(std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(shared), p.begin()));
    }
    for (std::size_t j = 0; j < spread; ++j) {
        const std::size_t bitInModel = shared * 8 + j;
        const bool expected = (bytes[bitInModel / 8] >> (7 - bitInModel % 8)) & 1;
        const Bytes& p = proms[j % n];
        const std::size_t at = shared * 8 + j / n;
        ASSERT_EQ(((p[at / 8] >> (7 - at % 8)) & 1) != 0, expected) << j;
    }
}

TEST(Prom, SplitImagesTakeNumberedNames)
{
    TestLog log;
    BLog blog(log.Name(), "a");
    XFPGenerateIntelHex intel;
    std::vector<char> bytes(3000, 0x5A);
    std::vector<std::string> names;
    const std::string file = log.Dir().Path("out.hex");
    ASSERT_EQ(intel.Generate(file.c_str(), bytes, true, blog, 1, &names, nullptr), 0) << log.Text();
    EXPECT_EQ(names, (std::vector<std::string>{file, log.Dir().Path("out_1.hex"), log.Dir().Path("out_2.hex")}));
    EXPECT_TRUE(log.Contains("out_2.hex is 7616 bits.\n")) << log.Text();
}

// The bits of a cascade's PROMs woven together again.
TEST(Prom, CascadesSpreadTheBitsOverTheirProms)
{
    if (!HaveTool("srec_cat"))
        GTEST_SKIP() << "srec_cat missing";
    for (int n : {2, 4, 8}) {
        SCOPED_TRACE(n);
        TestLog log;
        DeviceInfo& device = Device("RV-1024");
        auto data = modeltest::FuseDataFor(device, 12);
        const std::string bit = log.Dir().Path("in.bit");
        ASSERT_EQ(XFPObjectFactory::GenerateBitstreamFile(device, *data, log.Name(), "Bitstream Binary", bit.c_str(), "1",
                                                          "Program", false, eCompressLeave, eSecureLeave,
                                                          eIgnoreIDLeave, nullptr, nullptr),
                  0);
        std::vector<std::string> outs;
        for (int i = 0; i < n; ++i)
            outs.push_back(log.Dir().Path("p" + std::to_string(i) + ".hex"));
        ASSERT_EQ(XFPObjectFactory::CascadeBitstream(device, bit.c_str(), log.Name(), outs, "Intel Hex", true), 0)
            << log.Text();
        BLog blog(log.Name(), "a");
        std::vector<XFPBitstreamModel> models(1);
        ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(models[0], device, blog, bit.c_str()), 0);
        ExpectWoven(models, outs, log);
    }
}

// A Vondra bitstream is spread from its first bit on: every PROM starts with
// 128 one bits and then takes every n-th bit of the bitstream.
TEST(Prom, AVondraCascadeSpreadsEveryBitBehindALeadOfOnes)
{
    if (!HaveTool("srec_cat"))
        GTEST_SKIP() << "srec_cat missing";
    TestLog log;
    BLog blog(log.Name(), "a");
    std::vector<XFPBitstreamModel> models(1);
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(
                  models[0], Device("VD-64"), blog, modeltest::VondraStream(modeltest::StructuredRows(12, 64, 5))),
              0)
        << log.Text();
    const Bytes bytes = modeltest::ModelBytes(models[0]);
    const std::size_t n = 4;
    std::vector<std::string> outs;
    for (std::size_t i = 0; i < n; ++i)
        outs.push_back(log.Dir().Path("v" + std::to_string(i) + ".hex"));
    ASSERT_EQ(Factory::CascadeBitstreamHelper(models, log.Name(), outs, "Intel Hex", true), 0) << log.Text();
    for (std::size_t p = 0; p < n; ++p) {
        std::vector<bool> bits(128, true);
        for (std::size_t j = p; j < bytes.size() * 8; j += n)
            bits.push_back(((bytes[j / 8] >> (7 - j % 8)) & 1) != 0);
        while (bits.size() % 8 != 0)
            bits.push_back(true);
        Bytes expected(bits.size() / 8, 0x00);
        for (std::size_t k = 0; k < bits.size(); ++k)
            if (bits[k])
                expected[k / 8] = static_cast<unsigned char>(expected[k / 8] | (0x80 >> (k % 8)));
        EXPECT_EQ(SrecImage(outs[p], "-Intel", log), expected) << p;
    }
}

// A cascade replaces its PROM files as a single hex file would: a new file
// gets the usual mode, an old one keeps its mode, and a link keeps pointing
// at the file it names, which is the one replaced.
TEST(Prom, ACascadeKeepsTheModesAndLinksOfItsFiles)
{
    if (!HaveTool("srec_cat"))
        GTEST_SKIP() << "srec_cat missing";
    TestLog log;
    DeviceInfo& device = Device("RV-8");
    auto data = modeltest::FuseDataFor(device, 21);
    const std::string bit = log.Dir().Path("in.bit");
    ASSERT_EQ(XFPObjectFactory::GenerateBitstreamFile(device, *data, log.Name(), "Bitstream Binary", bit.c_str(), "1",
                                                      "Program", false, eCompressLeave, eSecureLeave, eIgnoreIDLeave,
                                                      nullptr, nullptr),
              0);
    const std::string fresh = log.Dir().Path("p0.hex"), kept = log.Dir().Path("p1.real"),
                      link = log.Dir().Path("p1.hex");
    modeltest::WriteBytes(kept, Bytes(10, 'x'));
    ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
    std::filesystem::create_symlink("p1.real", link);
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const std::vector<std::string> outs = {fresh, link};
    ASSERT_EQ(XFPObjectFactory::CascadeBitstream(device, bit.c_str(), log.Name(), outs, "Intel Hex", true), 0)
        << log.Text();
    struct stat st {};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    ASSERT_EQ(::stat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Nothing else is left beside them.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(log.Dir().Path("")))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    const std::string logName = std::filesystem::path(log.Name()).filename().string();
    std::vector<std::string> expected = {"in.bit", "p0.hex", "p1.hex", "p1.real", logName};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    BLog blog(log.Name(), "a");
    std::vector<XFPBitstreamModel> models(1);
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(models[0], device, blog, bit.c_str()), 0);
    ExpectWoven(models, outs, log);
}

TEST(Prom, MergedBitstreamsOneAfterTheOther)
{
    if (!HaveTool("srec_cat"))
        GTEST_SKIP() << "srec_cat missing";
    TestLog log;
    DeviceInfo& device = Device("RV-8");
    std::vector<std::string> files;
    std::vector<DeviceInfo*> devices;
    for (int i = 0; i < 2; ++i) {
        auto data = modeltest::FuseDataFor(device, 40 + static_cast<unsigned>(i));
        files.push_back(log.Dir().Path("m" + std::to_string(i) + ".bit"));
        ASSERT_EQ(XFPObjectFactory::GenerateBitstreamFile(device, *data, log.Name(), "Bitstream Binary",
                                                          files.back().c_str(), "1", "Program", false, eCompressLeave,
                                                          eSecureLeave, eIgnoreIDLeave, nullptr, nullptr),
                  0);
        devices.push_back(&device);
    }
    const std::string out = log.Dir().Path("merged.hex");
    ASSERT_EQ(XFPObjectFactory::MergeBitstream(devices, files, log.Name(), out.c_str(), nullptr, "Intel Hex", true, false,
                                               nullptr, "Merged by the test"),
              0)
        << log.Text();
    const Bytes image = SrecImage(out, "-Intel", log);
    const std::string text(image.begin(), image.end());
    EXPECT_EQ(text.rfind("Merged by the test\nDate: ", 0), 0u);
    // The second bitstream's header is 0xFF bytes of its length.
    const Bytes second = modeltest::ReadBytes(files[1]);
    EXPECT_EQ(image.size(), 2 * second.size());
}

// Two bitstreams of one design for the merges below.
struct MergeInputs {
    std::vector<std::string> files;
    std::vector<DeviceInfo*> devices;
};

MergeInputs TwoBitstreams(DeviceInfo& device, const TestLog& log)
{
    MergeInputs in;
    for (int i = 0; i < 2; ++i) {
        auto data = modeltest::FuseDataFor(device, 50 + static_cast<unsigned>(i));
        in.files.push_back(log.Dir().Path("s" + std::to_string(i) + ".bit"));
        EXPECT_EQ(XFPObjectFactory::GenerateBitstreamFile(device, *data, log.Name(), "Bitstream Binary",
                                                          in.files.back().c_str(), "1", "Program", false,
                                                          eCompressLeave, eSecureLeave, eIgnoreIDLeave, nullptr,
                                                          nullptr),
                  0);
        in.devices.push_back(&device);
    }
    return in;
}

// The bytes after the header text and its date line, which differ by the
// second the image was made.
Bytes AfterDate(const Bytes& image)
{
    const std::string text(image.begin(), image.end());
    const std::size_t date = text.find("Date: ");
    const std::size_t end = date == std::string::npos ? date : text.find('\n', date);
    EXPECT_NE(end, std::string::npos);
    return end == std::string::npos ? Bytes() : Bytes(image.begin() + static_cast<std::ptrdiff_t>(end + 1), image.end());
}

TEST(Prom, MergedImagesSplitIntoPartsAndCascades)
{
    if (!HaveTool("srec_cat"))
        GTEST_SKIP() << "srec_cat missing";
    TestLog log;
    DeviceInfo& device = Device("RV-1024");
    MergeInputs in = TwoBitstreams(device, log);
    const std::string whole = log.Dir().Path("whole.hex");
    ASSERT_EQ(XFPObjectFactory::MergeBitstream(in.devices, in.files, log.Name(), whole.c_str(), nullptr, "Intel Hex",
                                               true, false, nullptr, "Merged"),
              0)
        << log.Text();
    const Bytes merged = SrecImage(whole, "-Intel", log);

    // Split in 1 KB parts: the parts one after the other are the whole image.
    const std::string split = log.Dir().Path("split.hex");
    std::vector<std::string> names;
    ASSERT_EQ(XFPObjectFactory::MergeSplitBitstream(in.devices, in.files, log.Name(), split.c_str(), 1, nullptr,
                                                    "Intel Hex", true, false, &names, nullptr, "Merged"),
              0)
        << log.Text();
    ASSERT_EQ(names.size(), (merged.size() + 1023) / 1024);
    Bytes joined;
    for (const std::string& name : names) {
        const Bytes part = SrecImage(name, "-Intel", log);
        EXPECT_LE(part.size(), 1024u) << name;
        joined.insert(joined.end(), part.begin(), part.end());
    }
    EXPECT_EQ(AfterDate(joined), AfterDate(merged));

    // Over two PROMs: both merged bitstreams woven over them.
    const std::vector<std::string> proms = {log.Dir().Path("c0.hex"), log.Dir().Path("c1.hex")};
    ASSERT_EQ(XFPObjectFactory::MergeCascadeBitstream(in.devices, in.files, log.Name(), proms, nullptr, "Intel Hex",
                                                      true, nullptr),
              0)
        << log.Text();
    std::vector<XFPBitstreamModel> models;
    ASSERT_EQ(Factory::MergeBitstreamHelper(in.devices, in.files, log.Name(), models, nullptr, false, nullptr, 1, nullptr),
              0);
    ExpectWoven(models, proms, log);
}

TEST(Prom, MergesOfFewerThanTwoBitstreamsWriteNothing)
{
    TestLog log;
    DeviceInfo& device = Device("RV-1024");
    MergeInputs in = TwoBitstreams(device, log);
    in.files.pop_back();
    in.devices.pop_back();
    const std::string out = log.Dir().Path("one.hex");
    std::vector<std::string> names;
    EXPECT_EQ(XFPObjectFactory::MergeSplitBitstream(in.devices, in.files, log.Name(), out.c_str(), 1, nullptr,
                                                    "Intel Hex", true, false, &names, nullptr, nullptr),
              XFPObjectFactory::kErrMergeSize);
    EXPECT_TRUE(log.Contains("Merge-Split Error: invalid merge size of '1' detected.\n")) << log.Text();
    const std::vector<std::string> proms = {log.Dir().Path("c0.hex"), log.Dir().Path("c1.hex")};
    EXPECT_EQ(XFPObjectFactory::MergeCascadeBitstream(in.devices, in.files, log.Name(), proms, nullptr, "Intel Hex",
                                                      true, nullptr),
              XFPObjectFactory::kErrMergeSize);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(std::filesystem::exists(proms[0]));
}

} // namespace
