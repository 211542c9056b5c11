// The Device Information dialog without its window: opening, the device
// name, the selection, the operation lists and the access modes.
#include <gtest/gtest.h>

#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashDevice.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "programs/tarkon/chainview/ChainMixing.h"
#include "programs/tarkon/dialogs/deviceinfo/AccessModes.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoExchange.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoModel.h"
#include "programs/tarkon/dialogs/deviceinfo/tests/DeviceInfoTestSupport.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "rules/FamilyRules.h"

namespace {

using dialogs::DeviceInfoModel;
using namespace dialogs;
using Strings = std::vector<std::string>;

// Each test gets its own shell, and the models made from it share one record of requests, boxes
// and balloons, so a count taken after a second model still includes what the first one caused. A
// test sets up the shell first (cable, queued pick, answers to dialogs), then drives a model
// through the same entry points as the window: OnInitDialog, OnEditText, OnSelect and OnClicked.
// What it checks afterwards are the model's members, its controls by id and what the shell
// recorded.
struct Fixture : ::testing::Test {
    dialogstest::DeviceInfoShell db;

    // The three stored values are written before OnInitDialog, because opening is what reads them.
    // An empty text stands for nothing stored. Whatever opening depends on in the shell, such as
    // the cable, has to be set before this call; a test that stores other members takes db.Model()
    // and opens it itself.
    std::unique_ptr<DeviceInfoModel> Opened(const std::string& name, const std::string& access = "",
                                            const std::string& operation = "")
    {
        auto m = db.Model();
        m->m_strDeviceName = name;
        m->m_strAccessMode = access;
        m->m_strOperation = operation;
        m->OnInitDialog();
        return m;
    }
};

TEST_F(Fixture, OpeningFillsTheFixedListsAndTheNarrowForm)
{
    auto m = Opened("");
    EXPECT_EQ(dialogstest::Items(*m, kDiTckFrequency), (Strings{"1", "5", "10", "15", "20", "25", "30"}));
    EXPECT_EQ(dialogstest::Items(*m, kDiSvfVendor), (Strings{"JTAG STANDARD", "BRENVOK", "ALTERA", "XILINX"}));
    EXPECT_EQ(dialogstest::Items(*m, kDiIOState).size(), 7u);
    EXPECT_EQ(dialogstest::Items(*m, kDiOperation).front(), "Erase,Program,Verify");
    EXPECT_TRUE(m->m_bNarrow);
    EXPECT_EQ(m->m_strCableType, "BRENVOK");
    EXPECT_FALSE((*m)[kDiAccessMode].shown);
    // Unfolding and folding back has to end in the narrow form the dialog opened with.
    m->ToggleExpand();
    m->ToggleExpand();
    EXPECT_TRUE(m->m_bNarrow);
}

TEST_F(Fixture, AStoredFrequencyOfZeroSelectsTheFirstAndCaptureEnablesOnlyTheBsdlFile)
{
    auto m = db.Model();
    // "0" matches none of the entries 1 to 30, so opening falls back to the first one, "1".
    m->m_strTckFrequency = "0";
    m->m_strIOState = "Capture";
    // Given a value beforehand so that the last check can tell that Capture empties it. Capture
    // works from the BSDL file, so that field and its browse button are enabled while the vector
    // file and its editor are not.
    m->m_strIOVectorFile = "old.iov";
    m->OnInitDialog();
    EXPECT_EQ((*m)[kDiTckFrequency].box.text, "1");
    EXPECT_TRUE((*m)[kDiBsdlFile].enabled);
    EXPECT_TRUE((*m)[kDiBrowseBsdl].enabled);
    EXPECT_FALSE((*m)[kDiIOVectorFile].enabled);
    EXPECT_FALSE((*m)[kDiEditIOVector].enabled);
    EXPECT_TRUE(m->m_strIOVectorFile.empty());
}

TEST_F(Fixture, TheStoredUsercodeSurvivesTheDataFileHandlerOfTheOpening)
{
    auto m = db.Model();
    m->m_strDeviceName = "sf1";
    m->m_strDataFile = "u3.jed";
    // Opening also runs the handler of the stored data file. The usercode read back must still be
    // this one afterwards, with the file name unchanged as well.
    m->m_strUsercode = "CAFE0001";
    m->OnInitDialog();
    EXPECT_EQ(m->m_strUsercode, "CAFE0001");
    EXPECT_EQ(m->m_strDataFile, "u3.jed");
}

TEST_F(Fixture, JtagSvfEndsOnProcessSvfWhateverTheStoredOperation)
{
    // "Bypass" is stored on purpose: opening has to replace it instead of selecting it.
    auto m = Opened("JTAG-SVF", "", "Bypass");
    EXPECT_EQ((*m)[kDiOperation].box.text, "Process SVF");
    EXPECT_EQ(m->m_nDataFileKind, 1);
    EXPECT_TRUE((*m)[kDiDisableSvfCheck].shown);
    EXPECT_TRUE((*m)[kDiTckFrequency].enabled);
}

// One opening by device name. Access mode and operation are passed empty, so the access column is
// the mode that opening itself chooses and not one that was stored.
struct NameCase {
    const char* name;
    const char* device;
    const char* access;
    bool dataFile;     // 113 enabled
    bool irLength;     // 215 enabled
    bool accessShown;  // 877 shown
    bool panel;        // the additional data files caption
    const char* family;
};

// Two patterns hold through the rows: the access list is shown exactly where a mode is chosen, and
// the IR length is enabled exactly where the data file is not. The unknown name has an empty
// family because the record was empty before; nothing is looked up for it.
const NameCase kNames[] = {
    {"NopAnywhere", "JTAG-NOP", "", false, true, false, false, "JTAG Devices"},
    {"UnknownNameKeepsTheRecord", "nosuch", "", true, false, false, false, ""},
    {"CpuStartsInEE", "cpu1", "EE", true, false, true, false, "AccCpu"},
    {"XsramFirstCode", "xf1", "XSRAM", true, false, true, false, "AccXsramFirst"},
    {"FpgaShowsThePanel", "fs1", "JTAG", true, false, true, true, "FpgaSpi"},
    {"NarvShowsThePanel", "nv1", "", true, false, false, true, "SimNarv"},
    {"CustomTakesBypass", "cu1", "", false, true, false, false, "Custom"},
};

// The parameter interface adds GetParam to the fixture, so a parameterized test keeps db and
// Opened.
class NameChange : public Fixture, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameChange, ReloadsFamilyAccessAndControls)
{
    const NameCase& c = GetParam();
    auto m = Opened(c.device);
    EXPECT_EQ(m->m_strFamily, c.family);
    EXPECT_EQ(m->m_strAccessMode, c.access);
    EXPECT_EQ((*m)[kDiDataFile].enabled, c.dataFile);
    EXPECT_EQ((*m)[kDiBrowseDataFile].enabled, c.dataFile);
    EXPECT_EQ((*m)[kDiIRLength].enabled, c.irLength);
    EXPECT_EQ((*m)[kDiImportIRLength].enabled, c.irLength);
    EXPECT_EQ((*m)[kDiAccessMode].shown, c.accessShown);
    EXPECT_EQ((*m)[kDiPanelCaption].shown, c.panel);
}

