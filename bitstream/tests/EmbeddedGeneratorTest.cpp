/*
 * Runs scripts through the embedded bitstream generator and checks the command stream it writes,
 * from whole files in each output format down to the bytes of a single statement. The generator
 * tests load a script, pass a TestModel to Generate and then compare the file or decode it back
 * into commands. The statement tests leave the generator out: they attach models through
 * XfpCodecPeer, execute one statement and look at the data image. Generation works directly on the
 * TestModel it is given, so a test that needs the former content copies the model first. The last
 * test covers the conditions under which a project supports embedded bitstreams at all.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "bitstream/tests/EmbeddedTestSupport.h"
#include "bitstream/tests/XfpCodecPeer.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "platform/system/Clock.h"

namespace {

using Bytes = std::vector<unsigned char>;
using xfptest::FixedClock;
using xfptest::Hex;
using xfptest::ReadBytes;
using xfptest::ReadFile;
using xfptest::RunTool;
using xfptest::Script;
using xfptest::ScriptFixture;
using xfptest::TestModel;

// Reads as 08 with two bytes that depend on the stream, 03 with length 5 and the text "2.0.0", 05
// for pin 0x50 set to level 1, and the closing 04: 3 + 7 + 3 + 1 bytes.
const Bytes kFourteen = {0x08, 0x3A, 0x2C, 0x03, 0x05, 0x32, 0x2E, 0x30, 0x2E, 0x30, 0x05, 0x50, 0x01, 0x04};

// The operation name matters: a script without this operation makes generation fail with -1000.
const std::string kSetPinScript =
    Script("<Operation name=\"Write_Configuration_Embedded_Bitstream\">cpu_set_pin(CPU_PROG_PIN, CPU_HIGH);"
           "</Operation>");

std::string DataFile(const char* name)
{
    return std::string(TARKON_SOURCE_DIR) + "/bitstream/tests/data/" + name;
}

// An empty levels list leaves the level command out of the stream. The verify and mask models are
// borrowed and may be null.
struct Generation {
    bool comments = false;
    std::string format = "Binary";
    bool keepBitOrder = true;
    std::vector<bool> levels;
    bool flash = false;
    bool xflash = false;
    int operation = 0;
    xfp::EmbeddedModel* verify = nullptr;
    xfp::EmbeddedModel* mask = nullptr;
    bool compress = false;
};

// The model is taken by non-const reference because generation may alter it: it blanks an
// encrypted preamble and inserts the read-increment frame.
int Generate(ScriptFixture& f, xfp::EmbeddedModel& model, const std::string& file, const Generation& g)
{
    return f.codec.GenerateEmbeddedBitstream(model, file.c_str(), g.comments, g.format.c_str(), "Tarkon test",
                                             g.keepBitOrder, "ROVIP_S100", g.levels, g.flash, g.xflash, g.operation,
                                             g.verify, g.mask, "2.0.0", g.compress);
}

TEST(EmbeddedGeneratorTest, FourteenByteStreamAsBinary)
{
    ScriptFixture f;
    ASSERT_EQ(f.Load(kSetPinScript), 0);
    TestModel model;
    const std::string file = f.dir.File("stream.bin");
    ASSERT_EQ(Generate(f, model, file, {}), 0) << f.LogText();
    EXPECT_EQ(Hex(ReadBytes(file)), Hex(kFourteen));
}

TEST(EmbeddedGeneratorTest, FourteenByteStreamAsCSource)
{
    if (!xfptest::HaveTool("g++"))
        GTEST_SKIP() << "g++ is not installed";
    // The file header contains the creation date, so the clock has to be fixed before the file is
    // generated.
    FixedClock clock;
    ScriptFixture f;
    ASSERT_EQ(f.Load(kSetPinScript), 0);
    TestModel model;
    Generation g;
    // The odd capitals show that the format name is matched without regard to case.
    g.format = "c-CODE";
    const std::string file = f.dir.File("stream.c");
    ASSERT_EQ(Generate(f, model, file, g), 0) << f.LogText();
    const std::string text = ReadFile(file);
    EXPECT_NE(text.find("const unsigned long g_ulDataSize = 14;\r\n"), std::string::npos);
    EXPECT_NE(text.find("const unsigned char g_pucDataArray[ 14L ] = {\r\n0x08, 0x3A, "), std::string::npos);
    // The last seven characters are compared, so a line break or anything else after the closing
    // brace would fail.
    EXPECT_EQ(text.substr(text.size() - 7), "0x04 };") << "the file ends after the array";
    EXPECT_NE(text.find("     CREATION DATE: Tue Nov 14 22:13:20 2023  \r\n"), std::string::npos);

    // Compiling and running the file proves that it is valid source and not just similar text. The
    // program includes stream.c from its own directory, prints the array and returns 0 if the
    // array's size equals the declared data size.
    const std::string main = f.dir.File("main.cpp");
    xfptest::WriteFile(main, "#include <cstdio>\n#include \"stream.c\"\nint main() {\n"
                             "  for (unsigned long i = 0; i < g_ulDataSize; ++i) std::printf(\"%02X \", g_pucDataArray[i]);\n"
                             "  return sizeof g_pucDataArray == g_ulDataSize ? 0 : 1;\n}\n");
    const std::string program = f.dir.File("stream_check");
    ASSERT_EQ(RunTool({"g++", "-o", program, main}, f.dir.File("gcc.log")), 0) << ReadFile(f.dir.File("gcc.log"));
    ASSERT_EQ(RunTool({program}, f.dir.File("out.txt")), 0);
    // The printf format puts a space after each byte, the last one included, hence the extra
    // space.
    EXPECT_EQ(ReadFile(f.dir.File("out.txt")), Hex(kFourteen) + " ");
}

TEST(EmbeddedGeneratorTest, FourteenByteStreamAsDebugText)
{
    // The reference file is compared as a whole, which works only while the time in the output is
    // fixed.
    FixedClock clock;
    ScriptFixture f;
    ASSERT_EQ(f.Load(kSetPinScript), 0);
    TestModel model;
    Generation g;
    g.format = "Text (Debug Only)";
    const std::string file = f.dir.File("stream.txt");
    ASSERT_EQ(Generate(f, model, file, g), 0) << f.LogText();
    EXPECT_EQ(ReadFile(file), ReadFile(DataFile("fourteen_byte_debug.txt")));
}

TEST(EmbeddedGeneratorTest, FourteenByteStreamAsIntelHex)
{
    if (!xfptest::HaveTool("srec_cat"))
        GTEST_SKIP() << "srec_cat is not installed (scripts/install-deps installs srecord)";
    // Both bit orders are converted back to binary by srec_cat, an independent reader, so the test
    // doesn't rely on the project's own code to read the records.
    for (const bool keep : {true, false}) {
        ScriptFixture f;
        ASSERT_EQ(f.Load(kSetPinScript), 0);
        TestModel model;
        Generation g;
        g.format = "intel hex";
        g.keepBitOrder = keep;
        const std::string file = f.dir.File("stream.hex");
        ASSERT_EQ(Generate(f, model, file, g), 0) << f.LogText();
        ASSERT_EQ(RunTool({"srec_cat", file, "-intel", "-o", file + ".bin", "-binary"}), 0);
        Bytes expected = kFourteen;
        // With the bit order not kept, every byte of the stream is mirrored, command codes and
        // lengths included: 0x3A (00111010) becomes 0x5C (01011100).
        if (!keep) {
            for (auto& b : expected)
                b = BObject::Flip(b);
        }
        EXPECT_EQ(Hex(ReadBytes(file + ".bin")), Hex(expected));
    }
}

TEST(EmbeddedGeneratorTest, FormatNamesAndPinLevels)
{
    struct Case {
        const char* format;
        std::vector<bool> levels;
        int result;
        const char* levelCommand;   // the bytes after the version, or null when refused
    };
    // The first level becomes the highest of the used bits: true, false, true, true is 1011, thus
    // 0B after the count 04. Eight levels still fit the byte and nine are refused with -996. An
    // empty or unknown format name gives the binary form.
    const Case cases[] = {
        {"BINARY", {true, false, true, true}, 0, "09 04 0B"},
        {"", {}, 0, ""},
        {"Something else", {true, false, false, false, false, false, false, true}, 0, "09 08 81"},
        {"Binary", std::vector<bool>(9, true), -996, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ScriptFixture f;
        ASSERT_EQ(f.Load(Script("<Operation name=\"Write_Configuration_Embedded_Bitstream\">cpu_send_register();"
                                "</Operation>")),
                  0);
        TestModel model;
        Generation g;
        g.format = c.format;
        g.levels = c.levels;
        const std::string file = f.dir.File("levels.bin");
        EXPECT_EQ(Generate(f, model, file, g), c.result);
        // A refused call must leave no file behind, and there is then no image to inspect.
        if (c.levelCommand == nullptr) {
            EXPECT_FALSE(std::filesystem::exists(file));
            continue;
        }
        const Bytes image = ReadBytes(file);
        // The shortest stream here is 3 bytes for command 08, 7 for the version and one each for
        // 07 and 04, so 12; the check also protects the iterator arithmetic below.
        ASSERT_GE(image.size(), 12u);
        // The two bytes after 08 vary with the content and are copied from the image itself;
        // everything else is compared with fixed values.
        const std::string expected = std::string("08 ") + Hex(Bytes(image.begin() + 1, image.begin() + 3)) +
                                     " 03 05 32 2E 30 2E 30 " + (c.levels.empty() ? "" : std::string(c.levelCommand) + " ") +
                                     "07 04";
        EXPECT_EQ(Hex(image), expected);
    }
}

// The Rovip script run for every operation code, compression on and off.
class RovipGenerationTest : public ::testing::TestWithParam<std::tuple<int, bool>> {
protected:
    void SetUp() override
    {
        // The script is loaded before the device parameters are added, the same order as in the
        // second run further down.
        ASSERT_EQ(f.LoadFile(DataFile("rovip_cpu.xfp")), 0) << f.LogText();
        device = database.NewFamily()->NewDevice();
        device->SetjtagDeviceID(0x01234567);
        device->SetAddressLength(kRows);
        // The column width is in bits: 300 * 8 matches the 300 passed to the models for their
        // rows.
        device->SetBitstreamColWidth(300 * 8);
        f.codec.AddDeviceInfoParameter(*device);
    }

    static constexpr int kRows = 4;
    ScriptFixture f;
    DeviceList database;
    // Points into database, which holds the record, so it must not be used after database is gone.
    DeviceInfo* device = nullptr;
};

TEST_P(RovipGenerationTest, StreamDecodesToTheModelsFrames)
{
    const auto [operation, compress] = GetParam();
    TestModel model = TestModel::Rovip(kRows, 300, 1), verify = TestModel::Rovip(kRows, 300, 2);
    // Kept because generation may insert a frame into model; the expected frames have to come from
    // the state before the call.
    const TestModel original = model;
    Generation g;
    g.operation = operation;
    g.compress = compress;
    g.comments = true;
    g.verify = &verify;
    const std::string bin = f.dir.File("rovip.bin");
    ASSERT_EQ(Generate(f, model, bin, g), 0) << f.LogText();
    const Bytes image = ReadBytes(bin);

    xfptest::DecodeOptions options;
    options.readRegisterRaw = operation == 3;   // the ID code goes as plain bytes
    std::vector<xfptest::DecodedCommand> commands;
    std::string error;
    xfptest::StreamDecoder decoder(image, options);
    ASSERT_TRUE(decoder.Decode(commands, error)) << error;

    // Commands are sorted by code. Comments are switched on for this run, but their commands are
    // not collected, so they don't affect the counts.
    int versions = 0, compression = 0;
    std::vector<Bytes> frames, reads, serial;
    for (const auto& c : commands) {
        versions += c.op == 0x03;
        compression += c.op == 0x0C;
        if (c.op == 0x03) {
            EXPECT_EQ(c.text, "2.0.0");
        }
        if (c.op == 0x02)
            frames.push_back(c.data);
        if (c.op == 0x0A)
            reads.push_back(c.data);
        if (c.op == 0x0D)
            serial.push_back(c.data);
    }
    EXPECT_EQ(versions, 1);
    EXPECT_EQ(compression, compress ? 1 : 0);
    EXPECT_EQ(commands.back().op, 0x04);

    const bool programs = operation == 0 || operation == 2 || operation == 5 || operation == 6 || operation == 8;
    if (programs) {
        // One frame more than the model has, for the synchronisation frame that the script sends
        // first.
        ASSERT_EQ(frames.size(), original.frames.size() + 1);
        EXPECT_EQ(Hex(frames[0]), "AA 99 55 66 20 00 00 00");
        for (std::size_t i = 0; i < original.frames.size(); ++i)
            EXPECT_EQ(frames[i + 1], original.Bytes(static_cast<int>(i))) << "frame " << i;
    } else {
        EXPECT_TRUE(frames.empty());
    }
    if (operation == 4 || operation == 6) {
        // The rows are compared with the model after generation, which is also where the inserted
        // read-increment frame can be checked. Frames 0 and 1 come before the rows, so row r is
        // frame 2 + r.
        const TestModel& read = operation == 4 ? model : verify;
        ASSERT_EQ(reads.size(), static_cast<std::size_t>(kRows));
        for (int r = 0; r < kRows; ++r)
            EXPECT_EQ(reads[static_cast<std::size_t>(r)], read.Bytes(2 + r)) << "row " << r;
        const int increment = read.FindFrame("Read Increment Frame");
        ASSERT_EQ(increment, read.FindFrame("Padding Frame") - 1);
        // Command 01 followed by the row count with bit 23 set: 4 rows give 80 00 04.
        EXPECT_EQ(Hex(read.Bytes(increment)), "01 80 00 04");
    } else if (operation == 3) {
        ASSERT_EQ(reads.size(), 1u);
        // 0x01234567 with its 32 bits reversed is 0xE6A2C480.
        EXPECT_EQ(Hex(reads[0]), "E6 A2 C4 80") << "__FLIP_IDCODE__ whatever the argument";
    } else {
        EXPECT_TRUE(reads.empty());
    }
    if (operation == 7) {
        Bytes all, joined;
        for (int i = 0; i < original.GetFrameCount(); ++i)
            original.AppendFrameBytes(i, all);
        // The borders of the serial pieces need not match the borders of the frames, so both sides
        // are joined before they are compared.
        for (const Bytes& piece : serial)
            joined.insert(joined.end(), piece.begin(), piece.end());
        EXPECT_EQ(joined, all);
    } else {
        EXPECT_TRUE(serial.empty());
    }

    // Everything about the binary form has been checked by now; without the tool just the Intel
    // form stays untested.
    if (!xfptest::HaveTool("srec_cat"))
        GTEST_SKIP() << "srec_cat is not installed";
    ScriptFixture again;
    ASSERT_EQ(again.LoadFile(DataFile("rovip_cpu.xfp")), 0);
    again.codec.AddDeviceInfoParameter(*device);
    // Fresh models are needed because the first run may have added a frame to the old ones; a
    // second run on those would start from different content.
    TestModel model2 = TestModel::Rovip(kRows, 300, 1), verify2 = TestModel::Rovip(kRows, 300, 2);
    g.format = "Intel Hex";
    g.verify = &verify2;
    const std::string hex = again.dir.File("rovip.hex");
    ASSERT_EQ(Generate(again, model2, hex, g), 0) << again.LogText();
    ASSERT_EQ(RunTool({"srec_cat", hex, "-intel", "-o", hex + ".bin", "-binary"}), 0);
    const Bytes fromHex = ReadBytes(hex + ".bin");
    EXPECT_EQ(fromHex.size(), image.size());
    EXPECT_TRUE(std::equal(fromHex.begin(), fromHex.end(), image.begin(), image.end()))
        << "the Intel form holds the binary form";
}

// Nine operations, each with and without compression, make 18 tests.
INSTANTIATE_TEST_SUITE_P(Operations, RovipGenerationTest,
                         ::testing::Combine(::testing::Values(0, 1, 2, 3, 4, 5, 6, 7, 8), ::testing::Bool()));

TEST(EmbeddedGeneratorTest, DirectivesOfEachOperation)
{
    struct Case {
        int operation;
        // Each digit belongs to the name at the same position in the names array below, so the two
        // have to be kept in step.
        const char* truths;   // __PROGRAM__ __SECURE__ __VERIFYID__ __VERIFY__ __KELMIX__ __SERIAL__ __PROGRAM_DONE__
    };
    // Operation 42 stands for any unknown code and gets the same directives as 0. Operation 6 runs
    // two passes, and what remains visible afterwards is the state of the second one: verify on,
    // program off.
    const Case cases[] = {{1, "0000000"}, {2, "1100000"}, {3, "0010000"}, {4, "0001000"}, {5, "1000100"},
                          {6, "0001000"}, {7, "0000010"}, {8, "1000001"}, {0, "1000000"}, {42, "1000000"}};
    const char* names[] = {"__PROGRAM__", "__SECURE__", "__VERIFYID__", "__VERIFY__",
                           "__KELMIX__",  "__SERIAL__", "__PROGRAM_DONE__"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        ScriptFixture f;
        // Operations 4 and 6 need this parameter for the read-increment frame and would fail with
        // -996 without it.
        ASSERT_EQ(f.Load(Script("<Parameter>DATASTREAM __WRITE_INC_ROW_LENGTH__ = b0;</Parameter>"
                                "<Operation name=\"Write_Configuration_Embedded_Bitstream\">cpu_send_register();"
                                "</Operation>")),
                  0);
        TestModel model = TestModel::Rovip(1, 4), verify = TestModel::Rovip(1, 4);
        model.encrypted = true;
        Generation g;
        g.operation = c.operation;
        g.verify = &verify;
        g.flash = true;
        ASSERT_EQ(Generate(f, model, f.dir.File("d.bin"), g), 0) << f.LogText();
        for (int i = 0; i < 7; ++i) {
            const bool* value = XfpCodecPeer::Logical(f.codec, names[i]);
            // Tells a directive that was not defined from one that is false; dereferencing it
            // without this check would crash.
            ASSERT_NE(value, nullptr) << names[i];
            EXPECT_EQ(*value, c.truths[i] == '1') << names[i];
        }
        EXPECT_TRUE(*XfpCodecPeer::Logical(f.codec, "__FLASH__"));
        EXPECT_FALSE(*XfpCodecPeer::Logical(f.codec, "__XFLASH__"));
        // Just the existence of the directive is checked, not its value.
        const bool* encrypt = XfpCodecPeer::Logical(f.codec, "__ENCRYPT__");
        if (c.operation == 6) {
            EXPECT_EQ(encrypt, nullptr) << "the verify pass has no encryption directive";
        } else {
            ASSERT_NE(encrypt, nullptr);
        }
    }
}

TEST(EmbeddedGeneratorTest, EncryptedPreambleIsBlanked)
{
    ScriptFixture f;
    ASSERT_EQ(f.Load(kSetPinScript), 0);
    TestModel model = TestModel::Rovip(1, 4);
    model.encrypted = true;
    model.frames[0].components.push_back({"Encrypted Preamble", {0x12, 0x34}});
    ASSERT_EQ(Generate(f, model, f.dir.File("e.bin"), {}), 0);
    // The model itself is changed, and the number of bytes stays the same: two bytes before, two
    // bytes 0xFF after.
    EXPECT_EQ(Hex(model.frames[0].components.back().bytes), "FF FF");
}

TEST(EmbeddedGeneratorTest, ReadIncrementFrameNeedsItsFrameAndParameter)
{
    struct Case {
        const char* name;
        bool controlFrame;
        bool parameter;
        int result;
    };
    // Each failing case lacks exactly one of the two requirements, so the error can be traced to
    // it; the last case shows that both together are enough.
    const Case cases[] = {{"no control frame", false, true, -996},
                          {"no parameter", true, false, -996},
                          {"both", true, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptFixture f;
        ASSERT_EQ(f.Load(Script(std::string(c.parameter ? "<Parameter>DATASTREAM __WRITE_INC_ROW_LENGTH__ = b0;"
                                                          "</Parameter>"
                                                        : "") +
                                "<Operation name=\"Write_Configuration_Embedded_Bitstream\">cpu_send_register();"
                                "</Operation>")),
                  0);
        // Overwrites the script's placeholder b0 with the three bytes 80 12 34, which stand for
        // 0x1234 rows with bit 23 set.
        if (c.parameter) {
            // The parameter as the device record makes it.
            *XfpCodecPeer::Parameter(f.codec, "__WRITE_INC_ROW_LENGTH__") =
                BVariable(BCString("x"), BCString("801234"));
        }
        TestModel model = TestModel::Rovip(2, 4);
        // The control frame is the second one, directly behind the header frame.
        if (!c.controlFrame)
            model.frames.erase(model.frames.begin() + 1);
        Generation g;
        g.operation = 4;
        const std::string file = f.dir.File("ri.bin");
        EXPECT_EQ(Generate(f, model, file, g), c.result);
        // The file may exist only after success, so a failed run can't leave a partial stream
        // behind.
        EXPECT_EQ(std::filesystem::exists(file), c.result == 0);
        if (c.result != 0) {
            EXPECT_NE(f.LogText().find("XFP Error: syntax error near \"Read Increment Frame\".\n"), std::string::npos);
            continue;
        }
        const int frame = model.FindFrame("Read Increment Frame");
        EXPECT_EQ(frame, model.FindFrame("Padding Frame") - 1);
        // The new frame is command 01 followed by the parameter's three bytes, and it stands
        // directly in front of the padding frame.
        EXPECT_EQ(Hex(model.Bytes(frame)), "01 80 12 34");
    }
}

TEST(EmbeddedGeneratorTest, ScriptFailureWritesNoFile)
{
    ScriptFixture f;
    // The script itself is valid and loads; it just lacks the operation that the generator asks
    // for, so the failure comes at generation time.
    ASSERT_EQ(f.Load(Script("<Operation name=\"Other\">cpu_send_register();</Operation>")), 0);
    TestModel model;
    const std::string file = f.dir.File("none.bin");
    EXPECT_EQ(Generate(f, model, file, {}), -1000);
    EXPECT_FALSE(std::filesystem::exists(file));
}

class EmbeddedStatementTest : public ::testing::Test {
protected:
    // No generator runs in these tests, so the fixture provides the pins and the models itself. P
    // has two bytes and Q one, which keeps their lengths distinguishable in the output.
    void SetUp() override
    {
        ASSERT_EQ(f.Load(Script("<Parameter>DATASTREAM P = h0102; DATASTREAM Q = h03; DATASTREAM __FLIP_IDCODE__ = hE6A2C480;"
                                "</Parameter>")),
                  0);
        XfpCodecPeer::InitPins(f.codec);
        model = TestModel::Rovip(2, 3);
        // The mask has the same number and size of rows as the model but is made with a different
        // third argument.
        mask = TestModel::Rovip(2, 3, 9);
    }
    // Executes one statement, checks its result code and returns the bytes it produced as hex. A
    // refused statement is expected to return an empty string, so it must not leave half a command
    // in the image.
    std::string Run(const std::string& statement, int expected)
    {
        // Clears the output but not the frame cursor, so statements run one after another continue
        // in the model where the last one stopped.
        XfpCodecPeer::ClearImage(f.codec);
        EXPECT_EQ(XfpCodecPeer::Execute(f.codec, statement), expected) << statement << ": " << f.LogText();
        return Hex(f.codec.GetDataImage());
    }
    ScriptFixture f;
    TestModel model, mask;
};

TEST_F(EmbeddedStatementTest, CommandsOfEachStatement)
{
    // While this directive is false, cpu_read_register sends its argument; when true, it sends the
    // ID code instead.
    XfpCodecPeer::AddLogical(f.codec, "__VERIFYID__", false);
    XfpCodecPeer::Attach(f.codec, &model, nullptr);
    struct Case {
        const char* statement;
        int result;
        std::string bytes;
    };
    // The order of the last three cases matters, as they share the frame cursor: one sends frame
    // 0, the next skips frame 1, and the read then gets frame 2. The clock count 300 is stored in
    // 7-bit groups, lowest first: AC 02 is 44 + 2 * 128. Counts of 70000 are refused with -960 as
    // they exceed 65535, and the undeclared name R gives -994. A second stream is appended to the
    // first under one common length, and 0 means that there is none.
    const Case cases[] = {
        {"cpu_set_pin(CPU_PROG_PIN, CPU_LOW)", 0, "05 50 00"},
        {"cpu_set_pin(CPU_PROG, CPU_LOW)", -996, ""},
        {"cpu_set_pin(CPU_PROG_PIN, CPU_MEDIUM)", -996, ""},
        {"cpu_set_pin(CPU_PROG_PIN)", -996, ""},
        {"cpu_set_pin CPU_PROG_PIN", -996, ""},
        {"cpu_check_pin(CPU_DONE_PIN, CPU_HIGH, 100000, 3)", 0, "06 52 01 64 01 03"},
        {"cpu_check_pin(CPU_DONE_PIN, CPU_HIGH, 65535, 3)", 0, "06 52 01 FF FF 03 03"},
        {"cpu_check_pin(CPU_DONE_PIN, CPU_HIGH, 1500, 1)", 0, "06 52 01 02 01 01"},
        {"cpu_check_pin(CPU_DONE_PIN, CPU_HIGH, 70000000, 3)", -960, ""},
        {"cpu_check_pin(CPU_DONE_PIN, CPU_HIGH, 100, 70000)", -960, ""},
        {"cpu_send_register()", 0, "07"},
        {"cpu_send_register(x)", -996, ""},
        {"add_embedded_bitstream_frame(P, 0, Header)", 0, "02 02 01 02"},
        {"add_embedded_bitstream_frame(P, Q, Header)", 0, "02 03 01 02 03"},
        {"add_embedded_bitstream_frame(P, R, Header)", -994, ""},
        {"add_serial_bitstream_frame(Q, 0, Tail)", 0, "0D 01 03"},
        {"add_embedded_bitstream_high_speed_clk(P, 300)", 0, "0B 01 02 AC 02"},
        {"add_embedded_bitstream_high_speed_clk(P, 70000)", -960, ""},
        {"add_embedded_bitstream_high_speed_clk(R, 3)", -994, ""},
        {"cpu_read_register(P)", 0, "0A 02 01 02"},
        {"cpu_read_register(R)", -994, ""},
        {"embedded_bitstream_frame()", 0, "02 04 FF FF BD B3"},
        {"skip_embedded_bitstream_frame(1)", 0, ""},
        {"cpu_read_register(embedded_bitstream_frame)", 0, "0A 05 " + Hex(model.Bytes(2))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.statement, c.result), c.bytes) << c.statement;
}

TEST_F(EmbeddedStatementTest, FrameCursorsAndTheMaskModel)
{
    XfpCodecPeer::AddLogical(f.codec, "__VERIFYID__", false);
    // With a mask model attached, reading a frame gives command 0E with one length, the model's
    // bytes and then the mask's bytes of the same frame.
    XfpCodecPeer::Attach(f.codec, &model, &mask);
    EXPECT_EQ(Run("skip_embedded_bitstream_frame(2)", 0), "");
    EXPECT_EQ(Run("cpu_read_register(embedded_bitstream_frame)", 0),
              "0E 05 " + Hex(model.Bytes(2)) + " " + Hex(mask.Bytes(2)));
    // The cursor stands at 3 after the read and moves to 8, behind the last frame. The move
    // succeeds; the error -961 comes with the next statement that starts from there, even if that
    // is just another skip.
    EXPECT_EQ(Run("skip_embedded_bitstream_frame(5)", 0), "") << "the cursor may pass the end";
    EXPECT_EQ(Run("embedded_bitstream_frame()", -961), "");
    EXPECT_EQ(Run("skip_embedded_bitstream_frame(1)", -961), "");
    EXPECT_NE(f.LogText().find("XFP Error: bitstream model \"embedded_bitstream_frame\" out of bounds.\n"),
              std::string::npos);

    XfpCodecPeer::Attach(f.codec, nullptr, nullptr);
    EXPECT_EQ(Run("cpu_bitstream_data()", -961), "") << "no model attached";
    // Now the argument P is ignored and the content of __FLIP_IDCODE__ is sent.
    XfpCodecPeer::SetLogical(f.codec, "__VERIFYID__", true);
    EXPECT_EQ(Run("cpu_read_register(P)", 0), "0A 04 E6 A2 C4 80");
}

TEST_F(EmbeddedStatementTest, FrameCommentsWhenCommentsAreOn)
{
    XfpCodecPeer::Attach(f.codec, &model, nullptr);
    XfpCodecPeer::SetComments(f.codec, true);
    // A comment is command 01 with a length and the text, placed in front of the command it
    // describes: 1C is 28, the number of characters in "SET_PIN CPU_PROG_PIN CPU_LOW".
    EXPECT_EQ(Run("cpu_set_pin(CPU_PROG_PIN, CPU_LOW)", 0),
              "01 1C " + Hex(std::string("SET_PIN CPU_PROG_PIN CPU_LOW")) + " 05 50 00");
    // Skipping sends nothing, so it has no comment either. It moves the cursor to frame 2, whose
    // name appears in the next comment.
    EXPECT_EQ(Run("skip_embedded_bitstream_frame(2)", 0), "");
    const std::string out = Run("embedded_bitstream_frame()", 0);
    const std::string comment = "01 0C " + Hex(std::string("Data Frame 0"));
    // Just the start is compared, since the frame's own command and data follow the comment.
    EXPECT_EQ(out.substr(0, comment.size()), comment);
    EXPECT_EQ(Run("add_embedded_bitstream_frame(P, 0, Header)", 0), "01 06 " + Hex(std::string("Header")) + " 02 02 01 02");
}

TEST(EmbeddedSerialTest, SerialDataInPieces)
{
    ScriptFixture f;
    ASSERT_EQ(f.Load(Script("<Parameter>BYTE X = 1;</Parameter>")), 0);
    XfpCodecPeer::InitPins(f.codec);
    struct Case {
        std::size_t size;
        std::vector<long> pieces;
    };
    // The first piece takes up to 65535 bytes and each later one up to 65534: 200000 - 65535 - 2 *
    // 65534 leaves 3397. Exactly 65535 bytes must fit in one piece, with no empty piece after it.
    const Case cases[] = {{200000, {65535, 65534, 65534, 3397}}, {65535, {65535}}, {10, {10}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        TestModel model;
        model.frames.push_back({"Data Frame", 0, {{"Data", Bytes(c.size, 0x5A)}}});
        XfpCodecPeer::Attach(f.codec, &model, nullptr);
        XfpCodecPeer::ClearImage(f.codec);
        ASSERT_EQ(XfpCodecPeer::Execute(f.codec, "cpu_serial_bitstream_data()"), 0);
        // The image comes straight from one statement, without the parts that the generator puts
        // around it, so it has to be sealed before the decoder can read it.
        const Bytes image = xfptest::SealStream(f.codec.GetDataImage());
        std::vector<xfptest::DecodedCommand> commands;
        std::string error;
        xfptest::StreamDecoder decoder(image, {});
        ASSERT_TRUE(decoder.Decode(commands, error)) << error;
        std::vector<long> pieces;
        for (const auto& cmd : commands)
            if (cmd.op == 0x0D)
                pieces.push_back(cmd.number);
        // Comparing the list of lengths checks the number of pieces and their order as well as the
        // total.
        EXPECT_EQ(pieces, c.pieces);
    }
}

TEST(EmbeddedSupportTest, OneChainOfOneDeviceWithAScript)
{
    struct Case {
        const char* name;
        int devices;
        const char* script;
        const char* file;
        bool expected;
    };
    // Each refused case differs from the supported one in a single point. "noop" in lower case
    // shows that the marker for a family without a script is recognised whatever its case.
    const Case cases[] = {{"supported", 1, "Rovip.xfp", "design.bit", true},
                          {"two devices", 2, "Rovip.xfp", "design.bit", false},
                          {"no script", 1, "", "design.bit", false},
                          {"script NOOP", 1, "noop", "design.bit", false},
                          {"no data file", 1, "Rovip.xfp", "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Project and device list are declared before the codec and so outlive it, which matters
        // if the codec keeps references to them.
        XcfProject project;
        XcfChain* chain = project.NewChain();
        for (int i = 0; i < c.devices; ++i) {
            XcfChainDev* d = chain->NewDevice();
            d->SetFamily("Rovip");
            d->SetFile(c.file);
        }
        DeviceList database;
        FamilyList* family = database.NewFamily();
        family->SetName("Rovip");
        // The script belongs to the family record, not to the device in the chain; the two are
        // linked by the name "Rovip", which must be equal on both sides.
        family->SetXFPFile(c.script);
        XfpCodec codec;
        // Without a project and a device list the answer is false, so the query may be made before
        // either has been set.
        EXPECT_FALSE(codec.IsEmbeddedBitstreamSupported());
        codec.SetXCF(project);
        codec.SetDeviceList(database);
        EXPECT_EQ(codec.IsEmbeddedBitstreamSupported(), c.expected);
    }
}

} // namespace
