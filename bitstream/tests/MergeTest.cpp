#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/BLog.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPObjectFactory.h"
#include "bitstream/tests/BitstreamTestSupport.h"
#include "bitstream/templates/XFPTemplateCipherConfig.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"

namespace {

using Bytes = std::vector<unsigned char>;
using modeltest::Device;
using modeltest::TestLog;

// The helpers behind the merge operations.
class MergeProbe : public XFPObjectFactory {
public:
    using XFPObjectFactory::MergeBitstreamHelper;
};

// A bitstream file of the device; control register 0 with bit 14 set and
// bit 15 clear.
std::string Bitstream(const char* device, const TestLog& log, const std::string& name, unsigned seed)
{
    auto data = modeltest::FuseDataFor(Device(device), seed);
    Bytes reg = modeltest::FieldRows(*data, "Control_Register_0_TDI").front();
    reg[2] = static_cast<unsigned char>((reg[2] | 0x40) & ~0x80);
    data->DeleteDataField("Control_Register_0_TDI");
    modeltest::AddField(*data, "Control_Register_0_TDI", 32, {reg});
    const std::string out = log.Dir().Path(name);
    EXPECT_EQ(XFPObjectFactory::GenerateBitstreamFile(Device(device), *data, log.Name(), "Bitstream Binary", out.c_str(),
                                                      "1.0", "Program", false, eCompressLeave, eSecureLeave,
                                                      eIgnoreIDLeave, nullptr, nullptr),
              0);
    return out;
}

TEST(Merge, DaisyChainBitsOfRovip2Devices)
{
    TestLog log;
    std::vector<std::string> files;
    std::vector<DeviceInfo*> devices;
    for (unsigned i = 0; i < 3; ++i) {
        files.push_back(Bitstream("RV2-8", log, "m" + std::to_string(i) + ".bit", 30 + i));
        devices.push_back(&Device("RV2-8"));
    }
    std::vector<XFPBitstreamModel> models;
    ASSERT_EQ(MergeProbe::MergeBitstreamHelper(devices, files, log.Name(), models, "20 MHz", false, nullptr, 2, nullptr), 0)
        << log.Text();
    ASSERT_EQ(models.size(), 3u);
    // RV2-8: DONE bit at row 1, column 3 (128-bit rows: no fill).
    for (std::size_t i = 0; i < models.size(); ++i) {
        SCOPED_TRACE(i);
        const XFPFrameComponentModel* reg = models[i].GetComponent("Control Register 0 Frame", "Control Register 0", false);
        const XFPFrameComponentModel* done = models[i].GetFuseDataFrame(1)->GetComponent("Data", false);
        const bool last = i + 1 == models.size();
        EXPECT_FALSE(reg->IsBitSet(14) && !last);
        EXPECT_EQ(reg->IsBitSet(15), !last);
        EXPECT_EQ(done->IsBitSet(3), !last);
        // The recalculated CRCs hold: the bytes parse again.
        BLog blog(log.Name(), "a");
        XFPBitstreamModel again;
        EXPECT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(again, Device("RV2-8"), blog, modeltest::ModelBytes(models[i])), 0);
    }
    std::string frequency;
    models[0].GetFrequency(frequency);
    EXPECT_EQ(frequency, "20 MHz");
    EXPECT_TRUE(log.Contains("Set bit 14 of Control Register 0 to 0.\n"));
    EXPECT_TRUE(log.Contains("Set bit 15 of Control Register 0 to 1.\n"));
}

