#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chain/IscActionList.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashDevice.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/tarkon/chainview/DeviceEditors.h"
#include "programs/tarkon/chainview/tests/ChainViewTestSupport.h"
#include "programs/tarkon/chainview/tests/ScriptedEditors.h"

namespace {

using chainview::DeviceInfoFields;
using chainview::FpgaLoaderSheet;
using chainview::JtagIscFields;
using chainview::kEditorBack;
using chainview::kEditorCancel;
using chainview::kEditorOk;
using chainviewtest::Answer;
using chainviewtest::ChainViewShell;
using chainviewtest::ScriptedEditors;

class EditDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(c.loaded);
        c.view->SetDeviceEditors(&editors);
    }
    void TearDown() override { EXPECT_TRUE(editors.Done()) << "a scripted dialog was not opened"; }

    // The example board's chain file, opened from a copy, with the
    // simulated boards' devices added to the database.
    void OpenExample(const std::string& file = "chain.xcf")
    {
        const std::string sim = c.shell.context.g_strDatabaseDir + "/Tarkon_Sim.xdf";
        if (!std::filesystem::exists(sim)) {
            for (const char* xdf : {"Tarkon_Sim.xdf", "Tarkon_Flash.xdf"})
                std::filesystem::copy_file(std::string(TARKON_SOURCE_DIR) + "/data/DataBase/" + xdf,
                                           c.shell.context.g_strDatabaseDir + "/" + xdf);
            ASSERT_EQ(tarkon::LoadStartupDeviceDatabase(c.shell.context), 0);
        }
        const std::string to = c.shell.folder.File(file);
        std::filesystem::copy_file(std::string(TARKON_SOURCE_DIR) + "/examples/" + file, to,
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(c.view->LoadChainFile(to), 0);
        c.view->GetDocument().SetModifiedFlag(false);
    }
    XcfChainDev* Device(int chain, int index) { return c.view->m_pProject->GetChain(chain)->GetDevice(index); }
    // A project shown in the grid; unknown families read as a JTAG CPLD.
    void Show(std::initializer_list<std::pair<const char*, std::initializer_list<const char*>>> chains)
    {
        XcfProject* p = c.Project(chains);
        for (int i = 0; i < p->GetChainCount(); ++i)
            for (int d = 0; d < p->GetChain(i)->GetDeviceCount(); ++d)
                p->GetChain(i)->GetDevice(d)->SetFamily("Kestro CPLD");
        c.view->RefreshView("", p);
    }
    std::vector<std::string> Boxes() const { return c.shell.ui.Texts("box"); }

    ChainViewShell c;
    ScriptedEditors editors;
};

