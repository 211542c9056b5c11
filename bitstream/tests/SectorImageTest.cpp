// PROM images laid out by sector commands (bitstream files, multiboot
// images, JUMP blocks), read back by srec_cat and objcopy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/BLog.h"
#include "base/BObject.h"
#include "bitstream/CSectorCommand.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPGenerateFile.h"
#include "bitstream/XFPObjectFactory.h"
#include "bitstream/scripts/XfpCodec.h"
#include "bitstream/templates/XFPTemplate.h"
#include "bitstream/templates/XFPTemplateCipherConfig.h"
#include "bitstream/tests/BitstreamTestSupport.h"
#include "bitstream/tests/TestTools.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"
#include "platform/system/Clock.h"

namespace {

using Bytes = std::vector<unsigned char>;
using modeltest::Device;
using modeltest::TestLog;

using xfptest::FixedClock;

bool HaveReaders()
{
    return xfptest::HaveTool("srec_cat") && xfptest::HaveTool("objcopy");
}

// The PROM as the tool reads the hex file: byte i at address i, gaps as
// zeros (objcopy starts at the lowest address, 0 in these tests).
Bytes PromImage(const std::string& tool, const std::string& file, const std::string& format)
{
    const std::string bin = file + "." + tool + ".bin", out = file + "." + tool + ".log";
    const int rc = tool == "srec_cat" ? xfptest::RunTool({"srec_cat", file, format, "-o", bin, "-binary"}, out)
                                      : xfptest::RunTool({"objcopy", "-I", format, "-O", "binary", file, bin}, out);
    EXPECT_EQ(rc, 0) << tool << " refused " << file << ": " << xfptest::ReadFile(out);
    return xfptest::ReadBytes(bin);
}

// Puts bytes into a PROM image at an address.
void Place(Bytes& prom, std::size_t address, const Bytes& bytes)
{
    if (prom.size() < address + bytes.size())
        prom.resize(address + bytes.size(), 0x00);
    std::copy(bytes.begin(), bytes.end(), prom.begin() + static_cast<std::ptrdiff_t>(address));
}

Bytes Flipped(Bytes bytes)
{
    for (auto& b : bytes)
        b = BObject::Flip(b);
    return bytes;
}

// A bitstream file of the test device: its bytes and the length of its
// header comment (up to and with the first 0xFF).
struct Bitstream {
    std::string file;
    Bytes bytes;
    std::size_t comment = 0;

    Bytes Comment() const { return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(comment)); }
    Bytes Data() const { return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(comment), bytes.end()); }
};

Bitstream MakeBitstream(const TestLog& log, const char* device, const std::string& name, unsigned seed,
                        eCompress compress = eCompressLeave)
{
    Bitstream b;
    b.file = log.Dir().Path(name);
    auto data = compress == eCompressOn ? modeltest::StructuredData(device, seed) : modeltest::FuseDataFor(Device(device), seed);
    EXPECT_EQ(XFPObjectFactory::GenerateBitstreamFile(Device(device), *data, log.Name(), "Bitstream Binary",
                                                      b.file.c_str(), "1.0", "Program", false, compress, eSecureLeave,
                                                      eIgnoreIDLeave, nullptr, nullptr),
              0)
        << log.Text();
    b.bytes = modeltest::ReadBytes(b.file);
    b.comment = 1;
    while (b.comment < b.bytes.size() && b.bytes[b.comment] != 0xFF)
        ++b.comment;
    ++b.comment;
    return b;
}

Bytes JumpBlock(int address)
{
    Bytes block;
    WriteJUMPCommand(block, address);
    return block;
}

Bytes WithHeader(const char* header, Bytes comment)
{
    XfpCodec::AddPRWHeader(header, &comment);
    return comment;
}

struct Format {
    const char* type;
    const char* srec;
    const char* objcopy;   // null: objcopy does not read it
};
const Format kFormats[] = {{"Intel Hex", "-Intel", "ihex"},
                           {"Motorola Hex", "-Motorola", "srec"},
                           {"Extended Tektronix Hex", "-Tektronix_Extended", nullptr}};

