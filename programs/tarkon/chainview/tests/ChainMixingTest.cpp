#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashDevice.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/chainview/tests/ChainViewTestSupport.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"

namespace {

using chainview::NewDeviceEntry;
using chainview::Placement;
using chainviewtest::ChainViewShell;

class ChainMixing : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(c.loaded); }
    std::string LastBox() const
    {
        const auto boxes = c.shell.ui.Texts("box");
        return boxes.empty() ? "" : boxes.back();
    }
    ChainViewShell c;
};

TEST_F(ChainMixing, RulesAndTheirTexts)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::vector<const char*>>> chains; // comm, devices
        const char* access;                                                  // of the chain's devices
        Placement placement;
        int chain;
        NewDeviceEntry entry;
        const char* refusal; // null: accepted
        const char* comm;    // the receiving chain's interface afterwards
    };
    const Case cases[] = {
        {"SerialRefusesBurst", {{"JTAG", {"k64"}}}, "SERIAL", Placement::AfterSelected, 0, {true, "JTAG", "BURST"},
         "Cannot mix JTAG Fast Mode and SERIAL Mode.\r\n", "JTAG"},
        {"SerialRefusesJtag", {{"JTAG", {"k64"}}}, "SERIAL", Placement::AfterSelected, 0, {true, "JTAG", "JTAG"},
         "Cannot mix JTAG Mode and SERIAL Mode.\r\n", "JTAG"},
        {"NoAccessModeNeverRefused", {{"JTAG", {"k64"}}}, "SERIAL", Placement::AfterSelected, 0, {true, "JTAG", ""},
         nullptr, "JTAG"},
        {"IscIntoZevChain", {{"ZEV", {"1016"}}}, "", Placement::AfterSelected, 0, {false, "JTAG", ""},
         "Cannot mix JTAG devices into ZEV chain.\r\n", "ZEV"},
        {"JtagAfterZevDevice", {{"ZEV", {"1016"}}}, "", Placement::AfterSelected, 0, {true, "JTAG", ""},
         "Cannot mix JTAG devices into ZEV chain.\r\n", "ZEV"},
        {"DualJoinsZev", {{"ZEV", {"1016"}}}, "", Placement::AfterSelected, 0, {true, "DUAL", ""}, nullptr, "ZEV"},
        {"DualJoinsJtag", {{"JTAG", {"k64"}}}, "", Placement::WorkingChain, 0, {true, "DUAL", ""}, nullptr, "JTAG"},
        {"MixedSameInterfaces", {{"JTAG", {"k64"}}, {"JTAG", {"k64"}}}, "", Placement::AfterSelected, 0,
         {true, "JTAG", ""}, "Allow only one JTAG chain in mixed chain.\r\n", "JTAG"},
        {"UnknownDeviceNotScanned", {{"JTAG", {"mystery"}}}, "", Placement::AfterSelected, 0, {true, "ZEV", ""},
         nullptr, "JTAG"},
        {"EmptyChainBelowMark", {{"ZEV", {"1016"}}, {"JTAG", {}}}, "", Placement::BelowMarkEmptyChain, 1,
         {true, "ZEV", ""}, "Cannot mix ZEV Device into JTAG chain.\r\n", "JTAG"},
        {"EmptyChainTakesDual", {{"ZEV", {"1016"}}, {"JTAG", {}}}, "", Placement::BelowMarkEmptyChain, 1,
         {true, "DUAL", ""}, nullptr, "JTAG"},
        {"WorkingZevChainKeepsZev", {{"ZEV", {"1016"}}}, "", Placement::WorkingChain, 0, {true, "ZEV", ""}, nullptr,
         "ZEV"},
        {"NewProjectTakesZev", {{"JTAG", {}}}, "", Placement::NewProject, 0, {true, "ZEV", ""}, nullptr, "ZEV"},
        {"NewProjectLoaderIsJtag", {{"ZEV", {}}}, "", Placement::NewProject, 0, {false, "ZEV", ""}, nullptr, "JTAG"},
        {"WorkingChainRefusalKeepsInterface", {{"ZEV", {"1016"}}}, "", Placement::WorkingChain, 0, {true, "JTAG", ""},
         "Cannot mix JTAG devices into ZEV chain.\r\n", "ZEV"},
    };
    for (const Case& k : cases) {
        auto* p = new XcfProject();
        for (const auto& [comm, names] : k.chains) {
            XcfChain* chain = p->NewChain();
            chain->SetComm(comm);
            int pos = 0;
            for (const char* n : names) {
                XcfChainDev* d = chain->NewDevice();
                d->SetPos(static_cast<uint16_t>(++pos));
                d->SetName(n);
                if (*k.access)
                    d->GetDeviceOption()->SetAccessMode(k.access);
            }
        }
        delete c.view->m_pProject;
        c.view->m_pProject = p;
        const std::size_t boxes = c.shell.ui.Texts("box").size();
        const bool accepted = c.view->CheckChainMixing(k.placement, k.entry, k.chain);
        EXPECT_EQ(accepted, k.refusal == nullptr) << k.name;
        if (k.refusal)
            EXPECT_EQ(LastBox(), k.refusal) << k.name;
        else
            EXPECT_EQ(c.shell.ui.Texts("box").size(), boxes) << k.name;
        EXPECT_STREQ(p->GetChain(k.chain)->GetComm(), k.comm) << k.name;
    }
}

