// Embedded bitstreams generated from the bitstream models of the family
// templates, decoded as the loader on the microprocessor reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "base/BLog.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPObjectFactory.h"
#include "bitstream/tests/BitstreamTestSupport.h"
#include "bitstream/tests/EmbeddedTestSupport.h"
#include "bitstream/tests/XfpCodecPeer.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"

namespace {

using Bytes = std::vector<unsigned char>;
using modeltest::Device;
using modeltest::TestLog;
using xfptest::DecodedCommand;
using xfptest::ScriptFixture;

std::string RovipScript()
{
    return std::string(TARKON_SOURCE_DIR) + "/bitstream/tests/data/rovip_cpu.xfp";
}

// Joins each frame's components in order into one byte string. The result is a copy, so a list
// taken before generation can be compared with one taken afterwards to detect a changed model.
std::vector<Bytes> FrameBytes(const XFPBitstreamModel& model)
{
    std::vector<Bytes> frames;
    for (const auto& frame : model.GetFrameModel()) {
        Bytes bytes;
        for (const auto& component : frame->GetComponentModel())
            bytes.insert(bytes.end(), component->GetData().begin(), component->GetData().end());
        frames.push_back(bytes);
    }
    return frames;
}

// The frames the verify pass reads: the model's, with the read-increment
// frame (command 0x01, the row count behind 0x80) in front of its padding
// frame, or last.
std::vector<Bytes> WithReadIncrement(const XFPBitstreamModel& model, const DeviceInfo& device)
{
    std::vector<Bytes> frames = FrameBytes(model);
    // A row count of 0x1234 gives 01 80 12 34: the first cast keeps the high byte of the 16-bit
    // count, the second cuts off all but the low one.
    const Bytes increment = {0x01, 0x80, static_cast<unsigned char>(device.GetAddressLength() >> 8),
                             static_cast<unsigned char>(device.GetAddressLength())};
    // Stays at the end of the list when no padding frame is found. Otherwise the index found in
    // the model also fits the list, because FrameBytes keeps the model's frame order.
    std::size_t at = frames.size();
    for (int i = 0; i < model.GetFrameCount(); ++i) {
        if (std::string(model.GetFrame(i)->GetFrameName()) == "Padding Frame") {
            at = static_cast<std::size_t>(i);
            break;
        }
    }
    frames.insert(frames.begin() + static_cast<std::ptrdiff_t>(at), increment);
    return frames;
}

// A "Program" model of the device from fuse data, and a read-back model
// (a second "Program" model where the family has no read-back template).
struct Models {
    // Must be declared before blog, whose initializer uses this member's file name; members are
    // initialized in order of declaration.
    TestLog log;
    BLog blog{log.Name(), "a"};
    XFPBitstreamModel program, verify;

    // The two models come from separate fuse data, so frames taken from the wrong one show up
    // wherever the data differ. The checks are EXPECT_ because a constructor can't use the fatal
    // ASSERT_ forms, which return from the function.
    explicit Models(DeviceInfo& device)
    {
        auto data = modeltest::FuseDataFor(device, 1), readBack = modeltest::FuseDataFor(device, 2);
        EXPECT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(program, device, blog, *data), 0) << log.Text();
        // A non-zero result is no test failure here: verify is then filled through the
        // configuration template, and that call has to succeed.
        if (XFPObjectFactory::CreateReadBackBitstreamModel(verify, device, blog, *readBack) != 0) {
            EXPECT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(verify, device, blog, *readBack), 0);
        }
    }
};

// The defaults ask for an uncompressed binary stream of operation 0. The model pointers are
// borrowed and null means that no such model is passed.
struct Generation {
    std::string format = "Binary";
    int operation = 0;
    bool compress = false;
    XFPBitstreamModel* verify = nullptr;
    XFPBitstreamModel* mask = nullptr;
};

// Comments are switched on and the bit order is kept. The comment commands don't disturb the
// tests, which pick commands by their code.
int Generate(ScriptFixture& f, XFPBitstreamModel& model, const std::string& file, const Generation& g)
{
    return f.codec.GenerateEmbeddedBitstream(model, file.c_str(), true, g.format.c_str(), "Tarkon test", true,
                                             "DEVICE", {}, false, false, g.operation, g.verify, g.mask, "2.0.0",
                                             g.compress);
}

// Uses EXPECT_TRUE since ASSERT_ needs a function returning void. After a decoding error the
// caller still gets whatever was collected, so it has to check the list before using its last
// element.
std::vector<DecodedCommand> Decode(const Bytes& image, bool readRegisterRaw)
{
    xfptest::DecodeOptions options;
    options.readRegisterRaw = readRegisterRaw;
    std::vector<DecodedCommand> commands;
    std::string error;
    xfptest::StreamDecoder decoder(image, options);
    EXPECT_TRUE(decoder.Decode(commands, error)) << error;
    return commands;
}

