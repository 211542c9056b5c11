/*
 * Tests the way from bitstream files to ISC files: the one-call conversions, the generator class
 * that takes configuration, readback and mask models, and the ISC field readers and writers used
 * on bitstreams. The usual path writes a bitstream from a seeded design, converts or edits it, and
 * reads the result back. Results are compared as maps from field name to rows, or as single
 * components of a model where the order of bits matters. Failure cases also check that no output
 * file appears and that existing ones stay as they were.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/BObjList.h"
#include "bitstream/tests/TestStreams.h"
#include "dataconv/bitstream/BitstreamCodec.h"
#include "dataconv/bitstream/BitstreamToISC.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/tests/BitTestSupport.h"

namespace fs = std::filesystem;

namespace {

using bittest::Bytes;

// The helpers bring an ISC file and a bitstream into the same map form, so that the two can be
// compared with one equality check.
class BitstreamIsc : public ::testing::Test {
protected:
    bittest::Bench bench;

    // Uses EXPECT because GoogleTest's ASSERT macros work only in functions that return void.
    // After a failed read the test goes on with the fields that were filled. Codes of zero and
    // above count as success.
    std::map<std::string, std::vector<std::string>> ReadIsc(const std::string& path, DeviceInfo& device)
    {
        SvpData data;
        // The null list is cast to its type so that overload resolution has an exact match for
        // that argument.
        EXPECT_GE(ISC2SVFPlus(path.c_str(), &device, 1, &data, "", "", "", "", static_cast<BObjList*>(nullptr), nullptr,
                              nullptr),
                  0);
        return isctest::Fields(data);
    }

    // The model's fuse data of a file.
    std::map<std::string, std::vector<std::string>> ModelFields(DeviceInfo& device, const std::string& path,
                                                                const char* operation)
    {
        BLog log((path + ".m.log").c_str(), "a");
        XFPBitstreamModel model;
        // Held as a std::string so that the comparisons below look at the characters and not at
        // pointers.
        const std::string op = operation;
        if (op == "Program")
            XFPObjectFactory::CreateConfigBitstreamModel(model, device, log, path.c_str());
        else if (op == "Read")
            XFPObjectFactory::CreateReadBackBitstreamModel(model, device, log, path.c_str());
        else
            XFPObjectFactory::CreateReadBackMaskBitstreamModel(model, device, log, path.c_str());
        SvpData data;
        model.GetSvpData(data);
        return isctest::Fields(data);
    }
};

TEST_F(BitstreamIsc, BitstreamsBecomeIscFilesInOneCall)
{
    auto d = bench.db.Get("RV-T8");
    auto design = bittest::Design(*d, 12);
    for (const char* type : {"Bitstream ASCII", "Bitstream Binary"}) {
        SCOPED_TRACE(type);
        const std::string path = bittest::Write(*d, *design, bench.dir.Path(), type, "Program");
        const bool text = std::string(type) == "Bitstream ASCII";
        // Both conversions have the same signature, so the rest of the loop body serves the text
        // and the binary form alike.
        auto convert = text ? RBT2ISC : BIT2ISC;
        auto read =
            text ? static_cast<int (*)(const char*, DeviceInfo*, int, SvpData*, const char*, const char*, const char*)>(
                       RBT2SVFPlus)
                 : static_cast<int (*)(const char*, DeviceInfo*, int, SvpData*, const char*, const char*, const char*)>(
                       BIT2SVFPlus);
        // Reading the bitstream straight into fuse data gives the reference against which the ISC
        // file is checked.
        SvpData direct;
        ASSERT_EQ(read(path.c_str(), d.get(), 0, &direct, "", "", ""), 0);
        const std::string isc = bench.dir / "design.isc";
        // The number before the author chooses the usercode: 0 keeps the one read from the
        // bitstream, 1 puts the data CRC in its place.
        ASSERT_GE(convert(path.c_str(), d.get(), 0, "", "", "", "", "RV_T8_TQ144", isc.c_str(), 0, "Tester"), 0);
        const std::string written = jedtest::ReadFile(isc);
        ASSERT_EQ(isctest::CheckIsc(written).error, "");
        // The 512 fuses are the device's 8 rows of 64 bits. Without a header file the head names
        // the device and the source file.
        EXPECT_NE(written.find("-- DEVICE NAME: RVT8\r\n-- TOTAL_FUSES = 512\r\n-- DATA_FILENAME = " + path),
                  std::string::npos);
        // The ISC file is read with a device record of its own, so nothing the conversion did to d
        // can influence the result.
        auto fresh = bench.db.Get("RV-T8");
        auto back = ReadIsc(isc, *fresh);
        EXPECT_EQ(back.at("FuseArray_TDI"), isctest::Fields(direct).at("FuseArray_TDI"));
        EXPECT_EQ(back.at("Usercode_TDI"), (std::vector<std::string>{"12345678"}));
        // The USERCODE as the data CRC of the bitstream.
        ASSERT_GE(convert(path.c_str(), d.get(), 0, "", "", "", "", "RV_T8_TQ144", isc.c_str(), 1, "Tester"), 0);
        std::string crc;
        // The row pointer goes back to the start so that the CRC covers the array from its first
        // row.
        direct.GetDataField("FuseArray_TDI")->ResetRowPointer();
        GetDataCRC("array", direct.GetDataField("FuseArray_TDI"), nullptr, nullptr, true, crc);
        EXPECT_EQ(ReadIsc(isc, *fresh).at("Usercode_TDI"), (std::vector<std::string>{crc}));
        // Without a logical signature the USERCODE is left as read.
        auto noUes = bench.db.Get("RV-T8");
        noUes->SetjtagLogicalUESLength(0);
        // The option is 1 as above, yet the usercode stays 12345678 because this record has no
        // logical signature length.
        ASSERT_GE(convert(path.c_str(), noUes.get(), 0, "", "", "", "", "RV_T8_TQ144", isc.c_str(), 1, "Tester"), 0);
        EXPECT_EQ(ReadIsc(isc, *fresh).at("Usercode_TDI"), (std::vector<std::string>{"12345678"}));
    }
    EXPECT_EQ(RBT2ISC((bench.dir / "none.rbt").c_str(), d.get(), 0, "", "", "", "", "E", (bench.dir / "x.isc").c_str(),
                      0, "t"),
              kBitNoFile);
    // The bitstream was missing, so the failed call must not leave an output file behind.
    EXPECT_FALSE(fs::exists(bench.dir / "x.isc"));
}

TEST_F(BitstreamIsc, TheGeneratorTakesEachModelsFields)
{
    auto d = bench.db.Get("RV-T8");
    auto design = bittest::Design(*d, 13);
    // The three files share a directory and a base name; the extension chosen from the operation
    // keeps them apart.
    const std::string config = bittest::Write(*d, *design, bench.dir.Path(), "Bitstream Binary", "Program");
    const std::string readback = bittest::Write(*d, *design, bench.dir.Path(), "Bitstream Binary", "Read");
    const std::string mask = bittest::Write(*d, *design, bench.dir.Path(), "Bitstream Binary", "Read_Mask");
    const std::string log = bench.dir / "gen.log";
    const std::string isc = bench.dir / "gen.isc";
    // The configuration alone.
    CBitstreamToISC generator;
    // A null path and an empty one both mean that the model is not wanted. Initialize loads the
    // models, and Generate then writes the file from them.
    ASSERT_EQ(generator.Initialize(*d, isc.c_str(), log.c_str(), config.c_str(), nullptr, ""), 0);
    ASSERT_GE(generator.Generate("RV_T8_TQ144", "Tester", 0, nullptr), 0);
    auto fresh = bench.db.Get("RV-T8");
    EXPECT_EQ(isctest::CheckIsc(jedtest::ReadFile(isc)).error, "");
    auto fields = ReadIsc(isc, *fresh);
    auto expected = ModelFields(*d, config, "Program");
    // The ID is set in the expectation by hand, since the ISC file states the device's ID beside
    // the fields taken from the model.
    expected["ID"] = {"01234567"};
    EXPECT_EQ(fields, expected);
    EXPECT_NE(jedtest::ReadFile(isc).find(
                  "-- DEVICE NAME: RVT8\r\n-- TOTAL_FUSES = 512\r\n-- DATA_FILENAME = " + config + "\r\n\r\n"),
              std::string::npos);
    // A bitstream written without the security option leads to no override line; the secured file
    // in a later test does have one.
    EXPECT_EQ(jedtest::ReadFile(isc).find("override"), std::string::npos);
    // All three, with a header taken from a text file.
    ASSERT_EQ(generator.Initialize(*d, isc.c_str(), log.c_str(), config.c_str(), readback.c_str(), mask.c_str()), 0);
    jedtest::WriteFile(bench.dir / "head.txt", "Design of the tests\n");
    ASSERT_GE(generator.Generate("RV_T8_TQ144", "Tester", 0, (bench.dir / "head.txt").c_str()), 0);
    fields = ReadIsc(isc, *fresh);
    // The fields ending in TDO and MASK need the readback and mask models, which the first run did
    // not have.
    for (const char* name : {"FuseArray_TDI", "FuseArray_TDO", "FuseArray_MASK", "Usercode_TDO"})
        EXPECT_EQ(fields.count(name), 1u) << name;
    SvpData configData;
    BLog blog(log.c_str(), "a");
    XFPBitstreamModel model;
    // The configuration is loaded apart from the generator, so the CRC expected in the header is
    // worked out independently.
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, *d, blog, config.c_str()), 0);
    model.GetSvpData(configData);
    char crc[16];
    std::snprintf(crc, sizeof crc, "%.8X",
                  static_cast<unsigned>(configData.GetDataField("FuseArray_TDI")->CalculateDataCRC()));
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // file begins with this text. With a header file the head shows its line, the fuse count and
    // the data CRC, and no device or file name.
    EXPECT_EQ(
        jedtest::ReadFile(isc).rfind(
            "-- Design of the tests\r\n-- TOTAL_FUSES = 512\r\n-- DATA_CRC = " + std::string(crc) + "\r\n\r\n", 0),
        0u);
    // Without a configuration model there is no array whose CRC the header could state.
    ASSERT_EQ(generator.Initialize(*d, isc.c_str(), log.c_str(), nullptr, readback.c_str(), ""), 0);
    ASSERT_GE(generator.Generate("RV_T8_TQ144", "Tester", 0, (bench.dir / "head.txt").c_str()), 0);
    const std::string noCrc = jedtest::ReadFile(isc);
    // The blank line follows the fuse count directly, so no CRC line stands between them.
    EXPECT_EQ(noCrc.rfind("-- Design of the tests\r\n-- TOTAL_FUSES = 512\r\n\r\n", 0), 0u);
    EXPECT_EQ(noCrc.find("DATA_CRC"), std::string::npos);
    // The readback model alone brings no FuseArray_TDI field into the file.
    EXPECT_EQ(ReadIsc(isc, *fresh).count("FuseArray_TDI"), 0u);
}

// A part of the Juvo2 family takes the SRAM layout of its bitstream's data.
TEST_F(BitstreamIsc, TheFuseDataFormCutsJuvo2BitstreamsAsSram)
{
    auto d = bench.db.Get("J2-T128");
    ASSERT_TRUE(d);
    const std::string log = bench.dir / "j.log";
    BLog blog(log.c_str(), "a");
    XFPBitstreamModel source;
    // The starting model comes from a prepared stream and not from a random design. It is turned
    // into fuse data and written out, so the generator below reads an ordinary file.
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(source, *d, blog, modeltest::Juvo2Stream(4, true)), 0);
    SvpData design;
    ASSERT_TRUE(source.GetSvpData(design));
    const std::string config = bench.dir / "j2.bit";
    ASSERT_EQ(XFPObjectFactory::GenerateBitstreamFile(*d, design, log.c_str(), "Bitstream Binary", config.c_str(),
                                                      "1.0", "Program", false, eCompressLeave, eSecureLeave,
                                                      eIgnoreIDLeave, nullptr, nullptr),
              0)
        << jedtest::ReadFile(log);
    XFPBitstreamModel model;
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, *d, blog, config.c_str()), 0);
    SvpData sram, layout;
    ASSERT_TRUE(model.GetJuvo2_SRAM_SvpData(sram));
    ASSERT_TRUE(model.GetSvpData(layout));
    // The two layouts of the same model must differ here, or the last check could not tell which
    // one the generator used.
    ASSERT_NE(isctest::Fields(sram), isctest::Fields(layout));
    CBitstreamToISC generator;
    SvpData data;
    // This form of Initialize fills the caller's set during the call; no Generate follows.
    ASSERT_EQ(generator.Initialize(*d, &data, log.c_str(), config.c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(isctest::Fields(data), isctest::Fields(sram));
}

TEST_F(BitstreamIsc, SecurityFailuresAndTheFuseDataForm)
{
    auto d = bench.db.Get("RV-T8");
    auto design = bittest::Design(*d, 14);
    const std::string secured = bench.dir / "secured.rbt";
    // Calls the writer directly, because the helper used elsewhere fixes the security option at
    // leave, and this file needs it on.
    ASSERT_EQ(XFPObjectFactory::GenerateBitstreamFile(*d, *design, (bench.dir / "w.log").c_str(), "Bitstream ASCII",
                                                      secured.c_str(), "1.0", "Program", false, eCompressLeave,
                                                      eSecureOn, eIgnoreIDLeave, nullptr, nullptr),
              0);
    const std::string log = bench.dir / "gen.log";
    const std::string isc = bench.dir / "sec.isc";
    CBitstreamToISC generator;
    ASSERT_EQ(generator.Initialize(*d, isc.c_str(), log.c_str(), secured.c_str(), nullptr, nullptr), 0);
    ASSERT_GE(generator.Generate("RV_T8_TQ144", "Tester", 0, nullptr), 0);
    // The security setting of the bitstream reaches the ISC file as this override line.
    EXPECT_NE(jedtest::ReadFile(isc).find("\toverride proc_program_security program ON\r\n"), std::string::npos);
    // A mask that cannot be loaded: its code and message; the configuration is not loaded.
    const std::string badMask = bench.dir / "bad.msk";
    jedtest::WriteFile(badMask, "no mask");
    // Initialize fails on the mask although the configuration path is good. The log must name the
    // file and the model that could not be created.
    EXPECT_LT(generator.Initialize(*d, isc.c_str(), log.c_str(), secured.c_str(), nullptr, badMask.c_str()), 0);
    EXPECT_NE(jedtest::ReadFile(log).find("File: " + badMask + "\nFailed to Create ReadBack Mask Model:\n"),
              std::string::npos);
    // This generator had loaded the same configuration before, so zero frames also shows that the
    // earlier model is gone.
    EXPECT_EQ(generator.GetConfigModel().GetFrameCount(), 0);
    // The cast tells the compiler which form is meant, since a bare nullptr would fit both the
    // output path and the data set.
    EXPECT_EQ(
        generator.Initialize(*d, static_cast<const char*>(nullptr), log.c_str(), secured.c_str(), nullptr, nullptr),
        kBitFailed);
    // The fuse-data form fills the caller's set and names no file to write.
    SvpData data;
    ASSERT_EQ(generator.Initialize(*d, &data, log.c_str(), secured.c_str(), nullptr, nullptr), 0);
    EXPECT_NE(data.GetDataField("FuseArray_TDI"), nullptr);
    // The ISC file is left over from the secured run. Its write time is taken so that the refused
    // Generate can be shown not to have touched it.
    const auto before = fs::last_write_time(isc);
    EXPECT_EQ(generator.Generate("RV_T8_TQ144", "Tester", 0, nullptr), kBitFailed);
    EXPECT_EQ(fs::last_write_time(isc), before);
    // A null data set is refused with the same code as a null output path.
    EXPECT_EQ(generator.Initialize(*d, static_cast<SvpData*>(nullptr), log.c_str(), secured.c_str(), nullptr, nullptr),
              kBitFailed);
}

TEST_F(BitstreamIsc, CopiesShareTheirTextsAndOwnTheirModels)
{
    auto d = bench.db.Get("RV-T8");
    auto design = bittest::Design(*d, 15);
    const std::string config = bittest::Write(*d, *design, bench.dir.Path(), "Bitstream Binary", "Program");
    const std::string log = bench.dir / "gen.log";
    const std::string isc = bench.dir / "copy.isc";
    CBitstreamToISC a;
    ASSERT_EQ(a.Initialize(*d, isc.c_str(), log.c_str(), config.c_str(), nullptr, nullptr), 0);
    // One copy is made by the constructor and one by assignment onto an existing object, as the
    // two are separate operations.
    CBitstreamToISC b(a);
    CBitstreamToISC c;
    c = a;
    EXPECT_EQ(b.GetConfigPath(), a.GetConfigPath());
    EXPECT_EQ(c.GetDevice(), a.GetDevice());
    EXPECT_EQ(b.GetISCPath(), isc);
    const int frames = a.GetConfigModel().GetFrameCount();
    // Needed for the checks below: with no frames at the start, a shared model and an owned one
    // would look alike after the Clear.
    ASSERT_GT(frames, 0);
    // Empties only the original's model. If a copy shared it, that copy's frame count would drop
    // to zero as well.
    a.GetConfigModel().Clear();
    EXPECT_EQ(b.GetConfigModel().GetFrameCount(), frames);
    EXPECT_EQ(c.GetConfigModel().GetFrameCount(), frames);
    // The vector copies b into each element, so this is a copy of a copy.
    std::vector<CBitstreamToISC> several(3, b);
    EXPECT_EQ(several[2].GetConfigModel().GetFrameCount(), frames);
}

// The field readers and writers on bitstream files.
TEST_F(BitstreamIsc, SignatureAndControlRegisterOfBitstreams)
{
    auto d = bench.db.Get("RV-T8");
    auto design = bittest::Design(*d, 16);
    const std::string bit = bittest::Write(*d, *design, bench.dir.Path(), "Bitstream Binary", "Program");
    const std::string log = bench.dir / "f.log";
    std::string text;
    ASSERT_EQ(ISCReadUESInfo(bit.c_str(), d.get(), 1, text, "", "", "", "", log.c_str()), 0);
    EXPECT_EQ(text, "12345678");
    // In place: the component holds the value from its least significant bit.
    ASSERT_EQ(ISCWriteUESInfo(bit.c_str(), d.get(), 1, "12345678", "", "", "", "", "2.0", log.c_str()), 0);
    BLog blog(log.c_str(), "a");
    XFPBitstreamModel model;
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, *d, blog, bit.c_str()), 0);
    // Each byte has its bits reversed and the last one comes first: in 12345678, 0x78 becomes
    // 0x1E, 0x56 becomes 0x6A, 0x34 becomes 0x2C and 0x12 becomes 0x48.
    EXPECT_EQ(model.GetComponent("Usercode Frame", "Usercode", false)->GetData(), (Bytes{0x1E, 0x6A, 0x2C, 0x48}));
    // The blank inside the text is accepted and does not count as a digit.
    ASSERT_EQ(ISCWriteUESInfo(bit.c_str(), d.get(), 1, "CAFE F00D", "", "", "", "", "2.0", log.c_str()), 0);
    ASSERT_EQ(ISCReadUESInfo(bit.c_str(), d.get(), 1, text, "", "", "", "", log.c_str()), 0);
    EXPECT_EQ(text, "CAFEF00D");
    // A text that is no eight-digit hexadecimal number writes nothing.
    const auto before = jedtest::ReadFile(bit);
    for (const char* bad : {"XYZ", "CAFE", ""})
        EXPECT_EQ(ISCWriteUESInfo(bit.c_str(), d.get(), 1, bad, "", "", "", "", "2.0", log.c_str()), kIscBadData)
            << bad;
    // Eight characters long, but G is no hexadecimal digit. The refusal must come before the
    // output file is created.
    EXPECT_EQ(ISCWriteControlInfo(bit.c_str(), (bench.dir / "bad.bit").c_str(), d.get(), 0, "12G45678", "", "", "", "",
                                  log.c_str(), "2.0"),
              kIscBadData);
    EXPECT_EQ(jedtest::ReadFile(bit), before);
    EXPECT_FALSE(fs::exists(bench.dir / "bad.bit"));
    // A bitstream has no control register 1.
    EXPECT_EQ(ISCReadControlInfo(bit.c_str(), d.get(), 1, text, "", "", "", log.c_str()), kIscNoControl);
    // Control register 0: bit-reversed for this family, as it stands for a Juvo2 part (a value
    // that leaves the compression bits 16 and 20 clear either way).
    const std::string out = bench.dir / "cr";
    // 12225678 has 0x22 in bits 16 to 23, which leaves bits 16 and 20 clear; reversed, that byte
    // of the value is 0x6A, which leaves them clear too. The usercode value 12345678 would not do,
    // since its 0x34 sets bit 20.
    ASSERT_EQ(ISCWriteControlInfo(bit.c_str(), out.c_str(), d.get(), 0, "12225678", "", "", "", "", log.c_str(), "2.0"),
              0);
    EXPECT_EQ(jedtest::ReadFile(out).rfind("Brenvok ASCII Bitstream\r\n", 0), 0u); // no extension: the text form
    // Without its extension the file reads as an ISC file, which it is not.
    EXPECT_LT(ISCReadControlInfo(out.c_str(), d.get(), 0, text, "", "", "", log.c_str()), 0);
    const std::string rbt = bench.dir / "cr.rbt";
    // The content stays the same and only the name gains an extension, which is enough for the
    // reader to take it as a text bitstream.
    fs::copy_file(out, rbt);
    ASSERT_EQ(ISCReadControlInfo(rbt.c_str(), d.get(), 0, text, "", "", "", log.c_str()), 0);
    EXPECT_EQ(text, "12225678");
    XFPBitstreamModel written;
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(written, *d, blog, rbt.c_str()), 0);
    // As with the usercode, each byte is reversed and the order turned round: 0x78, 0x56, 0x22,
    // 0x12 become 0x1E, 0x6A, 0x44, 0x48.
    EXPECT_EQ(written.GetComponent("Control Register 0 Frame", "Control Register 0", false)->GetData(),
              (Bytes{0x1E, 0x6A, 0x44, 0x48}));
    auto juvo = bench.db.Get("TV2-T8");
    auto juvoDesign = bittest::Design(*juvo, 17);
    // The name "j" keeps this file from overwriting the first part's design.bit in the same
    // directory.
    const std::string jbit = bittest::Write(*juvo, *juvoDesign, bench.dir.Path(), "Bitstream Binary", "Program", "j");
    const std::string jout = bench.dir / "j2.bit";
    ASSERT_EQ(
        ISCWriteControlInfo(jbit.c_str(), jout.c_str(), juvo.get(), 0, "12225678", "", "", "", "", log.c_str(), "2.0"),
        0);
    ASSERT_EQ(ISCReadControlInfo(jout.c_str(), juvo.get(), 0, text, "", "", "", log.c_str()), 0);
    // The text read back is the same for both families, so only the component's bytes below reveal
    // the different bit order.
    EXPECT_EQ(text, "12225678");
    XFPBitstreamModel j2;
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(j2, *juvo, blog, jout.c_str()), 0);
    EXPECT_EQ(j2.GetComponent("Control Register 0 Frame", "Control Register 0", false)->GetData(),
              (Bytes{0x12, 0x22, 0x56, 0x78}));
}

TEST_F(BitstreamIsc, EncryptedBitstreamsAreRefusedOrTellTheirHeaderUsercode)
{
    auto d = bench.db.Get("R2-T8");
    auto design = bittest::Design(*d, 18);
    const std::string bit = bittest::WriteEncrypted(*d, *design, bench.dir / "e.bit", eConfigSPI, "abcd1234", true);
    const std::string rbt = bittest::WriteEncrypted(*d, *design, bench.dir / "e.rbt", eConfigSPI, "abcd1234", false);
    const std::string log = bench.dir / "e.log";
    std::string text;
    ASSERT_EQ(ISCReadUESInfo(bit.c_str(), d.get(), 1, text, "", "", "", "", log.c_str()), 0);
    // The file was given the usercode in small letters, and the reader returns it in capitals.
    EXPECT_EQ(text, "ABCD1234");
    // The text header puts several blanks behind the label: no value.
    ASSERT_EQ(ISCReadUESInfo(rbt.c_str(), d.get(), 1, text, "", "", "", "", log.c_str()), 0);
    // The call still succeeds, so a caller has to look at the text itself to learn that no
    // usercode was found.
    EXPECT_EQ(text, "");
    // The usercode can be read from the plain header, but writing it is refused, as are the
    // control register and EBR calls below.
    EXPECT_EQ(ISCWriteUESInfo(bit.c_str(), d.get(), 1, "12345678", "", "", "", "", "2.0", log.c_str()), kIscEncrypted);
    EXPECT_EQ(ISCReadControlReg1Info(bit.c_str(), d.get(), "", "", "", "", log.c_str()), kIscEncrypted);
    EXPECT_EQ(
        ISCWriteEBRInfo(bit.c_str(), (bench.dir / "x.bit").c_str(), d.get(), "", "", "", "", 1, log.c_str(), "2.0"),
        kIscEncrypted);
    EXPECT_FALSE(fs::exists(bench.dir / "x.bit"));
}

TEST_F(BitstreamIsc, ListFieldsOfBitstreamsWriteBackUnchanged)
{
    auto d = bench.db.Get("RV-T8");
    auto design = bittest::Design(*d, 19);
    const std::string bit = bittest::Write(*d, *design, bench.dir.Path(), "Bitstream Binary", "Program");
    const std::string log = bench.dir / "l.log";
    std::string text;
    ASSERT_EQ(ISCReadSecurityInfo(bit.c_str(), d.get(), text, "", "", "", log.c_str()), 0);
    // The length must be a multiple of eight, and the next check rules out an empty text, for
    // which this would hold as well.
    EXPECT_EQ(text.size() % 8, 0u);
    EXPECT_FALSE(text.empty());
    // No output argument takes the values, so they end up in the device record. The write calls
    // further down get them from there, which is why these reads must come first.
    ASSERT_EQ(ISCReadEBRInfo(bit.c_str(), d.get(), "", "", "", 1, log.c_str()), 0);
    ASSERT_EQ(ISCReadControlReg1Info(bit.c_str(), d.get(), "", "", "", "", log.c_str()), 0);
    const std::string ebr = bench.dir / "ebr.bit";
    const std::string cr1 = bench.dir / "cr1.bit";
    ASSERT_EQ(ISCWriteEBRInfo(bit.c_str(), ebr.c_str(), d.get(), "", "", "", "", 1, log.c_str(), "2.0"), 0);
    ASSERT_EQ(ISCWriteControlReg1Info(bit.c_str(), cr1.c_str(), d.get(), "", "", "", "", log.c_str(), "2.0"), 0);
    // The reference is the array before any write. Values written back as they were read must
    // leave it as it is.
    const auto original = ModelFields(*d, bit, "Program").at("FuseArray_TDI");
    EXPECT_EQ(ModelFields(*d, ebr, "Program").at("FuseArray_TDI"), original);
    EXPECT_EQ(ModelFields(*d, cr1, "Program").at("FuseArray_TDI"), original);
    // The security writer: persistent fuses into the data frames, the header's readback as they say.
    const std::string sec = bench.dir / "sec.rbt";
    ASSERT_EQ(ISCWriteSecurityInfo(bit.c_str(), sec.c_str(), d.get(), true, "", "", "", "", log.c_str(), "2.0"), 0);
    const std::string header = jedtest::ReadFile(sec);
    EXPECT_EQ(header.rfind("Brenvok ASCII Bitstream\r\n", 0), 0u);
    EXPECT_NE(header.find("Security:        On"), std::string::npos);
    // The last persistent fuse decides the Readback line: set means Off, clear means On. It is
    // read from the record, so the test holds for either value.
    const bool lastSet = d->GetlistPersistent_fuse().back().GetValue() != 0;
    EXPECT_NE(header.find(lastSet ? "Readback:        Off" : "Readback:        On"), std::string::npos);
    EXPECT_EQ(ModelFields(*d, sec, "Program").at("FuseArray_TDI"), original);
    // Flips that fuse in the device record and writes again, so both wordings of the Readback line
    // are covered in one run.
    d->GetlistPersistent_fuse().back().SetValue(lastSet ? 0 : 1);
    ASSERT_EQ(ISCWriteSecurityInfo(bit.c_str(), sec.c_str(), d.get(), true, "", "", "", "", log.c_str(), "2.0"), 0);
    EXPECT_NE(jedtest::ReadFile(sec).find(!lastSet ? "Readback:        Off" : "Readback:        On"),
              std::string::npos);
    // An ISC file from a bitstream takes the part numbers as its entities.
    const std::string isc = bench.dir / "cr1.isc";
    // The .isc extension of the output makes the same writer produce an ISC file from the
    // bitstream.
    ASSERT_EQ(ISCWriteControlReg1Info(bit.c_str(), isc.c_str(), d.get(), "", "", "", "", log.c_str(), "2.0"), 0);
    const isctest::IscFile checked = isctest::CheckIsc(jedtest::ReadFile(isc));
    ASSERT_EQ(checked.error, "");
    EXPECT_EQ(checked.entities, std::vector<std::string>{"RV_T8_TQ144"});
}

} // namespace