TEST_F(EditDevice, NoRowIsRefusedAndTheChainMarkRowIgnored)
{
    c.view->EditDevice(-1);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Please select a device.\r\n"});
    EXPECT_NE(c.shell.ui.Pane().find("Please select a device."), std::string::npos);

    ASSERT_EQ(c.view->LoadChainFile(c.Copy("TwoChains.xcf")), 0);
    int mark = -1;
    for (int r = 0; r < c.view->Rows().GetItemCount(); ++r)
        if (c.view->Rows().IsChainMark(r))
            mark = r;
    ASSERT_GE(mark, 0);
    c.view->EditDevice(mark);

    // A device of a hidden family is not edited either.
    Show({{"JTAG", {"k64"}}});
    c.shell.context.g_pDeviceList->GetFamily("Kestro CPLD")->SetHidden(true);
    c.view->EditDevice(0);
    EXPECT_TRUE(editors.calls.empty());
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(EditDevice, FillsFromTheChainFileAndAnUnchangedOkStoresItBack)
{
    OpenExample();
    XcfChainDev* u3 = Device(0, 2);
    u3->SetByteShiftControl(true);
    u3->GetDeviceOption()->SetUSERCODE("0x00C0FFEE");
    u3->GetDeviceOption()->SetTCKFrequency(12.75f);
    const std::string algorithm = c.shell.folder.File("u3.svp");
    std::ofstream(algorithm) << "algorithm";
    u3->SetSVPFile(algorithm.c_str());
    c.view->m_pProject->GetOptions()->SetOperationOverride("Verify Only");

    editors.deviceInfo.push_back([&](DeviceInfoFields& f) {
        EXPECT_EQ(f.name, "sf256");
        EXPECT_EQ(f.family, "SimFuse");
        EXPECT_EQ(f.package, "SIM8");
        EXPECT_EQ(f.pon, "SF256-SIM8");
        EXPECT_EQ(f.description, "U3");
        EXPECT_EQ(f.dataFile, "u3.jed");
        EXPECT_EQ(f.operation, "Erase,Program,Verify");
        EXPECT_EQ(f.irLength, 8);
        EXPECT_EQ(f.bypassInstruction, "11111111");
        EXPECT_EQ(f.usercode, "00C0FFEE");
        EXPECT_EQ(f.tckFrequency, "12");
        EXPECT_EQ(f.chainComm, "JTAG");
        EXPECT_EQ(f.operationOverride, "Verify Only");
        // Back to none, so that the refresh leaves the operation alone.
        c.view->m_pProject->GetOptions()->SetOperationOverride("No Override");
        EXPECT_EQ(f.byteShift, 1);
        EXPECT_FALSE(f.loaderWorkingDevice);
        return kEditorOk;
    });
    c.view->EditDevice(2);

    EXPECT_FALSE(std::filesystem::exists(algorithm));
    u3 = Device(0, 2);
    EXPECT_STREQ(u3->GetName(), "sf256");
    EXPECT_STREQ(u3->GetFile(), "u3.jed");
    EXPECT_STREQ(u3->GetOperation(), "Erase,Program,Verify");
    EXPECT_STREQ(u3->GetRef(), "U3");
    EXPECT_STREQ(u3->GetPON(), "SF256-SIM8");
    EXPECT_STREQ(u3->GetByPass()->GetInstr(), "11111111");
    EXPECT_STREQ(u3->GetByPass()->GetBypassVal(), "0");
    EXPECT_STREQ(u3->GetDeviceOption()->GetUSERCODE(), "0x00C0FFEE");
    EXPECT_FLOAT_EQ(u3->GetDeviceOption()->GetTCKFrequency(), 12.0f);
    EXPECT_TRUE(u3->GetByteShiftControl());
    EXPECT_EQ(u3->GetDeviceOption()->GetPreloadLength(), 0);
    EXPECT_EQ(c.view->GetSelectedItem(), 2);
    EXPECT_TRUE(c.view->GetDocument().IsModified());
    EXPECT_EQ(c.view->m_nQORENState, 8);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(EditDevice, CancelDropsRunTimeDataOnly)
{
    OpenExample();
    XcfChainDev* u3 = Device(0, 2);
    u3->SetByteShiftControl(true);
    const std::string turbo = c.shell.folder.File("u3_turbo.svp");
    std::ofstream(turbo) << "turbo";
    u3->SetTurboSVPFile(turbo.c_str());
    editors.deviceInfo.push_back([](DeviceInfoFields& f) {
        f.operation = "Verify Only";
        return kEditorCancel;
    });
    c.view->EditDevice(2);
    EXPECT_FALSE(std::filesystem::exists(turbo));
    EXPECT_STREQ(u3->GetTurboSVPFile(), "");
    EXPECT_STREQ(u3->GetOperation(), "Erase,Program,Verify");
    EXPECT_TRUE(u3->GetByteShiftControl());
    EXPECT_FALSE(c.view->GetDocument().IsModified());
}

TEST_F(EditDevice, StoreTable)
{
    struct Case {
        const char* what;
        std::function<void(DeviceInfoFields&)> edit;
        std::function<void(XcfChainDev&)> check;
    };
    const Case cases[] = {
        {"UsercodeGetsItsPrefix", [](DeviceInfoFields& f) { f.usercode = "1A2B"; },
         [](XcfChainDev& d) { EXPECT_STREQ(d.GetDeviceOption()->GetUSERCODE(), "0x1A2B"); }},
        {"EmptyUsercodeStaysEmpty", [](DeviceInfoFields& f) { f.usercode.clear(); },
         [](XcfChainDev& d) { EXPECT_STREQ(d.GetDeviceOption()->GetUSERCODE(), ""); }},
        {"TckFractionDropped", [](DeviceInfoFields& f) { f.tckFrequency = "2.5"; },
         [](XcfChainDev& d) { EXPECT_FLOAT_EQ(d.GetDeviceOption()->GetTCKFrequency(), 2.0f); }},
        {"NopKeepsNoFiles",
         [](DeviceInfoFields& f) {
             f.name = "JTAG-NOP";
             f.dataFile = "x.jed";
         },
         // The dialog's file texts are not stored for a bypassed device.
         [](XcfChainDev& d) {
             EXPECT_STREQ(d.GetFile(), "u3.jed");
             EXPECT_STREQ(d.GetByPass()->GetBypassVal(), "0");
             EXPECT_EQ(d.GetByPass()->GetBypassLen(), 1);
         }},
        // The family the device gets decides its boundary-scan bypass.
        {"NewPlatformManagerFamilyBypass", [](DeviceInfoFields& f) { f.family = "Brenvok Vostrel"; },
         [](XcfChainDev& d) {
             EXPECT_STREQ(d.GetByPass()->GetBypassVal(), "00");
             EXPECT_EQ(d.GetByPass()->GetBypassLen(), 2);
         }},
        {"CustomPreloadStored",
         [](DeviceInfoFields& f) {
             f.ioState = "Custom";
             f.preloadLength = 12;
             f.ioVector = "0xABC0";
         },
         [](XcfChainDev& d) {
             EXPECT_EQ(d.GetDeviceOption()->GetPreloadLength(), 12);
             EXPECT_STREQ(d.GetDeviceOption()->GetIOVector(), "0xABC0");
             EXPECT_STREQ(d.GetDeviceOption()->GetIOState(0), "Custom");
         }},
        {"LongTextCutTo399", [](DeviceInfoFields& f) { f.dataFile = std::string(600, 'f'); },
         [](XcfChainDev& d) { EXPECT_EQ(std::string(d.GetFile()).size(), 399u); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OpenExample();
        editors.deviceInfo.push_back([&](DeviceInfoFields& f) {
            k.edit(f);
            return kEditorOk;
        });
        c.view->EditDevice(2);
        k.check(*Device(0, 2));
    }
}

TEST_F(EditDevice, InterfaceRefusalsChangeNothing)
{
    struct Case {
        const char* access; // of the chain's other device
        const char* newAccess;
        const char* newComm;
        const char* refusal;
    };
    const Case cases[] = {
        {"SERIAL", "JTAG", "JTAG", "Cannot mix JTAG Mode and SERIAL Mode.\r\n"},
        {"JTAG", "SERIAL", "JTAG", "Cannot mix JTAG Mode and SERIAL Mode.\r\n"},
        {"SERIAL", "BURST", "JTAG", "Cannot mix JTAG Fast Mode and SERIAL Mode.\r\n"},
        {"", "", "ZEV", "Cannot mix ZEV devices into JTAG chain.\r\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.refusal);
        Show({{"JTAG", {"k64", "3256"}}});
        Device(0, 0)->GetDeviceOption()->SetAccessMode(k.access);
        editors.deviceInfo.push_back([&](DeviceInfoFields& f) {
            f.accessMode = k.newAccess;
            f.comm = k.newComm;
            f.operation = "Verify Only";
            return kEditorOk;
        });
        const std::size_t before = Boxes().size();
        c.shell.ui.SetPane("");
        c.view->EditDevice(1);
        ASSERT_EQ(Boxes().size(), before + 1);
        EXPECT_EQ(Boxes().back(), k.refusal);
        EXPECT_NE(c.shell.ui.Pane().find(k.refusal), std::string::npos);
        EXPECT_STRNE(Device(0, 1)->GetOperation(), "Verify Only");
        EXPECT_STREQ(c.view->m_pProject->GetChain(0)->GetComm(), "JTAG");
    }
    // The device's own mode is no obstacle to changing it.
    Show({{"JTAG", {"k64", "3256"}}});
    Device(0, 1)->GetDeviceOption()->SetAccessMode("SERIAL");
    editors.deviceInfo.push_back([](DeviceInfoFields& f) {
        f.accessMode = "JTAG";
        f.comm = "JTAG";
        return kEditorOk;
    });
    c.view->EditDevice(1);
    EXPECT_STREQ(Device(0, 1)->GetDeviceOption()->GetAccessMode(), "JTAG");
}

TEST_F(EditDevice, MixedProjectRefusals)
{
    struct Case {
        const char* first;
        const char* second;
        const char* comm;
        const char* refusal;
    };
    const Case cases[] = {
        {"JTAG", "JTAG", "JTAG", "Allow only one JTAG chain in mixed chain.\r\n"},
        {"ZEV", "JTAG", "ZEV", "Cannot mix ZEV devices into JTAG chain.\r\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.refusal);
        Show({{k.first, {"k64"}}, {k.second, {"k64"}}});
        const std::size_t before = Boxes().size();
        editors.deviceInfo.push_back([&](DeviceInfoFields& f) {
            f.comm = k.comm;
            f.operation = "Verify Only";
            return kEditorOk;
        });
        c.view->EditDevice(2);
        ASSERT_EQ(Boxes().size(), before + 1);
        EXPECT_EQ(Boxes().back(), k.refusal);
        EXPECT_STRNE(Device(1, 0)->GetOperation(), "Verify Only");
    }
}

TEST_F(EditDevice, SingleDeviceChainTakesTheDevicesInterface)
{
    struct Case {
        const char* chainComm;
        const char* comm;
        const char* after;
    };
    for (const Case& k : {Case{"JTAG", "ZEV", "ZEV"}, Case{"ZEV", "DUAL", "ZEV"}, Case{"ZEV", "JTAG", "JTAG"}}) {
        Show({{k.chainComm, {"k64"}}});
        editors.deviceInfo.push_back([&](DeviceInfoFields& f) {
            EXPECT_EQ(f.chainComm, k.chainComm);
            f.comm = k.comm;
            return kEditorOk;
        });
        c.view->EditDevice(0);
        EXPECT_STREQ(c.view->m_pProject->GetChain(0)->GetComm(), k.after) << k.chainComm << " + " << k.comm;
    }
}

TEST_F(EditDevice, ARowEditsOnlyItsOwnChainsDevice)
{
    Show({{"ZEV", {"1016"}}, {"JTAG", {"1016"}}});
    Device(0, 0)->SetOperation("Bypass");
    Device(1, 0)->SetOperation("Bypass");
    int second = -1;
    for (int r = 0; r < c.view->Rows().GetItemCount(); ++r)
        if (c.view->Rows().GetRow(r)->chain == 1)
            second = r;
    ASSERT_GE(second, 0);
    editors.deviceInfo.push_back([](DeviceInfoFields& f) {
        f.operation = "Verify Only";
        f.comm = "DUAL";
        return kEditorOk;
    });
    c.view->EditDevice(second);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_STREQ(Device(1, 0)->GetOperation(), "Verify Only");
    EXPECT_STREQ(Device(0, 0)->GetOperation(), "Bypass");
    EXPECT_EQ(c.view->GetSelectedItem(), second);
}

TEST_F(EditDevice, PickedFlashProgrammerOpensTheWizardWhoseBackRestarts)
{
    Show({{"JTAG", {"k64", "3256"}}});
    // Pick "FPGA Loader" in the dialog; the wizard goes back with a CPLD
    // named "N/A"; the restarted dialog shows the CPLD's other texts.
    editors.deviceInfo.push_back([](DeviceInfoFields& f) {
        f.name = "FPGA Loader";
        return kEditorCancel;
    });
    editors.wizard.push_back([](const FpgaLoaderSheet& sheet, XcfChainDev& d) {
        EXPECT_EQ(sheet.caption, "FPGA Loader");
        EXPECT_EQ(sheet.rootTitle, "The FPGA Loader");
        EXPECT_EQ(sheet.title, "");
        EXPECT_EQ(sheet.pages.size(), 4u);
        XcfChainDev* cpld = d.NewFPGALoader()->NewCPLDDevice();
        cpld->SetName("N/A");
        cpld->SetFamily("Kestro CPLD");
        cpld->SetPackage("TQFP100");
        cpld->SetRef("U9");
        return kEditorBack;
    });
    editors.deviceInfo.push_back([](DeviceInfoFields& f) {
        EXPECT_EQ(f.name, "");
        EXPECT_EQ(f.family, "Kestro CPLD");
        EXPECT_EQ(f.package, "TQFP100");
        EXPECT_EQ(f.description, "U9");
        EXPECT_EQ(f.pon, "");
        EXPECT_EQ(f.dataFile, "");
        f.name = "FPGA Loader";
        return kEditorCancel;
    });
    editors.wizard.push_back([](const FpgaLoaderSheet&, XcfChainDev& d) {
        d.SetName("FPGA Loader");
        d.NewFPGALoader()->NewCPLDDevice()->SetName("k64");
        return kEditorOk;
    });
    c.view->EditDevice(1);
    EXPECT_EQ(editors.calls, (std::vector<std::string>{"DeviceInformation", "Wizard", "DeviceInformation", "Wizard"}));
    XcfChainDev* held = Device(0, 1);
    EXPECT_STREQ(held->GetName(), "FPGA Loader");
    EXPECT_EQ(held->GetPos(), 2);
    ASSERT_TRUE(held->GetFPGALoader());
    EXPECT_STREQ(held->GetFPGALoader()->GetCPLDDeviceInfo()->GetName(), "k64");
    EXPECT_EQ(c.view->GetSelectedItem(), 1);
    EXPECT_TRUE(c.view->GetDocument().IsModified());
}

TEST_F(EditDevice, LoaderOfTheFlashExampleGoesBackToItsFpga)
{
    OpenExample("flash.xcf");
    editors.wizard.push_back([](const FpgaLoaderSheet& sheet, XcfChainDev& copy) {
        EXPECT_EQ(sheet.rootTitle, "The FPGA Loader");
        EXPECT_EQ(sheet.title, "");
        EXPECT_STREQ(copy.GetFPGALoader()->GetCPLDDeviceInfo()->GetName(), "sl10");
        copy.GetFPGALoader()->GetCPLDDeviceInfo()->SetRef("edited in the wizard");
        return kEditorBack;
    });
    editors.deviceInfo.push_back([](DeviceInfoFields& f) {
        EXPECT_EQ(f.name, "sl10");
        EXPECT_EQ(f.family, "SimLoader");
        EXPECT_EQ(f.description, "edited in the wizard");
        return kEditorCancel;
    });
    c.view->EditDevice(0);
    EXPECT_FALSE(c.view->GetDocument().IsModified());
    EXPECT_STREQ(Device(0, 0)->GetFPGALoader()->GetCPLDDeviceInfo()->GetRef(), "");

    editors.wizard.push_back([](const FpgaLoaderSheet&, XcfChainDev& copy) {
        copy.SetFile("other.mcs");
        return kEditorOk;
    });
    c.view->EditDevice(0);
    EXPECT_STREQ(Device(0, 0)->GetFile(), "other.mcs");
    EXPECT_STREQ(Device(0, 0)->GetFPGALoader()->GetCPLDDeviceInfo()->GetName(), "sl10");
    EXPECT_TRUE(c.view->GetDocument().IsModified());
}

TEST_F(EditDevice, FlashProgrammerRowsGoStraightToTheirEditor)
{
    Show({{"JTAG", {"k64", "Flash Programmer"}}});
    Device(0, 1)->GetDeviceOption()->SetAccessMode("FPGA Loader Programming");
    editors.multiFlash.push_back(Answer<XcfChainDev>(kEditorCancel));
    c.view->EditDevice(1);
    EXPECT_FALSE(c.view->GetDocument().IsModified());

    Device(0, 1)->GetDeviceOption()->SetAccessMode("");
    editors.wizard.push_back([](const FpgaLoaderSheet& sheet, XcfChainDev&) {
        EXPECT_EQ(sheet.rootTitle, "The Flash Programmer");
        EXPECT_EQ(sheet.title, "Flash Programmer");
        return kEditorCancel;
    });
    c.view->EditDevice(1);
    EXPECT_EQ(editors.calls, (std::vector<std::string>{"MultiFlash", "Wizard"}));
    EXPECT_FALSE(c.view->GetDocument().IsModified());
}

TEST_F(EditDevice, FlashAccessModeEditsAWorkingCopyThatTakesTheSlot)
{
    Show({{"JTAG", {"k64", "3256"}}});
    Device(0, 1)->GetDeviceOption()->SetAccessMode("SPI Flash Programming");
    Device(0, 1)->NewFPGALoader()->NewFLASHDevice();
    editors.deviceInfo.push_back([](DeviceInfoFields& f) {
        EXPECT_TRUE(f.loaderWorkingDevice);
        f.loaderWorkingDevice->SetName("3256");
        f.loaderWorkingDevice->SetRef("loader copy");
        return kEditorOk;
    });
    c.view->EditDevice(1);
    EXPECT_STREQ(Device(0, 1)->GetRef(), "loader copy");
    EXPECT_EQ(Device(0, 1)->GetFPGALoader()->GetFlashDeviceInfo()->GetPos(), 2);

    // Leaving the flash mode drops the loader.
    editors.deviceInfo.push_back([](DeviceInfoFields& f) {
        f.accessMode = "JTAG";
        return kEditorOk;
    });
    c.view->EditDevice(1);
    EXPECT_FALSE(Device(0, 1)->GetFPGALoader());
}

TEST_F(EditDevice, IscDeviceRoundTripsThroughItsDialog)
{
    Show({{"JTAG", {"k64", "JTAG-ISC"}}});
    XcfChainDev* isc = Device(0, 1);
    isc->SetFamily("IEEE 1532");
    // A 40-bit instruction register and a 3-bit bypass register.
    const std::string instruction = "1100101011110000111100001010101011001100";
    isc->GetByPass()->SetInstrLen(40);
    isc->GetByPass()->SetInstr(std::string(instruction).data());
    isc->GetByPass()->SetBypassLen(3);
    isc->GetByPass()->SetBypassVal(std::string("100").data());
    isc->GetDeviceOption()->SetUSERCODE("0x1234ABCD");
    isc->GetDeviceOption()->SetPreloadLength(12);
    isc->GetDeviceOption()->SetIOVector("0xA5C");
    isc->GetDeviceOption()->SetTCKFrequency(10.0f);
    isc->GetDeviceOption()->SetSVFVendor("JTAG STANDARD");
    isc->SetOperation("Erase,Program,Verify");
    IscActionList* actions = isc->NewActionList();
    XcfAction* program = actions->NewAction();
    program->SetActionName("Erase,Program,Verify");
    program->Initialize(2);
    program->SetProcedureName(0, "erase");
    program->SetProcExecute(0, true);
    program->SetProcedureName(1, "program");
    actions->SetSelectedAction(0);

    editors.jtagIsc.push_back([](JtagIscFields& f) {
        EXPECT_EQ(f.family, "IEEE 1532");
        EXPECT_EQ(f.irLength, 40);
        EXPECT_EQ(f.bypassLength, 3);
        EXPECT_TRUE(f.bypassValue[2]);
        EXPECT_FALSE(f.bypassValue[0]);
        EXPECT_EQ(f.usercode, 0x1234ABCDu);
        EXPECT_EQ(f.preloadBits, (std::vector<std::uint8_t>{0xA5, 0x00}));
        EXPECT_EQ(f.operation, "Erase,Program,Verify");
        return kEditorOk;
    });
    c.view->EditDevice(1);
    isc = Device(0, 1);
    EXPECT_STREQ(isc->GetByPass()->GetInstr(), instruction.c_str());
    EXPECT_STREQ(isc->GetByPass()->GetBypassVal(), "100");
    EXPECT_STREQ(isc->GetDeviceOption()->GetUSERCODE(), "1234ABCD");
    EXPECT_STREQ(isc->GetDeviceOption()->GetIOVector(), "0xA500");
    EXPECT_STREQ(isc->GetDeviceOption()->GetIOState(0), "HIGHZ");
    EXPECT_FLOAT_EQ(isc->GetDeviceOption()->GetTCKFrequency(), 1.0f);
    EXPECT_STREQ(isc->GetDeviceOption()->GetSVFVendor(), "");
    EXPECT_STREQ(isc->GetOperation(), "Erase,Program,Verify");
    ASSERT_EQ(isc->GetActionList()->GetActionCount(), 1);
    EXPECT_STREQ(isc->GetActionList()->GetAction(0)->GetProcedureName(1), "program");
    EXPECT_TRUE(isc->GetActionList()->GetAction(0)->IsExecute(0));
    EXPECT_EQ(c.view->GetSelectedItem(), 1);

    // An operation that is not the selected action opens with "Bypass" only.
    isc->SetOperation("Verify Only");
    isc->GetDeviceOption()->SetUSERCODE("");
    editors.jtagIsc.push_back([](JtagIscFields& f) {
        EXPECT_EQ(f.operation, "Bypass");
        EXPECT_EQ(f.actions->GetActionCount(), 1);
        return kEditorOk;
    });
    c.view->EditDevice(1);
    EXPECT_STREQ(Device(0, 1)->GetOperation(), "Bypass");
    EXPECT_EQ(Device(0, 1)->GetActionList()->GetActionCount(), 1);
    EXPECT_STREQ(Device(0, 1)->GetDeviceOption()->GetUSERCODE(), "");
}

TEST_F(EditDevice, SwitchesBetweenDeviceInformationAndJtagIsc)
{
    Show({{"JTAG", {"k64", "3256"}}});
    editors.deviceInfo.push_back([](DeviceInfoFields& f) {
        f.name = "JTAG-ISC";
        f.family = "IEEE 1532";
        return kEditorCancel;
    });
    // Filled for the picked device from the database; the user then picks
    // an ordinary device again.
    editors.jtagIsc.push_back([](JtagIscFields& f) {
        EXPECT_EQ(f.family, "IEEE 1532");
        EXPECT_EQ(f.name, "JTAG-ISC");
        f.name = "3256";
        f.family = "Kestro CPLD";
        f.package = "TQFP100";
        f.description = "U7";
        return kEditorCancel;
    });
    editors.deviceInfo.push_back([](DeviceInfoFields& f) {
        EXPECT_EQ(f.name, "3256");
        EXPECT_EQ(f.description, "U7");
        f.name = "JTAG-ISC";
        f.family = "Custom";
        return kEditorCancel;
    });
    // Another family: the dialog opens with its defaults only.
    editors.jtagIsc.push_back([](JtagIscFields& f) {
        EXPECT_EQ(f.name, "");
        EXPECT_EQ(f.family, "");
        f.name = "JTAG-ISC";
        f.description = "generic";
        return kEditorOk;
    });
    c.view->EditDevice(1);
    EXPECT_STREQ(Device(0, 1)->GetName(), "JTAG-ISC");
    EXPECT_STREQ(Device(0, 1)->GetRef(), "generic");
    EXPECT_TRUE(c.view->GetDocument().IsModified());
}

TEST(DeviceEditorsHex, PreloadTextAndBits)
{
    EXPECT_EQ(chainview::HexTextToBits("0xA5c3F", 12), (std::vector<std::uint8_t>{0xA5, 0xC3}));
    EXPECT_EQ(chainview::HexTextToBits("0xA", 8), (std::vector<std::uint8_t>{0x00}));
    EXPECT_TRUE(chainview::HexTextToBits("", 0).empty());
    EXPECT_EQ(chainview::BitsToHexText({0xA5, 0x0C}, 12), "0xA50C");
    EXPECT_EQ(chainview::BitsToHexText({0xA5}, 16), "0xA500");
}

} // namespace