// The row's name becomes the end of the test name, as in
// DeviceInfo/NameChange.ReloadsFamilyAccessAndControls/NopAnywhere. GoogleTest accepts only
// letters, digits and underscores there, and each name must be unique within the table.
INSTANTIATE_TEST_SUITE_P(DeviceInfo, NameChange, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Fixture, AnUnknownNameChangesNoListAndNoRecordMember)
{
    auto m = Opened("cpu1");
    // Both lists are copied while the name is still cpu1, so the comparison after the edit is
    // against their old contents. After an unknown name the record goes on describing the last
    // known device.
    const Strings operations = dialogstest::Items(*m, kDiOperation);
    const Strings modes = dialogstest::Items(*m, kDiAccessMode);
    m->OnEditText(kDiDeviceName, "nosuch");
    EXPECT_EQ(m->m_strFamily, "AccCpu");
    EXPECT_EQ(m->m_strVendor, "Tarkon");
    EXPECT_EQ(m->m_strPackage, "SIM8");
    EXPECT_EQ(dialogstest::Items(*m, kDiOperation), operations);
    EXPECT_EQ(dialogstest::Items(*m, kDiAccessMode), modes);
}

TEST_F(Fixture, ModeCodesShowTheirNamesWithoutAtdiForAJtagOnlyDevice)
{
    auto m = Opened("md1");
    // "ATDI" is left out for an access text of exactly "JTAG"; both flash
    // codes show as "Advanced Flash Programming".
    EXPECT_EQ(dialogstest::Items(*m, kDiAccessMode),
              (Strings{"JTAG 1532 Mode", "JTAG Background Mode", "Advanced Flash Programming",
                       "Advanced Flash Programming"}));
}

TEST_F(Fixture, AnXsramFirstFamilyFillsNoOperationList)
{
    auto m = Opened("xf1");
    EXPECT_EQ(m->m_strAccessMode, "XSRAM");
    // The default list of the opening stays.
    EXPECT_EQ(dialogstest::Items(*m, kDiOperation).size(), 11u);
}

TEST_F(Fixture, ASixPinPelmorDeviceShowsTheWiringHintOnEveryNameChange)
{
    auto m = Opened("pe6");
    ASSERT_EQ(db.requests.balloons.size(), 1u);
    EXPECT_EQ(db.requests.balloons[0].title, "Six-pins configuration device recommendation");
    EXPECT_EQ(db.requests.balloons[0].anchor, kDiPartDescription);
    EXPECT_EQ(db.requests.balloons[0].timeoutMs, 50000);
    // Opening gave the first balloon. The detour over cpu1 adds none, and the return to pe6 adds
    // the second, which makes the total 2.
    m->OnEditText(kDiDeviceName, "cpu1");
    m->OnEditText(kDiDeviceName, "pe6");
    EXPECT_EQ(db.requests.balloons.size(), 2u);
}

// --- Selection ----------------------------------------------------------------

std::unique_ptr<DeviceInfoModel> Picked(Fixture& f, DevicePick pick)
{
    auto m = f.Opened("");
    // The click takes its answer from this queue, so the pick has to be there first. Its four
    // texts are family, device name, package and full name. The model was opened without a name,
    // so what a test finds afterwards comes from the pick.
    f.db.requests.picks.push_back(pick);
    m->OnClicked(kDiSelect);
    return m;
}