TEST(Merge, RefusalsOfInputsAndKeys)
{
    TestLog log;
    const std::string plain = Bitstream("RV2-8", log, "p.bit", 3);
    // An encrypted input.
    auto data = modeltest::FuseDataFor(Device("RV2-8"), 4);
    BLog blog(log.Name(), "a");
    XFPBitstreamModel model;
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, Device("RV2-8"), blog, *data), 0);
    const std::string encrypted = log.Dir().Path("e.bit");
    std::vector<DeviceInfo*> devices = {&Device("RV2-8"), &Device("RV2-8")};
    std::vector<XFPBitstreamModel> models;
    std::vector<CEncryptionKeyMode> shortKey = {CEncryptionKeyMode(Bytes(15, 1), eConfigJTAG)};
    EXPECT_EQ(MergeProbe::MergeBitstreamHelper(devices, {plain, plain}, log.Name(), models, nullptr, false, &shortKey, 2,
                                               nullptr),
              -1);
    EXPECT_TRUE(log.Contains("must hold 16 bytes.\n"));
    models.clear();
    std::vector<CEncryptionKeyMode> oneKey = {CEncryptionKeyMode(Bytes(16, 1), eConfigJTAG)};
    EXPECT_EQ(MergeProbe::MergeBitstreamHelper(devices, {plain, plain}, log.Name(), models, nullptr, false, &oneKey, 2,
                                               nullptr),
              -1);
    EXPECT_TRUE(log.Contains("Merge Error: no encryption key for bitstream '" + plain + "' .\n"));
    models.clear();
    EXPECT_EQ(MergeProbe::MergeBitstreamHelper(devices, {plain, log.Dir().Path("none.bit")}, log.Name(), models, nullptr,
                                               false, nullptr, 2, nullptr),
              XFPObjectFactory::kErrMergeInput);
    // Two keys: both models come out encrypted.
    models.clear();
    std::vector<CEncryptionKeyMode> keys = {oneKey[0], oneKey[0]};
    ASSERT_EQ(MergeProbe::MergeBitstreamHelper(devices, {plain, plain}, log.Name(), models, nullptr, false, &keys, 2,
                                               nullptr),
              0);
    EXPECT_TRUE(models[0].IsEncrypted() && models[1].IsEncrypted());

    // An encrypted bitstream (a file of a header without a CRC line and the
    // encrypted bytes) cannot be merged.
    ASSERT_EQ(model.Encrypt(Bytes(16, 2), eConfigJTAG), 0);
    std::vector<unsigned char> bytes;
    model.ConvertModelToVector(bytes, false);
    Bytes file = {0x00, 0xFF};
    file.insert(file.end(), bytes.begin(), bytes.end());
    modeltest::WriteBytes(encrypted, file);
    models.clear();
    EXPECT_EQ(MergeProbe::MergeBitstreamHelper(devices, {plain, encrypted}, log.Name(), models, nullptr, false, nullptr, 2,
                                               nullptr),
              -1);
    EXPECT_TRUE(log.Contains("Encrypted bitstream " + encrypted + " cannot be merged.\n"));
}

// A NARV bitstream file of 2 header bytes, 32 bytes of frames and k data
// frames of 11 bytes (FPGA rows of 64 bits), or with ram set of 1155 bytes.
std::string NarvFile(const TestLog& log, const std::string& name, int frames, bool ram = false)
{
    Bytes file = {0x00, 0xFF, 0xFF, 0xF2, 0x00, 0x00, 0x00, 0xFF};
    Bytes id = {0x5F, 0xFF, 1, 2, 3, 4, 5, 0x00, 0xD0, 0x50};
    unsigned char sum = 0;
    for (unsigned char b : id)
        sum ^= b;
    file.insert(file.end(), id.begin(), id.end());
    if (ram)
        file.insert(file.end(), {sum, 0xFF, 0xF1, 0xFF, 0x01, 0x01, 0xFF});
    else
        file.insert(file.end(), {sum, 0xFF, 0xF2, 0xFF, 0x01, 0x02, 0x03, 0xFF});
    for (int i = 0; i < frames; ++i) {
        if (ram) {
            file.push_back(0x40);
            file.insert(file.end(), 1152, 0x00);
            file.insert(file.end(), {0x40, 0xFF});
        } else {
            file.insert(file.end(), {0x40, 1, 2, 3, 4, 5, 6, 7, 8});
            file.insert(file.end(), {static_cast<unsigned char>(0x40 ^ 8), 0xFF});
        }
    }
    // The closing post amble: one more header byte in an FPGA section.
    if (ram)
        file.insert(file.end(), {0x3F, 0xAA, 0xBB, 0xFF, 0xFF, 0xFF, 0xFF});
    else
        file.insert(file.end(), {0x3F, 0x00, 0xAA, 0xBB, 0xFF, 0xFF, 0xFF, 0xFF});
    const std::string path = log.Dir().Path(name);
    modeltest::WriteBytes(path, file);
    return path;
}

