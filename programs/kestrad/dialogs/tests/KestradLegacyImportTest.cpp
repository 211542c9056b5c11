/*
 * Imports short DLD chain files with Kestrad's flavour and, for comparison, without one, and
 * checks what each import leaves in the devices of the chain. The fixture first lays out the DTD,
 * the error list and a small device database in the test shell's folders and loads that database;
 * only then does it import, since the records are completed from it. The same text goes into two
 * projects, so a difference between K(i) and T(i) comes from the flavour alone. The last test
 * imports a second text with Kestrad's flavour only, to check how the package is chosen.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "programs/kestrad/dialogs/KestradLegacyImport.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;

// One DLD file imported by Kestrad's rules and by the main program's.
class KestradDldImport : public ::testing::Test {
protected:
    // The order is fixed: the database folder must exist before the copy, and the database must be
    // loaded before the imports. The ASSERT lines end the setup at the first failure, so no test
    // body runs on a half-filled chain.
    void SetUp() override
    {
        for (const char* f : {"QorXDF.dtd", "ErrorList.txt"})
            fs::copy_file(std::string(TARKON_SOURCE_DIR) + "/data/" + f, shell.folder.File(f));
        fs::create_directories(shell.context.g_strDatabaseDir);
        fs::copy_file(std::string(TARKON_SOURCE_DIR) + "/programs/kestrad/dialogs/tests/data/KestradImport.xdf",
                      shell.context.g_strDatabaseDir + "/Tarkon.xdf");
        ASSERT_EQ(tarkon::LoadStartupDeviceDatabase(shell.context), 0);
        path = shell.folder.File("chain.dld");
        // One comment line and six records, hence the six devices asserted below; K(i) and T(i)
        // count the records from 0. The last record has one closing parenthesis too many, which
        // makes the two ways of reading an instruction give different results.
        shelltest::WriteText(path, "// the unit's board\n"
                                   "kx64  JPV  Board/Top.jed\n"
                                   "kx65  JV   top.jed\n"
                                   "kxcustom  JNOP\n"
                                   "kxpm  JPV  pm.jed\n"
                                   "JTAG  JE  8(10110011)\n"
                                   "JTAG  JE  8(0)101)\n");
        ASSERT_EQ(ImportDldFile(shell.context, path, &kestrad, kestrad::DldImportFlavour()), kImportOk);
        ASSERT_EQ(ImportDldFile(shell.context, path, &tarkon), kImportOk);
        ASSERT_EQ(kestrad.GetChain(0)->GetDeviceCount(), 6);
        ASSERT_EQ(tarkon.GetChain(0)->GetDeviceCount(), 6);
    }
    // The index is that of the record in the DLD text, 0 to 5. K gives the device from Kestrad's
    // import and T the one from the main program's.
    XcfChainDev* K(int i) { return kestrad.GetChain(0)->GetDevice(i); }
    XcfChainDev* T(int i) { return tarkon.GetChain(0)->GetDevice(i); }

    shelltest::TestShell shell;
    std::string path;
    XcfProject kestrad;
    XcfProject tarkon;
};

TEST_F(KestradDldImport, DevicesAreCompletedAsInTheMainProgram)
{
    // The comment line without its "//".
    EXPECT_STREQ(kestrad.GetComment(), " the unit's board");
    EXPECT_STREQ(K(0)->GetName(), "kx64");
    EXPECT_EQ(K(0)->GetDeviceID(), 0x1B480EFBu);
    // The operation follows from the code in the second column: "JPV" gives "Erase,Program,Verify"
    // and "JV" gives "Verify Only".
    EXPECT_STREQ(K(0)->GetOperation(), "Erase,Program,Verify");
    EXPECT_STREQ(K(1)->GetOperation(), "Verify Only");
    EXPECT_STREQ(K(0)->GetPackage(), "SIM8");
    EXPECT_STREQ(K(0)->GetByPass()->GetInstr(), "11111111");
    // Paths as written, never upper-cased.
    EXPECT_STREQ(K(0)->GetFile(), "Board/Top.jed");
    EXPECT_STREQ(K(1)->GetFile(), "top.jed");
}

TEST_F(KestradDldImport, KestradsDifferences)
{
    struct Case {
        const char* what;
        std::string kestrad;
        std::string tarkon;
    };
    // A getter may return null for a value that was not set, and building a std::string from null
    // is undefined, so null is turned into "(unset)". That also lets the last row compare it as
    // text.
    auto text = [](const char* s) { return std::string(s ? s : "(unset)"); };
    const Case cases[] = {
        {"programmer setting of the package", text(K(0)->GetKestradSetting()), text(T(0)->GetKestradSetting())},
        {"a package without a setting", text(K(1)->GetKestradSetting()), text(T(1)->GetKestradSetting())},
        {"byte-wide access mode", text(K(0)->GetDeviceOption()->GetAccessMode()),
         text(T(0)->GetDeviceOption()->GetAccessMode())},
        {"Custom bypass instruction", text(K(2)->GetByPass()->GetInstr()), text(T(2)->GetByPass()->GetInstr())},
        {"platform-manager bypass value", text(K(3)->GetByPass()->GetBypassVal()),
         text(T(3)->GetByPass()->GetBypassVal())},
        {"JTAG record whose code selects nothing", text(K(4)->GetOperation()), text(T(4)->GetOperation())},
    };
    // Row i belongs to cases[i], so both arrays must keep the same order and length. The first
    // three entries for the main program are read from T itself, so those rows fix Kestrad's value
    // only; the EXPECT_NE lines after the loop state that the setting and the access mode differ.
    const std::string expected[][2] = {
        {"00101100", text(T(0)->GetKestradSetting())},
        {"00000000", text(T(1)->GetKestradSetting())},
        {"JTAG", text(T(0)->GetDeviceOption()->GetAccessMode())},
        {"11111111", "10101010"},
        {"0", "00"},
        {"(unset)", "Bypass"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].kestrad, expected[i][0]) << cases[i].what;
        EXPECT_EQ(cases[i].tarkon, expected[i][1]) << cases[i].what;
    }
    // The main program's own forms of the first three.
    EXPECT_NE(text(T(0)->GetKestradSetting()), "00101100");
    EXPECT_NE(text(T(0)->GetDeviceOption()->GetAccessMode()), "JTAG");
    // In "8(10110011)" the number before the parenthesis is the instruction length and the text
    // inside is the instruction.
    EXPECT_EQ(K(4)->GetByPass()->GetInstrLen(), 8);
    EXPECT_STREQ(K(4)->GetByPass()->GetInstr(), "10110011");
    // The instruction is the text in the first parentheses; the main
    // program takes the token after them.
    EXPECT_STREQ(K(5)->GetByPass()->GetInstr(), "0");
    EXPECT_STREQ(T(5)->GetByPass()->GetInstr(), "101");
    EXPECT_EQ(K(3)->GetByPass()->GetBypassLen(), 1);
}

// A record named by its old JDF file takes that file's package with its
// part-order number and the unit's setting, not the device's first package.
TEST_F(KestradDldImport, ADeviceFoundByItsJdfFileTakesThatPackage)
{
    const std::string jdf = shell.folder.File("jdf.dld");
    // Both lines lead to the device kx65. "kx65q" finds it by its JDF file and takes QFN16, while
    // "kx65" finds it by name and takes SIM8.
    shelltest::WriteText(jdf, "kx65q  JV  top.jed\nkx65  JV  top.jed\n");
    XcfProject project;
    ASSERT_EQ(ImportDldFile(shell.context, jdf, &project, kestrad::DldImportFlavour()), kImportOk);
    struct Case {
        const char *package, *pon, *setting;
    };
    // Row i is the expectation for record i of the text above.
    const Case cases[] = {{"QFN16", "KX65-QFN16", "00111101"}, {"SIM8", "KX65-SIM8", "00000000"}};
    for (int i = 0; i < 2; ++i) {
        const XcfChainDev* d = project.GetChain(0)->GetDevice(i);
        EXPECT_STREQ(d->GetName(), "kx65") << i;
        EXPECT_STREQ(d->GetPackage(), cases[i].package) << i;
        EXPECT_STREQ(d->GetPON(), cases[i].pon) << i;
        EXPECT_STREQ(d->GetKestradSetting(), cases[i].setting) << i;
    }
}

} // namespace
