#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfProject.h"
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

std::vector<std::string> Names(const XcfChain* chain)
{
    std::vector<std::string> names;
    for (int i = 0; i < chain->GetDeviceCount(); ++i)
        names.push_back(std::to_string(chain->GetDevice(i)->GetPos()) + ":" + chain->GetDevice(i)->GetName());
    return names;
}

// The Device Information dialog confirmed for a database device.
ScriptedEditors::Step<DeviceInfoFields> Picked(const char* name, const char* comm)
{
    return [name, comm](DeviceInfoFields& f) {
        f.name = name;
        f.family = "Kestro CPLD";
        f.comm = comm;
        f.operation = "Verify Only";
        return kEditorOk;
    };
}

// The dialog left with Cancel after picking a device another editor
// describes.
ScriptedEditors::Step<DeviceInfoFields> Switched(const char* name, const char* family = "")
{
    return [name, family](DeviceInfoFields& f) {
        f.name = name;
        f.family = family;
        return kEditorCancel;
    };
}

class AddDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(c.loaded);
        c.view->SetDeviceEditors(&editors);
    }
    void TearDown() override { EXPECT_TRUE(editors.Done()) << "a scripted dialog was not opened"; }
    XcfProject* Show(std::initializer_list<std::pair<const char*, std::initializer_list<const char*>>> chains)
    {
        XcfProject* p = c.Project(chains);
        for (int i = 0; i < p->GetChainCount(); ++i)
            for (int d = 0; d < p->GetChain(i)->GetDeviceCount(); ++d)
                p->GetChain(i)->GetDevice(d)->SetFamily("Kestro CPLD");
        c.view->RefreshView("", p);
        return p;
    }
    int MarkRow() const
    {
        for (int r = 0; r < c.view->Rows().GetItemCount(); ++r)
            if (c.view->Rows().IsChainMark(r))
                return r;
        return -1;
    }
    std::vector<std::string> Boxes() const { return c.shell.ui.Texts("box"); }

    ChainViewShell c;
    ScriptedEditors editors;
};

TEST_F(AddDevice, SerialProjectRefusesBeforeAnyDialog)
{
    Show({{"JTAG", {}}})->GetOptions()->SetProgramMode("SERIAL");
    c.view->OnAddDevice();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Support only one (1) device on Serial mode in this version.\r\n"});
    EXPECT_TRUE(editors.calls.empty());
}

TEST_F(AddDevice, FirstDeviceMakesTheProject)
{
    editors.deviceInfo.push_back(Picked("1016", "ZEV"));
    c.view->OnAddDevice();
    XcfProject* p = c.view->m_pProject;
    ASSERT_TRUE(p);
    EXPECT_STREQ(p->GetVersion(), "18.0.2");
    ASSERT_EQ(p->GetChainCount(), 1);
    EXPECT_STREQ(p->GetChain(0)->GetComm(), "ZEV");
    EXPECT_EQ(Names(p->GetChain(0)), std::vector<std::string>{"1:1016"});
    EXPECT_EQ(c.view->GetSelectedItem(), 0);
    EXPECT_TRUE(c.view->GetDocument().IsModified());
}