TEST_F(Fixture, SelectingAnIeee1532DeviceEndsWithCancelAndKeepsTheChoice)
{
    auto m = Picked(*this, {"IEEE 1532", "is1", "SIM8", "IS-1-SIM8"});
    // A result other than 0 means the selection ended the dialog; the JTAG-SVF selection further
    // down stays open with 0. The chosen device is in the members even so, and whoever closes the
    // dialog can read it there.
    EXPECT_EQ(m->endResult, 2);
    EXPECT_EQ(m->m_strDeviceName, "is1");
    EXPECT_EQ(m->m_strFamily, "IEEE 1532");
    EXPECT_EQ(m->m_strPackage, "SIM8");
}

TEST_F(Fixture, TheNarvSerialCableGivesFlashItsTwoFixedOperations)
{
    // The cable is set before the selection because the operation list is filled during it and
    // depends on the cable.
    db.Cable("NARV Serial");
    auto m = Picked(*this, {"AccFlash", "fl1", "SIM8", "FL-1-SIM8"});
    EXPECT_EQ(m->m_strAccessMode, "FLASH");
    EXPECT_EQ(dialogstest::Items(*m, kDiOperation), (Strings{"Program", "Read and Save"}));
}

TEST_F(Fixture, AJtagCpuDeviceWhoseFirstOperationHoldsXsramGetsSram)
{
    auto m = Picked(*this, {"AccCpuX", "cpx1", "SIM8", "CPX1-SIM8"});
    EXPECT_EQ(m->m_strAccessMode, "SRAM");
    EXPECT_EQ(dialogstest::Items(*m, kDiOperation), (Strings{"SRAM Program"}));
}

TEST_F(Fixture, SelectingJtagSvfTakesTheSecondOperationAndTheSvfProcessor)
{
    auto m = Picked(*this, {"JTAG Devices", "JTAG-SVF", "All", "JTAG-SVF"});
    // Read from the list's selection and not from the shown text, so the entry itself has to be
    // selected.
    EXPECT_EQ((*m)[kDiOperation].box.SelectedText(), "Process SVF");
    EXPECT_EQ(m->m_strSvfProcessor, "SVF Processor");
    EXPECT_EQ(m->endResult, 0);
}

TEST_F(Fixture, AKordexDeviceWithAnotherAccessTextHidesTheAccessOptions)
{
    auto m = Picked(*this, {"Kordex4000", "kx1", "SIM8", "KX-1-SIM8"});
    EXPECT_FALSE((*m)[kDiAccessGroup].shown);
    EXPECT_FALSE((*m)[kDiAccessMode].shown);
    EXPECT_EQ(dialogstest::Items(*m, kDiOperation), (Strings{"Erase,Program,Verify"}));
}

TEST_F(Fixture, SelectionDropsTheOptionCopiesAndTheFlashStructure)
{
    auto m = Opened("fs1");
    // These three members are filled so that their clearing can be seen. They belong to fs1 and
    // must not be carried over to cpu1.
    m->m_pSecurityOption = std::make_unique<SecurityOption>();
    m->m_pFlashDevice = std::make_unique<XcfChainDev>();
    m->m_strBypassInstr = "10101010";
    db.requests.picks.push_back(DevicePick{"AccCpu", "cpu1", "SIM8", "CPU-1-SIM8"});
    m->OnClicked(kDiSelect);
    EXPECT_FALSE(m->m_pSecurityOption);
    EXPECT_FALSE(m->m_pFlashDevice);
    EXPECT_TRUE(m->m_strBypassInstr.empty());
    EXPECT_EQ(m->m_strFullName, "CPU-1-SIM8");
    EXPECT_EQ((*m)[kDiFullName].text, "CPU-1-SIM8");
}

TEST_F(Fixture, APackageTheDeviceLacksIsRefusedAfterTheName)
{
    auto m = Picked(*this, {"AccCpu", "cpu1", "TQ144", ""});
    EXPECT_EQ(db.LastBox(), "Device Package is not valid.\r\n");
    // The name is put in before the package is checked, so a refused package leaves the dialog
    // showing the new device name.
    EXPECT_EQ((*m)[kDiDeviceName].text, "cpu1");
}

// --- Operation lists ---------------------------------------------------------

struct ListCase {
    const char* name;
    const char* device;
    // The access code handed to FillOperationsOf, not the text the list shows for it: "XFLASH"
    // appears as "Flash Background Mode" in the entry column.
    const char* mode;
    // The operation the model holds when the list is filled. It decides the fallback, and for some
    // lists also what is offered.
    const char* stored;
    // The complete list in its order, so an extra or moved entry fails the row.
    Strings offered;
    const char* operation; // m_strOperation afterwards
    const char* entry;     // the access list's selection
};