// Writes the commands through the writer of the output type, as the
// programs do, and compares what each reader sees with the expected PROM.
void ExpectProm(const Format& f, const std::vector<CSectorCommand>& commands, bool keepBitOrder, const char* header,
                const std::vector<std::string>& kept, const Bytes& expected, const TestLog& log)
{
    BLog blog(log.Name(), "a");
    std::unique_ptr<XFPGenerateFile> writer(XFPObjectFactory::CreateGenerateFileObject(f.type));
    dynamic_cast<XFPGenerateHexFile&>(*writer).SetUnknownDeviceVector(kept);
    const std::string file = log.Dir().Path(std::string("prom.") + f.srec + ".hex");
    ASSERT_EQ(writer->Generate(file.c_str(), commands, keepBitOrder, blog, header), 0) << log.Text();
    EXPECT_EQ(PromImage("srec_cat", file, f.srec), expected);
    if (f.objcopy != nullptr) {
        EXPECT_EQ(PromImage("objcopy", file, f.objcopy), expected);
    }
}

void ExpectPromInEveryFormat(const std::vector<CSectorCommand>& commands, const char* header,
                             const std::vector<std::string>& kept, const Bytes& expected, const TestLog& log)
{
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.type);
        ExpectProm(f, commands, true, header, kept, expected, log);
    }
}

TEST(SectorImage, AJumpFirstThenTwoBitstreams)
{
    if (!HaveReaders())
        GTEST_SKIP() << "srec_cat or objcopy is not installed (scripts/install-deps installs srecord and binutils)";
    FixedClock clock;
    TestLog log;
    const Bitstream a = MakeBitstream(log, "RV-8", "a.bit", 1), b = MakeBitstream(log, "RV-1024", "b.bit", 2);
    const std::vector<CSectorCommand> commands = {CSectorCommand(0x0, 0x10000u), CSectorCommand(0x10000, a.file.c_str()),
                                                  CSectorCommand(0x20000, b.file.c_str())};
    // The header text lands on the leading bitstream; the other header
    // comment becomes 0xFF bytes; the JUMP block carries the address.
    Bytes prom;
    Place(prom, 0, JumpBlock(0x10000));
    Place(prom, 0x10000, WithHeader("PROM of the test", a.Comment()));
    Place(prom, prom.size(), a.Data());
    Place(prom, 0x20000, Bytes(b.comment, 0xFF));
    Place(prom, prom.size(), b.Data());
    for (const Format& f : kFormats) {
        for (const bool keep : {true, false}) {
            SCOPED_TRACE(std::string(f.type) + (keep ? "" : ", bits reversed"));
            ExpectProm(f, commands, keep, "PROM of the test", {}, keep ? prom : Flipped(prom), log);
        }
    }
}

TEST(SectorImage, AnUnknownDeviceKeepsItsHeaderComment)
{
    if (!HaveReaders())
        GTEST_SKIP() << "srec_cat or objcopy is not installed";
    FixedClock clock;
    TestLog log;
    const Bitstream a = MakeBitstream(log, "RV-8", "a.bit", 3), b = MakeBitstream(log, "RV-8", "b.bit", 4);
    const std::vector<CSectorCommand> commands = {CSectorCommand(0, a.file.c_str()), CSectorCommand(0x8000, b.file.c_str())};
    Bytes prom = a.bytes;
    Place(prom, 0x8000, Bytes(b.comment, 0xFF));
    Place(prom, prom.size(), b.Data());
    ExpectPromInEveryFormat(commands, "ignored for a kept header", {a.file}, prom, log);
}

TEST(SectorImage, ALastJumpTakesItsPageAddress)
{
    if (!HaveReaders())
        GTEST_SKIP() << "srec_cat or objcopy is not installed";
    TestLog log;
    const Bitstream a = MakeBitstream(log, "RV-8", "a.bit", 5);
    CSectorCommand jump(0x30000, 0x000100u);
    jump.setJUMPPageAddr(0xABC01234);
    const std::vector<CSectorCommand> commands = {CSectorCommand(0, a.file.c_str()), jump};
    Bytes prom(a.comment, 0xFF);
    Place(prom, prom.size(), a.Data());
    Place(prom, 0x31234, JumpBlock(0x100));
    ExpectPromInEveryFormat(commands, nullptr, {}, prom, log);
}

