// The device model: deep copies, lookups, the action steps with their
// priorities, and the data consistency check.

#include "ieee1532/BsDevice.h"
#include "ieee1532/BsErrors.h"
#include "ieee1532/BsIscData.h"
#include "ieee1532/tests/ScanUnitTestUtil.h"

namespace {

using namespace bstest;

// Fixture whose tests each compile BSDL text into a BsDevice and then query the object model
// directly, without a cable or a chain.
class DeviceModel : public UnitTest {
protected:
    std::unique_ptr<BsDevice> Cpld() { return Compile(Board("cpld1532.bsd")); }
    // The file name is fixed, so a second call in one test writes over the first data file.
    std::unique_ptr<BsIscData> Data(const std::string& text) { return ParseIscDataFile(Write("data.isc", text), true); }
    // Takes the first action with exactly this name, case included. The result is -1 when there is
    // none, so it has to be checked before it is cast to an index; the PROGRAM test does that by
    // asserting on BuildActionSteps first.
    static int ActionIndex(const BsDevice& d, const std::string& name)
    {
        const auto& actions = d.GetIscExtension()->GetActions();
        for (size_t i = 0; i < actions.size(); ++i)
            if (actions[i]->name == name)
                return static_cast<int>(i);
        return -1;
    }
};

TEST_F(DeviceModel, ACopySharesNothingWithItsSource)
{
    auto source = Cpld();
    ASSERT_TRUE(source);
    auto copy = std::make_unique<BsDevice>(*source);
    // The source is destroyed before the copy is read, so a pointer the copy still held into it
    // would dangle instead of quietly reading equal data.
    source.reset();
    EXPECT_EQ(copy->GetPackages()[0].entries[4].pins[7], "12");
    EXPECT_EQ(copy->GetIscExtension()->GetIllegalExits()[1], "ISC_ERASE");
    // The copied flow's fields use the copy's variable and CRC word.
    const BsFlow& verify = *copy->GetIscExtension()->GetFlows()[3];
    ASSERT_EQ(verify.name, "FLOW_VERIFY");
    // Addresses are compared from here on, not values: the field must point at the variable found
    // in the copied flow itself, in the first block as well as the second.
    const BsVariable* row = verify.FindVariable("$row");
    EXPECT_EQ(verify.blocks[0].activities[0]->updates[0].value.variable, row);
    EXPECT_EQ(verify.blocks[1].activities[1]->updates[0].value.variable, row);
    EXPECT_EQ(verify.blocks[1].activities[0]->captures[0].crcLink, &verify.dataCrc);
    // BuildActionSteps has run on neither device, so the copied action has no steps yet.
    EXPECT_TRUE(copy->GetIscExtension()->GetActions()[0]->steps.empty());
}

TEST_F(DeviceModel, LookupsTakeTheFirstMatchAndIgnoreCase)
{
    auto d = Cpld();
    ASSERT_TRUE(d);
    BsInstructionRegister& ir = d->GetInstructionRegister();
    // Appends a second IDCODE entry in lower case. Both entries match when case is ignored, so
    // getting 00000001 and not 10101010 shows that the earlier one wins.
    ir.instructions.push_back({});
    ir.instructions.back().name = "idcode";
    ir.instructions.back().opcodes = {"10101010"};
    EXPECT_EQ(*ir.FindOpcode("IDCODE"), "00000001");
    EXPECT_EQ(ir.FindOpcode("NOPE"), nullptr);
    // A name without an instruction entry counts as public, while FindOpcode answers null for such
    // a name.
    EXPECT_TRUE(ir.IsPublic("NOT_AN_INSTRUCTION"));
    EXPECT_EQ(d->FindRegisterOfInstruction("isc_program")->name, "ISC_PData");
    EXPECT_EQ(d->FindRegister("device_id")->length, 32);
    // 0 means that no length has been assumed for the name.
    EXPECT_EQ(d->GetAssumedRegisterLength("X"), 0);
    d->SetAssumedRegisterLength("X", 5);
    // The first assumed length stays: 9 does not replace 5.
    d->SetAssumedRegisterLength("X", 9);
    EXPECT_EQ(d->GetAssumedRegisterLength("X"), 5);
}

TEST_F(DeviceModel, StepsCarryPrioritiesThatAlignTheChain)
{
    auto d = Cpld();
    ASSERT_TRUE(d);
    BsIscExtension& isc = *d->GetIscExtension();
    const int program = ActionIndex(*d, "PROGRAM");
    ASSERT_TRUE(isc.BuildActionSteps(program));
    // Each step is flattened to its instruction, its priority and the letters P, F and B for the
    // first step of a procedure, flow or block, so that a mismatch prints as readable text.
    std::vector<std::string> steps;
    for (const auto& s : isc.GetActions()[static_cast<size_t>(program)]->steps)
        steps.push_back(s->activity->instruction + " " + std::to_string(s->priority) +
                        (s->firstOfProcedure ? " P" : "") + (s->firstOfFlow ? " F" : "") +
                        (s->firstOfBlock ? " B" : ""));
    // The numbers add up from 450 for an ordinary step: 30 more when timed, 100 more for a capture
    // without update, and 10000 more in the erase and program flows, so a timed program step is
    // 450 + 30 + 10000 = 10480. ISC_PROGRAM carries only B because it opens a new block inside a
    // flow already begun.
    const std::vector<std::string> expected = {
        "ISC_ENABLE 200000 P F B",
        "ISC_ERASE 10480 P F B",         // erase without capture, timed
        "ISC_ADDRESS_SHIFT 10450 P F B", // a program flow's step, untimed
        "ISC_PROGRAM 10480 B",
        "ISC_ADDRESS_SHIFT 10450",
        "ISC_ADDRESS_SHIFT 450 P F B", // verify: ordinary
        "ISC_READ 550 B",              // capture without update
        "ISC_ADDRESS_SHIFT 450",
        "ISC_NOOP 450 P F B",
        "ISC_DISABLE 100000 P F B",
        "BYPASS 450",
    };
    EXPECT_EQ(steps, expected);
    // Rebuilt: the same list.
    isc.BuildActionSteps(program);
    // Building again must replace the steps. Appending would give 22 instead of 11.
    EXPECT_EQ(isc.GetActions()[static_cast<size_t>(program)]->steps.size(), expected.size());
}

TEST_F(DeviceModel, OptionsDecideWhichProceduresBecomeSteps)
{
    const std::string path = Write("opt.bsd", IscBsdl("FLOW_A Initialize (ISC_NOOP 1:0 wait TCK 1), "
                                                      "FLOW_B Initialize (ISC_NOOP 1:1 wait TCK 1) "
                                                      "Repeat 2 (ISC_NOOP 1:0 wait TCK 1)",
                                                      "proc_a = (FLOW_A), proc_b = (FLOW_B)",
                                                      "OPTIONS = (proc_a optional, proc_b recommended)"));
    auto d = Compile(path);
    ASSERT_TRUE(d);
    BsIscExtension& isc = *d->GetIscExtension();
    // The reference stays in use across the rebuilds below, which refill the steps of this same
    // action.
    BsAction& a = *isc.GetActions()[0];
    isc.BuildActionSteps(0);
    // Both steps come from FLOW_B, one for each of its blocks: Repeat 2 adds a single step, not
    // one per iteration.
    EXPECT_EQ(a.steps.size(), 2u); // optional off, recommended on
    // With these values the choice overrides the default: the optional procedure now contributes
    // its step and the recommended one drops out.
    a.procedures[0].chosenOption = 3;
    a.procedures[1].chosenOption = 4;
    isc.BuildActionSteps(0);
    ASSERT_EQ(a.steps.size(), 1u);
    EXPECT_EQ(a.steps[0]->flow->name, "FLOW_A");
    // Procedure 1 still has 4 from above, so with 2 here neither procedure contributes.
    a.procedures[0].chosenOption = 2;
    isc.BuildActionSteps(0);
    EXPECT_TRUE(a.steps.empty());
    a.procedures[1].chosenOption = 1;
    // The count is changed before the rebuild because BuildActionSteps reads it then. Only the
    // Initialize block of FLOW_B is left, hence one step.
    isc.GetFlows()[1]->blocks[1].effectiveCount = 0; // a block run 0 times adds no step
    isc.BuildActionSteps(0);
    EXPECT_EQ(a.steps.size(), 1u);
}

// The expected list follows the action's order. The second enable comes with no disable in between
// and drops to 450; the last one follows a disable and gets 200000 again. The second disable is
// likewise ordinary, and the erase after the first disable has 480 where the earlier one had
// 10480.
TEST_F(DeviceModel, ASecondEnableGetsTheEnablePriorityOnlyAfterADisable)
{
    const std::string path = Write(
        "prio.bsd", IscBsdl("FLOW_ENABLE Initialize (ISC_ENABLE wait TCK 1), "
                            "FLOW_DISABLE Initialize (ISC_DISABLE wait TCK 1), "
                            "FLOW_ERASE Initialize (ISC_ERASE wait 1.0e-3)",
                            "PROC_ENABLE = (FLOW_ENABLE), PROC_DISABLE = (FLOW_DISABLE), proc_erase = (FLOW_ERASE)",
                            "A = (PROC_ENABLE, PROC_ENABLE, proc_erase, PROC_DISABLE, proc_erase, PROC_DISABLE, "
                            "PROC_ENABLE)"));
    auto d = Compile(path);
    ASSERT_TRUE(d);
    d->GetIscExtension()->BuildActionSteps(0);
    std::vector<int> priorities;
    for (const auto& s : d->GetIscExtension()->GetActions()[0]->steps)
        priorities.push_back(s->priority);
    // A wait of exactly 1 ms is timed.
    EXPECT_EQ(priorities, (std::vector<int>{200000, 450, 10480, 100000, 480, 450, 200000}));
}

TEST_F(DeviceModel, TheConsistencyCheckTiesTheFlowsToTheDataFile)
{
    // One iteration of FLOW_TWO uses two rows of 'array', one shifted in by ISC_PROGRAM and one
    // compared by ISC_READ. The row counts in the cases below depend on that.
    const std::string bsdl = Write(
        "cons.bsd", IscBsdl("FLOW_TWO(array) Repeat 100 (ISC_PROGRAM 32:? wait TCK 1) (ISC_READ wait TCK 1 32:?), "
                            "FLOW_ONE(bits) Initialize (ISC_NOOP 1:? wait TCK 1), "
                            "FLOW_PLAIN Initialize (ISC_NOOP 1:1 wait TCK 1)",
                            "proc_two(array) = (FLOW_TWO(array)), proc_one(bits) = (FLOW_ONE(bits)), "
                            "proc_plain = (FLOW_PLAIN)",
                            "TWO(array) = (proc_two(array)), ONE = (proc_one(bits)), PLAIN = (proc_plain)"));
    const auto rows = [](int n, const std::string& row) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += (i ? ", " : "") + row;
        return text;
    };
    const auto file = [&](const std::string& entity, const std::string& blocks) {
        return "IEEE_1532_Data ( header ( std_version STD_1532_2001 entity " + entity + " ) " + blocks + " )";
    };
    // The action is an index in BSDL order: 0 is TWO, 1 is ONE and 2 is PLAIN. A null message
    // means that the check must log nothing.
    struct Case {
        const char* name;
        int action;
        std::string data; // empty: no data file
        bool passes;
        const char* message;
    };
    // Seven rows cannot be shared out two per iteration, so that case fails. With 120 rows there
    // are enough for 60 of the 100 iterations, which passes with a warning. The value 2 needs two
    // bits and does not fit a field of width 1. The entity name is compared even for PLAIN, which
    // takes no data.
    const Case cases[] = {
        {"plain flow, no file", 2, "", true, nullptr},
        {"input, no file", 0, "", false,
         "Error: X : checking consistency: action 'TWO(array)' need data file, but no data file is specified"},
        {"other entity", 2, file("OTHER", "data array ( repeat ( 1 ) )"), false,
         "Error: X : checking consistency: BSDL and data file entity name mismatch"},
        {"no item", 0, file("SIM_CPLD32", "data other ( repeat ( 1 ) )"), false,
         "data name 'array' is not found in data file"},
        {"no block", 0, file("SIM_CPLD32", "data array ( initialize ( 1 ) )"), false,
         "data name 'array' doesn't have a matching 'REPEAT' data block in data file"},
        {"odd rows", 0, file("SIM_CPLD32", "data array ( repeat ( " + rows(7, "1") + " ) )"), false,
         "data number mismatch in data block 'REPEAT' for data name 'array'"},
        {"too wide", 1, file("SIM_CPLD32", "data bits ( initialize ( 2 ) )"), false,
         "row 1 of data 'bits' is not compatiable with field width 1"},
        {"short", 0, file("SIM_CPLD32", "data array ( repeat ( " + rows(120, "1") + " ) )"), true,
         "Warning: X : checking consistency: data 'array' has not enough data to satisfy all iterations"},
    };
    for (const Case& c : cases) {
        BsUnit::Reset();
        // Compiled anew for each case because the check writes to the device: it lowers
        // effectiveCount in the last one.
        auto d = Compile(bsdl);
        ASSERT_TRUE(d) << c.name;
        std::unique_ptr<BsIscData> data = c.data.empty() ? nullptr : Data(c.data);
        // Cleared after compiling and parsing, so the messages and the count below belong to the
        // check alone.
        BsMessageLog::Instance().Clear();
        EXPECT_EQ(d->CheckDataConsistency(data.get(), c.action, "X"), c.passes) << c.name;
        if (c.message) {
            EXPECT_TRUE(HasLineContaining(LogLines(), c.message)) << c.name;
        } else {
            EXPECT_EQ(BsMessageLog::Instance().Count(), 0) << c.name;
        }
        // The check must leave no message context open, on its failing paths either.
        EXPECT_EQ(BsMessageLog::Instance().Depth(), 0u) << c.name;
        if (std::string(c.name) == "short") {
            // 120 rows at two per iteration: the block's 100 repeats are cut to 60.
            EXPECT_EQ(d->GetIscExtension()->GetFlows()[0]->blocks[1].effectiveCount, 60);
        }
    }
    BsUnit::Reset();
    auto d = Compile(bsdl);
    // With an empty context name the "X : " part disappears from the message prefix.
    d->CheckDataConsistency(nullptr, 0, "");
    EXPECT_TRUE(HasLineContaining(LogLines(), "Error: checking consistency: action"));
}

} // namespace
