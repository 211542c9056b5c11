/*
 * Checks BScanPinMap and the record types without reading a BSDL file: each test builds a small
 * map by hand and looks at the results through its lookups, its cells and its bit array. The
 * building order is the one the map needs: a cell table of fixed size, then ports, then pin
 * numbers, then registers that refer to ports by name and to control cells by position. A setPort
 * call is then followed from the pin to the port's cells and on to their bits, where cell values
 * and bits are checked separately because some calls change one without the other.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bsdl/BScanPinMap.h"
#include "bsdl/BsdlRecords.h"

namespace {

// The bit of cell n in the map's bit array.
bool Bit(BScanPinMap& map, int n)
{
    // Cell 0 is the top bit of byte 0. Cell 9 is in byte 1 under the mask 0x80 >> 1, which is
    // 0x40.
    return (map.GetBScanBitArray()[n / 8] & (0x80 >> (n % 8))) != 0;
}

std::vector<int> VectorIndexes(BScanPinMap& map)
{
    std::vector<int> indexes;
    for (int i = 0; i < map.GetNumberOfPins(); ++i)
        indexes.push_back(static_cast<BPinNode*>(map.GetPinListArray()->GetAt(i))->GetVectorIndex());
    return indexes;
}

TEST(CellNames, TypesAndFunctionsAreReadInAnyCase)
{
    struct Case {
        // The digit must be the whole rest of the name: "BC_10" is not taken for BC_1. A null name
        // gives eBC_Other as well.
        const char* text;
        CellType type;
    } const types[] = {{"BC_0", eBC_0}, {"bc_1", eBC_1}, {"Bc_7", eBC_7},     {"BC_8", eBC_Other},
                       {"BC_10", eBC_Other}, {"BC_", eBC_Other}, {nullptr, eBC_Other}};
    for (const Case& c : types)
        EXPECT_EQ(BBScanCell::ConvertCellTypeToEnum(c.text), c.type) << (c.text ? c.text : "null");

    BBScanCell cell;
    // A writable array, so that a conversion to upper case done in place would show up in the
    // comparison below.
    char text[] = "bidir_in";
    cell.SetFunction(text);
    EXPECT_EQ(cell.GetFunction(), eBidirIn);
    EXPECT_STREQ(text, "bidir_in"); // the caller's text is left as it was
    // An unknown function name leaves the earlier one in place instead of resetting it.
    cell.SetFunction("OUTPUT");     // no such function
    EXPECT_EQ(cell.GetFunction(), eBidirIn);
    cell.SetFunction("Observe_Only");
    EXPECT_EQ(cell.GetFunction(), eObserveOnly);
}

TEST(PinMapPorts, AddNewPortsNumbersTheElementsOfARange)
{
    // In these cases an index is the distance from the lower bound: 3 to 0 gives 3, 2, 1, 0, while
    // 1 to 4 gives 0 to 3. A negative bound adds no port at all, and equal bounds add one.
    struct Case {
        int first, last;
        std::vector<int> indexes;
    } const cases[] = {{3, 0, {3, 2, 1, 0}}, {0, 3, {0, 1, 2, 3}}, {1, 4, {0, 1, 2, 3}}, {-1, 3, {}}, {2, 2, {0}}};
    for (const Case& c : cases) {
        BScanPinMap map;
        map.AddNewPorts("D", "in", c.first, c.last);
        EXPECT_EQ(VectorIndexes(map), c.indexes) << c.first << " to " << c.last;
    }
    BScanPinMap counted;
    // A bool as last argument selects the form that takes a count, with true for rising indexes
    // and false for falling ones. An int in its place would select the range form, so true must
    // not be written as 1.
    counted.AddNewPorts("A", "out", 3, true);
    counted.AddNewPorts("B", "out", 3, false);
    // A count of zero adds nothing, so the list below holds only the three elements of A and the
    // three of B.
    counted.AddNewPorts("C", "out", 0, true);
    EXPECT_EQ(VectorIndexes(counted), (std::vector<int>{0, 1, 2, 2, 1, 0}));
}

TEST(PinMapPorts, ModesAreReadInAnyCase)
{
    BScanPinMap map;
    map.AddNewPorts("A", "IN", 1, true);
    map.AddNewPorts("B", "Inout", 1, true);
    map.AddNewPorts("C", "linkage", 1, true);
    map.AddNewPorts("D", "BUFFER", 1, true);
    auto type = [&](int i) { return static_cast<BPinNode*>(map.GetPinListArray()->GetAt(i))->GetPortType(); };
    EXPECT_EQ(type(0), ePortIn);
    EXPECT_EQ(type(1), ePortInout);
    // A linkage port has no signal direction and is recorded as ePortOther.
    EXPECT_EQ(type(2), ePortOther);
    EXPECT_EQ(type(3), ePortBuffer);
}

TEST(PinMapPorts, NameLookupsIgnoreCaseAndChangeNoText)
{
    BScanPinMap map;
    map.AddNewPorts("Data", "inout", 0, 1);
    // The name and the number are given to element 1 alone, and each call spells the port
    // differently from the way it was added.
    map.SerialSetPinName("DATA", 1, "B7");
    map.SerialSetPinNumber("data", 1, 12);
    char asked[] = "dAtA";
    BPinNode* port = map.GetPort(asked, 1);
    ASSERT_NE(port, nullptr);
    EXPECT_STREQ(port->GetPinName(), "B7");
    EXPECT_STREQ(port->GetPortName(), "Data");
    EXPECT_STREQ(asked, "dAtA");
    // A lookup by port name without an index finds the first element, even though element 1 is the
    // one with a pin.
    EXPECT_EQ(map.GetPortwName("DATA")->GetVectorIndex(), 0);
    EXPECT_EQ(map.GetPinNumberwPortName("nothing"), -1);
    // This lookup goes by the pin name B7, not by the port name Data.
    EXPECT_EQ(map.GetPinNumber("b7"), 12);
    EXPECT_EQ(map.GetPort(nullptr, 0), nullptr);
    EXPECT_EQ(map.GetPort("", 0), nullptr);
}

TEST(PinMapPorts, PortsAreFoundByAnyPinNumberAndFollowRenames)
{
    BScanPinMap map;
    map.AddNewPorts("A", "in", 1, true);
    map.AddNewPorts("B", "in", 1, true);
    map.SerialSetPinNumber("A", 0, 256); // beyond the number of ports
    EXPECT_STREQ(map.GetPortName(256), "A");
    // B has not been given a pin number yet, and asking for pin 0 must not return it.
    EXPECT_EQ(map.GetPort(0), nullptr);
    EXPECT_EQ(map.GetPort(-11), nullptr);

    // The node is changed directly, not through the map, so any index the map keeps for its
    // lookups has to notice. The old name must stop working as well as the new one start.
    BPinNode* b = map.GetPortwName("B");
    b->SetPinNumber(5);
    b->SetPortName("Renamed");
    EXPECT_EQ(map.GetPort(5), b);
    EXPECT_EQ(map.GetPortwName("renamed"), b);
    EXPECT_EQ(map.GetPortwName("B"), nullptr);
}

TEST(PinMapBits, CellNIsBitSevenMinusNModEightOfByteNDivEight)
{
    BScanPinMap map;
    // Twelve cells take two bytes, with positions 0 to 11 valid.
    map.AllocateBScanCellTable(12);
    map.AddNewPorts("P", "in", 1, true);
    map.SerialSetPinNumber("P", 0, 1);
    // After the function and one more value come the control cell (-1 for none), the value that
    // disables the driver, what the pin then shows, the cell's starting value and its original
    // name. Starting at HIGH is what sets the bit.
    ASSERT_EQ(map.AddNewRegister(9, "BC_1", "P", 0, "INPUT", DONTCARE, -1, LOW, HIGH_Z, HIGH, nullptr), 0);
    EXPECT_EQ(map.GetBScanBitArray()[0], 0);
    EXPECT_EQ(map.GetBScanBitArray()[1], 0x40);
    // Position 12 is one past the table. The next call has a valid position but names 12 as its
    // control cell, and is refused too.
    EXPECT_EQ(map.AddNewRegister(12, "BC_1", "P", 0, "INPUT", DONTCARE, -1, LOW, HIGH_Z, HIGH, nullptr), -1);
    EXPECT_EQ(map.AddNewRegister(3, "BC_1", "P", 0, "INPUT", DONTCARE, 12, LOW, HIGH_Z, HIGH, nullptr), -1);
    // The reset clears the bit array only, so afterwards the bits and the cell values disagree
    // until a port is set again.
    map.ResetAllPort();
    EXPECT_EQ(map.GetBScanBitArray()[1], 0);
    EXPECT_EQ(map.GetBScanCell(9)->GetCurrentValue(), HIGH); // cells keep their values
}

// An inout port P on pin 1 whose only cell is a BIDIR cell 1 controlled by
// cell 0, disabled at 0.
struct BidirPort : ::testing::Test {
    BScanPinMap map;
    void SetUp() override
    {
        map.AllocateBScanCellTable(2);
        map.AddNewPorts("P", "inout", 1, true);
        map.SerialSetPinNumber("P", 0, 1);
        ASSERT_EQ(map.AddNewRegister(0, "BC_1", "", 0, "CONTROL", LOW, -1, LOW, HIGH_Z, LOW, nullptr), 0);
        ASSERT_EQ(map.AddNewRegister(1, "BC_7", "P", 0, "BIDIR", DONTCARE, 0, LOW, HIGH_Z, DONTCARE, nullptr), 0);
    }
};

TEST_F(BidirPort, DrivingEnablesTheCellAndWritesBothBits)
{
    // The control cell disables at LOW, so driving sets it to HIGH. That puts a 1 in both cells
    // and in both bits.
    EXPECT_EQ(map.setPort(1, ePortOut, HIGH), 0);
    EXPECT_EQ(map.GetBScanCell(0)->GetCurrentValue(), HIGH);
    EXPECT_EQ(map.GetBScanCell(1)->GetCurrentValue(), HIGH);
    EXPECT_TRUE(Bit(map, 0));
    EXPECT_TRUE(Bit(map, 1));
    EXPECT_EQ(map.GetPortDirection(1), ePortOut);
    EXPECT_EQ(map.GetPortValue(1), HIGH);
}

TEST_F(BidirPort, ReceivingDisablesTheDriver)
{
    // Driving first raises the control cell, so that its return to LOW below is a real change and
    // not its starting value.
    map.setPort(1, ePortOut, HIGH);
    EXPECT_EQ(map.setPort(1, ePortIn, LOW), 0);
    EXPECT_EQ(map.GetBScanCell(0)->GetCurrentValue(), LOW);
    EXPECT_EQ(map.GetBScanCell(1)->GetCurrentValue(), LOW);
    EXPECT_FALSE(Bit(map, 0));
    EXPECT_EQ(map.GetPortDirection(1), ePortIn);
    // With the driver disabled the port reports HIGH_Z, not the level that was asked for.
    EXPECT_EQ(map.GetPortValue(1), HIGH_Z);
}

TEST_F(BidirPort, TheMaskFormMarksTheCellsWhateverTheyHold)
{
    // With true as last argument, setPort marks the bits of the cells this port uses. Both bits
    // are set although LOW is asked for, since a mask says which cells matter and not what they
    // hold.
    EXPECT_EQ(map.setPort(1, ePortIn, LOW, true), 0);
    EXPECT_TRUE(Bit(map, 0));
    EXPECT_TRUE(Bit(map, 1));
    EXPECT_EQ(map.GetBScanCell(1)->GetCurrentValue(), DONTCARE); // values do not change
    // No port is on pin 2, so there is nothing to mark.
    EXPECT_EQ(map.setPort(2, ePortIn, LOW, true), -1);
}

TEST(PinMapPorts, APortWithoutCellsRecordsItsValueOnly)
{
    BScanPinMap map;
    map.AllocateBScanCellTable(4);
    map.AddNewPorts("IO", "inout", 1, true);
    map.SerialSetPinNumber("IO", 0, 3);
    EXPECT_FALSE(map.HasBScanCell(3));
    // The call succeeds and the port node keeps HIGH, but the map's own queries, which answer from
    // the cells, report ePortOther and DONTCARE.
    EXPECT_EQ(map.setPort(3, ePortOut, HIGH), 0);
    EXPECT_EQ(map.GetPortwName("IO")->GetPortValue(), HIGH);
    EXPECT_EQ(map.GetPortDirection(3), ePortOther);
    EXPECT_EQ(map.GetPortValue(3), DONTCARE);
    // A known port without cells gives 0 and an unknown name -1, so 0 by itself does not prove
    // that the port has a cell.
    EXPECT_EQ(map.GetPinIndexwPortName("io"), 0);
    EXPECT_EQ(map.GetPinIndexwPortName("none"), -1);
    EXPECT_EQ(map.setPort(4, ePortOut, HIGH), -1);
}

TEST(PinMapPorts, AnInputPortCannotDriveButKeepsTheAskedValue)
{
    BScanPinMap map;
    map.AllocateBScanCellTable(1);
    map.AddNewPorts("CLK", "in", 1, true);
    map.SerialSetPinNumber("CLK", 0, 1);
    ASSERT_EQ(map.AddNewRegister(0, "BC_4", "CLK", 0, "CLOCK", DONTCARE, -1, LOW, HIGH_Z, DONTCARE, nullptr), 0);
    // The return value tells that nothing is driven, yet the asked level is stored in the port all
    // the same. A caller must not take the stored value as a sign of success.
    EXPECT_EQ(map.setPort(1, ePortOut, HIGH), -1);
    EXPECT_EQ(map.GetPortwName("CLK")->GetPortValue(), HIGH);
}

TEST(PinMapPorts, ATwoStateOutputWithoutControlCellDrives)
{
    BScanPinMap map;
    map.AllocateBScanCellTable(1);
    map.AddNewPorts("Q", "out", 1, true);
    map.SerialSetPinNumber("Q", 0, 1);
    // An OUTPUT2 cell has no disabled state, so -1 for the control cell is enough for the port to
    // drive.
    ASSERT_EQ(map.AddNewRegister(0, "BC_1", "Q", 0, "OUTPUT2", DONTCARE, -1, LOW, HIGH_Z, DONTCARE, nullptr), 0);
    EXPECT_EQ(map.setPort(1, ePortOut, HIGH), 0);
    EXPECT_TRUE(Bit(map, 0));
    EXPECT_EQ(map.GetPortValue(1), HIGH);
}

TEST(PinMapPorts, ReceivingLeavesTheOutputAtThePulledLevel)
{
    // result is what the pin shows once the driver is disabled, and output the value its cell must
    // then hold. A pull to 1 gives HIGH, while a pull to 0 or no pull gives LOW.
    struct Case {
        eSignal result;
        eSignal output;
    } const cases[] = {{PULL1, HIGH}, {WEAK1, HIGH}, {PULL0, LOW}, {HIGH_Z, LOW}};
    for (const Case& c : cases) {
        BScanPinMap map;
        map.AllocateBScanCellTable(3);
        map.AddNewPorts("IO", "inout", 1, true);
        map.SerialSetPinNumber("IO", 0, 1);
        map.AddNewRegister(0, "BC_1", "", 0, "CONTROL", LOW, -1, LOW, HIGH_Z, LOW, nullptr);
        // The disable value is HIGH here, the reverse of BidirPort, so receiving has to raise the
        // control cell from LOW.
        map.AddNewRegister(1, "BC_1", "IO", 0, "OUTPUT3", DONTCARE, 0, HIGH, c.result, DONTCARE, nullptr);
        map.AddNewRegister(2, "BC_1", "IO", 0, "INPUT", DONTCARE, -1, LOW, HIGH_Z, DONTCARE, nullptr);
        ASSERT_EQ(map.setPort(1, ePortIn, HIGH), 0);
        EXPECT_EQ(map.GetBScanCell(0)->GetCurrentValue(), HIGH); // the disable value
        EXPECT_EQ(map.GetBScanCell(1)->GetCurrentValue(), c.output) << c.result;
        // The asked level goes to the input cell in each case, including those where the output
        // cell is left LOW.
        EXPECT_EQ(map.GetBScanCell(2)->GetCurrentValue(), HIGH);
    }
}

TEST(PinMapPorts, AnObserveOnlyCellSeesThePin)
{
    // A: input cell 2 and observe-only cell 1; B: observe-only cell 3 alone.
    BScanPinMap map;
    map.AllocateBScanCellTable(4);
    map.AddNewPorts("A", "in", 1, true);
    map.AddNewPorts("B", "in", 1, true);
    map.SerialSetPinNumber("A", 0, 1);
    map.SerialSetPinNumber("B", 0, 2);
    // Cells are added out of order, 2 before 1, so the results below cannot come from the lower
    // position being added first.
    ASSERT_EQ(map.AddNewRegister(2, "BC_1", "A", 0, "INPUT", DONTCARE, -1, LOW, HIGH_Z, DONTCARE, nullptr), 0);
    ASSERT_EQ(map.AddNewRegister(1, "BC_4", "A", 0, "OBSERVE_ONLY", DONTCARE, -1, LOW, HIGH_Z, DONTCARE, nullptr), 0);
    ASSERT_EQ(map.AddNewRegister(3, "BC_4", "B", 0, "OBSERVE_ONLY", DONTCARE, -1, LOW, HIGH_Z, DONTCARE, nullptr), 0);

    // With both kinds of cell on the port, setPort writes to the observe-only cell, whereas
    // GetPinIndexwPortName further down prefers the input cell.
    EXPECT_EQ(map.setPort(1, ePortIn, HIGH), 0);
    EXPECT_EQ(map.GetBScanCell(1)->GetCurrentValue(), HIGH);
    EXPECT_EQ(map.GetBScanCell(2)->GetCurrentValue(), DONTCARE); // the input cell is left alone
    EXPECT_TRUE(Bit(map, 1));
    EXPECT_FALSE(Bit(map, 2));
    // The capture position is the input cell where there is one, else the
    // observe-only cell; never cell 0, which belongs to no port here.
    EXPECT_EQ(map.GetPinIndexwPortName("A"), 2);
    EXPECT_EQ(map.GetPinIndexwPortName("B"), 3);
}

TEST(PinMapCells, AddNewRegisterFillsTheCellEvenWhenThePortRefusesIt)
{
    BScanPinMap map;
    map.AllocateBScanCellTable(8);
    map.AddNewPorts("A", "in", 1, true);
    // An empty port name is valid and marks a cell that belongs to no port, as control cells do. A
    // null name, tried at the end, is refused.
    EXPECT_EQ(map.AddNewRegister(7, "BC_1", "", 0, "CONTROL", LOW, -1, LOW, HIGH_Z, LOW, nullptr), 0);
    EXPECT_EQ(map.GetBScanCell(7)->GetPinNode(), nullptr);
    EXPECT_STREQ(map.GetBScanCell(7)->GetPinName(), "");
    // An output cell does not fit an "in" port, so the call returns -1. The cell's function and
    // bit are set nevertheless, so -1 does not mean that the map is unchanged.
    EXPECT_EQ(map.AddNewRegister(2, "BC_1", "A", 0, "OUTPUT3", HIGH, 7, LOW, HIGH_Z, HIGH, nullptr), -1);
    EXPECT_EQ(map.GetBScanCell(2)->GetFunction(), eOutput3);
    EXPECT_TRUE(Bit(map, 2));
    EXPECT_EQ(map.AddNewRegister(1, "BC_1", nullptr, 0, "INPUT", LOW, -1, LOW, HIGH_Z, LOW, nullptr), -1);
}

TEST(PinMapCells, ASecondTableLeavesNoPortPointingIntoTheOldOne)
{
    BScanPinMap map;
    map.AllocateBScanCellTable(2);
    map.AddNewPorts("A", "in", 1, true);
    map.SerialSetPinNumber("A", 0, 1);
    map.AddNewRegister(0, "BC_1", "A", 0, "INPUT", DONTCARE, -1, LOW, HIGH_Z, DONTCARE, nullptr);
    ASSERT_TRUE(map.HasBScanCell(1));
    // Replacing the table frees the cells port A was linked to, so the link has to be dropped
    // along with them.
    map.AllocateBScanCellTable(4);
    EXPECT_FALSE(map.HasBScanCell(1));
    EXPECT_EQ(map.GetBScanLength(), 4);
    // Port A now behaves like a port that never had a cell: the call succeeds without touching the
    // new table.
    EXPECT_EQ(map.setPort(1, ePortIn, HIGH), 0);
}

TEST(PinMapCells, CellsAreFoundByTheirNamesIgnoringCase)
{
    BScanPinMap map;
    map.AllocateBScanCellTable(3);
    map.AddNewPorts("D", "in", 0, 3);
    // Both cells belong to D(3), and their original names differ only in case, so the lookups have
    // two candidates and must return the first, cell 1.
    map.AddNewRegister(1, "BC_1", "D", 3, "INPUT", DONTCARE, -1, LOW, HIGH_Z, DONTCARE, "Pad7");
    map.AddNewRegister(2, "BC_1", "D", 3, "INPUT", DONTCARE, -1, LOW, HIGH_Z, DONTCARE, "pad7");
    // A cell's name is its port name followed by the index, here D and 3.
    EXPECT_EQ(map.GetBScanCell("d3"), map.GetBScanCell(1));
    EXPECT_EQ(map.GetBScanCellByOriginalName("PAD7"), map.GetBScanCell(1));
    EXPECT_EQ(map.GetBScanCell("D4"), nullptr);
    // The table has three cells, so position 3 is already outside it.
    EXPECT_EQ(map.GetBScanCell(3), nullptr);
    EXPECT_EQ(map.GetBScanCell(-1), nullptr);
}

TEST(Records, InstructionsSortByDescendingNameAndCopyWhole)
{
    CInstrOpcode sample;
    sample.SetInstruction("SAMPLE");
    CInstrOpcode bypass;
    bypass.SetInstruction("bypass");
    bypass.AddOpcode("1111");
    EXPECT_TRUE(sample < bypass);
    EXPECT_FALSE(bypass < sample);

    CInstrRegisterDesc desc;
    desc.AddInstructionOpcode(bypass);
    // The opcode is added after bypass was handed over. A count of 1 shows that the description
    // holds its own copy, opcodes included.
    bypass.AddOpcode("0000");
    EXPECT_EQ(desc.GetInstructionOpcode(0)->GetOpcodeCount(), 1);
    // An index past the end gives null for instructions and for opcodes alike.
    EXPECT_EQ(desc.GetInstructionOpcode(1), nullptr);
    EXPECT_EQ(desc.GetInstructionOpcode(0)->GetOpcode(1), nullptr);
}

} // namespace