// An empty stored operation stays empty after the fill. In BurstJtagDefault the stored "Fast
// Program" is not offered and gives way to "Program,Verify", which the list does not hold either;
// that is why list and operation are separate columns. A stored unlock operation adds a fourth
// entry to the SPI list, and a stored key operation turns a request for SECURITY into the keys
// list.
const ListCase kLists[] = {
    {"EeSkipsTheOthers", "cpu1", "EE", "", {"Erase,Program,Verify"}, "", "EE"},
    {"XeeList", "cpu1", "X-EE", "", {"XEE Erase,Program,Verify"}, "", "X-EE"},
    {"SramList", "cpu1", "SRAM", "", {"SRAM Program"}, "", "SRAM"},
    {"BurstJtagDefault",
     "bur1",
     "JTAG",
     "Fast Program",
     {"Erase,Program,Verify"},
     "Program,Verify",
     "JTAG 1532 Mode"},
    {"XflashWithoutEbr", "fl1", "XFLASH", "", {"XFLASH Program"}, "", "Flash Background Mode"},
    {"XflashWithEbr",
     "fl2",
     "XFLASH",
     "",
     {"XFLASH Program", "XFLASH Program with Static EBR"},
     "",
     "Flash Background Mode"},
    {"SpiUnlockIsAppended",
     "fs1",
     "SPI Flash Programming",
     "SPI Flash Unlock Device",
     {"SPI Flash Erase,Program,Verify", "SPI Flash Scan Device", "SPI Flash Read and Save", "SPI Flash Unlock Device"},
     "SPI Flash Unlock Device",
     "JTAG 1532 Mode"},
    {"SecurityKeyOperationMovesToKeys",
     "jv1",
     "SECURITY",
     "Security Program Encryption Key",
     {"Security Program Encryption Key", "Security Program Flash Protect Key", "Security Erase Feature Row",
      "Security Read Status Register"},
     "Security Program Encryption Key",
     "Advanced Security Keys Programming"},
};

class Lists : public Fixture, public ::testing::WithParamInterface<ListCase> {};

TEST_P(Lists, OfferTheModesOperationsAndItsFallback)
{
    const ListCase& c = GetParam();
    auto m = Opened(c.device);
    // Set after opening, which ran with an empty operation, so that the fill below is the first
    // step to see it.
    m->m_strOperation = c.stored;
    // Asserted, because after a failed fill the checks below would compare the lists left by
    // opening.
    ASSERT_TRUE(m->FillOperationsOf(c.mode));
    EXPECT_EQ(dialogstest::Items(*m, kDiOperation), c.offered);
    EXPECT_EQ(m->m_strOperation, c.operation);
    EXPECT_EQ((*m)[kDiAccessMode].box.SelectedText(), c.entry);
}

INSTANTIATE_TEST_SUITE_P(DeviceInfo, Lists, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Fixture, TheSecurityListOfAKeyOperationIsTheKeysList)
{
    auto m = Opened("jv1");
    m->m_strOperation = "Security Program Encryption Key";
    // Called directly here, where the SecurityKeyOperationMovesToKeys row goes through
    // FillOperationsOf. The stored key operation alone moves the mode on to SECKEYS.
    m->FillSecurityOperations();
    EXPECT_EQ(m->m_strAccessMode, "SECKEYS");
}

TEST_F(Fixture, TheJtagListOfASerialDeviceOnTheNarvCableOffersTheTwoFixedNames)
{
    db.Cable("NARV Serial");
    auto m = Opened("ser1");
    // One of the two fixed names, so the fill finds it in the new list and shows it.
    m->m_strOperation = "Program";
    m->FillJTAGOperations();
    EXPECT_EQ(dialogstest::Items(*m, kDiOperation), (Strings{"Program", "Read and Save"}));
    EXPECT_EQ((*m)[kDiOperation].box.text, "Program");
}

TEST_F(Fixture, AnUnknownDeviceLeavesTheListsAndOnlyTheModeChanges)
{
    auto m = Opened("cpu1");
    const Strings before = dialogstest::Items(*m, kDiOperation);
    m->OnEditText(kDiDeviceName, "nosuch");
    // The mode is written even though the name finds no device, while the list is left alone. The
    // model then says SRAM over the operations of cpu1.
    m->FillSRAMOperations();
    EXPECT_EQ(m->m_strAccessMode, "SRAM");
    EXPECT_EQ(dialogstest::Items(*m, kDiOperation), before);
}

// --- The access mode change --------------------------------------------------

void PickEntry(DeviceInfoModel& m, const std::string& entry)
{
    // Entries are looked up by their shown text, but the handler takes a position, as it would
    // from a click in the list.
    const int at = m[kDiAccessMode].box.Find(entry);
    // This assertion leaves only the helper, and the calling test runs on after it. The entry is
    // printed so that the checks failing later can be traced back to the missing text.
    ASSERT_GE(at, 0) << entry;
    m.OnSelect(kDiAccessMode, at);
}

TEST_F(Fixture, SpiFlashProgrammingOpensTheFlashSetupUnlessTheOperationScans)
{
    auto m = Opened("fs1");
    // The operation is set before the entry is picked, since the handler looks at it: a scan needs
    // no flash setup, so neither the button nor the dialog appears.
    m->m_strOperation = "SPI Flash Scan Device";
    (*m)[kDiAccessMode].box.Add("SPI Flash Background Programming");
    PickEntry(*m, "SPI Flash Background Programming");
    // The mode stored differs from the entry's text: "SPI Flash Background Programming" is kept as
    // "SPI Flash Programming".
    EXPECT_EQ(m->m_strAccessMode, "SPI Flash Programming");
    EXPECT_FALSE((*m)[kDiOptions].shown);
    EXPECT_TRUE(db.requests.opened.empty());

    m->m_strOperation = "SPI Flash Erase,Program,Verify";
    // The same entry is picked again, so the handler has to run even when the selection does not
    // change. The single "flash simple" below comes from this pick, because the list was still
    // empty after the first.
    PickEntry(*m, "SPI Flash Background Programming");
    EXPECT_TRUE((*m)[kDiOptions].shown);
    EXPECT_EQ((*m)[kDiOptions].text, "SPI Flash Options...");
    EXPECT_EQ(db.requests.opened, (Strings{"flash simple"}));
}