TEST(SectorImage, ASectorAcrossSixtyFourKibibytes)
{
    if (!HaveReaders())
        GTEST_SKIP() << "srec_cat or objcopy is not installed";
    TestLog log;
    const Bitstream a = MakeBitstream(log, "RV-8", "a.bit", 6), b = MakeBitstream(log, "RV-8", "b.bit", 7);
    const std::vector<CSectorCommand> commands = {CSectorCommand(0, a.file.c_str()), CSectorCommand(0xFFF8, b.file.c_str())};
    Bytes prom(a.comment, 0xFF);
    Place(prom, prom.size(), a.Data());
    Place(prom, 0xFFF8, Bytes(b.comment, 0xFF));
    Place(prom, prom.size(), b.Data());
    ExpectPromInEveryFormat(commands, nullptr, {}, prom, log);
    // Intel records stop at the end of the window and go on after the
    // extended address record.
    const std::string text = xfptest::ReadFile(log.Dir().Path("prom.-Intel.hex"));
    EXPECT_NE(text.find("\r\n:08FFF800"), std::string::npos);
    EXPECT_NE(text.find("\r\n:020000040001F9\r\n:10000000"), std::string::npos);
}

TEST(SectorImage, SegmentAndShortAddressForms)
{
    if (!HaveReaders())
        GTEST_SKIP() << "srec_cat or objcopy is not installed";
    TestLog log;
    const Bitstream a = MakeBitstream(log, "RV-1024", "a.bit", 8);
    const std::vector<CSectorCommand> commands = {CSectorCommand(0, 0x8000u), CSectorCommand(0x8000, a.file.c_str())};
    Bytes prom = JumpBlock(0x8000);
    Place(prom, 0x8000, Bytes(a.comment, 0xFF));
    Place(prom, prom.size(), a.Data());
    struct Case {
        const char* name;
        std::function<int(XfpCodec&, const std::string&)> write;
        const char* srec;
        const char* objcopy;
    };
    const Case cases[] = {
        {"segment",
         [&](XfpCodec& c, const std::string& f) {
             return c.GenerateIntelHex(f.c_str(), 32, HexFileParameters::eIntelExtendedSegment, commands, nullptr, true,
                                       nullptr);
         },
         "-Intel", "ihex"},
        {"S1",
         [&](XfpCodec& c, const std::string& f) {
             return c.GenerateMotorolaHex(f.c_str(), 16, HexFileParameters::eMotorolaS1, commands, nullptr, true,
                                          nullptr);
         },
         "-Motorola", "srec"},
        {"S2",
         [&](XfpCodec& c, const std::string& f) {
             return c.GenerateMotorolaHex(f.c_str(), 16, HexFileParameters::eMotorolaS2, commands, nullptr, true,
                                          nullptr);
         },
         "-Motorola", "srec"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XfpCodec codec;
        const std::string file = log.Dir().Path(std::string(c.name) + ".hex");
        ASSERT_EQ(c.write(codec, file), 0);
        EXPECT_EQ(PromImage("srec_cat", file, c.srec), prom);
        EXPECT_EQ(PromImage("objcopy", file, c.objcopy), prom);
    }
}

TEST(SectorImage, FailuresWriteNothing)
{
    TestLog log;
    const Bitstream a = MakeBitstream(log, "RV-8", "a.bit", 9);
    const std::string missing = log.Dir().Path("missing.bit");
    CSectorCommand blank(0x2000, "");
    struct Case {
        const char* name;
        std::vector<CSectorCommand> commands;
        const char* message;
        int format;   // Motorola addressing format
    };
    const Case cases[] = {
        {"unreadable file", {CSectorCommand(0, a.file.c_str()), CSectorCommand(0x1000, missing.c_str())},
         "Failed to read file ", 3},
        {"neither file nor jump", {CSectorCommand(0, a.file.c_str()), blank}, "XFP Error: missing bitstream image.\n", 3},
        {"no command", {}, "XFP Error: missing bitstream image.\n", 3},
        {"S-record format 4", {CSectorCommand(0, a.file.c_str())}, "XFP Error: invalid Motorola record type.\n", 4},
        {"beyond 32-bit addresses", {CSectorCommand(0xFFFFFFF0u, a.file.c_str())}, "does not fit the addresses", 3},
    };
    const std::string out = log.Dir().Path("keep.hex");
    xfptest::WriteFile(out, "the old PROM file");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        BLog blog(log.Name(), "a");
        XfpCodec codec;
        EXPECT_EQ(codec.GenerateMotorolaHex(out.c_str(), 16,
                                            static_cast<HexFileParameters::t_MotorolaAddressingFormat>(c.format),
                                            c.commands, &blog, true, nullptr),
                  -1);
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        EXPECT_EQ(xfptest::ReadFile(out), "the old PROM file");
    }
    // Through the writers of the programs: -1, the message from the codec.
    log.Clear();
    BLog blog(log.Name(), "a");
    XFPGenerateIntelHex intel;
    EXPECT_EQ(intel.Generate(out.c_str(), {CSectorCommand(0, missing.c_str())}, true, blog, nullptr), -1);
    EXPECT_TRUE(log.Contains("Failed to read file " + missing + ".\n")) << log.Text();
    EXPECT_EQ(xfptest::ReadFile(out), "the old PROM file");
}

