// The IEEE 1532 chain model as the programming unit's hosts build it.

#include <gtest/gtest.h>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "iscmodel/IscModel.h"

namespace {

TEST(IscModel, AChainFromAProjectTakesEachDevicesFilesActionsAndBypassBits)
{
    XcfProject project;
    project.GetOptions()->SetProcessType("SELECTED DEVICE");
    project.GetOptions()->SetDeviceSelectPos(2);
    project.GetOptions()->SetContinueOnError(1);
    XcfChain* chain = project.NewChain();
    XcfChainDev* a = chain->NewDevice();
    a->SetPos(1);
    a->SetName("JTAG-NOP");
    char instr[] = "1X1";
    a->GetByPass()->SetInstr(instr);
    char value[] = "0";
    a->GetByPass()->SetBypassVal(value);
    XcfChainDev* b = chain->NewDevice();
    b->SetPos(2);
    b->SetName("SIM_CPLD32");
    b->SetBSDLFilename("cpld.bsd");
    b->SetISCDataFilename("cpld.isc");
    b->SetISCOutputDataFilename("out.isc");
    b->GetDeviceOption()->SetUSERCODE("CAFE0042");
    IscActionList* actions = b->NewActionList();
    actions->NewAction()->SetActionName("BYPASS");
    XcfAction* program = actions->NewAction();
    program->SetActionName("PROGRAM");
    program->Initialize(2);
    program->SetProcedureName(0, "proc_erase recommended");
    program->SetProcOption(0, XcfAction::kRecommended);
    program->SetProcedureName(1, "proc_secure optional");
    program->SetProcOption(1, XcfAction::kOptional | XcfAction::kExecute);
    actions->SetSelectedAction(1);

    const IscChain isc(&project);
    ASSERT_EQ(isc.GetDeviceCount(), 2);
    EXPECT_EQ(isc.GetSelectedDevicePos(), 1);
    EXPECT_TRUE(isc.IsProcessSelectedDevice());
    EXPECT_TRUE(isc.IsIgnoreError());
    const IscDeviceInfo* nop = isc.GetDevice(0);
    EXPECT_STREQ(nop->GetDeviceName(), "JTAG-NOP");
    EXPECT_EQ(nop->GetBypassInstruction()->GetBufferBitSize(), 3);
    EXPECT_EQ(nop->GetBypassInstruction()->ReadByte(0), 0x07); // "1X1" with X as 1
    const IscDeviceInfo* cpld = isc.GetDevice(1);
    EXPECT_STREQ(cpld->GetBSDLFilename(), "cpld.bsd");
    EXPECT_STREQ(cpld->GetISCDataFilename(), "cpld.isc");
    EXPECT_STREQ(cpld->GetISCOutputDataFilename(), "out.isc");
    EXPECT_EQ(cpld->GetUsercodeData(), 0xCAFE0042u);
    EXPECT_EQ(cpld->GetSelectedAction(), 1);
    const IscAction* p = cpld->GetAction(1);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->GetActionName(), "PROGRAM");
    EXPECT_TRUE(p->IsRecommended(0));
    EXPECT_FALSE(p->IsExecute(0)); // the project's choice: not marked to run
    EXPECT_TRUE(p->IsExecute(1));
}

TEST(IscModel, APlaceholderWithoutItsBypassTextShiftsOnesOverItsLength)
{
    XcfProject project;
    XcfChain* chain = project.NewChain();
    XcfChainDev* nop = chain->NewDevice();
    nop->SetPos(1);
    nop->SetName("JTAG-NOP");
    nop->GetByPass()->SetInstrLen(6);
    XcfChainDev* short_ = chain->NewDevice();
    short_->SetPos(2);
    short_->SetName("JTAG-NOP");
    short_->GetByPass()->SetInstrLen(4);
    char two[] = "10";
    short_->GetByPass()->SetInstr(two);
    const IscChain isc(&project);
    ASSERT_EQ(isc.GetDeviceCount(), 2);
    EXPECT_EQ(isc.GetDevice(0)->GetBypassInstruction()->GetBufferBitSize(), 6);
    EXPECT_EQ(isc.GetDevice(0)->GetBypassInstruction()->ReadByte(0), 0x3F);
    EXPECT_EQ(isc.GetDevice(1)->GetBypassInstruction()->GetBufferBitSize(), 4);
    EXPECT_EQ(isc.GetDevice(1)->GetBypassInstruction()->ReadByte(0), 0x0B) << "\"10\" then ones: 1011";
}

TEST(IscModel, AnOptionalProcedureRunsOnlyWhenChosen)
{
    IscAction a;
    a.Initialize(3);
    a.SetProcOption(0, IscAction::kRecommended);
    a.SetProcOption(1, IscAction::kOptional);
    EXPECT_TRUE(a.IsExecute(0));
    EXPECT_FALSE(a.IsExecute(1));
    EXPECT_TRUE(a.IsExecute(2));
    a.SetExecute(1, true);
    a.SetExecute(0, false);
    EXPECT_TRUE(a.IsExecute(1));
    EXPECT_FALSE(a.IsExecute(0));
    EXPECT_FALSE(a.IsExecute(7));
}

TEST(IscModel, CopiesOfChainsAndDevicesShareNothing)
{
    IscChain chain;
    IscDeviceInfo d;
    d.SetDeviceName("U1");
    d.NewAction()->SetActionName("BYPASS");
    jtagShiftBitStream preload;
    preload.InitBuffer(4);
    preload.WriteByte(0, 0x05);
    d.SetPreloadData(preload);
    chain.PasteDevice(0, &d);
    chain.SetSVFFile("out.svf");
    chain.SetConcurrentProcessing();
    auto copy = std::make_unique<IscChain>(&chain);
    chain.GetDevice(0)->SetDeviceName("changed");
    chain.GetDevice(0)->GetAction(0)->SetActionName("changed");
    EXPECT_STREQ(copy->GetDevice(0)->GetDeviceName(), "U1");
    EXPECT_STREQ(copy->GetDevice(0)->GetAction(0)->GetActionName(), "BYPASS");
    EXPECT_EQ(copy->GetDevice(0)->GetPreloadLength(), 4);
    EXPECT_EQ(copy->GetDevice(0)->GetPreloadData()->ReadByte(0), 0x05);
    EXPECT_STREQ(copy->GetSVFFile(), "out.svf");
    EXPECT_TRUE(copy->IsConcurrentProcessing());
    chain.SetSVFFile(nullptr);
    EXPECT_EQ(chain.GetSVFFile(), nullptr);
}

TEST(IscModel, InstructionOpcodesAreFoundByName)
{
    IscUserInterface ui;
    ui.InitializeInstruction(2, 2);
    ui.SetInstructionName(0, "IDCODE");
    ui.SetInstructionOpcode(0, 0, 0x01);
    ui.SetInstructionName(1, "Bypass");
    ui.SetInstructionOpcode(1, 0, 0xFF);
    ui.SetInstructionOpcode(1, 1, 0x7F);
    EXPECT_EQ(ui.GetInstructionOpcode("bypass", 1), 0x7Fu);
    EXPECT_EQ(ui.GetInstructionOpcode("IDCODE", 0), 0x01u);
    EXPECT_EQ(ui.GetInstructionOpcode("IDCODE", 1), 0xFFFFFFFFu); // only one opcode set
    EXPECT_EQ(ui.GetInstructionOpcode("EXTEST", 0), 0xFFFFFFFFu);
    EXPECT_EQ(ui.SetEntityName(nullptr), nullptr);
    EXPECT_STREQ(ui.SetPackageName("QFN16"), "QFN16");
}

} // namespace