TEST_F(ChainMixing, ProgramModeRules)
{
    XcfProject* p = c.Project({{"JTAG", {"k64"}}});
    p->GetOptions()->SetProgramMode("I2C Interface Programming");
    EXPECT_FALSE(c.view->CheckProgramModeRules());
    EXPECT_EQ(LastBox(), "Support only one (1) device on I2C Interface Programming mode in this version.\r\n");
    p->GetOptions()->SetProgramMode("SEQUENTIAL");
    p->GetChain(0)->GetDevice(0)->SetOperation("Read and Save JEDEC");
    EXPECT_TRUE(c.view->CheckProgramModeRules());
    c.view->m_strCableType = "NARV Serial";
    EXPECT_FALSE(c.view->CheckProgramModeRules());
    EXPECT_EQ(LastBox(), "Support only one (1) device on Read Back mode in this version.\r\n");
}

TEST_F(ChainMixing, NewDeviceRecordFromTheDialog)
{
    XcfProject* p = c.Project({{"JTAG", {}}});
    XcfChain* chain = p->GetChain(0);
    struct Case {
        const char* name;
        const char* family;
        const char* usercode;
        const char* tck;
        int bypassLen;
        const char* file;
        const char* shownUsercode;
        float mhz;
    };
    const Case cases[] = {
        {"JTAG-NOP", "Generic JTAG Device", "", "10", 1, "", "", 10.0f},
        {"QuivoV640", "Brenvok Vostrel", "1A2B", "2.5", 2, "a.jed", "0x1A2B", 2.0f},
        {"k64", "Kestro CPLD", "", "fast", 1, "a.jed", "", 0.0f},
    };
    for (const Case& k : cases) {
        XcfChainDev* record = chain->AddNewDevice(0);
        record->SetPos(1);
        chainview::DeviceInformation dialog;
        dialog.name = k.name;
        dialog.family = k.family;
        dialog.usercode = k.usercode;
        dialog.tckFrequency = k.tck;
        dialog.dataFile = "a.jed";
        dialog.checksum = "0x1234";
        dialog.bypassInstruction = "1X1";
        dialog.irLength = 3;
        dialog.security = std::make_unique<SecurityOption>();
        chainview::FillNewDeviceRecord(*chain, *record, dialog);
        EXPECT_EQ(record->GetByPass()->GetBypassLen(), k.bypassLen) << k.name;
        EXPECT_STREQ(record->GetByPass()->GetInstr(), "111") << k.name;
        EXPECT_EQ(std::string(record->GetFile() ? record->GetFile() : ""), k.file) << k.name;
        EXPECT_STREQ(record->GetDeviceOption()->GetUSERCODE(), k.shownUsercode) << k.name;
        EXPECT_FLOAT_EQ(record->GetDeviceOption()->GetTCKFrequency(), k.mhz) << k.name;
        EXPECT_NE(record->GetDeviceOption()->GetSecurityOption(), nullptr);
        EXPECT_EQ(dialog.security, nullptr);
    }
}

TEST_F(ChainMixing, LoaderRecordTakesTheNewDevicesSlot)
{
    XcfProject* p = c.Project({{"JTAG", {"k64", "3256"}}});
    XcfChain* chain = p->GetChain(0);
    XcfChainDev loader;
    loader.SetName("Flash Programmer");
    XcfFPGALoader* l = loader.NewFPGALoader();
    l->NewFLASHDevice()->SetName("SPI Flash");
    l->NewCPLDDevice()->SetName("r3-17");
    XcfChainDev* record = chain->AddNewDevice(1);
    record->SetPos(2);
    chainview::DeviceInformation dialog;
    dialog.name = "r3-17";
    dialog.accessMode = "Parallel Flash Programming";
    dialog.loaderRecord = &loader;
    chainview::FillNewDeviceRecord(*chain, *record, dialog);
    XcfChainDev* held = chain->GetDevice(1);
    EXPECT_STREQ(held->GetName(), "Flash Programmer");
    EXPECT_EQ(held->GetPos(), 2);
    EXPECT_EQ(held->GetFPGALoader()->GetFlashDeviceInfo()->GetPos(), 2);
    EXPECT_EQ(held->GetFPGALoader()->GetCPLDDeviceInfo()->GetPos(), 2);
    EXPECT_EQ(chain->GetDevice(2)->GetPos(), 3);
}

} // namespace
