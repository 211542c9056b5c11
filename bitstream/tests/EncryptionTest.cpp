#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/BLog.h"
#include "base/BObject.h"
#include "bitstream/CAES.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPGenerateFile.h"
#include "bitstream/XFPHeader.h"
#include "bitstream/XFPNames.h"
#include "bitstream/XFPObjectFactory.h"
#include "bitstream/tests/BitstreamTestSupport.h"
#include "bitstream/templates/XFPTemplateCipherConfig.h"
#include "bitstream/templates/XFPTemplateDunor2Config.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"

namespace {

using Bytes = std::vector<unsigned char>;
using modeltest::Device;
using modeltest::FieldRows;
using modeltest::TestLog;
using modeltest::Cat;

const Bytes kKey = {0x2B, 0x7E, 0x15, 0x16, 0x28, 0xAE, 0xD2, 0xA6, 0xAB, 0xF7, 0x15, 0x88, 0x09, 0xCF, 0x4F, 0x3C};

struct Layout {
    int gap;
    bool shift;
    int filler;
    int trailer;
    int expansion;
};

// The layout table of the encrypted bitstreams, per family and mode.
Layout LayoutOf(bool rovip3, int mode)
{
    switch (mode) {
    case 1:
    case 2:
    case 5: return {0, true, 3750, 26, 30};
    case 3: return {0, false, 30000, 200, 254};
    case 4: return {64, false, 30000, 200, 254};
    case 6:
    case 7: return {8, true, 3750, 26, 30};
    case 8: return rovip3 ? Layout{8, true, 3750, 26, 30} : Layout{0, false, 0, 0, 0};
    default: return {0, false, 0, 0, 0};
    }
}

bool Contains(const Bytes& haystack, const Bytes& needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// Undoes the layout of an encrypted model: the plain bytes of its blocks.
Bytes Decrypted(const Bytes& stream, const Layout& l, bool rovip3, unsigned char* key)
{
    std::size_t at = 4 + static_cast<std::size_t>(l.filler) + (rovip3 ? 2 + static_cast<std::size_t>(l.expansion) : 0) + 2;
    Bytes region(stream.begin() + static_cast<std::ptrdiff_t>(at), stream.end() - l.trailer);
    Bytes cipher;
    if (l.shift) {
        for (std::size_t i = 0; i + 1 < region.size(); ++i)
            cipher.push_back(static_cast<unsigned char>((region[i] << 1) | (region[i + 1] >> 7)));
    } else {
        EXPECT_EQ(region.front(), 0xFF);
        cipher.assign(region.begin() + 1, region.end());
    }
    Bytes plain;
    CAES aes;
    const std::size_t step = 16 + static_cast<std::size_t>(l.gap);
    EXPECT_EQ(cipher.size() % step, 0u);
    for (std::size_t i = 0; i + 16 <= cipher.size(); i += step) {
        unsigned char block[16];
        aes.decrypt(key, cipher.data() + i, block);
        plain.insert(plain.end(), block, block + 16);
        EXPECT_TRUE(std::all_of(cipher.begin() + static_cast<std::ptrdiff_t>(i + 16),
                                cipher.begin() + static_cast<std::ptrdiff_t>(i + step), [](unsigned char b) { return b == 0xFF; }));
    }
    return plain;
}

TEST(Encryption, EveryModeLaysOutItsBlocksAroundThePlainFrames)
{
    for (const char* name : {"RV2-8", "RV3-16"}) {
        const bool rovip3 = std::string(name) == "RV3-16";
        for (int mode = 0; mode <= 8; ++mode) {
            SCOPED_TRACE(std::string(name) + " mode " + std::to_string(mode));
            TestLog log;
            BLog blog(log.Name(), "a");
            auto data = modeltest::FuseDataFor(Device(name), 21);
            XFPBitstreamModel model;
            ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, Device(name), blog, *data), 0);
            ASSERT_EQ(model.Encrypt(kKey, static_cast<eConfigMode>(mode)), 0) << log.Text();
            EXPECT_TRUE(model.IsEncrypted());
            const Layout l = LayoutOf(rovip3, mode);
            const Bytes stream = modeltest::ModelBytes(model);
            const Bytes head = {0xFF, 0xFF, static_cast<unsigned char>(rovip3 ? 0xBF : 0xBA), 0xB3};
            ASSERT_TRUE(std::equal(head.begin(), head.end(), stream.begin()));
            int fillers = 0;
            for (const auto& f : model.GetFrameModel())
                fillers += f->FrameName() == "Filler Frame";
            EXPECT_EQ(fillers, (l.filler + 23) / 24);
            CKHandler handler(kKey);
            const xfp::KeyHandlerConstants& c = xfp::KeyHandlerConstantsInUse();
            handler.begin(rovip3 ? c.weakSteps : c.strongSteps);
            Bytes key(handler.getValue(), handler.getValue() + 16);
            const Bytes plain = Decrypted(stream, l, rovip3, key.data());
            const Bytes preamble = mode == 4 && !rovip3 ? Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xBD, 0xB3}
                                                        : Bytes{0xFF, 0xFF, 0xBD, 0xB3};
            EXPECT_TRUE(std::equal(preamble.begin(), preamble.end(), plain.begin()));
            for (const Bytes& row : FieldRows(*data, "FuseArray_TDI"))
                EXPECT_TRUE(Contains(plain, xfp::ReversedBytes(row)));
            // A second encryption is refused.
            EXPECT_EQ(model.Encrypt(kKey, eConfigJTAG), -1);
            EXPECT_TRUE(log.Contains("Bitstream is already encrypted.\n"));
        }
    }
}

