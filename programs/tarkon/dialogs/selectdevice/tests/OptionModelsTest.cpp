/*
 * Checks the device support tree, the measuring of PROM files, and the pages that edit a device's
 * programming options. The GPIO page test fixture feeds a BSDL file to the page model, which lists
 * ports, picks a PROGRAMN pin and writes its choices to an MDROption on apply. The options dialog
 * wraps that page: it holds the working option, takes a backup at the first change and goes back
 * to the last applied state when the user declines. The page and the dialog are joined by the
 * setModified callback and the gpioPage pointer, so a test that follows changes must connect both
 * before browsing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chain/XcfDevOption.h"
#include "programs/tarkon/dialogs/selectdevice/OptionModels.h"
#include "programs/tarkon/dialogs/selectdevice/tests/SelectDeviceTestSupport.h"

namespace {

using namespace dialogs;

// The tree runs from family to device to package. A package's text is its name, three dashes and
// its part number, so TQ44, which has no part number, ends in the bare dashes.
TEST(DeviceSupportList, HiddenFamiliesAreLeftOutAndPackagesNamedWithTheirPartNumber)
{
    const auto db = dialogstest::ReadXdf(dialogstest::DataFile("SelectDevices.xdf"));
    const std::vector<SupportNode> tree = DeviceSupportTree(db.get());
    std::vector<std::string> families;
    for (const SupportNode& f : tree)
        families.push_back(f.text);
    EXPECT_EQ(families, (std::vector<std::string>{"SimLogic", "SimNarv", "SimSPI Flash", "SimISC"}));
    const SupportNode& sl64 = tree[0].children[0];
    EXPECT_EQ(sl64.text, "sl64");
    ASSERT_EQ(sl64.children.size(), 2u);
    EXPECT_EQ(sl64.children[0].text, "SIM6---SL64-SIM6");
    EXPECT_EQ(sl64.children[1].text, "TQ44---");
    EXPECT_TRUE(DeviceSupportTree(nullptr).empty());
}

// The length argument limits the text. The first case has ten characters, four of them blanks or
// line ends, so six digits give three bytes. An unpaired last digit is dropped: 3 / 2 = 1.
TEST(PromMeasure, TextCountsPairsOfNonBlankCharacters)
{
    EXPECT_EQ(MeasurePromText("0A 1B\r\n 2C", 10), 3u);
    EXPECT_EQ(MeasurePromText("ABC", 3), 1u);
    EXPECT_EQ(MeasurePromText("", 0), 0u);
}

class UserFlashDialog : public ::testing::Test {
protected:
    std::string Put(const std::string& name, const std::string& text)
    {
        const std::string path = shell.folder.File(name);
        shelltest::WriteText(path, text);
        return path;
    }
    std::vector<std::string> Boxes() const { return shell.ui.Texts("box"); }
    shelltest::TestShell shell;
};

// Text kinds count digit pairs, .hex counts the data bytes of its records, and .bin counts raw
// bytes. In the good record 04 + 01 + 02 + 03 + 04 = 0E, whose two's complement is F2; with F3 the
// file measures 0. A missing file gives 0 as well, so 0 does not tell the cases apart.
TEST_F(UserFlashDialog, FilesAreMeasuredInMemoryByTheirKind)
{
    EXPECT_EQ(MeasurePromFile(Put("a.mem", "01 02\n03")), 3u);
    EXPECT_EQ(MeasurePromFile(Put("odd.txt", "ABC")), 1u) << "a last single digit gives no byte";
    EXPECT_EQ(MeasurePromFile(Put("b.hex", ":0400000001020304F2\r\n:00000001FF\r\n")), 4u);
    EXPECT_EQ(MeasurePromFile(Put("c.hex", ":0400000001020304F3\r\n:00000001FF\r\n")), 0u) << "checksum error";
    EXPECT_EQ(MeasurePromFile(Put("d.bin", "12345")), 5u);
    EXPECT_EQ(MeasurePromFile(shell.folder.File("none.bin")), 0u);
    // Nothing is left in the working folder.
    EXPECT_FALSE(std::filesystem::exists(shell.folder.File("tmpBitstream.bit")));
}

TEST_F(UserFlashDialog, OkRefusesAMissingFileAnEmptyOneAndABackwardRange)
{
    UserFlashModel m(shell.context);
    // The preset path is set before OnInitDialog, which shows it even though the file does not
    // exist; the refusal comes at OnOK.
    m.m_strPromFile = shell.folder.File("gone.mem");
    m.OnInitDialog();
    EXPECT_EQ(m.shownFile, shell.folder.File("gone.mem"));
    EXPECT_FALSE(m.OnOK(0, 0));
    EXPECT_EQ(Boxes().back(), "Please Enter the PROM File.\r\n");

    m.OnBrowse(Put("data.txt", "A1B2"));
    EXPECT_EQ(m.m_nFileSize, 2u);
    // The file is valid by now, so only the block range decides: a start above the end is refused,
    // and an accepted range is stored.
    EXPECT_FALSE(m.OnOK(2, 1));
    EXPECT_EQ(Boxes().back(), "The Starting EBR Block can not bigger than the Ending EBR Block.\r\n");
    EXPECT_TRUE(m.OnOK(1, 3));
    EXPECT_EQ(m.m_nStartEBR, 1);
    EXPECT_EQ(m.m_nEndEBR, 3);

    // A refused choice also drops the path taken from data.txt, so no earlier file stays selected
    // behind the message.
    m.OnBrowse(Put("data.doc", "x"));
    EXPECT_EQ(Boxes().back(), "PROM file is invalid.\r\n");
    EXPECT_TRUE(m.m_strPromFile.empty());
}

// The vector has one hex digit per four cells, rounded up: 610 cells need 153 digits, or 612 bits
// with two unused ones in front. Digit 21 is 131 digits from the end, so its value 2 sets cell 131
// * 4 + 1 = 525. A length without an entry, such as 611, gives an empty string and not a vector of
// zeros.
TEST(IoProgramVector, OneDigitSetByBoundaryLength)
{
    const std::string v610 = MdrGpioPageModel::IoProgramVector(610);
    ASSERT_EQ(v610.size(), 2u + 153);
    EXPECT_EQ(v610.substr(0, 2), "0x");
    EXPECT_EQ(v610[2 + 21], '2');
    EXPECT_EQ(std::count(v610.begin() + 2, v610.end(), '0'), 152);
    EXPECT_EQ(MdrGpioPageModel::IoProgramVector(290)[2 + 12], '8');
    EXPECT_EQ(MdrGpioPageModel::IoProgramVector(690).size(), 2u + 173);
    EXPECT_EQ(MdrGpioPageModel::IoProgramVector(611), "");
}

// Cell 0 is the last bit of the text. With nine cells, 0x0102 sets cells 1 and 8, and the seven
// bits in front of them are ignored. An empty text still yields the full number of cells, set to
// 0.
TEST(VectorCells, LeadingBitsCarryNoCell)
{
    EXPECT_EQ(VectorCells("0x01", 5), (std::vector<int>{1, 0, 0, 0, 0}));
    EXPECT_EQ(VectorCells("0x0102", 9), (std::vector<int>{0, 1, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(VectorCells("", 3), (std::vector<int>{0, 0, 0}));
}

class GpioPage : public ::testing::Test {
protected:
    // The page is built from the shell's context, so shell must stay declared before page: members
    // are constructed in declaration order.
    GpioPage() : page(shell.context) { shell.context.g_strStartDir = TARKON_SOURCE_DIR "/data"; }
    std::string Kelmix() const { return TARKON_SOURCE_DIR "/examples/kelmix610.bsd"; }
    std::vector<std::string> Boxes() const { return shell.ui.Texts("box"); }
    shelltest::TestShell shell;
    MdrGpioPageModel page;
};

TEST_F(GpioPage, BrowseListsThePortsWithCellsAndTakesPl10BForA610CellDevice)
{
    page.m_nBoundaryLength = 610;
    page.m_nPackagePins = 208;
    int told = 0;
    // Only calls with true are counted, so the total of 1 shows that browsing reports the change
    // once and initialisation reports none.
    page.setModified = [&](bool on) { told += on ? 1 : 0; };
    ASSERT_TRUE(page.OnInitDialog());
    ASSERT_TRUE(page.OnBrowse(Kelmix())) << (Boxes().empty() ? "" : Boxes().back());
    EXPECT_EQ(page.pins.size(), 204u) << "202 I/O ports and two inputs";
    ASSERT_GE(page.pinSelection, 0);
    EXPECT_EQ(page.pins[static_cast<std::size_t>(page.pinSelection)].port, "PL10B");
    EXPECT_EQ(page.m_strProgramnPin, "PL10B");
    EXPECT_EQ(page.pins[static_cast<std::size_t>(page.pinSelection)].pinName, "Pin Name: 26");
    EXPECT_EQ(page.m_strBsdlFile, Kelmix());
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(page.m_bModified);
}

// At 610 cells a browse would choose PL10B, so finding PL5A shows that the stored pin wins.
// Without the two inputs that a browse adds, 202 of the 204 ports remain.
TEST_F(GpioPage, InitialisationListsOnlyBidirectionalPortsAndSelectsTheStoredPin)
{
    MDROption option;
    option.SetBSDLFile(Kelmix().c_str());
    option.SetPROGRAMN("PL5A");
    option.SetMDRTRST("true");
    option.SetMDRIOState("Custom");
    option.SetMDRDelay(7);
    page.Preset(option, 610, 208);
    ASSERT_TRUE(page.OnInitDialog());
    EXPECT_EQ(page.pins.size(), 202u);
    EXPECT_EQ(page.pins[static_cast<std::size_t>(page.pinSelection)].port, "PL5A");
    EXPECT_TRUE(page.m_bUseTrst);
    EXPECT_EQ(page.states[static_cast<std::size_t>(page.stateSelection)], "Custom");
    EXPECT_EQ(page.delayText, "7");
    // The result tells whether the text differs from the current delay, so typing the same 7 is no
    // change.
    EXPECT_FALSE(page.OnChangeDelay("7"));
    EXPECT_TRUE(page.OnChangeDelay("8"));
}

// The file describes a device with 208 pins. The mismatch is found before the path is stored, so a
// refused browse leaves the page's file alone.
TEST_F(GpioPage, AnotherPinCountKeepsTheOldFile)
{
    page.m_nPackagePins = 100;
    page.m_strBsdlFile = "kept.bsd";
    EXPECT_FALSE(page.OnBrowse(Kelmix()));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Pins Number doesn't match selected device package.\r\n"});
    EXPECT_EQ(page.m_strBsdlFile, "kept.bsd");
}

TEST_F(GpioPage, ApplyWritesTheOptionAndQorEnRefusesToLeave)
{
    page.m_nBoundaryLength = 610;
    page.m_nPackagePins = 208;
    ASSERT_TRUE(page.OnInitDialog());
    MDROption option;
    // Apply without a BSDL file must leave the option untouched. The getter may return null or an
    // empty string for an unset file, so both are accepted.
    EXPECT_FALSE(page.OnApply(&option));
    EXPECT_EQ(Boxes().back(), "Please Select The BSDL File.\r\n");
    EXPECT_TRUE(!option.GetBSDLFile() || !*option.GetBSDLFile()) << "nothing stored";

    ASSERT_TRUE(page.OnBrowse(Kelmix()));
    page.OnUseTrst(true);
    page.OnSelectIOState(1);
    page.OnChangeDelay("12");
    EXPECT_TRUE(page.OnApply(&option));
    EXPECT_STREQ(option.GetPROGRAMN(), "PL10B");
    EXPECT_STREQ(option.GetMDRTRST(), "TRUE");
    EXPECT_STREQ(option.GetMDRIOState(), "Custom");
    EXPECT_EQ(option.GetMDRDelay(), 12);
    EXPECT_EQ(std::string(option.GetIOProgramVector()), MdrGpioPageModel::IoProgramVector(610));
    EXPECT_EQ(std::string(option.GetIOProgramMaskVector()), MdrGpioPageModel::IoProgramVector(610));

    page.OnUseQorEN();
    // False here means that the page may not be left, not that nothing was written: the option
    // already holds QorEN.
    EXPECT_FALSE(page.OnApply(&option));
    EXPECT_STREQ(option.GetPROGRAMN(), "QorEN");
}

TEST_F(GpioPage, OptionsDialogAppliesPageOneAndDoneWithNoRestoresTheLastApply)
{
    page.m_nBoundaryLength = 611; // no vectors for this length
    page.m_nPackagePins = 208;
    BitstreamOptionsModel dialog(shell.context);
    dialog.working = std::make_unique<MDROption>();
    // This value makes the first change visible: browsing empties it in the working option, while
    // the backup taken at that moment keeps it.
    dialog.working->SetIOProgramHighVector("0x1F");
    dialog.gpioPage = &page;
    std::vector<int> notices;
    dialog.notify = [&](int n) { notices.push_back(n); };
    page.setModified = [&](bool on) { dialog.SetModified(on); };
    ASSERT_TRUE(page.OnInitDialog());
    EXPECT_FALSE(dialog.modified);

    ASSERT_TRUE(page.OnBrowse(Kelmix()));
    EXPECT_TRUE(dialog.modified);
    EXPECT_STREQ(dialog.working->GetIOProgramHighVector(), "") << "cleared until Apply";
    ASSERT_TRUE(dialog.backup);
    EXPECT_STREQ(dialog.backup->GetIOProgramHighVector(), "0x1F");
    ASSERT_TRUE(dialog.Apply());
    EXPECT_FALSE(dialog.modified);
    EXPECT_STREQ(dialog.working->GetPROGRAMN(), "PL5A");
    // A boundary length of 611 has no program vector, so Apply succeeds and leaves the vector
    // unset or empty.
    EXPECT_TRUE(!dialog.working->GetIOProgramVector() || !*dialog.working->GetIOProgramVector());

    page.OnUseQorEN();
    EXPECT_FALSE(dialog.LeaveGpioPage()) << "qorEN keeps the user on the page";
    // The answer has to be queued before Done, which asks while it runs. No discards the QorEN
    // choice and returns to the applied PL5A.
    shell.ui.answers = {tarkon::kAnswerNo};
    EXPECT_TRUE(dialog.Done());
    EXPECT_STREQ(dialog.working->GetPROGRAMN(), "PL5A") << "No brings back the last Apply";
    EXPECT_EQ(notices, (std::vector<int>{1, 2}));
    EXPECT_EQ(shell.ui.Texts("yesno"), std::vector<std::string>{"Do you want to apply the change(s)?\r\n"});
}

TEST_F(GpioPage, QorEnAppliesPageOneAlone)
{
    page.m_nPackagePins = 208;
    page.m_nBoundaryLength = 610;
    BitstreamOptionsModel dialog(shell.context);
    dialog.working = std::make_unique<MDROption>();
    dialog.gpioPage = &page;
    ASSERT_TRUE(page.OnBrowse(Kelmix()));
    page.OnUseQorEN();
    // The dialog's Apply succeeds although the page's own OnApply returns false for QorEN. The
    // BSDL file is written along with the pin.
    EXPECT_TRUE(dialog.Apply());
    EXPECT_STREQ(dialog.working->GetPROGRAMN(), "QorEN");
    EXPECT_STREQ(dialog.working->GetBSDLFile(), Kelmix().c_str());
}

} // namespace
