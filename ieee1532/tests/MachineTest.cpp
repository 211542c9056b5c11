// The device programming state machine, its evaluation of flows against the
// ISC data, and the data sequence.

#include <cstdio>

#include "ieee1532/BsErrors.h"
#include "ieee1532/BsFiniteStateMachine.h"
#include "ieee1532/BsIscData.h"
#include "ieee1532/tests/ScanUnitTestUtil.h"

namespace {

using namespace bstest;

std::string Text(const BsState& s)
{
    char wait[64];
    switch (s.GetType()) {
    case INIT: return "init";
    case INSTRUCTION: return "ir " + s.GetInstructionBits().Hex() + " " + s.GetComment();
    case UPDATE: return "dr " + s.GetUpdateBits().Hex();
    case WAIT: std::snprintf(wait, sizeof wait, "wait %d %g", s.GetWait().tck, s.GetWait().seconds); return wait;
    case CAPTURE: return "cap " + s.GetExpected().Hex() + "/" + s.GetMask().Hex();
    }
    return "?";
}

class Machine : public UnitTest {
protected:
    // A device of the test's flows, procedures and actions.
    std::unique_ptr<BsDevice> Device(const std::string& flows, const std::string& procedures,
                                     const std::string& actions)
    {
        auto d = Compile(Write("m.bsd", IscBsdl(flows, procedures, actions)));
        BsMessageLog::Instance().Clear();
        return d;
    }
    std::unique_ptr<BsIscData> Data(const std::string& blocks)
    {
        auto data = ParseIscDataFile(Write("m.isc", "IEEE_1532_Data ( header ( std_version STD_1532_2001 "
                                                    "entity SIM_CPLD32 ) " +
                                                        blocks + " )"),
                                     true);
        BsMessageLog::Instance().Clear();
        return data;
    }
    // Every position of a run, as text.
    static std::vector<std::string> Walk(BsFiniteStateMachine& m)
    {
        std::vector<std::string> out;
        m.Reset();
        out.push_back(Text(*m.CurrentState()));
        while (true) {
            try {
                m.Next();
            } catch (const BsErrorNotAnyMore&) {
                break;
            }
            out.push_back(Text(*m.CurrentState()));
        }
        return out;
    }
};

TEST_F(Machine, ARepeatBlockRunsItsActivitiesInTurnWithTheVariableCarriedOn)
{
    auto d = Device("FLOW_R(d) Initialize (ISC_ADDRESS_SHIFT 3:$v=1 wait TCK 2) "
                    "Repeat 3 (ISC_ADDRESS_SHIFT 3:$v+1 wait TCK 1) (ISC_READ wait 1.0e-3 32:?)",
                    "proc_r(d) = (FLOW_R(d))", "R(d) = (proc_r(d))");
    auto data = Data("data d ( repeat ( 11111111, 22222222, 33333333 ) )");
    ASSERT_TRUE(d && data);
    BsFiniteStateMachine m(*d, data.get());
    m.SelectAction(0);
    const std::vector<std::string> expected = {
        "init",
        "ir E1 ISC_ADDRESS_SHIFT",
        "dr 1",
        "wait 2 0",
        "ir E1 ISC_ADDRESS_SHIFT",
        "dr 2",
        "wait 1 0",
        "ir E3 ISC_READ",
        "wait 0 0.001",
        "cap 11111111/FFFFFFFF",
        "ir E1 ISC_ADDRESS_SHIFT",
        "dr 3",
        "wait 1 0",
        "ir E3 ISC_READ",
        "wait 0 0.001",
        "cap 22222222/FFFFFFFF",
        "ir E1 ISC_ADDRESS_SHIFT",
        "dr 4",
        "wait 1 0",
        "ir E3 ISC_READ",
        "wait 0 0.001",
        "cap 33333333/FFFFFFFF",
    };
    EXPECT_EQ(Walk(m), expected);
    EXPECT_THROW(m.Next(), BsErrorNotAnyMore); // and again
    EXPECT_EQ(m.Repeat(), 3);
}

TEST_F(Machine, AVariableOfEightBitsCountsUpThroughTheIterations)
{
    auto d = Device("FLOW_C Initialize (ISC_PROGRAM 32:$v=10 wait TCK 1) Repeat 2 (ISC_PROGRAM 32:$v+1 wait TCK 1)",
                    "proc_c = (FLOW_C)", "C = (proc_c)");
    ASSERT_TRUE(d);
    BsFiniteStateMachine m(*d, nullptr);
    m.SelectAction(0);
    std::vector<std::string> updates;
    for (const std::string& s : Walk(m))
        if (s.rfind("dr ", 0) == 0)
            updates.push_back(s);
    EXPECT_EQ(updates, (std::vector<std::string>{"dr 00000010", "dr 00000011", "dr 00000012"}));
}

TEST_F(Machine, AnUnprocessedFlowPausesOnceAtItsFirstStep)
{
    auto d = Device("FLOW_P unprocessed Initialize (ISC_NOOP 1:1 wait TCK 1)", "proc_p = (FLOW_P)", "P = (proc_p)");
    ASSERT_TRUE(d);
    BsFiniteStateMachine m(*d, nullptr);
    m.SelectAction(0);
    for (int run = 0; run < 2; ++run) {
        m.Reset();
        try {
            m.Next();
            FAIL() << "no pause";
        } catch (const BsFiniteStateMachine::Trap& t) {
            EXPECT_EQ(t.reason, 2);
            EXPECT_GT(t.line, 0);
        }
        EXPECT_EQ(m.StepIndex(), -1); // the position is kept
        m.Next();
        EXPECT_EQ(Text(*m.CurrentState()), "ir E0 ISC_NOOP");
        m.Next();
        EXPECT_EQ(Text(*m.CurrentState()), "dr 1");
    }
}

TEST_F(Machine, DataMarkedUnprocessedPausesItsFlow)
{
    auto d = Device("FLOW_D(d) Initialize (ISC_NOOP 1:? wait TCK 1)", "proc_d(d) = (FLOW_D(d))", "D = (proc_d(d))");
    auto data = Data("unprocessed data d ( initialize ( 1 ) )");
    ASSERT_TRUE(d && data);
    BsFiniteStateMachine m(*d, data.get());
    m.SelectAction(0);
    m.Reset();
    EXPECT_THROW(m.Next(), BsFiniteStateMachine::Trap);
    m.Next();
    m.Next();
    EXPECT_EQ(Text(*m.CurrentState()), "dr 1");
}

TEST_F(Machine, ProprietaryStepsAreExclusiveAndWaitsNeverGoBelowZero)
{
    auto d = Device("FLOW_X Initialize (ISC_NOOP 1:1 wait TCK 1)", "proc_x = (FLOW_X)", "X = (proc_x proprietary)");
    ASSERT_TRUE(d);
    BsFiniteStateMachine m(*d, nullptr);
    m.SelectAction(0);
    m.Reset();
    EXPECT_EQ(static_cast<BsDeviceState&>(*m.CurrentState()).GetPriority(), 10); // INIT
    for (int i = 0; i < 3; ++i) {
        m.Next();
        EXPECT_EQ(static_cast<BsDeviceState&>(*m.CurrentState()).GetPriority(), 0);
    }
    EXPECT_EQ(m.CurrentState()->GetWait().seconds, 0.0); // no time given
}

TEST_F(Machine, UsercodeAndPreloadReplaceTheBitsOfUsercodeAndSample)
{
    auto d = Device("FLOW_U Initialize (USERCODE wait TCK 1 32:0) (SAMPLE 16:0 wait TCK 1)", "proc_u = (FLOW_U)",
                    "U = (proc_u)");
    ASSERT_TRUE(d);
    BsFiniteStateMachine m(*d, nullptr);
    m.SelectAction(0);
    m.SetUsercode(32, "11001010111111100000000001000010");
    m.SetPreload(16, "A5");
    const std::vector<std::string> walk = Walk(m);
    EXPECT_EQ(walk[3], "cap CAFE0042/FFFFFFFF");
    EXPECT_EQ(walk[5], "dr 00A5");
}

TEST_F(Machine, BypassBitsFollowWhatTheDeviceHolds)
{
    auto nop = BsBuildPassThroughDevice(4, "1111", 2);
    BsFiniteStateMachine pass(*nop, nullptr);
    pass.SetBypassData("10");
    EXPECT_EQ(pass.BypassInstructionBits().Text(), "1111");
    EXPECT_EQ(pass.BypassUpdateBits().Text(), "10");
    EXPECT_EQ(pass.BypassCaptureBits().Text(), "10");
    EXPECT_THROW(pass.Reset(), BsErrorNotAnyMore); // nothing to run

    auto d = Device("FLOW_ENABLE Initialize (ISC_ENABLE wait TCK 1), FLOW_W Initialize (ISC_PROGRAM 32:0 wait TCK 1)",
                    "PROC_ENABLE = (FLOW_ENABLE), proc_w = (FLOW_W)", "W = (PROC_ENABLE, proc_w)");
    ASSERT_TRUE(d);
    BsFiniteStateMachine m(*d, nullptr);
    m.SelectAction(0);
    m.Reset();
    EXPECT_EQ(m.BypassInstructionBits().Hex(), "FF"); // BYPASS, before ISC mode
    EXPECT_EQ(m.BypassUpdateBits().Text(), "1");
    m.Next();
    m.TrackEnable(); // the enable instruction went into a chain state
    EXPECT_TRUE(m.IscMode());
    EXPECT_EQ(m.BypassUpdateBits().Text(), "0");      // its own instruction's register (ISC_Default)
    EXPECT_EQ(m.BypassInstructionBits().Hex(), "E0"); // ISC_NOOP
    EXPECT_EQ(m.BypassUpdateBits().Text(), "0");
    m.Next(); // wait
    m.Next(); // ISC_PROGRAM
    m.TrackEnable();
    EXPECT_EQ(m.BypassUpdateBits().Text(), std::string(32, '0')); // ISC_PData holds the instruction

    BsDevice noNoop(*d);
    auto& instructions = noNoop.GetInstructionRegister().instructions;
    for (auto& i : instructions)
        if (i.name == "ISC_NOOP")
            i.name = "ISC_OTHER";
    BsFiniteStateMachine broken(noNoop, nullptr);
    broken.SelectAction(0);
    broken.Reset();
    broken.Next();
    broken.TrackEnable();
    EXPECT_THROW(broken.BypassInstructionBits(), BsErrorInternal);
}

TEST_F(Machine, CapturesCompareUnderTheMaskWriteOutputAndFeedTheCrc)
{
    auto d =
        Device("FLOW_K Initialize (ISC_READ wait TCK 1 16:FFFF*00FF, 16:!:CRC)", "proc_k = (FLOW_K)", "K = (proc_k)");
    ASSERT_TRUE(d);
    BsFiniteStateMachine m(*d, nullptr);
    m.SelectAction(0);
    BsFailureContext before;
    m.Describe(&before);
    EXPECT_TRUE(before.flow.empty());
    m.Reset();
    for (int i = 0; i < 3; ++i)
        m.Next();
    const auto state = m.CurrentState();
    EXPECT_EQ(Text(*state), "cap FFFF0000/00FF0000");
    EXPECT_EQ(state->GetOutputPair().first.Hex(), "0000FFFF");
    EXPECT_EQ(state->GetCrcPair().first.Hex(), "0000FFFF");
    EXPECT_TRUE(m.Capture(BsBitString("11110000111111110000000000000001", 2))); // masked bits differ only
    EXPECT_FALSE(m.Capture(BsBitString("11110000111011110000000000000001", 2)));
    BsFailureContext where;
    m.Describe(&where);
    EXPECT_EQ(where.action, "K");
    EXPECT_EQ(where.procedure, "proc_k");
    EXPECT_EQ(where.block, "INITIALIZE");
    EXPECT_EQ(where.expected, "FFFF0000");
    EXPECT_EQ(where.captured, "F0EF0001");
    EXPECT_EQ(where.repeat, 1);
    // The second field fed the CRC from its bit 0: a one, then fifteen zeros.
    EXPECT_EQ(m.CheckDataCrc(), 0x8000u);
    BsIscData* out = m.GetOutputData();
    ASSERT_NE(out, nullptr);
    const BsIscDataBlock& item = out->FindItem("FLOW_K_data");
    ASSERT_EQ(item.PeekGroup(kIscInitialize)->GetCount(), 2);
    EXPECT_EQ(item.PeekGroup(kIscInitialize)->GetAt(1)->GetText(), "0001");
    EXPECT_EQ(out->Header().creationDate.size(), 13u);
}

TEST_F(Machine, TheDataCrcTakesTheWholeCaptureFromItsBitZero)
{
    auto d = Device("FLOW_K Initialize (ISC_READ wait TCK 1 16:!:CRC, 16:!:CRC)", "proc_k = (FLOW_K)", "K = (proc_k)");
    ASSERT_TRUE(d);
    BsFiniteStateMachine m(*d, nullptr);
    m.SelectAction(0);
    m.Reset();
    for (int i = 0; i < 3; ++i)
        m.Next();
    ASSERT_EQ(m.CurrentState()->GetType(), CAPTURE);
    EXPECT_TRUE(m.Capture(BsBitString::FromHex("0001002C").Resize(32)));
    // Fed from the last field's bit 0 up to the first field's top bit; 32
    // bits stay below the generator, so the register holds them with the
    // first fed on top. The first field first from its own bit 0 would give
    // 0x80003400, the top bit first 0x0001002C.
    EXPECT_EQ(m.CheckDataCrc(), 0x34008000u);
}

TEST_F(Machine, EveryFlowsDataCrcIsComparedAndTheLastOneIsReturned)
{
    auto d = Device("FLOW_A(a) Initialize (ISC_READ wait TCK 1 32:!:CRC), "
                    "FLOW_B(b) Initialize (ISC_READ wait TCK 1 32:!:CRC)",
                    "proc_a(a) = (FLOW_A(a)), proc_b(b) = (FLOW_B(b))", "K = (proc_a(a), proc_b(b))");
    // The file gives a wrong CRC for a and none for b.
    auto data = Data("data a ( initialize ( 0 ) data_CRC ( 00000000 ) ), data b ( initialize ( 0 ) )");
    ASSERT_TRUE(d && data);
    BsFiniteStateMachine m(*d, data.get());
    m.SelectAction(0);
    m.Reset();
    const char* captures[] = {"00000001", "00000002"};
    int taken = 0;
    while (taken < 2) {
        m.Next();
        if (m.CurrentState()->GetType() == CAPTURE)
            m.Capture(BsBitString::FromHex(captures[taken++]).Resize(32));
    }
    BsMessageLog::Instance().Clear();
    {
        BsLogContext context("chip");
        EXPECT_EQ(m.CheckDataCrc(), 0x40000000u); // b's, fed 0x00000002 from its bit 0
    }
    const std::vector<std::string> log = LogLines();
    EXPECT_TRUE(HasLineContaining(log, "mismatch data CRC in flow: FLOW_A(a)"));
    EXPECT_TRUE(HasLineContaining(log, "data CRC in data file = 0x00000000"));
    EXPECT_TRUE(HasLineContaining(log, "data CRC calculated = 0x80000000"));
    EXPECT_FALSE(HasLineContaining(log, "FLOW_B"));
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(Machine, ActionIndexesAndMissingOpcodesAreRefused)
{
    auto d = Device("FLOW_Z Initialize (ISC_NOOP 1:1 wait TCK 1)", "proc_z = (FLOW_Z)", "Z = (proc_z)");
    ASSERT_TRUE(d);
    BsFiniteStateMachine m(*d, nullptr);
    EXPECT_THROW(m.Reset(), BsErrorNotAnyMore); // no action selected
    EXPECT_THROW(m.SelectAction(1), BsErrorBadParameter);
    EXPECT_THROW(m.SelectAction(-1), BsErrorBadParameter);
    BsDevice noOpcode(*d);
    noOpcode.GetIscExtension()->GetFlows()[0]->blocks[0].activities[0]->opcode.clear();
    BsFiniteStateMachine bad(noOpcode, nullptr);
    bad.SelectAction(0);
    bad.Reset();
    bad.Next();
    EXPECT_THROW(bad.CurrentState(), BsErrorInternal);
}

TEST_F(Machine, TheDataSequenceWalksTheRowsOfOneBlock)
{
    auto data = Data("data d ( repeat ( 1, 2, 1FF ) )");
    ASSERT_TRUE(data);
    BsFsmDataSequence seq(*data);
    EXPECT_THROW(seq.CurrentState(), BsErrorNoContext);
    EXPECT_THROW(seq.Select("d", 8, 3), BsErrorNotFound);
    EXPECT_THROW(seq.Select("e", 8, 1), BsErrorNotFound);
    seq.Select("D", 8, 1);
    EXPECT_EQ(seq.CurrentState()->GetUpdateBits().Text(), "00000001");
    seq.Next();
    seq.Next();
    EXPECT_EQ(seq.CurrentState()->GetUpdateBits().Text(), "11111111"); // cut at the top
    EXPECT_THROW(seq.Next(), BsErrorNotAnyMore);
    EXPECT_THROW(seq.CurrentState(), BsErrorNoContext);
    seq.Select("d", 8, 0); // a block the item does not have: no current row
    EXPECT_THROW(seq.CurrentState(), BsErrorNoContext);
    EXPECT_FALSE(seq.IsMarked("d"));
}

} // namespace