// With the calculate-CRC option the program-done frame keeps a CRC inside
// the encrypted blocks.
TEST(Encryption, CalculatedCrcsInsideTheBlocks)
{
    struct Case {
        const char* device;
        int mode;
    };
    for (const Case& c : {Case{"RV2-8", 4}, Case{"RV3-16", 1}}) {
        SCOPED_TRACE(c.device);
        const bool rovip3 = std::string(c.device) == "RV3-16";
        TestLog log;
        BLog blog(log.Name(), "a");
        auto data = modeltest::FuseDataFor(Device(c.device), 22);
        XFPBitstreamModel model;
        ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, Device(c.device), blog, *data), 0);
        model.SetCalculateCRC(true);
        ASSERT_EQ(model.Encrypt(kKey, static_cast<eConfigMode>(c.mode)), 0) << log.Text();
        CKHandler handler(kKey);
        const xfp::KeyHandlerConstants& k = xfp::KeyHandlerConstantsInUse();
        handler.begin(rovip3 ? k.weakSteps : k.strongSteps);
        Bytes key(handler.getValue(), handler.getValue() + 16);
        const Bytes plain = Decrypted(modeltest::ModelBytes(model), LayoutOf(rovip3, c.mode), rovip3, key.data());
        // The program-done command with bit 7 clear and a CRC announced.
        EXPECT_TRUE(Contains(plain, {0x7A, 0x80, 0x00, 0x00}));
        for (const Bytes& row : FieldRows(*data, "FuseArray_TDI"))
            EXPECT_TRUE(Contains(plain, xfp::ReversedBytes(row)));
    }
}

TEST(Encryption, RefusalsLeaveTheModel)
{
    TestLog log;
    BLog blog(log.Name(), "a");
    auto data = modeltest::FuseDataFor(Device("RV2-8"), 2);
    XFPBitstreamModel model;
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, Device("RV2-8"), blog, *data), 0);
    const Bytes before = modeltest::ModelBytes(model);
    EXPECT_EQ(model.Encrypt(Bytes(15, 1), eConfigJTAG), -1);
    EXPECT_EQ(modeltest::ModelBytes(model), before);
    XFPFrameModel* usercode = model.GetFrame("Usercode Frame");
    ASSERT_EQ(model.DeleteFrame(usercode, false), 0);
    EXPECT_EQ(model.Encrypt(kKey, eConfigJTAG), -1);
    EXPECT_TRUE(log.Contains("Bitstream is missing USERCODE frame.\n"));
    EXPECT_FALSE(model.IsEncrypted());
    delete usercode;
    EXPECT_EQ(model.Decrypt(kKey), -1);
}

