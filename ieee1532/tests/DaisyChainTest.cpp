// The daisy chain: composing device states into chain states under the
// concurrent and the sequential schedule.

#include "ieee1532/BsDaisyChain.h"
#include "ieee1532/BsErrors.h"
#include "ieee1532/tests/ScanUnitTestUtil.h"

namespace {

using namespace bstest;

// The values are passed to SelectAction as indices, so their order must match the order of the
// actions in kActions.
enum Action { kPlain, kEnable, kWait3, kWait10, kSecret, kCap3, kCap32, kPause };

// The flows differ in the one property a test needs: the length of a wait, the number of captured
// bits, or the word unprocessed, which makes the machine pause.
const char* const kFlows = "FLOW_ENABLE Initialize (ISC_ENABLE wait TCK 1), "
                           "FLOW_PLAIN Initialize (ISC_NOOP 1:1 wait TCK 1), "
                           "FLOW_WAIT3 Initialize (ISC_NOOP 1:0 wait TCK 100, 3.0e-3), "
                           "FLOW_WAIT10 Initialize (ISC_NOOP 1:0 wait TCK 20, 1.0e-2), "
                           "FLOW_CAP3 Initialize (ISC_ADDRESS_SHIFT wait TCK 1 3:5), "
                           "FLOW_CAP32 Initialize (ISC_READ wait TCK 1 32:!), "
                           "FLOW_PAUSE unprocessed Initialize (ISC_NOOP 1:0 wait TCK 1)";
const char* const kProcedures =
    "PROC_ENABLE = (FLOW_ENABLE), proc_plain = (FLOW_PLAIN), proc_wait3 = (FLOW_WAIT3), "
    "proc_wait10 = (FLOW_WAIT10), proc_cap3 = (FLOW_CAP3), proc_cap32 = (FLOW_CAP32), proc_pause = (FLOW_PAUSE)";
// ENABLE runs two procedures in a row, so a device with this action goes through its enabling step
// before the plain one. SECRET reuses the plain procedure but marks it proprietary, which makes
// its steps exclusive.
const char* const kActions =
    "PLAIN = (proc_plain), ENABLE = (PROC_ENABLE, proc_plain), WAIT3 = (proc_wait3), WAIT10 = (proc_wait10), "
    "SECRET = (proc_plain proprietary), CAP3 = (proc_cap3), CAP32 = (proc_cap32), PAUSE = (proc_pause)";

// Renders a chain state as one line so that a whole run can be compared as a list of strings.
// Seconds appear with six decimals, as std::to_string prints them. A comment ends in a space,
// which is why the expected instruction lines do too.
std::string Text(const BsState& s)
{
    std::string t;
    switch (s.GetType()) {
    case INIT: t = "init"; break;
    case INSTRUCTION: t = "ir " + s.GetInstructionBits().Text(); break;
    case UPDATE: t = "dr " + s.GetUpdateBits().Text(); break;
    case WAIT: t = "wait " + std::to_string(s.GetWait().tck) + " " + std::to_string(s.GetWait().seconds); break;
    case CAPTURE: t = "cap " + s.GetExpected().Text() + "/" + s.GetMask().Text(); break;
    }
    return s.GetComment().empty() ? t : t + " " + s.GetComment();
}

class DaisyChain : public UnitTest {
protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        m_device = Compile(Write("d.bsd", IscBsdl(kFlows, kProcedures, kActions)));
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // device without a check.
        ASSERT_TRUE(m_device);
    }
    // Machines of the given actions, added in chain order (-1: unselected).
    void Chain(std::initializer_list<int> actions)
    {
        for (int a : actions) {
            m_machines.push_back(std::make_unique<BsFiniteStateMachine>(*m_device, nullptr));
            // An unselected machine still gets an action, so that the selection flag alone decides
            // that it stays out.
            m_machines.back()->SelectAction(a < 0 ? kPlain : a);
            // The chain is given a bare pointer; m_machines keeps the ownership.
            chain.AddMachine(m_machines.back().get());
            // Position -1 means the last machine, here the one just added.
            chain.SetSelected(-1, a >= 0);
        }
    }
    std::vector<std::string> Walk(BsScheduleStrategy& strategy)
    {
        // Binds the strategy and records states until Next() reports the end. The state is taken
        // before advancing, so the last one is in the list too. A pause is not caught here and
        // would end the test.
        std::vector<std::string> out;
        chain.Bind(strategy);
        while (true) {
            out.push_back(Text(*chain.CurrentState()));
            try {
                chain.Next();
            } catch (const BsErrorNotAnyMore&) {
                return out;
            }
        }
    }

