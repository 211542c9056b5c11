// The tester generator reads a data file as it stands: the same file read
// for an SVF file and for tester vectors, side by side.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/generators/ate/GenerateATE.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string kData = std::string(TARKON_SOURCE_DIR) + "/programs/tarkon/shell/tests/data/";

// Reads row 1 of a field as plain numbers. Missing data, a missing field or a missing row gives an
// empty list, so the caller's comparison decides the result instead of a null pointer ending the
// run.
std::vector<int> RowBytes(const SvpData* data, const char* field)
{
    std::vector<int> bytes;
    SVFDataField* f = data ? data->GetDataField(field) : nullptr;
    BByteBuffer* row = f ? f->GetRow(1) : nullptr;
    for (unsigned i = 0; row && i < row->GetTotalSize(); ++i)
        bytes.push_back(row->ReadData(static_cast<int>(i)));
    return bytes;
}

// Gives each test its own shell with a loaded device database, and a chain device with an
// operation and a key set. The builders are created inside the tests, so they are gone before the
// shell they refer to.
class AteDataFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* f : {"QorXDF.dtd", "ErrorList.txt"})
            fs::copy_file(std::string(TARKON_SOURCE_DIR) + "/data/" + f, shell.folder.File(f));
        // The database folder must exist before the device file is copied into it, and the copy
        // must be there before the startup load.
        fs::create_directories(shell.context.g_strDatabaseDir);
        fs::copy_file(kData + "ShellDevices.xdf", shell.context.g_strDatabaseDir + "/Tarkon.xdf");
        // A fatal failure here keeps the test body from running, which matters because Record
        // relies on the loaded list.
        ASSERT_EQ(tarkon::LoadStartupDeviceDatabase(shell.context), 0);
        // Position 2 matters for the SVF half of the first test; that test later moves the device
        // to position 1 to show that tester vectors do not depend on it.
        device.SetPos(2);
        device.SetPackage("TQFP44");
        device.SetOperation("Security Erase,Program,Verify with zu_ASSP");
        // With a key present on the device, a missing SecurityKey field in the tester data comes
        // from the builder's policy and not from the lack of a key.
        device.GetDeviceOption()->NewSecurityOption()->SetSecurityKey("00112233445566778899AABBCCDDEEF0");
    }
    DeviceInfo* Record() { return shell.context.g_pDeviceList->GetFamily("Tarkon Secure")->GetDevice(0); }
    // The record fitted to the file first, as the builders do.
    int Read(CGenerateSVFDlg& dlg, const std::string& file)
    {
        // This is EXPECT and not ASSERT because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_EQ(LoadDeviceDataFile(shell.context, file, Record(), &device), 0);
        return dlg.ReadDataFile(file, Record(), 1, "TQFP44", &device);
    }

    shelltest::TestShell shell;
    XcfChainDev device;
};

// Both builders read the same file for the same device, so the differences checked below come from
// their data policies.
TEST_F(AteDataFile, AnEncryptedChainFileKeepsItsOwnUsercodeAndGetsNoKey)
{
    CGenerateSVFDlg svf(shell.context);
    ASSERT_GE(Read(svf, kData + "zuassp.jed"), 0) << shell.Console();
    // The SVF file's data: chain CRCs in the USERCODE, the ZuASSP USERCODE, the key.
    EXPECT_EQ(RowBytes(svf.m_pSvpData.get(), "Usercode_TDI"), (std::vector<int>{0x12, 0x34, 0x56, 0x78}));
    EXPECT_NE(svf.m_pSvpData->GetDataField("zuASSP_Usercode_TDI"), nullptr);
    EXPECT_NE(svf.m_pSvpData->GetDataField("SecurityKey"), nullptr);

    CGenerateATEDlg ate(shell.context);
    ASSERT_GE(Read(ate, kData + "zuassp.jed"), 0) << shell.Console();
    const SvpData* data = ate.m_pSvpData.get();
    EXPECT_TRUE(data->GetEncrypted());
    EXPECT_TRUE(data->GetZuASSP());
    EXPECT_TRUE(data->GetUpdatedCRC());
    EXPECT_NE(RowBytes(data, "Usercode_TDI"), (std::vector<int>{0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(data->GetDataField("zuASSP_Usercode_TDI"), nullptr);
    EXPECT_EQ(data->GetDataField("SecurityKey"), nullptr);

    // The first device of a chain is marked too: the tester road has no position rule.
    device.SetPos(1);
    ASSERT_GE(Read(ate, kData + "zuassp.jed"), 0) << shell.Console();
    // The data is fetched from the builder again, as the pointer taken earlier belongs to the
    // previous read.
    EXPECT_TRUE(ate.m_pSvpData->GetUpdatedCRC());
}

TEST_F(AteDataFile, AnEmptyNameFailsInTheReaderNotBeforeIt)
{
    CGenerateATEDlg ate(shell.context);
    EXPECT_LT(ate.ReadDataFile("", Record(), 1, "TQFP44", &device), 0);
    const std::vector<std::string> boxes = shell.ui.Texts("box");
    // This must be fatal: back() on an empty list is undefined.
    ASSERT_FALSE(boxes.empty());
    // Two checks pin down where the failure arises: the early refusal text must be absent and the
    // reader's own message present.
    EXPECT_EQ(boxes.back().find("The Data file is required"), std::string::npos) << boxes.back();
    EXPECT_NE(boxes.back().find("Error Reading"), std::string::npos) << boxes.back();
}

// An initialisation pattern that cannot be read fails in each builder's words.
TEST_F(AteDataFile, AnUnreadableInitialisationPatternIsBoxedInTheBuildersWords)
{
    Record()->SetVendor("Pelmor");
    // The file is never created, so the read has to fail.
    const std::string ini = shell.folder.File("absent.ini");
    CGenerateSVFDlg svf(shell.context);
    CGenerateATEDlg ate(shell.context);
    // Both builders are called through the base class pointer, and the expected texts differ only
    // in the last mark before the line end, a full stop or an exclamation mark.
    const std::pair<CGenerateSVFDlg*, const char*> cases[] = {{&svf, "Error Reading INI File.\r\n"},
                                                               {&ate, "Error Reading INI File!\r\n"}};
    for (const auto& [dlg, box] : cases) {
        EXPECT_LT(dlg->ReadIniFile(ini, Record(), 1, "TQFP44"), 0) << box;
        ASSERT_FALSE(shell.ui.Texts("box").empty());
        // The boxes of both rounds collect in one shell, so the last one is the one this round
        // produced.
        EXPECT_EQ(shell.ui.Texts("box").back(), box);
    }
}

} // namespace