// ------------------------------------------------------------------ multiboot

// The bit of a fuse-data row at a column, counted behind its filler bits.
bool ColumnBit(const Bytes& row, const DeviceInfo& device, int column)
{
    const int bit = xfp::RowFillBits(device.GetDataLength()) + column;
    return (row[static_cast<std::size_t>(bit / 8)] >> (7 - bit % 8)) & 1;
}

// The rows of a model, expanded when it is compressed.
std::vector<Bytes> ExpandedRows(XFPBitstreamModel model)
{
    if (model.IsCompressed()) {
        EXPECT_EQ(model.Compress(eCompressOff, true), 0);
    }
    std::vector<Bytes> rows;
    for (int i = 0; i < model.GetFuseDataFrameCount(); ++i)
        rows.push_back(model.GetFuseDataFrame(i)->GetComponent("Data", false)->GetData());
    return rows;
}

TEST(SectorImage, MultibootImagesSetTheirColumns)
{
    if (!HaveReaders())
        GTEST_SKIP() << "srec_cat or objcopy is not installed";
    struct Case {
        const char* device;
        eCompress compress;
        short spi;
        unsigned address;
        const char* header;
    };
    const Case cases[] = {{"RV3-16", eCompressLeave, 1, 0xA5FFFF, nullptr},
                          {"RV3-1024", eCompressOn, 2, 0x5A0000, "Multiboot PROM"},
                          {"RV3-1024", eCompressLeave, 1, 0xFF0000, nullptr},
                          {"RV3-1018", eCompressOn, 1, 0xC30000, nullptr},
                          {"RV3-1018", eCompressLeave, 2, 0x3C0000, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + (c.compress == eCompressOn ? " compressed" : ""));
        FixedClock clock;
        TestLog log;
        DeviceInfo& device = Device(c.device);
        const Bitstream b = MakeBitstream(log, c.device, "m.bit", 10, c.compress);
        BLog blog(log.Name(), "a");
        XFPBitstreamModel original;
        ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(original, device, blog, b.file.c_str()), 0);
        ASSERT_EQ(original.IsCompressed(), c.compress == eCompressOn);

        const std::vector<CSectorCommand> commands = {CSectorCommand(0, b.file.c_str(), c.spi, c.address, &device)};
        XfpCodec codec;
        const std::string file = log.Dir().Path("multiboot.mcs");
        ASSERT_EQ(codec.GenerateIntelHex(file.c_str(), 16, HexFileParameters::eIntelExtendedLinear, commands, &blog, true,
                                         c.header),
                  0)
            << log.Text();
        const Bytes prom = PromImage("srec_cat", file, "-Intel");
        const Bytes prefix = c.header != nullptr ? WithHeader(c.header, {}) : Bytes(256, 0xFF);
        ASSERT_GT(prom.size(), prefix.size() + b.comment);
        EXPECT_EQ(Bytes(prom.begin(), prom.begin() + static_cast<std::ptrdiff_t>(prefix.size())), prefix);
        EXPECT_EQ(Bytes(prom.begin() + static_cast<std::ptrdiff_t>(prefix.size()),
                        prom.begin() + static_cast<std::ptrdiff_t>(prefix.size() + b.comment)),
                  Bytes(b.comment, 0xFF));

        // The image parses as a bitstream of the device, its CRCs right.
        log.Clear();
        XFPBitstreamModel adjusted;
        ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(
                      adjusted, device, blog, Bytes(prom.begin() + static_cast<std::ptrdiff_t>(prefix.size() + b.comment), prom.end())),
                  0)
            << log.Text();
        EXPECT_FALSE(log.Contains("CRC error")) << log.Text();
        EXPECT_EQ(adjusted.IsCompressed(), c.compress == eCompressOn);
        const XFPFrameComponentModel* reg = adjusted.GetComponent("Control Register 0 Frame", "Control Register 0", false);
        ASSERT_NE(reg, nullptr);
        EXPECT_EQ(reg->GetByte(3), original.GetComponent("Control Register 0 Frame", "Control Register 0", false)->GetByte(3) | 0x20);

        // Only the configuration row changed: the address bits in the
        // auto-add columns (the ninth cleared), chip and source select.
        std::vector<Bytes> rows = ExpandedRows(adjusted), expected = ExpandedRows(original);
        ASSERT_EQ(rows.size(), expected.size());
        const std::size_t cfg = static_cast<std::size_t>(device.GetMultibootCfgAddr());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (r != cfg) {
                EXPECT_EQ(rows[r], expected[r]) << "row " << r;
            }
        }
        const auto& columns = device.GetMultibootAutoAdd();
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const bool bit = k < 8 && ((c.address >> (23 - k)) & 1);
            EXPECT_EQ(ColumnBit(rows[cfg], device, columns[k]), bit) << "column " << columns[k];
        }
        EXPECT_EQ(ColumnBit(rows[cfg], device, device.GetMultibootChipSelColumn()), c.spi == 1);
        EXPECT_FALSE(ColumnBit(rows[cfg], device, device.GetMultibootSourceSelColumn()));
    }
}