    // The order of the members counts: they are destroyed from the last to the first, so the chain
    // goes before the machines it points to, and the machines go before the device they were built
    // on.
    std::unique_ptr<BsDevice> m_device;
    std::vector<std::unique_ptr<BsFiniteStateMachine>> m_machines;
    BsFsmDaisyChain chain;
    BsConcurrentStrategy concurrent;
    BsSequentialStrategy sequential;
};

TEST_F(DaisyChain, SelectedDevicesStepTogetherAndTheOthersBypass)
{
    // Instruction bits are joined in chain order, eight per device: 11100000 for each of the first
    // two, then 11111111 for the third, which bypasses.
    Chain({kPlain, kPlain, -1});
    const std::vector<std::string> expected = {
        "init",
        "ir 111000001110000011111111 [0: ISC_NOOP] [1: ISC_NOOP] ",
        "dr 111", // the unselected device's BYPASS register holds a one
        "wait 1 0.000000",
    };
    EXPECT_EQ(Walk(concurrent), expected);
    EXPECT_FALSE(chain.IsBound());
}

TEST_F(DaisyChain, AHigherPriorityWaitsParkedUntilTheOthersCatchUp)
{
    // The plain device runs all its steps first while the other is held at its enable step and
    // bypassed. Then the roles change, and 11101000 is shifted behind eight ones. No data step
    // follows it, since FLOW_ENABLE shifts no data.
    Chain({kPlain, kEnable});
    const std::vector<std::string> expected = {
        "init",
        "ir 1110000011111111 [0: ISC_NOOP] ", // the enable step waits
        "dr 11",
        "wait 1 0.000000",
        "ir 1111111111101000 [1: ISC_ENABLE] ",
        "wait 1 0.000000",
        "ir 1111111111100000 [1: ISC_NOOP] ",
        "dr 11", // the finished device bypasses with BYPASS, never enabled
        "wait 1 0.000000",
    };
    EXPECT_EQ(Walk(concurrent), expected);
}

TEST_F(DaisyChain, AChainWaitLastsAsLongAsTheLongestDeviceWait)
{
    // The clock count and the time are maximised separately: 100 TCK with 3 ms and 20 TCK with 10
    // ms give 100 TCK with 10 ms, a pair that neither device asked for.
    Chain({kWait3, kWait10});
    const std::vector<std::string> walk = Walk(concurrent);
    ASSERT_EQ(walk.size(), 4u);
    EXPECT_EQ(walk[3], "wait 100 0.010000");
}

TEST_F(DaisyChain, ExclusiveStepsRunAloneTheHighestPositionFirst)
{
    // Device 2 goes first, behind sixteen ones for the two others. Its instruction, data and wait
    // fill entries 1 to 3, so entry 4 is the instruction of device 0.
    Chain({kSecret, -1, kSecret});
    const std::vector<std::string> walk = Walk(concurrent);
    ASSERT_GE(walk.size(), 2u);
    EXPECT_EQ(walk[1], "ir 111111111111111111100000 [2: ISC_NOOP] ");
    EXPECT_EQ(walk[2], "dr 111");
    EXPECT_EQ(walk[4], "ir 111000001111111111111111 [0: ISC_NOOP] ");
}