TEST(Merge, NarvHeadersCarryTheTotalLength)
{
    TestLog log;
    // Two bitstreams of 10,000 bytes each: 160,000 bits in all.
    const std::string a = NarvFile(log, "a.bit", 906);
    const std::string b = NarvFile(log, "b.bit", 906);
    ASSERT_EQ(modeltest::ReadBytes(a).size(), 10000u);
    std::vector<DeviceInfo*> devices = {&Device("NV-64"), &Device("NV-64")};
    std::vector<XFPBitstreamModel> models;
    ASSERT_EQ(MergeProbe::MergeBitstreamHelper(devices, {a, b}, log.Name(), models, nullptr, true, nullptr, 1, nullptr), 0)
        << log.Text();
    EXPECT_EQ(models[0].GetComponent("Header Frame", "Preamble", true)->GetData(), (Bytes{0xF2}));
    EXPECT_EQ(models[0].GetComponent("Header Frame", "Bitstream Length", true)->GetData(), (Bytes{0x02, 0x71, 0x00}));
    EXPECT_TRUE(models[1].GetFrame("Header Frame")->IsNOOP());
    EXPECT_EQ(models[1].GetVerbatimComment(), Bytes(2, 0xFF));

    // Past 16,777,215 bits the length takes four bytes and the bitstream
    // grows by those 8 bits.
    const std::string big1 = NarvFile(log, "c.bit", 910, true);
    const std::string big2 = NarvFile(log, "d.bit", 910, true);
    models.clear();
    ASSERT_EQ(MergeProbe::MergeBitstreamHelper(devices, {big1, big2}, log.Name(), models, nullptr, false, nullptr, 3, nullptr),
              0)
        << log.Text();
    const unsigned long long total = 8ull * (modeltest::ReadBytes(big1).size() - 2) * 2 + 8;
    const Bytes length = {static_cast<unsigned char>(total >> 24), static_cast<unsigned char>(total >> 16),
                          static_cast<unsigned char>(total >> 8), static_cast<unsigned char>(total)};
    EXPECT_EQ(models[0].GetComponent("Header Frame", "Preamble", true)->GetData(), (Bytes{0xF4}));
    EXPECT_EQ(models[0].GetComponent("Header Frame", "Bitstream Length", true)->GetData(), length);
    // The second header of the run (the flag off) gets the total again,
    // which its own fourth byte has made 8 bits longer.
    const unsigned long long second = total + 8;
    EXPECT_EQ(models[1].GetComponent("Header Frame", "Bitstream Length", true)->GetData(),
              (Bytes{static_cast<unsigned char>(second >> 24), static_cast<unsigned char>(second >> 16),
                     static_cast<unsigned char>(second >> 8), static_cast<unsigned char>(second)}));
    EXPECT_TRUE(models[0].GetVerbatimComment().empty());
}

// The bytes the compressed body of a Vondra model stands for: 0 is 0x00,
// 10xxxx the byte of a code, 11 and eight bits the byte itself.
Bytes VondraBody(const XFPBitstreamModel& model)
{
    std::map<int, unsigned char> table = {
        {0x20, 0x01}, {0x21, 0x02}, {0x22, 0x04}, {0x23, 0x08}, {0x24, 0x10}, {0x25, 0x20}, {0x26, 0x40}, {0x27, 0x80},
        {0x28, 0x6C}, {0x29, 0x24}, {0x2A, 0x11}, {0x2B, 0x0C}, {0x2C, 0x60}, {0x2D, 0xA0}, {0x2E, 0x05}, {0x2F, 0xFF}};
    const Bytes codes = model.GetComponent("Verify ID Frame", "Compression Codes", false)->GetData();
    if (std::all_of(codes.begin(), codes.end(), [](unsigned char c) { return c != 0; }))
        for (std::size_t i = 0; i < codes.size(); ++i)
            table[0x2B + static_cast<int>(i)] = codes[i];
    std::vector<int> bits;
    for (const auto& f : model.GetFrameModel())
        for (const auto& c : f->GetComponentModel())
            if (c->GetComponentName() == std::string("Compress Data"))
                for (unsigned char b : c->GetData())
                    for (int k = 7; k >= 0; --k)
                        bits.push_back((b >> k) & 1);
    Bytes out;
    auto take = [&](std::size_t& at, int n) {
        int v = 0;
        for (int k = 0; k < n && at < bits.size(); ++k)
            v = v << 1 | bits[at++];
        return v;
    };
    for (std::size_t at = 0; at < bits.size();) {
        if (bits[at++] == 0)
            out.push_back(0x00);
        else if (take(at, 1) == 0)
            out.push_back(table[0x20 | take(at, 4)]);
        else
            out.push_back(static_cast<unsigned char>(take(at, 8)));
    }
    return out;
}