// The frames the encryption changes or moves must be there; without one the
// model stays as it was.
TEST(Encryption, AModelWithoutAFrameTheEncryptionNeedsIsRefusedAndKept)
{
    struct Case {
        const char* frame;
        const char* message;
    };
    const Case cases[] = {
        {"Program Done Frame", "Bitstream is missing Program Done frame.\n"},
        {"Program Security Frame", "Failed to relocate Program Security Frame in front of Reset Address Frame.\n"},
        {"Reset Address Frame", "Failed to relocate Program Security Frame in front of Reset Address Frame.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        TestLog log;
        BLog blog(log.Name(), "a");
        auto data = modeltest::FuseDataFor(Device("RV2-8"), 3);
        XFPBitstreamModel model;
        ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, Device("RV2-8"), blog, *data), 0);
        XFPFrameModel* frame = model.GetFrame(c.frame);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(model.DeleteFrame(frame, false), 0);
        delete frame;
        const Bytes before = modeltest::ModelBytes(model);
        EXPECT_EQ(model.Encrypt(kKey, eConfigJTAG), -1);
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        EXPECT_EQ(modeltest::ModelBytes(model), before);
        EXPECT_FALSE(model.IsEncrypted());
    }
}

TEST(Encryption, EncryptedFilesParseAndConvertForJtag)
{
    TestLog log;
    BLog blog(log.Name(), "a");
    DeviceInfo& device = Device("RV2-8");
    auto data = modeltest::FuseDataFor(device, 6);
    XFPBitstreamModel model;
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, device, blog, *data), 0);
    ASSERT_EQ(model.Encrypt(kKey, eConfigSPI), 0);
    XFPHeader header;
    header.SetDeviceProperties(device, nullptr);
    header.SetOperation("Program");
    header.SetConfigMode(eConfigSPI);
    header.SetUsercode("00ab");
    header.SetTransmissionCRC(model.CalculateCRC());
    XFPGenerateBitstream writer(eBitstreamBinary);
    writer.SetHeader(&header);
    const std::string in = log.Dir().Path("enc.bit");
    ASSERT_EQ(writer.Generate(in.c_str(), model, false, blog, nullptr), 0);

    const std::string out = log.Dir().Path("jtag.bit");
    ASSERT_EQ(XFPObjectFactory::ConvertEncryptedRovip2toJTAG(in.c_str(), out.c_str(), &device, log.Name(), "2.0"), 0)
        << log.Text();
    const std::string written = modeltest::ReadText(out);
    EXPECT_NE(written.find("Config Mode: JTAG"), std::string::npos);
    EXPECT_NE(written.find("Usercode: 0xAB"), std::string::npos);
    XFPBitstreamModel jtag;
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(jtag, device, blog, out.c_str()), 0) << log.Text();
    EXPECT_TRUE(jtag.IsEncrypted());
    const std::size_t grown = modeltest::ModelBytes(jtag).size() - modeltest::ModelBytes(model).size();
    EXPECT_GT(grown, 0u);
    EXPECT_EQ(grown % 8, 0u);

    // JTAG loading needs eight idle bytes in front of every 16-byte block
    // but the first (and those of the last frame); a block that starts with
    // a clear bit gets it set behind a 0x7F.
    Bytes expected;
    const XFPFrameModel* lastFrame = model.GetFrameModel().back().get();
    std::size_t count = 0;
    for (const auto& f : model.GetFrameModel()) {
        if (std::string(f->GetFrameName()) != "Encrypted Block")
            continue;
        for (const auto& c : f->GetComponentModel()) {
            for (unsigned char b : c->GetData()) {
                if (count > 0 && count % 16 == 0 && f.get() != lastFrame) {
                    expected.push_back((b & 0x80) != 0 ? 0xFF : 0x7F);
                    expected.insert(expected.end(), 7, 0xFF);
                    b |= 0x80;
                }
                expected.push_back(b);
                ++count;
            }
        }
    }
    Bytes blocks;
    for (const auto& f : jtag.GetFrameModel())
        if (std::string(f->GetFrameName()) == "Encrypted Block")
            for (const auto& c : f->GetComponentModel())
                blocks.insert(blocks.end(), c->GetData().begin(), c->GetData().end());
    EXPECT_EQ(blocks, expected);
    // An output named .rbt is the ASCII form of the same bitstream.
    const std::string text = log.Dir().Path("jtag.rbt");
    ASSERT_EQ(XFPObjectFactory::ConvertEncryptedRovip2toJTAG(in.c_str(), text.c_str(), &device, log.Name(), "2.0"), 0);
    EXPECT_EQ(modeltest::ReadText(text).rfind("Brenvok ASCII Bitstream\r\n", 0), 0u);
    XFPBitstreamModel ascii;
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(ascii, device, blog, text.c_str()), 0) << log.Text();
    EXPECT_EQ(modeltest::ModelBytes(ascii), modeltest::ModelBytes(jtag));

    EXPECT_EQ(XFPObjectFactory::ConvertEncryptedRovip2toJTAG(log.Dir().Path("absent.bit").c_str(), out.c_str(), &device,
                                                             log.Name(), "2.0"),
              -1);
    // A plain bitstream is not converted.
    const std::string plain = log.Dir().Path("plain.bit");
    ASSERT_EQ(XFPObjectFactory::GenerateBitstreamFile(device, *data, log.Name(), "Bitstream Binary", plain.c_str(), "1",
                                                      "Program", false, eCompressLeave, eSecureLeave, eIgnoreIDLeave,
                                                      nullptr, nullptr),
              0);
    EXPECT_EQ(XFPObjectFactory::ConvertEncryptedRovip2toJTAG(plain.c_str(), out.c_str(), &device, log.Name(), "2.0"), -1);
}