// Selects by command code and keeps stream order. The codes used below are 0x02 for frames, 0x0A
// for register reads, 0x0C for the compression mark and 0x0D for serial data.
std::vector<Bytes> DataOf(const std::vector<DecodedCommand>& commands, unsigned char op)
{
    std::vector<Bytes> out;
    for (const DecodedCommand& c : commands)
        if (c.op == op)
            out.push_back(c.data);
    return out;
}

using Param = std::tuple<const char*, int, bool>;

// The parameters are the template name, the operation code and the compression flag.
class TemplateModelGeneration : public ::testing::TestWithParam<Param> {};

TEST_P(TemplateModelGeneration, StreamHoldsTheModelsFrames)
{
    const auto [name, operation, compress] = GetParam();
    DeviceInfo& device = Device(name);
    Models m(device);
    // Taken before generation, as these lists serve both as the expected stream content and as the
    // proof that the models did not change.
    const std::vector<Bytes> program = FrameBytes(m.program), verify = FrameBytes(m.verify);
    ScriptFixture f;
    ASSERT_EQ(f.LoadFile(RovipScript()), 0) << f.LogText();
    f.codec.AddDeviceInfoParameter(device);

    Generation g;
    g.operation = operation;
    g.compress = compress;
    g.verify = &m.verify;
    const std::string bin = f.dir.File("stream.bin");
    const int rc = Generate(f, m.program, bin, g);
    // The generator works on copies: the caller's models stay as they were.
    EXPECT_EQ(FrameBytes(m.program), program);
    EXPECT_EQ(FrameBytes(m.verify), verify);

    // Operation 4 reads back the program model itself, operation 6 programs and then reads the
    // verify model; the others read no frames.
    const XFPBitstreamModel* read = operation == 4 ? &m.program : operation == 6 ? &m.verify : nullptr;
    if (read != nullptr && read->GetFrame("Control Register 0 Frame") == nullptr) {
        EXPECT_EQ(rc, XfpCodec::kErrSyntax) << "no frame to put the read-increment frame beside";
        EXPECT_FALSE(std::filesystem::exists(bin));
        return;
    }
    ASSERT_EQ(rc, 0) << f.LogText();
    const Bytes image = xfptest::ReadBytes(bin);
    const std::vector<DecodedCommand> commands = Decode(image, operation == 3);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back().op, 0x04);
    EXPECT_EQ(DataOf(commands, 0x0C).size(), compress ? 1u : 0u);

    const bool programs = operation == 0 || operation == 2 || operation == 5 || operation == 6 || operation == 8;
    const std::vector<Bytes> frames = DataOf(commands, 0x02);
    if (programs) {
        // The extra frame is the synchronisation frame, which the script sends ahead of the
        // model's own.
        ASSERT_EQ(frames.size(), program.size() + 1);
        EXPECT_EQ(xfptest::Hex(frames[0]), "AA 99 55 66 20 00 00 00");
        EXPECT_EQ(std::vector<Bytes>(frames.begin() + 1, frames.end()), program);
    } else {
        EXPECT_TRUE(frames.empty());
    }
    const std::vector<Bytes> reads = DataOf(commands, 0x0A);
    if (read != nullptr) {
        // The script skips two frames and reads one per row.
        const std::vector<Bytes> expected = WithReadIncrement(*read, device);
        // Row r is entry 2 + r of the expected list. Entries in front of the inserted frame keep
        // their index, those behind it move up by one.
        ASSERT_EQ(reads.size(), device.GetAddressLength());
        for (std::size_t r = 0; r < reads.size(); ++r)
            EXPECT_EQ(reads[r], expected[2 + r]) << "row " << r;
    } else if (operation == 3) {
        ASSERT_EQ(reads.size(), 1u);
    } else {
        EXPECT_TRUE(reads.empty());
    }
    // Serial data may be split over several commands, so the pieces are joined before comparing.
    // Outside operation 7 both sides stay empty, and the one comparison also proves that no serial
    // data was sent.
    Bytes serial, all;
    for (const Bytes& piece : DataOf(commands, 0x0D))
        serial.insert(serial.end(), piece.begin(), piece.end());
    if (operation == 7) {
        for (const Bytes& frame : program)
            all.insert(all.end(), frame.begin(), frame.end());
    }
    EXPECT_EQ(serial, all);

    // The binary checks above have already run at this point; skipping drops just the comparison
    // with the Intel form.
    if (!xfptest::HaveTool("srec_cat"))
        GTEST_SKIP() << "srec_cat is not installed";
    // A new fixture gives the second run a codec in its starting state. The models can be used
    // again because generation left them unchanged.
    ScriptFixture again;
    ASSERT_EQ(again.LoadFile(RovipScript()), 0);
    again.codec.AddDeviceInfoParameter(device);
    g.format = "Intel Hex";
    const std::string hex = again.dir.File("stream.hex");
    ASSERT_EQ(Generate(again, m.program, hex, g), 0) << again.LogText();
    ASSERT_EQ(xfptest::RunTool({"srec_cat", hex, "-intel", "-o", hex + ".bin", "-binary"}), 0);
    EXPECT_EQ(xfptest::ReadBytes(hex + ".bin"), image) << "the Intel form holds the binary form";
}