// Compressed Vondra bitstreams are merged expanded, and the chain then
// becomes one compressed bitstream whose body carries the others, file
// headers included, behind the first one's frames.
TEST(Merge, CompressedVondraBitstreamsBecomeOneCompressedBitstream)
{
    TestLog log;
    BLog blog(log.Name(), "a");
    std::vector<std::string> files;
    std::vector<Bytes> plains;
    for (unsigned seed : {1u, 2u}) {
        plains.push_back(modeltest::VondraStream(modeltest::StructuredRows(12, 64, seed)));
        XFPBitstreamModel m;
        ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(m, Device("VD-64"), blog, plains.back()), 0);
        ASSERT_EQ(m.Compress(eCompressOn, true), 0) << log.Text();
        Bytes file = {0x00, 0xFF};
        const Bytes body = modeltest::ModelBytes(m);
        file.insert(file.end(), body.begin(), body.end());
        files.push_back(log.Dir().Path("v" + std::to_string(seed) + ".bit"));
        modeltest::WriteBytes(files.back(), file);
    }
    std::vector<DeviceInfo*> devices = {&Device("VD-64"), &Device("VD-64")};
    std::vector<XFPBitstreamModel> models;
    ASSERT_EQ(MergeProbe::MergeBitstreamHelper(devices, files, log.Name(), models, nullptr, false, nullptr, 2, nullptr),
              0)
        << log.Text();
    for (const std::string& f : files)
        EXPECT_TRUE(log.Contains("Forced decompression of compression bitstream " + f + ".\n")) << log.Text();
    ASSERT_EQ(models.size(), 1u);
    EXPECT_TRUE(models[0].IsCompressed());
    // Behind the header and verify-ID frames (18 bytes) the first body, then
    // the second file: its two header bytes (read as 0xFF), its header frame
    // with the chain's length, and its body.
    const Bytes body = VondraBody(models[0]);
    const Bytes firstBody(plains[0].begin() + 18, plains[0].end());
    const Bytes secondBody(plains[1].begin() + 6, plains[1].end());
    ASSERT_GE(body.size(), firstBody.size() + 8 + secondBody.size());
    EXPECT_TRUE(std::equal(firstBody.begin(), firstBody.end(), body.begin()));
    const auto second = body.begin() + static_cast<long>(firstBody.size());
    EXPECT_EQ(Bytes(second, second + 2), (Bytes{0xFF, 0xFF}));
    EXPECT_TRUE(std::equal(secondBody.begin(), secondBody.end(), second + 8));
}

TEST(Merge, FilesWithoutADeviceKeepTheirData)
{
    TestLog log;
    const std::string rovip = Bitstream("RV-8", log, "r.bit", 2);
    const std::string other = log.Dir().Path("o.bit");
    modeltest::WriteBytes(other, {0x00, 0x41, 0x42, 0xFF, 0x10, 0x20, 0x30});
    std::vector<DeviceInfo*> devices = {nullptr, &Device("RV-8")};
    std::vector<XFPBitstreamModel> models;
    ASSERT_EQ(MergeProbe::MergeBitstreamHelper(devices, {other, rovip}, log.Name(), models, nullptr, false, nullptr, 1,
                                               nullptr),
              0)
        << log.Text();
    Bytes bytes;
    models[0].ConvertModelToVector(bytes, true);
    EXPECT_EQ(bytes, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x20, 0x30}));
    // The last device of the chain waits for the others: its DONE bit and
    // bit 15 clear.
    EXPECT_FALSE(models[1].GetComponent("Control Register 0 Frame", "Control Register 0", false)->IsBitSet(15));
}

TEST(Merge, ArgumentChecksComeFirst)
{
    TestLog log;
    std::vector<DeviceInfo*> devices = {&Device("RV-8")};
    EXPECT_EQ(XFPObjectFactory::MergeBitstream(devices, {"x.bit"}, log.Name(), log.Dir().Path("o.hex").c_str(), nullptr,
                                               "Intel Hex", true, false, nullptr, nullptr),
              XFPObjectFactory::kErrMergeSize);
    EXPECT_TRUE(log.Contains("Merge Error: invalid merge size of '1' detected.\n"));
    const std::vector<std::string> nine(9, log.Dir().Path("p.hex"));
    EXPECT_EQ(XFPObjectFactory::CascadeBitstream(Device("RV-8"), "x.bit", log.Name(), nine, "Intel Hex", true),
              XFPObjectFactory::kErrCascadeSize);
    EXPECT_TRUE(log.Contains("Cascade Error: invalid cascade size of '9' detected.\n"));
    EXPECT_FALSE(std::filesystem::exists(log.Dir().Path("p.hex")));
    EXPECT_EQ(XFPObjectFactory::CascadeBitstream(Device("RV-8"), "x.bit", log.Dir().Path("no/log").c_str(), nine,
                                                 "Intel Hex", true),
              XFPObjectFactory::kErrLog);
    const std::vector<std::string> bad = {log.Dir().Path("a.hex"), log.Dir().Path("no/b.hex")};
    EXPECT_EQ(XFPObjectFactory::CascadeBitstream(Device("RV-8"), "x.bit", log.Name(), bad, "Intel Hex", true),
              XFPObjectFactory::kErrCascadeOutput);
    EXPECT_EQ(XFPObjectFactory::MergeSplitBitstream(devices, {"a", "b"}, log.Name(), log.Dir().Path("o.hex").c_str(), 1,
                                                    nullptr, "Bitstream Binary", true, false, nullptr, nullptr, nullptr),
              XFPObjectFactory::kErrSplitFormat);
    EXPECT_TRUE(log.Contains("Merge-Split Error: Bitstream Binary is an unsupported format.\n"));
}

} // namespace