// ----------------------------------------------------------------- Dunor2

std::unique_ptr<SvpData> Dunor2Data(int width, int rows, unsigned seed)
{
    auto data = std::make_unique<SvpData>();
    modeltest::AddField(*data, "FuseArray_TDI", width, modeltest::RandomRows(rows, width, seed));
    modeltest::AddField(*data, "Usercode_TDI", 32, {{0x12, 0x34, 0x0A, 0x0B}});
    data->GetDataField("FuseArray_TDI")->checksum = 0x0A05;
    return data;
}

TEST(Encryption, Dunor2RowsRoundTripWithTheirNotes)
{
    struct Case {
        int width;
        int backWidth;
        bool zeroInFront;
    };
    const Case cases[] = {{128, 136, true}, {1000, 1008, true}, {1001, 1008, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        TestLog log;
        BLog blog(log.Name(), "a");
        DeviceInfo device(&Device("DN2-4"));
        auto data = Dunor2Data(c.width, 3, static_cast<unsigned>(c.width));
        const auto rows = FieldRows(*data, "FuseArray_TDI");
        std::string notes;
        ASSERT_EQ(XFPObjectFactory::Dunor2Encrypt(data.get(), kKey, &notes, &device, blog), 0) << log.Text();
        EXPECT_NE(notes.find("NOTE This is an encrypted JEDEC file.\n"), std::string::npos);
        EXPECT_NE(notes.find("NOTE DEVICE COLUMN SIZE: " + std::to_string(c.width) + "\n"), std::string::npos);
        EXPECT_NE(notes.find("NOTE DEVICE ROW SIZE: 3\n"), std::string::npos);
        EXPECT_NE(notes.find("NOTE ORIGINAL CHECKSUM: 0A05\n"), std::string::npos);
        EXPECT_NE(notes.find("NOTE USERCODE: 0x12340A0B\n"), std::string::npos);
        EXPECT_NE(notes.find("NOTE CHAIN DATA CRC: "), std::string::npos);
        const int cipherBytes = (c.width + 127) / 128 * 16 + 8;
        EXPECT_EQ(modeltest::FieldWidth(*data, "FuseArray_TDI"), cipherBytes * 8);
        EXPECT_EQ(static_cast<int>(device.GetDataLength()), cipherBytes * 8);
        EXPECT_EQ(FieldRows(*data, "Usercode_TDI").front().size(), 4u);

        ASSERT_EQ(XFPObjectFactory::Dunor2Decrypt(data.get(), kKey, &notes, &device, blog), 0) << log.Text();
        EXPECT_EQ(modeltest::FieldWidth(*data, "FuseArray_TDI"), c.backWidth);
        const auto back = FieldRows(*data, "FuseArray_TDI");
        ASSERT_EQ(back.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            Bytes expected = rows[i];
            if (c.zeroInFront)
                expected.insert(expected.begin(), 0x00);
            EXPECT_EQ(back[i], expected) << i;
        }
        EXPECT_EQ(static_cast<int>(device.GetDataLength()), c.width);
    }
}

// The CRC-16 of the bytes as the calculator's register holds it: bit-reversed.
unsigned short RegisterCrc(const Bytes& bytes)
{
    const unsigned short v = modeltest::BitSerialCrc16(bytes);
    unsigned short r = 0;
    for (int i = 0; i < 16; ++i)
        r = static_cast<unsigned short>((r << 1) | ((v >> i) & 1));
    return r;
}

// A row's fuses packed eight a byte, fuse 0 in the first byte's top bit.
Bytes FusesFirst(const Bytes& row)
{
    Bytes out;
    for (auto it = row.rbegin(); it != row.rend(); ++it)
        out.push_back(BObject::Flip(*it));
    return out;
}

Bytes Ecb(const Bytes& plain, bool encrypt)
{
    CAES aes;
    Bytes in = plain;
    Bytes out(plain.size());
    Bytes key = kKey;
    for (std::size_t i = 0; i + 16 <= plain.size(); i += 16) {
        if (encrypt)
            aes.encrypt(key.data(), in.data() + i, out.data() + i);
        else
            aes.decrypt(key.data(), in.data() + i, out.data() + i);
    }
    return out;
}

// Each 16-byte block enciphered by itself behind the fill, stored last
// byte first with eight zero bytes in front; the frame CRC over the first
// plain row, the data CRC over all; decryption's CRCs over the cipher
// bytes, the first row twice in the data CRC.
TEST(Encryption, Dunor2CipherBlocksAndTheirCrcs)
{
    TestLog log;
    BLog blog(log.Name(), "a");
    XFPTemplateDunor2Config cipher(blog, Device("DN2-4"));
    SvpData data;
    const auto rows = modeltest::RandomRows(2, 120, 5);
    modeltest::AddField(data, "FuseArray_TDI", 120, rows);
    Bytes plain[2];
    for (int r = 0; r < 2; ++r) {
        // 120 fuses: one byte of fill in front of the fuses, fuse 0 first.
        const Bytes fuses = FusesFirst(rows[static_cast<std::size_t>(r)]);
        plain[r] = Cat({{0x00}, fuses});
    }
    ASSERT_EQ(cipher.Encrypt(&data, kKey), 0) << log.Text();
    EXPECT_EQ(cipher.GetRowSize(), 24u);
    const auto stored = FieldRows(data, "FuseArray_TDI");
    ASSERT_EQ(stored.size(), 2u);
    Bytes cipherRows[2];
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(modeltest::FieldWidth(data, "FuseArray_TDI", r + 1), 192);
        const Bytes& row = stored[static_cast<std::size_t>(r)];
        EXPECT_EQ(Bytes(row.begin(), row.begin() + 8), Bytes(8, 0x00));
        cipherRows[r] = FusesFirst(Bytes(row.begin() + 8, row.end()));
        EXPECT_EQ(cipherRows[r], Ecb(plain[r], true)) << r;
    }
    EXPECT_EQ(cipher.GetFrameCrc(), RegisterCrc(plain[0]));
    EXPECT_EQ(cipher.GetDataCrc(), RegisterCrc(Cat({plain[0], plain[1]})));

    ASSERT_EQ(cipher.Decrypt(&data, kKey, 120), 0) << log.Text();
    EXPECT_EQ(cipher.GetRowSize(), 15u);
    // Whole bytes of fuses come back behind one more byte of zeros.
    EXPECT_EQ(FieldRows(data, "FuseArray_TDI"), (std::vector<Bytes>{Cat({{0x00}, rows[0]}), Cat({{0x00}, rows[1]})}));
    EXPECT_EQ(cipher.GetFrameCrc(), RegisterCrc(cipherRows[0]));
    EXPECT_EQ(cipher.GetDataCrc(), RegisterCrc(Cat({cipherRows[0], cipherRows[0], cipherRows[1]})));

    // Plain data: each row behind the decryption of a zero block; the data
    // are left as they are.
    const Bytes z = Ecb(Bytes(16, 0x00), false);
    SvpData fresh;
    modeltest::AddField(fresh, "FuseArray_TDI", 120, rows);
    ASSERT_EQ(cipher.ChainCRCUpadte(&fresh, kKey), 0);
    EXPECT_EQ(FieldRows(fresh, "FuseArray_TDI"), rows);
    EXPECT_EQ(cipher.GetFrameCrc(), RegisterCrc(Cat({z, plain[0]})));
    EXPECT_EQ(cipher.GetDataCrc(), RegisterCrc(Cat({z, plain[0], z, plain[1]})));
    SvpData one;
    modeltest::AddField(one, "FuseArray_TDI", 120, {rows[0]});
    ASSERT_EQ(cipher.ChainCRCUpadte(&one, kKey), 0);
    EXPECT_EQ(cipher.GetFrameCrc(), cipher.GetDataCrc());
}