// Range(0, 9) excludes its end, so operations 0 to 8 run: 7 templates, 9 operations and 2
// compression settings make 126 tests.
INSTANTIATE_TEST_SUITE_P(Templates, TemplateModelGeneration,
                         ::testing::Combine(::testing::Values("RV-8", "RV2-8", "RV3-16", "FK-8", "DN2-4", "RB-48",
                                                              "GL-64"),
                                            ::testing::Range(0, 9), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<Param>& info) {
                             // Test names may not contain a dash, so RV2-8 with operation 4 and
                             // compression becomes RV2_8_op4_compressed.
                             std::string name = std::get<0>(info.param);
                             for (char& c : name)
                                 c = c == '-' ? '_' : c;
                             return name + "_op" + std::to_string(std::get<1>(info.param)) +
                                    (std::get<2>(info.param) ? "_compressed" : "");
                         });

TEST(EmbeddedFromModel, AnEncryptedModelIsBlankedInTheStreamOnly)
{
    DeviceInfo& device = Device("RV2-8");
    Models m(device);
    const Bytes key = {0x2B, 0x7E, 0x15, 0x16, 0x28, 0xAE, 0xD2, 0xA6, 0xAB, 0xF7, 0x15, 0x88, 0x09, 0xCF, 0x4F, 0x3C};
    ASSERT_EQ(m.program.Encrypt(key, eConfigJTAG), 0) << m.log.Text();
    const XFPFrameComponentModel* preamble = m.program.GetComponent("Header Frame", "Encrypted Preamble", false);
    ASSERT_NE(preamble, nullptr);
    const Bytes preambleBytes = preamble->GetData();
    // A preamble that was already all 0xFF would make the blanking invisible and the test
    // meaningless.
    ASSERT_NE(preambleBytes, Bytes(preambleBytes.size(), 0xFF));
    const std::vector<Bytes> program = FrameBytes(m.program);

    ScriptFixture f;
    ASSERT_EQ(f.LoadFile(RovipScript()), 0);
    f.codec.AddDeviceInfoParameter(device);
    const std::string bin = f.dir.File("encrypted.bin");
    ASSERT_EQ(Generate(f, m.program, bin, {}), 0) << f.LogText();
    EXPECT_EQ(m.program.GetComponent("Header Frame", "Encrypted Preamble", false)->GetData(), preambleBytes);

    const std::vector<Bytes> frames = DataOf(Decode(xfptest::ReadBytes(bin), false), 0x02);
    // The synchronisation frame, the script's frame for encrypted streams,
    // then the model's frames with the preamble's bytes as 0xFF.
    ASSERT_EQ(frames.size(), program.size() + 2);
    EXPECT_EQ(xfptest::Hex(frames[1]), "20 00 00 00");
    std::vector<Bytes> blanked = program;
    // Finds the preamble's offset in the first frame. If it isn't there, search returns the end,
    // the offset equals the frame size and the next check stops the test before the fill.
    const std::size_t at = std::search(program[0].begin(), program[0].end(), preambleBytes.begin(), preambleBytes.end()) -
                           program[0].begin();
    ASSERT_LT(at, program[0].size());
    std::fill_n(blanked[0].begin() + static_cast<std::ptrdiff_t>(at), preambleBytes.size(), 0xFF);
    EXPECT_EQ(std::vector<Bytes>(frames.begin() + 2, frames.end()), blanked);
}

TEST(EmbeddedFromModel, AMaskModelVerifiesEveryRow)
{
    DeviceInfo& device = Device("RV-8");
    Models m(device);
    XFPBitstreamModel mask(m.program);
    // Frame 2 is the first row, as two frames come before the rows. The change makes the mask
    // differ from the model it was copied from, so a mix-up of the two would show.
    mask.GetFrame(2)->GetComponent(0)->SetData(0x5A, 0);
    const std::vector<Bytes> maskFrames = FrameBytes(mask);
    ScriptFixture f;
    ASSERT_EQ(f.LoadFile(RovipScript()), 0);
    f.codec.AddDeviceInfoParameter(device);
    Generation g;
    g.operation = 4;
    g.mask = &mask;
    const std::string bin = f.dir.File("mask.bin");
    ASSERT_EQ(Generate(f, m.program, bin, g), 0) << f.LogText();
    EXPECT_EQ(FrameBytes(mask), maskFrames);

    std::vector<DecodedCommand> verifies;
    // With a mask attached, a row is sent as command 0x0E, which carries the expected data and the
    // mask together, in place of the plain read 0x0A.
    for (const DecodedCommand& c : Decode(xfptest::ReadBytes(bin), false))
        if (c.op == 0x0E)
            verifies.push_back(c);
    ASSERT_EQ(verifies.size(), device.GetAddressLength());
    const std::vector<Bytes> program = FrameBytes(m.program);
    for (std::size_t r = 0; r < verifies.size(); ++r) {
        EXPECT_EQ(verifies[r].data, program[2 + r]) << "row " << r;
        EXPECT_EQ(verifies[r].mask, maskFrames[2 + r]) << "row " << r;
    }
}

} // namespace