TEST_F(Fixture, ParallelFlashHandsTheDeviceToTheLoaderSetup)
{
    auto m = Opened("md1");
    PickEntry(*m, "Advanced Flash Programming");
    EXPECT_EQ(m->endResult, 2);
    // The model now describes the loader, and the device the user had chosen lives on in
    // m_pFlashDevice under its own name, md1. The assertion on that pointer guards the call
    // through it.
    EXPECT_EQ(m->m_strDeviceName, "FPGA Loader");
    EXPECT_EQ(m->m_strAccessMode, "JTAG");
    ASSERT_TRUE(m->m_pFlashDevice);
    EXPECT_STREQ(m->m_pFlashDevice->GetName(), "md1");
}

TEST_F(Fixture, AJuvo2BitstreamIsDroppedForFlashAndKeptForStaticRam)
{
    auto m = Opened("jv1");
    m->OnEditText(kDiDataFile, "design.bit");
    PickEntry(*m, "Flash Programming Mode");
    EXPECT_TRUE(m->m_strDataFile.empty());
    // The flash pick emptied the file name, so it is typed again; otherwise the static RAM half
    // would have nothing to keep.
    m->OnEditText(kDiDataFile, "design.bit");
    (*m)[kDiAccessMode].box.Add("Static RAM Cell Mode");
    PickEntry(*m, "Static RAM Cell Mode");
    EXPECT_EQ(m->m_strDataFile, "design.bit");
}

TEST_F(Fixture, TheJtagWiringHintShowsExceptOnTheNarvCable)
{
    auto m = Opened("ser1");
    PickEntry(*m, "JTAG Mode");
    ASSERT_EQ(db.requests.balloons.size(), 1u);
    EXPECT_EQ(db.requests.balloons[0].title, "Using BVK Parallel Download Cable on JTAG connector");
    EXPECT_EQ(db.requests.balloons[0].timeoutMs, 500000);

    // The record of balloons is not cleared between the two models. A count that is still 1 after
    // the second pick means the new cable suppressed the hint.
    db.Cable("NARV Serial");
    auto narv = Opened("ser1");
    PickEntry(*narv, "JTAG Mode");
    EXPECT_EQ(db.requests.balloons.size(), 1u);
}

TEST_F(Fixture, KeysProgrammingForgetsTheOperationBeforeItsList)
{
    auto m = Opened("jv1");
    // This operation is also in the keys list, as the SecurityKeyOperationMovesToKeys row shows,
    // so a fill that still knew it could select it again. Ending on the list's first key operation
    // shows that it was forgotten before the fill.
    m->m_strOperation = "Security Erase Feature Row";
    PickEntry(*m, "Advanced Security Keys Programming");
    EXPECT_EQ(m->m_strAccessMode, "SECKEYS");
    EXPECT_EQ(m->m_strOperation, "Security Program Encryption Key");
}

TEST_F(Fixture, TheNopDeviceKeepsItsDataFileDisabledWhateverEntryIsPicked)
{
    auto m = Opened("JTAG-NOP");
    (*m)[kDiAccessMode].box.Add("JTAG 1532 Mode");
    // Opening already disabled the data file for this device. Picking a mode runs the handler that
    // could enable it again, and both controls have to stay as they were.
    PickEntry(*m, "JTAG 1532 Mode");
    EXPECT_FALSE((*m)[kDiDataFile].enabled);
    EXPECT_FALSE((*m)[kDiBrowseDataFile].enabled);
}

// --- Operation and I/O state handlers -----------------------------------------

TEST_F(Fixture, ChoosingBypassFillsThePatternAndReadAndSaveEmptiesTheDataFile)
{
    auto m = Opened("ser1");
    // The pattern gets a 1 for each bit of the instruction register, so a length of 8 gives
    // "11111111".
    m->m_nIRLength = 8;
    (*m)[kDiOperation].box.Add("Bypass");
    m->OnSelect(kDiOperation, (*m)[kDiOperation].box.Find("Bypass"));
    EXPECT_EQ(m->m_strBypassInstr, "11111111");
    // Typed so that there is something to empty. The member and the control are both checked,
    // because a name left in either would outlive the operation.
    m->OnEditText(kDiDataFile, "old.jed");
    m->OnSelect(kDiOperation, (*m)[kDiOperation].box.Find("Read and Save JEDEC"));
    EXPECT_TRUE(m->m_strDataFile.empty());
    EXPECT_TRUE((*m)[kDiDataFile].text.empty());
}

TEST_F(Fixture, TypingCaptureSelectsItAndAnUnknownStateIsOnlyStored)
{
    auto m = Opened("cpu1");
    // The typed state is matched without regard to case and stored in the list's spelling, and it
    // then enables controls as a pick from the list does. A text that matches no entry is kept as
    // typed.
    m->OnEditText(kDiIOState, "capture");
    EXPECT_EQ(m->m_strIOState, "Capture");
    EXPECT_TRUE((*m)[kDiBsdlFile].enabled);
    EXPECT_FALSE((*m)[kDiEditIOVector].enabled);
    m->OnEditText(kDiIOState, "Sideways");
    EXPECT_EQ(m->m_strIOState, "Sideways");
}

