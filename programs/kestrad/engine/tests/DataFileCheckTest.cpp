// The data file check by the kind of file its last extension names.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "dataconv/bitstream/BitstreamCodec.h"
#include "dataconv/tests/BitTestSupport.h"
#include "dataconv/tests/TestSupport.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/XdfCodec.h"
#include "programs/kestrad/engine/tests/KestradTestSupport.h"

namespace {

const std::string kJedec = std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed";
const std::string kShellData = std::string(TARKON_SOURCE_DIR) + "/programs/tarkon/shell/tests/data/";

class DataFileCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(p.loaded, 0);
        p.Choose("sf256");
        ASSERT_NE(p.panel->Project(), nullptr);
    }
    // A bitstream of the database's encrypting family, encrypted for SPI
    // configuration, as the data file of a burst operation.
    void SpiEncryptedBitstream(const std::string& file, DeviceInfo*& info)
    {
        const jedtest::Devices bits("BitstreamDevices.xdf");
        ASSERT_TRUE(bits.List());
        p.shell.context.g_pDeviceList->AddNewDeviceList(bits.List());
        FamilyList* family = p.shell.context.g_pDeviceList->GetFamily("BrenvokRovip2");
        ASSERT_TRUE(family);
        family->SetListProgrammingModeControl(std::vector<std::string>{"JTAG", "SECURITY"});
        info = p.shell.context.g_pDeviceList->GetDeviceWithCodeName("R2T8");
        ASSERT_TRUE(info);
        const auto design = bittest::Design(*info, 31);
        ASSERT_EQ(bittest::WriteEncrypted(*info, *design, file, eConfigSPI, nullptr, true), file);
        XcfChainDev* d = p.panel->Project()->GetChain(0)->GetDevice(0);
        d->SetName("R2T8");
        d->SetFamily("BrenvokRovip2");
        d->SetPackage("TQFP144");
        d->SetOperation("Fast Program");
        d->GetDeviceOption()->SetAccessMode("BURST");
    }
    // The example's JEDEC file as text, for a copy with a field changed.
    static std::string ExampleText()
    {
        std::ifstream in(kJedec, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The FPGA of the shell's test database as the project's device.
    void UseTf8(DeviceInfo*& info)
    {
        XdfCodec codec;
        ASSERT_GE(codec.InitXDFFile((kShellData + "ShellDevices.xdf").c_str(),
                                    (std::string(TARKON_SOURCE_DIR) + "/data").c_str(), "READ"),
                  0);
        ASSERT_EQ(codec.Read(), 0);
        p.shell.context.g_pDeviceList->AddNewDeviceList(codec.GetDeviceList());
        codec.CloseFile();
        info = p.shell.context.g_pDeviceList->GetDeviceWithCodeName("TF8");
        ASSERT_NE(info, nullptr);
        XcfChainDev* d = p.panel->Project()->GetChain(0)->GetDevice(0);
        d->SetName("TF8");
        d->SetFamily("Tarkon FPGA");
        d->SetPackage("TQFP144");
        d->SetOperation("Erase,Program,Verify");
    }
    int Check(const std::string& file)
    {
        XcfChainDev* d = p.panel->Project()->GetChain(0)->GetDevice(0);
        d->SetFile(file.c_str());
        return p.panel->CheckDeviceDataFile(d);
    }
    kestradtest::Panel p;
};

TEST_F(DataFileCheck, TheExampleJedecFilePassesWithItsChecksumAndTime)
{
    EXPECT_EQ(Check(kJedec), 0) << p.Pane();
    EXPECT_EQ(p.panel->m_strDataFileChecksum.substr(0, 2), "0x");
    EXPECT_EQ(p.panel->m_strDataFileChecksum.size(), 6u);
    EXPECT_FALSE(p.panel->m_strDataFileTime.empty());
}

TEST_F(DataFileCheck, AJedecFileInAFolderNamedLikeABitstreamIsStillJedec)
{
    const std::string folder = p.shell.folder.File("board.BIT");
    std::filesystem::create_directories(folder);
    const std::string copy = folder + "/u3.jed";
    std::filesystem::copy_file(kJedec, copy);
    EXPECT_EQ(Check(copy), 0) << p.Pane();
}

struct RefusalCase {
    const char* name;
    const char* file;
    const char* message;
};

const RefusalCase refusals[] = {
    {"MissingJedec", "none.jed", "cannot be found"},
    {"MissingBitstream", "none.bit", "cannot be found"},
};

class DataFileRefusals : public DataFileCheck, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(DataFileRefusals, AreReportedAndFail)
{
    EXPECT_LT(Check(p.shell.folder.File(GetParam().file)), 0);
    EXPECT_NE(p.Pane().find(GetParam().message), std::string::npos) << p.Pane();
}

INSTANTIATE_TEST_SUITE_P(Files, DataFileRefusals, ::testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.name); });