// The configuration model of the family: the standard frames with the
// 32-bit CRC's placeholder of switched-off bytes between the usercode and
// the security frame.
TEST(Encryption, Dunor2ModelCarriesTheCrc32Placeholder)
{
    TestLog log;
    BLog blog(log.Name(), "a");
    auto data = modeltest::FuseDataFor(Device("DN2-4"), 2);
    XFPBitstreamModel model;
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, Device("DN2-4"), blog, *data), 0) << log.Text();
    std::vector<std::string> names;
    for (const auto& f : model.GetFrameModel())
        names.push_back(f->FrameName());
    const auto at = std::find(names.begin(), names.end(), "Store CRC32 Unmasked Frame");
    ASSERT_NE(at, names.end());
    EXPECT_EQ(*(at - 1), "Usercode Frame");
    EXPECT_EQ(*(at + 1), "Program Security Frame");
    XFPFrameModel* crc32 = model.GetFrame("Store CRC32 Unmasked Frame");
    EXPECT_EQ(crc32->GetComponent("Command", false)->GetData(), Bytes{0xFF});
    EXPECT_EQ(crc32->GetComponent("CommandInfo", false)->GetData(), Bytes(3, 0xFF));
    EXPECT_EQ(crc32->GetComponent("32-bit CRC", false)->GetData(), Bytes(4, 0xFF));
}