TEST_F(AddDevice, Placements)
{
    // After the third of five devices.
    XcfProject* p = Show({{"JTAG", {"k64", "3256", "k5", "k64", "3256"}}});
    c.view->Rows().SelectRow(2);
    editors.deviceInfo.push_back(Picked("k5", "JTAG"));
    c.view->OnAddDevice();
    p = c.view->m_pProject;
    EXPECT_EQ(Names(p->GetChain(0)), (std::vector<std::string>{"1:k64", "2:3256", "3:k5", "4:k5", "5:k64", "6:3256"}));
    EXPECT_STREQ(p->GetChain(0)->GetDevice(3)->GetOperation(), "Verify Only");
    EXPECT_EQ(c.view->GetSelectedItem(), 3);

    // No selection in a mixed project: the end of the second chain.
    Show({{"ZEV", {"1016"}}, {"JTAG", {"k64", "3256"}}});
    c.view->Rows().ClearSelection();
    editors.deviceInfo.push_back(Picked("k5", "JTAG"));
    c.view->OnAddDevice();
    EXPECT_EQ(Names(c.view->m_pProject->GetChain(1)), (std::vector<std::string>{"1:k64", "2:3256", "3:k5"}));
    EXPECT_EQ(c.view->GetSelectedItem(), 4);

    // The chain mark: the end of the chain below it, not its top.
    Show({{"ZEV", {"1016"}}, {"JTAG", {"k64", "3256"}}});
    c.view->Rows().SelectRow(MarkRow());
    editors.deviceInfo.push_back(Picked("k5", "JTAG"));
    c.view->OnAddDevice();
    EXPECT_EQ(Names(c.view->m_pProject->GetChain(1)), (std::vector<std::string>{"1:k64", "2:3256", "3:k5"}));
    EXPECT_EQ(Names(c.view->m_pProject->GetChain(0)), std::vector<std::string>{"1:1016"});

    // A chain mark on the last row: the empty chain below it.
    Show({{"ZEV", {"1016"}}, {"JTAG", {}}});
    ASSERT_EQ(MarkRow(), 1);
    c.view->Rows().SelectRow(1);
    editors.deviceInfo.push_back(Picked("k64", "JTAG"));
    c.view->OnAddDevice();
    EXPECT_EQ(Names(c.view->m_pProject->GetChain(1)), std::vector<std::string>{"1:k64"});
}

TEST_F(AddDevice, CancelAndRefusalsChangeNothing)
{
    Show({{"ZEV", {"1016"}}});
    c.view->Rows().SelectRow(0);
    editors.deviceInfo.push_back(Answer<DeviceInfoFields>(kEditorCancel));
    c.view->OnAddDevice();
    EXPECT_TRUE(Boxes().empty());

    // A JTAG device after a ZEV device, and a JTAG-ISC device in a ZEV chain.
    editors.deviceInfo.push_back(Picked("k64", "JTAG"));
    c.view->OnAddDevice();
    editors.deviceInfo.push_back(Switched("JTAG-ISC", "IEEE 1532"));
    editors.jtagIsc.push_back(Answer<JtagIscFields>(kEditorOk));
    c.view->OnAddDevice();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Cannot mix JTAG devices into ZEV chain.\r\n",
                                                 "Cannot mix JTAG devices into ZEV chain.\r\n"}));
    EXPECT_EQ(Names(c.view->m_pProject->GetChain(0)), std::vector<std::string>{"1:1016"});
    EXPECT_STREQ(c.view->m_pProject->GetChain(0)->GetComm(), "ZEV");
    EXPECT_FALSE(c.view->GetDocument().IsModified());
}

TEST_F(AddDevice, JtagIscDeviceFromItsDialog)
{
    Show({{"JTAG", {"k64"}}});
    c.view->Rows().SelectRow(0);
    editors.deviceInfo.push_back(Switched("JTAG-ISC", "IEEE 1532"));
    editors.jtagIsc.push_back([](JtagIscFields& f) {
        EXPECT_EQ(f.name, "JTAG-ISC");
        EXPECT_EQ(f.family, "IEEE 1532");
        f.irLength = 10;
        f.bypassInstruction.assign(10, true);
        f.description = "U5";
        return kEditorOk;
    });
    c.view->OnAddDevice();
    const XcfChainDev* added = c.view->m_pProject->GetChain(0)->GetDevice(1);
    EXPECT_STREQ(added->GetName(), "JTAG-ISC");
    EXPECT_EQ(added->GetPos(), 2);
    EXPECT_STREQ(added->GetRef(), "U5");
    EXPECT_STREQ(added->GetByPass()->GetInstr(), "1111111111");
    EXPECT_STREQ(added->GetOperation(), "");
    EXPECT_STREQ(c.view->m_pProject->GetChain(0)->GetComm(), "JTAG");
}