TEST_F(Fixture, AScanOperationInSpiModeLeavesTheButtonAndDisablesTheDataFile)
{
    auto m = Opened("fs1");
    m->FillSPIFlashOperations();
    (*m)[kDiOptions].shown = false;
    // The button was hidden by hand after the list was filled, so this shows that a scan operation
    // does not bring it back.
    m->OnSelect(kDiOperation, (*m)[kDiOperation].box.Find("SPI Flash Scan Device"));
    EXPECT_FALSE((*m)[kDiOptions].shown);
    EXPECT_FALSE((*m)[kDiDataFile].enabled);
}

TEST_F(Fixture, AKelmixOperationOfADunor1FamilyOpensTheSheetOnceAndShowsItAgain)
{
    auto m = Opened("dn1");
    m->m_strPackage = "208-PQFP";
    (*m)[kDiPackage].text = "208-PQFP";
    (*m)[kDiOperation].box.Add("FLASH Kelmix");
    m->OnSelect(kDiOperation, (*m)[kDiOperation].box.Find("FLASH Kelmix"));
    EXPECT_EQ((*m)[kDiOptions].text, "Kelmix Options...");
    EXPECT_FALSE((*m)[kDiIOState].enabled);
    m->OnClicked(kDiOptions);
    // Selecting the operation showed the sheet once and the button showed it a second time, which
    // makes 2.
    EXPECT_EQ(db.requests.kelmixShown, 2);
    MDROption result;
    result.SetMDRDelay(7);
    // The first close takes the delay of 7 into the model and marks the sheet as closed. The
    // second call finds no open sheet and returns -1.
    EXPECT_EQ(m->OnGpioOptionsClosed(2, &result), 0);
    ASSERT_TRUE(m->m_pMDROption);
    EXPECT_EQ(m->m_pMDROption->GetMDRDelay(), 7);
    EXPECT_FALSE(db.requests.kelmixOpen);
    EXPECT_EQ(m->OnGpioOptionsClosed(2, &result), -1);
}

TEST_F(Fixture, AKelmixOperationOfAnotherFamilyAsksForTheDelayOnly)
{
    auto m = Opened("cpu1");
    (*m)[kDiOperation].box.Add("FLASH Kelmix");
    m->OnSelect(kDiOperation, (*m)[kDiOperation].box.Find("FLASH Kelmix"));
    EXPECT_EQ((*m)[kDiOptions].text, "Kelmix Options...");
    // Cancel keeps no option; OK makes one with the delay typed.
    m->OnClicked(kDiOptions);
    EXPECT_FALSE(m->m_pMDROption);
    // From here on the delay dialog is answered with 9; the click before this had no answer and
    // counted as Cancel.
    db.requests.delay = 9;
    m->OnClicked(kDiOptions);
    ASSERT_TRUE(m->m_pMDROption);
    EXPECT_EQ(m->m_pMDROption->GetMDRDelay(), 9);
    m->OnClicked(kDiOptions);
    // Traced by click: the first shows 1 and is cancelled, the second shows 1 again because
    // nothing was kept and is answered with 9, and the third starts from the kept 9.
    EXPECT_EQ(db.requests.delaysShown, (std::vector<unsigned long>{1, 1, 9})) << "the dialog's own 1 before any option";
    EXPECT_EQ(db.requests.kelmixShown, 0);
}

TEST_F(Fixture, AKelmixOperationWithThePackageAllAsksForAPackageFirst)
{
    auto m = Opened("dn1");
    m->m_strPackage = "All";
    (*m)[kDiPackage].text = "All";
    // The operation is written straight into the member and the box, not chosen through OnSelect,
    // so that the button's click is the first step to act on it.
    m->m_strOperation = "FLASH Kelmix";
    (*m)[kDiOperation].box.text = "FLASH Kelmix";
    m->OnClicked(kDiOptions);
    EXPECT_EQ(db.requests.opened, (Strings{"select"}));
    EXPECT_EQ(db.LastBox(), "Please Select Device Package.\r\n");
}

TEST_F(Fixture, AUserFlashOperationOfADeviceWithoutEbrSaysSoAndResetsTheOperation)
{
    auto m = Opened("fl1");
    (*m)[kDiOperation].box.Add("XFLASH Program USF from PROM file");
    m->OnSelect(kDiOperation, (*m)[kDiOperation].box.Find("XFLASH Program USF from PROM file"));
    EXPECT_EQ(db.LastBox(), "The device does not support EBR field.\r\n");
    // Compared with whatever entry the list starts with, so the check does not depend on the name
    // of that operation.
    EXPECT_EQ(m->m_strOperation, dialogstest::Items(*m, kDiOperation).front());
    EXPECT_FALSE((*m)[kDiOptions].shown);
}

} // namespace

namespace {

using dialogstest::UseProgramDatabase;

// A device saved as the user left it: the members OK hands the chain view.
chainview::DeviceInformation Saved(const DeviceInfoModel& m)
{
    chainview::DeviceInformation f;
    f.fromDevice = true;
    f.name = m.m_strDeviceName;
    f.family = m.m_strFamily;
    f.package = m.m_strPackage;
    f.pon = m.m_strPON;
    f.vendor = m.m_strVendor;
    f.irLength = m.m_nIRLength;
    // Taken from the shown text, because m_strOperation can stay empty after a list is filled.
    f.operation = m.Controls().at(kDiOperation).box.text;
    f.accessMode = m.m_strAccessMode;
    // This and the settings below are the same for each saved device, so the saved records differ
    // in device, mode and operation.
    f.ioState = "HighZ";
    f.tckFrequency = "1";
    f.svfProcessor = "SVF Processor";
    f.svfVendor = "JTAG STANDARD";
    return f;
}

} // namespace