TEST_F(DaisyChain, CaptureStringsAreFilledWithZerosToTheMaskLength)
{
    // The first device captures 3 bits and expects 5, which is 101; the second captures 32 bits
    // without an expected value. The composed strings are therefore 35 long, and the second
    // device's part of the expected value and of the mask is zeros, so those bits are not
    // compared.
    Chain({kCap3, kCap32});
    chain.Bind(concurrent);
    std::unique_ptr<BsState> state;
    // Advances up to the first capture and stops there without leaving it. The bound of 8 ends the
    // loop if no capture turns up, and the assertion below then reports it.
    for (int i = 0; i < 8 && !(state && state->GetType() == CAPTURE); ++i) {
        state = chain.CurrentState();
        if (state->GetType() != CAPTURE)
            chain.Next();
    }
    ASSERT_EQ(state->GetType(), CAPTURE);
    EXPECT_EQ(state->GetExpected().Text(), "101" + std::string(32, '0'));
    EXPECT_EQ(state->GetMask().Text(), "111" + std::string(32, '0'));
    // Zeros for the device that stores nothing, ones for the 32 bits marked for output.
    EXPECT_EQ(state->GetOutputPair().first.Text(), "000" + std::string(32, '1'));
    EXPECT_TRUE(state->GetCrcPair().first.AllEqual(0)); // no device feeds a CRC
    // The segments record which stretch of the joined bits belongs to which machine.
    ASSERT_EQ(state->Segments().size(), 2u);
    EXPECT_EQ(state->Segments()[0].machine, m_machines[0].get());
    EXPECT_EQ(state->Segments()[0].length, 3);
    EXPECT_EQ(state->Segments()[1].length, 32);
}

TEST_F(DaisyChain, InstructionsShiftedTogetherNameEveryDevice)
{
    Chain({kEnable, kEnable});
    const std::vector<std::string> walk = Walk(concurrent);
    EXPECT_EQ(walk[1], "ir 1110100011101000 [0: ISC_ENABLE] [1: ISC_ENABLE] ");
}

TEST_F(DaisyChain, SequentialDevicesRunOneAfterTheOther)
{
    // The second device starts with an init of its own once the first has finished, and the idle
    // one is bypassed meanwhile, so two runs of four states follow each other.
    Chain({kPlain, kPlain});
    const std::vector<std::string> expected = {
        "init", "ir 1110000011111111 [0: ISC_NOOP] ", "dr 11", "wait 1 0.000000",
        "init", "ir 1111111111100000 [1: ISC_NOOP] ", "dr 11", "wait 1 0.000000",
    };
    EXPECT_EQ(Walk(sequential), expected);
}

TEST_F(DaisyChain, APauseResumesWithTheSameParticipant)
{
    Chain({kPlain, kPause});
    chain.Bind(concurrent);
    EXPECT_EQ(Text(*chain.CurrentState()), "init");
    // The second device's flow is marked unprocessed, so advancing raises a Trap that carries its
    // position, 1. By then device 0 has already moved on.
    try {
        chain.Next();
        FAIL() << "no pause";
    } catch (const BsFiniteStateMachine::Trap& t) {
        EXPECT_EQ(t.position, 1);
    }
    chain.Next(); // device 0 is not advanced a second time
    // Both machines stand at their first instruction. Had device 0 been advanced twice, its part
    // would differ.
    EXPECT_EQ(Text(*chain.CurrentState()), "ir 1110000011100000 [0: ISC_NOOP] [1: ISC_NOOP] ");
}