TEST_F(AddDevice, LoaderWizardBackAndCancel)
{
    // No project: Back starts over, the second run is cancelled, no project
    // is left behind.
    editors.deviceInfo.push_back(Switched("FPGA Loader"));
    editors.wizard.push_back([&](const FpgaLoaderSheet& sheet, XcfChainDev& record) {
        EXPECT_EQ(sheet.caption, "FPGA Loader");
        EXPECT_EQ(sheet.rootTitle, "The FPGA Loader");
        EXPECT_EQ(sheet.title, "");
        EXPECT_EQ(record.GetPos(), 1);
        EXPECT_FALSE(record.GetFPGALoader());
        EXPECT_TRUE(c.view->m_pProject);
        return kEditorBack;
    });
    editors.deviceInfo.push_back([&](DeviceInfoFields& f) {
        EXPECT_EQ(f.name, "");
        EXPECT_FALSE(c.view->m_pProject);
        f.name = "FPGA Loader";
        return kEditorCancel;
    });
    editors.wizard.push_back([](const FpgaLoaderSheet&, XcfChainDev&) { return kEditorCancel; });
    c.view->OnAddDevice();
    EXPECT_FALSE(c.view->m_pProject);
    EXPECT_FALSE(c.view->GetDocument().IsModified());

    // A project: a cancelled wizard changes nothing and marks nothing.
    Show({{"", {"k64"}}});
    c.view->Rows().SelectRow(0);
    editors.deviceInfo.push_back(Switched("SPI Flash Programmer"));
    editors.wizard.push_back(
        [](const FpgaLoaderSheet&, XcfChainDev& record) { return record.SetName("x"), kEditorCancel; });
    c.view->OnAddDevice();
    EXPECT_EQ(Names(c.view->m_pProject->GetChain(0)), std::vector<std::string>{"1:k64"});
    EXPECT_STREQ(c.view->m_pProject->GetChain(0)->GetComm(), "");
    EXPECT_FALSE(c.view->GetDocument().IsModified());
}

TEST_F(AddDevice, FlashProgrammerEntries)
{
    // After the third device: position 4; the set-up's own records keep
    // their positions.
    Show({{"JTAG", {"k64", "3256", "k5", "k64"}}});
    c.view->Rows().SelectRow(2);
    editors.deviceInfo.push_back(Switched("Flash Programmer"));
    editors.wizard.push_back([](const FpgaLoaderSheet&, XcfChainDev& record) {
        record.SetName("Flash Programmer");
        record.NewFPGALoader()->NewCPLDDevice()->SetPos(7);
        return kEditorOk;
    });
    c.view->OnAddDevice();
    const XcfChain* chain = c.view->m_pProject->GetChain(0);
    EXPECT_EQ(Names(chain), (std::vector<std::string>{"1:k64", "2:3256", "3:k5", "4:Flash Programmer", "5:k64"}));
    EXPECT_EQ(chain->GetDevice(3)->GetFPGALoader()->GetCPLDDeviceInfo()->GetPos(), 7);
    EXPECT_EQ(c.view->GetSelectedItem(), 3);
    EXPECT_TRUE(c.view->GetDocument().IsModified());

    // Below a chain mark into a chain with devices: the multiple flash
    // programmer dialog; its Back starts over and the second run adds one
    // entry.
    Show({{"ZEV", {"1016"}}, {"JTAG", {"k64"}}});
    c.view->Rows().SelectRow(MarkRow());
    editors.deviceInfo.push_back(Switched("Flash Programmer"));
    editors.multiFlash.push_back(Answer<XcfChainDev>(kEditorBack));
    editors.deviceInfo.push_back(Switched("Flash Programmer"));
    editors.multiFlash.push_back([](XcfChainDev& record) { return record.SetName("Flash Programmer"), kEditorOk; });
    c.view->OnAddDevice();
    EXPECT_EQ(Names(c.view->m_pProject->GetChain(1)), (std::vector<std::string>{"1:k64", "2:Flash Programmer"}));
}

} // namespace