// The check is Tarkon's; its refusals speak in Kestrad's words.
TEST_F(DataFileCheck, RefusalsSpeakKestradsWords)
{
    const DeviceInfo* info = p.shell.context.g_pDeviceList->GetDeviceWithCodeName("sf256");
    ASSERT_NE(info, nullptr);
    // The example file with a field put before its fuse count, or its count changed.
    std::string example = ExampleText();
    const auto jedec = [&](const std::string& fields, unsigned long qf) {
        std::string text = example;
        const std::size_t at = text.find("QF256*");
        return at == std::string::npos ? std::string() : text.replace(at, 6, fields + "QF" + std::to_string(qf) + "*");
    };
    ASSERT_EQ(info->GetFuseNumber(), 256u);
    struct Case {
        const char* name;
        std::string text; // empty: missing; "-": a folder; "|": a FIFO
        std::string box;  // %s is the path; the box starts so
    };
    const Case cases[] = {
        {"missing.jed", "", "\r\nFile %s: JEDEC file cannot be found.\r\n"},
        {"folder.jed", "-", "\r\nFile %s: File name given is a directory.\r\n"},
        {"fifo.jed", "|", "\r\nFile %s: is a FIFO (a named pipe), not a regular file.\r\n"},
        {"count.jed", jedec("G0*\n", info->GetFuseNumber() + 2),
         "\r\nFile %s\r\nJEDEC file is invalid for this device\r\nFuseMap Number: File " +
             std::to_string(info->GetFuseNumber() + 2) + " Device " + std::to_string(info->GetFuseNumber())},
        {"otp.jed", jedec("G2*\n", info->GetFuseNumber()),
         "File %s\r\nThe OTP (one time programmable) option is enabled.\r\nSelect the corresponding operation in "
         "the Advanced Security Production Programming Mode.\r\n"},
        {"missing.bit", "", "\r\n\tData file cannot be found.\r\n"},
        // The family's ISC release is asked for before the file itself.
        {"missing.isc", "", "\r\n\tFile %s: is invalid.\r\n"},
        {"folder.rbt", "-", "\r\n\tFile name given is a directory.\r\n"},
    };
    for (const Case& k : cases) {
        const std::string path = p.shell.folder.File(k.name);
        if (k.text == "-") {
            std::filesystem::create_directories(path);
        } else if (k.text == "|") {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        } else if (!k.text.empty()) {
            std::ofstream(path, std::ios::binary) << k.text;
        }
        EXPECT_LT(Check(path), 0) << k.name;
        std::string expected = k.box;
        if (const auto at = expected.find("%s"); at != std::string::npos)
            expected.replace(at, 2, path);
        const auto boxes = p.shell.ui.Texts("box");
        ASSERT_FALSE(boxes.empty()) << k.name;
        EXPECT_EQ(boxes.back(), expected) << k.name;
    }
}

// A bitstream encrypted for SPI configuration, handed to burst programming:
// asked in Kestrad's words, then converted in place for JTAG under
// Kestrad's tool text.
TEST_F(DataFileCheck, AnSpiEncryptedBitstreamIsConvertedInKestradsWords)
{
    const std::string file = p.shell.folder.File("spi.bit");
    DeviceInfo* info = nullptr;
    ASSERT_NO_FATAL_FAILURE(SpiEncryptedBitstream(file, info));
    p.shell.ui.answers = {1, tarkon::kAnswerYes};
    EXPECT_EQ(Check(file), 0) << p.Pane();
    const auto asked = p.shell.ui.Texts("yesno");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), "Encrypted File " + file +
                                 ":\r\nThe Config Mode is SPI not support by this operation.\r\n"
                                 "Would you like to convert to JTAG Mode?\r\n");
    EXPECT_EQ(IsBitstreamEncrypted(file.c_str(), info), 1);
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(bytes.find("Tarkon(R) System v7.4"), std::string::npos);
}