// Every device family of the program's database: each access mode a user
// can pick and each operation its list offers, saved, opens again as it was
// saved, with the same mode and the same operation.
TEST_F(Fixture, EveryAccessModeAndOperationOfTheProgramsDatabaseOpensAsSaved)
{
    // Has to come before the list is bound, because the reference below keeps to the list the
    // context points at in that moment.
    ASSERT_TRUE(UseProgramDatabase(db.shell.context));
    const DeviceList& list = *db.shell.context.g_pDeviceList;
    // Builds a fresh model and selects the device through the button, as a user would. A new model
    // for each try keeps one entry's or operation's effects out of the next.
    const auto selected = [&](const FamilyList& family, const DeviceInfo& device) {
        const Package* package = device.GetDevicePackage()->GetPackage(0);
        db.requests.picks.push_back(DevicePick{family.GetName(), device.GetCodeName(),
                                               package ? package->GetType() : "", package ? package->GetPON() : ""});
        auto m = db.Model();
        m->OnInitDialog();
        m->OnClicked(kDiSelect);
        return m;
    };
    int reopened = 0;
    for (int f = 0; f < list.GetFamilyCount(); ++f) {
        const FamilyList* family = list.GetFamily(f);
        // The first device stands for its whole family.
        const DeviceInfo* device = family ? family->GetDevice(0) : nullptr;
        if (!device || IsHidenFamily(family) || !device->GetDevicePackage()->GetPackage(0))
            continue;
        auto first = selected(*family, *device);
        if (first->endResult != 0)
            continue; // a device another editor takes
        // A device without a visible access list still gets one round, with an empty entry that is
        // never picked. An empty vector here would skip its operations altogether.
        std::vector<std::string> entries = (*first)[kDiAccessMode].shown ? dialogstest::Items(*first, kDiAccessMode) : Strings{""};
        for (const std::string& entry : entries) {
            if (entry == "Advanced Flash Programming" || entry == "Parallel Flash Programming" ||
                entry == "FPGA Loader Programming")
                continue; // handed to the loader set-up
            // This model serves to read the operation list that the entry leads to; the saving is
            // done on a model of its own for each operation.
            auto probe = selected(*family, *device);
            if (!entry.empty())
                PickEntry(*probe, entry);
            const Strings operations = dialogstest::Items(*probe, kDiOperation);
            // A list the user cannot open offers its shown entry alone.
            const std::size_t reachable = (*probe)[kDiOperation].enabled ? operations.size() : 1;
            for (std::size_t o = 0; o < reachable; ++o) {
                auto user = selected(*family, *device);
                if (!entry.empty())
                    PickEntry(*user, entry);
                user->OnSelect(kDiOperation, static_cast<int>(o));
                chainview::DeviceInformation saved = Saved(*user);
                SCOPED_TRACE(saved.name + " | " + entry + " | " + operations[o]);
                auto again = db.Model();
                // The saved values go in before opening, because opening is the step under test:
                // it has to find mode and operation again from them.
                PresetDeviceInfo(saved, *again);
                again->OnInitDialog();
                ++reopened;
                EXPECT_EQ(again->m_strAccessMode, saved.accessMode);
                EXPECT_EQ((*again)[kDiOperation].box.text, saved.operation);
                // Compared by the mode behind the text, so two texts that stand for the same mode
                // count as equal.
                if (!entry.empty())
                    EXPECT_EQ(ModeOfAccessEntry((*again)[kDiAccessMode].box.text),
                              ModeOfAccessEntry((*user)[kDiAccessMode].box.text));
            }
        }
    }
    // Guards the loops themselves: if each family were skipped, no comparison would run and the
    // test would otherwise pass.
    EXPECT_GT(reopened, 100);
}