TEST(SectorImage, AFailedMultibootImageFailsTheImage)
{
    TestLog log;
    const Bitstream rovip3 = MakeBitstream(log, "RV3-16", "m.bit", 11);
    const Bitstream glimbo = MakeBitstream(log, "GL-64", "g.bit", 12);
    struct Case {
        const char* name;
        CSectorCommand command;
        const char* message;
    };
    const Case cases[] = {
        {"no Control Register 0", CSectorCommand(0, glimbo.file.c_str(), 1, 0x10000, &Device("GL-64")),
         "Failed to locate Control Register 0 frame.\n"},
        {"SPI mode 3", CSectorCommand(0, rovip3.file.c_str(), 3, 0x10000, &Device("RV3-16")),
         "Multiboot SPI mode 3 is neither 1 nor 2.\n"},
        {"no device", CSectorCommand(0, rovip3.file.c_str(), 1, 0x10000, nullptr), "names no device"},
        {"a bitstream of another device", CSectorCommand(0, rovip3.file.c_str(), 1, 0x10000, &Device("RV3-1018")),
         nullptr},
        {"an unreadable file", CSectorCommand(0, log.Dir().Path("none.bit").c_str(), 1, 0x10000, &Device("RV3-16")),
         nullptr},
    };
    const std::string out = log.Dir().Path("keep.hex");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xfptest::WriteFile(out, "the old PROM file");
        log.Clear();
        BLog blog(log.Name(), "a");
        XFPGenerateMotorolaHex writer;
        EXPECT_EQ(writer.Generate(out.c_str(), {CSectorCommand(0x100000, 0u), c.command}, true, blog, nullptr), -1);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        }
        EXPECT_TRUE(log.Contains("Failed to build the multiboot image of ")) << log.Text();
        EXPECT_EQ(xfptest::ReadFile(out), "the old PROM file");
    }
}

} // namespace