// Answering No to the overwrite question converts into a file of the user's
// choice, which becomes the panel's data file; the original stays.
TEST_F(DataFileCheck, AnSpiEncryptedBitstreamConvertsUnderANewNameOnNo)
{
    const std::string file = p.shell.folder.File("spi.bit");
    DeviceInfo* info = nullptr;
    ASSERT_NO_FATAL_FAILURE(SpiEncryptedBitstream(file, info));
    XcfChainDev* d = p.panel->Project()->GetChain(0)->GetDevice(0);
    const std::string chosen = p.shell.folder.File("jtag.bit");
    p.shell.ui.answers = {1, tarkon::kAnswerNo};
    p.ui.files.push_back(chosen);
    EXPECT_EQ(Check(file), 0) << p.Pane();
    ASSERT_EQ(p.ui.fileRequests.size(), 1u);
    EXPECT_TRUE(p.ui.fileRequests[0].save);
    EXPECT_EQ(p.ui.fileRequests[0].title, "Save as Data File");
    EXPECT_EQ(p.ui.fileRequests[0].filter, "Bistream File (*.bit)|*.bit||");
    EXPECT_EQ(IsBitstreamEncrypted(chosen.c_str(), info), 1);
    EXPECT_EQ(IsBitstreamEncrypted(file.c_str(), info), 2);
    EXPECT_EQ(std::string(d->GetFile()), chosen);
    EXPECT_EQ(p.panel->View()[kestrad::kDataFile].text, chosen);
}

// A burst operation refuses a JEDEC file where the family's bitstream
// template can convert it; a family without one bursts the JEDEC rows.
TEST_F(DataFileCheck, AJedecFileIsRefusedForABurstOperationOfAFamilyThatHasBitstreams)
{
    p.panel->Project()->GetChain(0)->GetDevice(0)->SetOperation("Burst Program,Verify");
    EXPECT_EQ(Check(kJedec), 0) << p.Pane();
    EXPECT_TRUE(p.shell.ui.Texts("box").empty());

    p.shell.context.g_pDeviceList->GetFamily("SimFuse")->SetBitstreamModelTemplate("Rovip Template");
    EXPECT_EQ(Check(kJedec), -1);
    ASSERT_FALSE(p.shell.ui.Texts("box").empty());
    EXPECT_EQ(p.shell.ui.Texts("box").back(), "File " + kJedec +
                                                  "\r\nJedec File is not supported in this operation.\r\nPlease "
                                                  "convert to the bitstream file first.");
}

// The device's rows are 32 bits wide: a bitstream of 32 bits is one row.
TEST_F(DataFileCheck, ABitstreamOfOneRowFitsTheSerialModeButNotJtag)
{
    const std::string file = p.shell.folder.File("row.bit");
    std::ofstream(file, std::ios::binary) << std::string(4, '\xA5');
    XcfChainDev* d = p.panel->Project()->GetChain(0)->GetDevice(0);
    d->GetDeviceOption()->SetAccessMode("JTAG");
    EXPECT_EQ(Check(file), -1);
    ASSERT_FALSE(p.shell.ui.Texts("box").empty());
    EXPECT_EQ(p.shell.ui.Texts("box").back(), "File " + file + " is not valid for the Device JTAG Mode.\r\n");
    d->GetDeviceOption()->SetAccessMode("SERIAL");
    EXPECT_EQ(Check(file), 0) << p.Pane();
    EXPECT_EQ(d->GetFuseNumber(), 32u);
    EXPECT_EQ(d->GetAddressLength(), 1u);
}

// A burst bitstream of a device whose encryption the reader cannot tell is
// judged by its bits alone.
TEST_F(DataFileCheck, ABurstBitstreamWhoseEncryptionCannotBeReadIsCountedLikeAPlainOne)
{
    const std::string file = p.shell.folder.File("burst.bit");
    std::ofstream(file, std::ios::binary) << std::string(8, '\x5A');
    XcfChainDev* d = p.panel->Project()->GetChain(0)->GetDevice(0);
    d->SetOperation("Burst Program,Verify");
    d->GetDeviceOption()->SetAccessMode("BURST");
    DeviceInfo* info = p.shell.context.g_pDeviceList->GetDeviceWithCodeName("sf256");
    ASSERT_NE(info, nullptr);
    ASSERT_LT(IsBitstreamEncrypted(file.c_str(), info), 0);
    EXPECT_EQ(Check(file), 0) << p.Pane();
    EXPECT_TRUE(p.shell.ui.Texts("box").empty()) << p.shell.ui.Texts("box").front();
    EXPECT_EQ(d->GetFuseNumber(), 64u);
    EXPECT_EQ(d->GetAddressLength(), 1u);
}