// Edit of the custom I/O vector: its refusals, the BSDL file's IDCODE
// against the device's, and the editor opened on the package's pin count.
TEST_F(Fixture, TheCustomVectorEditorOpensOnlyForAPackageAndABsdlFileOfTheDevice)
{
    ASSERT_TRUE(UseProgramDatabase(db.shell.context));
    // The source directory is a macro supplied by the build, so the example file is found from any
    // working directory.
    const std::string bsdl = std::string(TARKON_SOURCE_DIR) + "/examples/sb24.bsm";
    struct Case {
        const char* device;
        const char* state;
        const char* package;
        std::string bsdl;
        // -1 is a refusal. 0 also covers a state that needs no vector: HighZ returns 0 without a
        // message and without the editor.
        int result;
        const char* message; // "" for none
        bool editor;
    };
    // Each refused row breaks one condition and meets the others, so its message can be put down
    // to that condition. In the sf256 row the file belongs to sb24, and the message names the
    // device's IDCODE first and the file's second.
    const Case cases[] = {
        {"sb24", "HighZ", "24-SIM24", bsdl, 0, "", false},
        {"sb24", "Custom", "All", bsdl, -1, "Please select specific package for current device.\r\n", false},
        {"sb24", "Dynamic IO", "", bsdl, -1, "Please select specific package for current device.\r\n", false},
        {"sb24", "Custom", "24-SIM24", "", -1, "Please enter the BSDL file.\r\n", false},
        {"sf256", "Custom", "24-SIM24", bsdl, -1,
         "The BSDL file is not valid for selected device.\r\nDevice ID Expected:0x3C7E2EFB in File:0x1A5C0EFB\r\n", false},
        {"sb24", "Custom", "24-SIM24", bsdl, 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.state + " " + c.package);
        db.requests.opened.clear();
        // The cases share one shell, so boxes are counted from here and the opened dialogs are
        // cleared; a message from an earlier case is then not taken for this one's.
        const std::size_t boxes = db.Boxes().size();
        int pins = -1;
        // Replaced in each round because it writes into that round's pins. The count starts at -1,
        // so 24 at the end proves both that the editor was opened and that it got the package's
        // pin count.
        db.requests.ioVector = [&](IoVectorEdit& e) {
            pins = e.pinCount;
            return false;
        };
        auto m = Opened(c.device);
        // The state goes through its handler, while package and BSDL file are set after it, so the
        // handler cannot change what the case prescribes.
        m->OnEditText(kDiIOState, c.state);
        (*m)[kDiPackage].text = c.package;
        m->m_strBsdlFile = c.bsdl;
        EXPECT_EQ(m->EditCustomIOVector(), c.result);
        EXPECT_EQ(db.Boxes().size(), boxes + (c.message[0] ? 1 : 0));
        if (c.message[0])
            EXPECT_EQ(db.LastBox(), c.message);
        EXPECT_EQ(!db.requests.opened.empty(), c.editor);
        if (c.editor)
            EXPECT_EQ(pins, 24);
    }
}

// "Advanced...": the bypass pattern completed first, the data file checked,
// the settings handed in and, after OK only, taken back.
TEST_F(Fixture, AdvancedCompletesThePatternChecksTheFileAndTakesBackOnlyAfterOk)
{
    struct Case {
        const char* pattern;
        const char* operation;
        const char* irLength;
        const char* shown; // the pattern handed in
    };
    // An empty pattern is completed for any of these operations. A pattern already there is
    // replaced for Bypass, where a length of 6 gives "111111", and left alone for another
    // operation.
    const Case cases[] = {
        {"", "Erase,Program,Verify", "8", "11111111"}, // the family's bypass instruction
        {"010001", "Bypass", "6", "111111"},
        {"010001", "Erase,Program,Verify", "6", "010001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.operation);
        auto m = Opened("sf1");
        (*m)[kDiOperation].box.text = c.operation;
        (*m)[kDiIRLength].text = c.irLength;
        m->m_strBypassInstr = c.pattern;
        db.requests.advancedOk = false;
        m->OnClicked(kDiAdvanced);
        EXPECT_EQ(db.requests.advancedShown.bypassPattern, c.shown);
        EXPECT_EQ(db.requests.advancedShown.operation, c.operation);
        // Cancel takes nothing back; the completed pattern stays.
        EXPECT_EQ(m->m_strBypassInstr, c.shown);
    }

    auto m = Opened("sf1");
    m->m_strUsercode = "00000001";
    db.requests.advancedOk = true;
    // Plays the user's part in the dialog: it edits the fields handed in, and OK then takes them
    // back. The ues field returns to m_strUsercode, which went in as 00000001.
    db.requests.advanced = [](AdvancedDeviceFields& f) {
        f.svfProcessor = "Tarkon";
        f.ues = "CAFE0001";
        f.overrideUes = false;
        f.autoIncrement = 3;
        f.bypassPattern = "11110000";
    };
    m->OnClicked(kDiAdvanced);
    EXPECT_EQ(db.requests.advancedShown.ues, "00000001");
    EXPECT_EQ(m->m_strSvfProcessor, "Tarkon");
    EXPECT_EQ(m->m_strUsercode, "CAFE0001");
    EXPECT_FALSE(m->m_bOverrideUES);
    EXPECT_EQ(m->m_nAutoIncrement, 3);
    EXPECT_EQ(m->m_strBypassInstr, "11110000");
    db.requests.advanced = nullptr;

    // A data file the check refuses, or a device the database lacks, opens nothing.
    db.requests.opened.clear();
    m->OnEditText(kDiDataFile, dialogstest::DataFile("nosuch.jed"));
    m->OnClicked(kDiAdvanced);
    EXPECT_NE(db.LastBox().find("JEDEC file cannot be found."), std::string::npos) << db.LastBox();
    // Nothing here replaces the refused data file, yet the message is now about the device, so the
    // device is looked up before the file is checked.
    m->OnEditText(kDiDeviceName, "nosuch");
    m->OnClicked(kDiAdvanced);
    EXPECT_EQ(db.LastBox(), "Please Select Device.\r\n");
    EXPECT_TRUE(db.requests.opened.empty());
}

TEST_F(Fixture, AnotherSvfVendorSetsTheFrequencyBackToOne)
{
    auto m = Opened("JTAG-SVF", "", "Process SVF");
    // Position 2 in the list 1, 5, 10 and so on is "10". It has to differ from "1", or the reset
    // by the vendor could not be seen.
    m->OnSelect(kDiTckFrequency, 2);
    EXPECT_EQ((*m)[kDiTckFrequency].box.text, "10");
    m->OnSelect(kDiSvfVendor, 1);
    EXPECT_EQ(m->m_strSvfVendor, "BRENVOK");
    EXPECT_EQ((*m)[kDiTckFrequency].box.text, "1");
}