TEST(Encryption, Dunor2RefusesBeforeChangingAnything)
{
    TestLog log;
    BLog blog(log.Name(), "a");
    DeviceInfo device(&Device("DN2-4"));
    auto data = Dunor2Data(128, 2, 1);
    const auto rows = FieldRows(*data, "FuseArray_TDI");
    std::string notes;
    EXPECT_EQ(XFPObjectFactory::Dunor2Encrypt(data.get(), Bytes(15, 7), &notes, &device, blog), -1);
    data->DeleteDataField("Usercode_TDI");
    EXPECT_EQ(XFPObjectFactory::Dunor2Encrypt(data.get(), kKey, &notes, &device, blog), -1);
    EXPECT_TRUE(log.Contains("ISC data file is missing the following field: Usercode_TDI.\n"));
    EXPECT_EQ(FieldRows(*data, "FuseArray_TDI"), rows);
    EXPECT_TRUE(notes.empty());
    std::string noColumn = "NOTE This is an encrypted JEDEC file.\n";
    auto full = Dunor2Data(128, 2, 1);
    EXPECT_EQ(XFPObjectFactory::Dunor2Decrypt(full.get(), kKey, &noColumn, &device, blog), -1);
    EXPECT_EQ(FieldRows(*full, "FuseArray_TDI"), rows);
}

} // namespace