// A JEDEC file whose G field is 1 secures the device: a programming
// operation becomes the family's program-and-secure one, the user is told,
// and the operation list shows it.
TEST_F(DataFileCheck, AJedecFileWithGOneTakesTheSecuringOperation)
{
    FamilyList* family = p.shell.context.g_pDeviceList->GetFamily("SimFuse");
    ASSERT_NE(family, nullptr);
    family->AddOperationList("Erase,Program,Verify,Secure");
    std::string example = ExampleText();
    const std::size_t g = example.find("G0*");
    ASSERT_NE(g, std::string::npos);
    const std::string file = p.shell.folder.File("secured.jed");
    std::ofstream(file, std::ios::binary) << example.replace(g, 3, "G1*");
    p.panel->View().operations.entries = {"Erase,Program,Verify", "Erase,Program,Verify,Secure"};
    p.panel->View().operations.selected = 0;
    p.panel->m_strOperation = "Erase,Program,Verify";
    XcfChainDev* d = p.panel->Project()->GetChain(0)->GetDevice(0);
    d->SetOperation("Erase,Program,Verify");
    EXPECT_EQ(Check(file), 0) << p.Pane();
    EXPECT_STREQ(d->GetOperation(), "Erase,Program,Verify,Secure");
    ASSERT_FALSE(p.shell.ui.Texts("box").empty());
    EXPECT_EQ(p.shell.ui.Texts("box").back(), "File " + file + "\r\nG field is '1' the device will be secured.\r\n");
    EXPECT_EQ(p.panel->View().operations.Selected(), "Erase,Program,Verify,Secure");
}

// An encrypted JEDEC file: refused at once for an operation that takes a
// regular file, asked about when it names another device.
TEST_F(DataFileCheck, AnEncryptedJedecFileIsRefusedOrAskedAboutFirst)
{
    std::string example = ExampleText();
    const std::size_t name = example.find("DEVICE NAME: SF-256");
    ASSERT_NE(name, std::string::npos);
    const std::string file = p.shell.folder.File("secret.jed");
    std::ofstream(file, std::ios::binary) << example.replace(name, 19, "NOTE ENCRYPTED JEDEC\nDEVICE NAME: se1k");
    XcfChainDev* d = p.panel->Project()->GetChain(0)->GetDevice(0);
    d->SetOperation("Erase,Program,Verify");
    EXPECT_EQ(Check(file), -1);
    ASSERT_FALSE(p.shell.ui.Texts("box").empty());
    EXPECT_EQ(p.shell.ui.Texts("box").back(),
              "File " + file +
                  " is encrypted.\r\nA Regular JEDEC File required for this operation.\r\nOr select a different "
                  "operation in the Advanced Security Encryption File Programming Mode.\r\n");
    EXPECT_TRUE(p.shell.ui.Texts("yesno").empty());

    d->SetOperation("Security Erase,Program,Verify");
    p.shell.ui.answers = {tarkon::kAnswerNo};
    EXPECT_EQ(Check(file), -1);
    const auto asked = p.shell.ui.Texts("yesno");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "File " + file +
                            ":\r\nDevice selected: sf256\r\nJEDEC File targetting: SE-1K\r\nThese do not match. "
                            "Would you like to continue?\r\n");
}

// An FPGA's JEDEC file takes the mask of the device's mask file; one that
// cannot be read fails the load in Kestrad's words.
TEST_F(DataFileCheck, AMaskFileThatCannotBeReadFailsTheLoad)
{
    DeviceInfo* info = nullptr;
    ASSERT_NO_FATAL_FAILURE(UseTf8(info));
    XcfChainDev* d = p.panel->Project()->GetChain(0)->GetDevice(0);
    const std::string mask = p.shell.folder.File("bad.msk");
    shelltest::WriteText(mask, "");
    d->SetMaskFile(mask.c_str());
    EXPECT_LT(p.panel->ReadDataFile(kShellData + "tf8.jed", info, 1, "TQFP144", d), 0);
    ASSERT_FALSE(p.shell.ui.Texts("box").empty());
    EXPECT_EQ(p.shell.ui.Texts("box").back(), "File " + mask + "\r\nError Reading the Mask file.\r\n");
}

TEST_F(DataFileCheck, AnInitializePatternThatCannotBeReadFailsTheLoad)
{
    DeviceInfo* info = nullptr;
    ASSERT_NO_FATAL_FAILURE(UseTf8(info));
    // Only a "Pelmor" device's package has an initialize pattern.
    info->SetVendor("Pelmor");
    const std::string ini = p.shell.folder.File("absent.ini");
    EXPECT_LT(p.panel->ReadInitializePattern(ini, info, 1, "TQFP144"), 0);
    ASSERT_FALSE(p.shell.ui.Texts("box").empty());
    EXPECT_EQ(p.shell.ui.Texts("box").back(), "\r\n\tError Reading INI File.\r\n");
    EXPECT_NE(p.Pane().find("\r\n\tError Reading INI File.\r\n"), std::string::npos) << p.Pane();
}

TEST_F(DataFileCheck, AnEmptyNamePasses)
{
    EXPECT_EQ(Check(""), 0);
}

} // namespace