TEST_F(DaisyChain, ConfigurationAndCompositionFaults)
{
    Chain({-1, -1});
    EXPECT_THROW(chain.Bind(concurrent), BsErrorNotAnyMore); // nothing selected
    // A refused Bind leaves the chain unbound, so its machines can still be reached for
    // configuration.
    EXPECT_EQ(&chain.Machine(-1), m_machines[1].get());
    EXPECT_THROW(chain.Machine(2), BsErrorNotFound);
    try {
        // 7 matches none of the state kinds, so there is no builder for it.
        chain.GetStateBuilder(7);
        FAIL() << "a builder of no kind";
    } catch (const BsErrorInternal& e) {
        EXPECT_STREQ(e.what(), "BsFsmDaisyChain::GetStateBuilder(TypeOfState) : Extra state detected");
    }
    // The element is put together by hand and handed straight to the INIT builder, because a bound
    // chain would not bring an instruction there.
    BsChainElement element;
    element.machine = m_machines[0].get();
    try {
        chain.GetStateBuilder(INIT).Add(std::make_unique<BsDeviceState>(BsBitString("1", 2), true), element);
        FAIL() << "an instruction composed into an INIT step";
    } catch (const BsErrorInternal& e) {
        EXPECT_STREQ(e.what(), "Unaligned INIT states");
    }
    // With one device selected the same Bind now succeeds, and from then on selecting and adding
    // are refused.
    chain.SetSelected(0, true);
    chain.Bind(concurrent);
    EXPECT_THROW(chain.SetSelected(0, false), BsErrorNoContext);
    EXPECT_THROW(chain.AddMachine(m_machines[0].get()), BsErrorNoContext);
    chain.Clear();
    EXPECT_EQ(chain.Size(), 0);
    EXPECT_THROW(chain.CurrentState(), BsErrorNoContext); // cleared while bound: nothing left to compose
    EXPECT_THROW(chain.Next(), BsErrorNoContext);
}

TEST_F(DaisyChain, AnUnboundChainComposesNothingAndReadsItsMachinesOnlyReadOnly)
{
    Chain({kPlain});
    EXPECT_THROW(chain.CurrentState(), BsErrorNoContext); // the null strategy has no participants
    EXPECT_NO_THROW(chain.Next());                        // nothing bound, nothing advanced
    chain.Bind(concurrent);
    EXPECT_THROW(chain.Machine(0), BsErrorNoContext);
    // Overload resolution picks the const Machine() through this reference. It is allowed during a
    // run, unlike the modifiable one above.
    const BsFsmDaisyChain& readOnly = chain;
    EXPECT_EQ(&readOnly.Machine(0), m_machines[0].get());
    while (true) {
        chain.CurrentState();
        try {
            chain.Next();
        } catch (const BsErrorNotAnyMore&) {
            break;
        }
    }
    EXPECT_THROW(chain.CurrentState(), BsErrorNoContext); // the run is over
    EXPECT_EQ(&readOnly.Machine(-1), m_machines[0].get());
    chain.Bind(concurrent); // a new run attaches again
    EXPECT_EQ(Text(*chain.CurrentState()), "init");
}

TEST_F(DaisyChain, AMachineWithNothingToRunIsLeftOutAtBindAndBypasses)
{
    Chain({kPlain});
    // Built without SelectAction, so there is nothing for it to run; its place in the chain still
    // has to be filled with BYPASS bits.
    m_machines.push_back(std::make_unique<BsFiniteStateMachine>(*m_device, nullptr)); // no action
    chain.AddMachine(m_machines.back().get());
    const std::vector<std::string> expected = {
        "init",
        "ir 1110000011111111 [0: ISC_NOOP] ",
        "dr 11",
        "wait 1 0.000000",
    };
    EXPECT_EQ(Walk(concurrent), expected);
    // Bind itself clears the flag, so the machine is marked as not taking part.
    EXPECT_EQ(chain.Element(1).selected, 0);
}

TEST_F(DaisyChain, EqualPrioritiesOfDifferentKindsCannotBeComposed)
{
    // Chain() just supplies the machines here. The strategy is fed with elements made by hand, one
    // holding an instruction and one a data step, both with priority 20, so priority cannot decide
    // which kind goes first.
    Chain({kPlain, kPlain});
    std::vector<BsChainElement> elements(2);
    elements[0].machine = m_machines[0].get();
    elements[1].machine = m_machines[1].get();
    elements[0].current = std::make_unique<BsDeviceState>(BsBitString("1", 2), true);
    elements[1].current = std::make_unique<BsDeviceState>(BsBitString("1", 2), false);
    elements[0].current->SetPriority(20);
    elements[1].current->SetPriority(20);
    concurrent.Attach(elements);
    try {
        concurrent.ChooseType();
        FAIL() << "composed";
    } catch (const BsErrorInternal& e) {
        EXPECT_STREQ(e.what(), "Different types of states with the same priority");
    }
}

} // namespace
