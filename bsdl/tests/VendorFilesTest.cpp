/*
 * Reads real BSDL files with the parser and compares the outcome with values written down here:
 * names, counts, opcodes, pin numbers, boundary cells and the register bits that setPort changes.
 * VendorFile gives an empty path for an absent file, and the tests then pass over that file
 * instead of failing. ReadBsdl fills a ReadResult, whose return codes are asserted before the pin
 * map or the register descriptions are looked at. The pin map is the shared ground of most checks:
 * ports, pin numbers and cells are looked up in it from several sides and must agree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bsdl/BScanParser.h"
#include "bsdl/tests/BsdlTestSupport.h"

// The vendor BSDL files of the shared test data, read in place.

namespace {

using bsdltest::ReadBsdl;
using bsdltest::ReadResult;
using bsdltest::VendorFile;

// Lists the cells whose bit is 1, in rising order, so that a test can compare the whole register
// with a short list. Cell 0 is the top bit of byte 0: cell 210 lies in byte 210 / 8 = 26 under the
// mask 0x80 >> 2 = 0x20.
std::vector<int> SetBits(BScanPinMap& map)
{
    std::vector<int> bits;
    for (int n = 0; n < map.GetBScanLength(); ++n)
        if (map.GetBScanBitArray()[n / 8] & (0x80 >> (n % 8)))
            bits.push_back(n);
    return bits;
}

// What one file must yield as a whole. The capture pattern is kept with its quotation marks, since
// the parser hands it back that way, and X stands in it as a character of its own.
struct VendorCase {
    const char* file;
    const char* entity;
    int ports;
    int length;
    int irLength;
    int instructions;
    const char* capture;
};

// The entity is compared with its case and need not match the file name: 1502AS_J44.bsd declares
// F1502AS_J44, and sctm002.bsm declares sn74bct8244a.
const VendorCase kVendorFiles[] = {
    {"xc9572xl_pc44.bsd", "xc9572xl_pc44", 44, 216, 8, 18, "\"000XXX01\""},
    {"1502AS_J44.bsd", "F1502AS_J44", 44, 96, 10, 4, "\"0001011001\""},
    {"10CL025U256.bsd", "CYCLONE_10_LP_10CL025U256", 256, 732, 10, 11, "\"0101010101\""},
    {"STM32G431_441_LQFP64.bsd", "STM32G431_441_LQFP64", 64, 240, 5, 5, "\"XXX01\""},
    {"lpc1857fet256.bsd", "LPC1857FET256", 256, 545, 5, 7, "\"00001\""},
    {"sctm002.bsm", "sn74bct8244a", 28, 18, 8, 13, "\"10000001\""},
};

TEST(VendorFiles, EveryFileReadsWhole)
{
    for (const VendorCase& c : kVendorFiles) {
        const std::string path = VendorFile(c.file);
        // An absent file costs only its own row; the loop goes on with the others.
        if (path.empty()) {
            std::printf("skipped: vendor BSDL file %s is absent\n", c.file);
            continue;
        }
        ReadResult r;
        ReadBsdl(r, path);
        // A failed ASSERT leaves the whole test, so the getters below never run on a half-read
        // file, but the rows after it stay unchecked too.
        ASSERT_EQ(r.init, 0) << c.file;
        ASSERT_EQ(r.read, 0) << c.file;
        EXPECT_STREQ(r.parser.GetComponentName(), c.entity) << c.file;
        EXPECT_EQ(r.parser.GetPinMap()->GetNumberOfPins(), c.ports) << c.file;
        EXPECT_EQ(r.parser.GetPinMap()->GetBScanLength(), c.length) << c.file;
        const CInstrRegisterDesc* ir = r.parser.GetInstructionRegisterDescription();
        EXPECT_EQ(ir->GetInstructionLength(), c.irLength) << c.file;
        EXPECT_EQ(ir->GetInstructionOpcodeCount(), c.instructions) << c.file;
        EXPECT_STREQ(ir->GetInstructionCapture(), c.capture) << c.file;
        // Every cell of the register was described.
        for (int n = 0; n < c.length; ++n)
            ASSERT_EQ(r.parser.GetPinMap()->GetBScanCell(n)->GetBoundaryCellPosition(), n) << c.file << " cell " << n;
    }
}

// One instruction may carry several opcodes, and they must come back in the listed order under a
// single entry.
TEST(VendorFiles, SeveralOpcodesPerInstructionAndRegisterAccess)
{
    const std::string path = VendorFile("sctm002.bsm");
    SKIP_WITHOUT(path, "sctm002.bsm");
    ReadResult r;
    ReadBsdl(r, path);
    ASSERT_EQ(r.read, 0);
    const CInstrOpcode* bypass = r.parser.GetInstructionRegisterDescription()->GetInstructionOpcode(1);
    EXPECT_STREQ(bypass->GetInstruction(), "BYPASS");
    const char* const opcodes[] = {"11111111", "10000100", "00000101", "10001000", "00000001"};
    // The count is asserted first because the loop below asks for exactly five opcodes.
    ASSERT_EQ(bypass->GetOpcodeCount(), 5);
    for (int k = 0; k < 5; ++k)
        EXPECT_STREQ(bypass->GetOpcode(k), opcodes[k]);
    // The index counts instructions, not opcodes: the five codes above all belong to index 1.
    EXPECT_STREQ(r.parser.GetInstructionRegisterDescription()->GetInstructionOpcode(9)->GetInstruction(), "CELLTST");

    const CRegisterAccessDesc* access = r.parser.GetRegisterAccessDescription();
    ASSERT_EQ(access->GetRegisterCount(), 3);
    EXPECT_STREQ(access->GetRegister(0)->GetRegisterName(), "BOUNDARY");
    EXPECT_EQ(access->GetRegister(0)->GetRegisterAssociationCount(), 6);
    // A register named with its length keeps the brackets as part of the name; the length is not
    // split off.
    EXPECT_STREQ(access->GetRegister(2)->GetRegisterName(), "BCR[2]");
    EXPECT_STREQ(access->GetRegister(2)->GetRegisterAssocName(1), "SCANCT");
}

TEST(VendorFiles, RegisterAccessOfTheCpld)
{
    const std::string path = VendorFile("xc9572xl_pc44.bsd");
    SKIP_WITHOUT(path, "xc9572xl_pc44.bsd");
    ReadResult r;
    ReadBsdl(r, path);
    ASSERT_EQ(r.read, 0);
    const CRegisterAccessDesc* access = r.parser.GetRegisterAccessDescription();
    ASSERT_EQ(access->GetRegisterCount(), 5);
    EXPECT_STREQ(access->GetRegister(2)->GetRegisterName(), "ISDATA[34]");
    EXPECT_STREQ(access->GetRegister(2)->GetRegisterAssocName(0), "FPGMI");
    EXPECT_STREQ(access->GetRegister(4)->GetRegisterAssocName(1), "FVFY");
}

// Checks the lookup in both directions, from port name to pin number and from pin number to port
// name, on packages whose pins are plain numbers.
TEST(VendorFiles, NumberedPackagesKeepTheirPinNumbers)
{
    const std::string cpld = VendorFile("xc9572xl_pc44.bsd");
    const std::string logic = VendorFile("sctm002.bsm");
    SKIP_WITHOUT(cpld, "xc9572xl_pc44.bsd");
    SKIP_WITHOUT(logic, "sctm002.bsm");
    ReadResult a;
    ReadBsdl(a, cpld);
    ASSERT_EQ(a.read, 0);
    BScanPinMap* map = a.parser.GetPinMap();
    EXPECT_EQ(map->GetPinNumberwPortName("PB00_01"), 1);
    EXPECT_EQ(map->GetPinNumberwPortName("PB02_15"), 24);
    EXPECT_EQ(map->GetPinNumberwPortName("TCK"), 17);
    EXPECT_EQ(map->GetPinNumberwPortName("vssio_2"), 31);
    EXPECT_STREQ(map->GetPortName(44), "PB01_16");

    // PHYSICAL_PIN_MAP names no constant: the first (JT) sets the pins.
    ReadResult b;
    ReadBsdl(b, logic);
    ASSERT_EQ(b.read, 0);
    map = b.parser.GetPinMap();
    EXPECT_EQ(map->GetPinNumberwPortName("OE_NEG1"), 1);
    const int y1[] = {2, 3, 4, 5};
    const int a1[] = {23, 22, 21, 20};
    // The place within a vector counts from 0. Y1 runs up from pin 2 and A1 runs down from pin 23,
    // so the elements must follow the order of the pin list and not be sorted.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(map->GetPort("Y1", k)->GetPinNumber(), y1[k]);
        EXPECT_EQ(map->GetPort("A1", k)->GetPinNumber(), a1[k]);
    }
    EXPECT_EQ(map->GetPort("NC", 0)->GetPinNumber(), -1); // JT does not place NC
}

// The number of ball RC in a full 16 x 16 grid: the highest column first,
// rows A to T without I, O and Q.
int FullGridNumber(const std::string& ball)
{
    // A row's position in this string is its offset within a column, from 0 for A to 15 for T.
    const std::string rows = "ABCDEFGHJKLMNPRT";
    // A16 gives 0 * 16 + 0 + 1 = 1, B1 gives 15 * 16 + 1 + 1 = 242, and T1 gives 15 * 16 + 15 + 1
    // = 256.
    return (16 - std::stoi(ball.substr(1))) * 16 + static_cast<int>(rows.find(ball[0])) + 1;
}

// Compares the parser's numbers with the grid formula and shows that no two ports share a ball.
// With 256 ports on distinct numbers from 1 to 256, the whole grid is taken.
TEST(VendorFiles, BallGridPackagesNumberEveryBall)
{
    for (const char* file : {"10CL025U256.bsd", "lpc1857fet256.bsd"}) {
        const std::string path = VendorFile(file);
        if (path.empty()) {
            std::printf("skipped: vendor BSDL file %s is absent\n", file);
            continue;
        }
        ReadResult r;
        ReadBsdl(r, path);
        ASSERT_EQ(r.read, 0) << file;
        BScanPinMap* map = r.parser.GetPinMap();
        // One element more than there are balls, so that a number from 1 to 256 is its own index;
        // element 0 stays unused.
        std::vector<bool> used(257, false);
        for (int i = 0; i < map->GetNumberOfPins(); ++i) {
            auto* port = static_cast<BPinNode*>(map->GetPinListArray()->GetAt(i));
            // FullGridNumber takes a std::string, which must not be built from a null pointer.
            ASSERT_NE(port->GetPinName(), nullptr) << file << " " << port->GetPortName();
            const int number = FullGridNumber(port->GetPinName());
            EXPECT_EQ(port->GetPinNumber(), number) << file << " " << port->GetPinName();
            // The range is tested before used is indexed, and the ASSERT leaves the test before
            // the write below could go outside the vector.
            ASSERT_TRUE(number >= 1 && number <= 256 && !used[number]) << file << " " << port->GetPinName();
            used[number] = true;
            // The lookup by number must return the very same node, not merely an equal one.
            EXPECT_EQ(map->GetPort(number), port);
        }
    }
    const std::string fpga = VendorFile("10CL025U256.bsd");
    SKIP_WITHOUT(fpga, "10CL025U256.bsd");
    ReadResult r;
    ReadBsdl(r, fpga);
    // Fixed numbers, independent of the formula above: 242 is ball B1, and 200 = 12 * 16 + 7 + 1
    // is ball H4.
    EXPECT_EQ(r.parser.GetPinMap()->GetPinNumberwPortName("IOB1"), 242);
    EXPECT_EQ(r.parser.GetPinMap()->GetPinNumberwPortName("TDI"), 200);
}

TEST(VendorFiles, VectorCellsBindTheElementTheFileNames)
{
    const std::string path = VendorFile("sctm002.bsm");
    SKIP_WITHOUT(path, "sctm002.bsm");
    ReadResult r;
    ReadBsdl(r, path);
    ASSERT_EQ(r.read, 0);
    BScanPinMap* map = r.parser.GetPinMap();
    // Y2 is (1 to 4): Y2(4) is its last element, on pin 10.
    EXPECT_EQ(map->GetBScanCell(0)->GetPinNode(), map->GetPort("Y2", 3));
    // The pin name joins the port name and the element number without parentheses, so Y2(4) reads
    // Y24.
    EXPECT_STREQ(map->GetBScanCell(0)->GetPinName(), "Y24");
    EXPECT_EQ(map->GetBScanCell(7)->GetPinNode(), map->GetPort("Y1", 0));
    // An index, not a pin number: the same port is on pin 1.
    EXPECT_EQ(map->GetPinIndexwPortName("OE_NEG1"), 17);
}

TEST(VendorFiles, CellsCheckedByHand)
{
    struct CellCase {
        const char* file;
        int cell;
        const char* port; // null: no port
        CellType type;
        CellFunction function;
        eSignal safe;
        // Position of the control cell, or -1 where the cell has none. Such cells are still
        // expected to report HIGH and HIGH_Z in the two disable fields.
        int control;
        // The control cell's value that turns the output off. Cell 211 of the CPLD has control 210
        // and LOW, so a 0 in cell 210 disables it and a 1 enables it.
        eSignal disableValue;
        eSignal disableResult;
    } const cases[] = {
        {"xc9572xl_pc44.bsd", 215, nullptr, eBC_1, eInternal, DONTCARE, -1, HIGH, HIGH_Z},
        {"xc9572xl_pc44.bsd", 212, "PB00_01", eBC_1, eInput, DONTCARE, -1, HIGH, HIGH_Z},
        {"xc9572xl_pc44.bsd", 211, "PB00_01", eBC_1, eOutput3, DONTCARE, 210, LOW, HIGH_Z},
        {"xc9572xl_pc44.bsd", 210, nullptr, eBC_1, eControlR, LOW, -1, HIGH, HIGH_Z},
        {"xc9572xl_pc44.bsd", 0, nullptr, eBC_1, eInternal, DONTCARE, -1, HIGH, HIGH_Z},
        {"10CL025U256.bsd", 0, nullptr, eBC_4, eInternal, DONTCARE, -1, HIGH, HIGH_Z},
        {"10CL025U256.bsd", 5, "IOD3", eBC_1, eOutput3, DONTCARE, 4, HIGH, HIGH_Z},
        {"10CL025U256.bsd", 4, nullptr, eBC_1, eControl, HIGH, -1, HIGH, HIGH_Z},
        {"10CL025U256.bsd", 731, nullptr, eBC_4, eInternal, DONTCARE, -1, HIGH, HIGH_Z},
        {"lpc1857fet256.bsd", 1, "PF_11", eBC_1, eOutput3, DONTCARE, 0, HIGH, PULL0},
        {"lpc1857fet256.bsd", 2, "PF_11", eBC_4, eObserveOnly, DONTCARE, -1, HIGH, HIGH_Z},
        {"lpc1857fet256.bsd", 544, "P4_0", eBC_4, eObserveOnly, DONTCARE, -1, HIGH, HIGH_Z},
        {"STM32G431_441_LQFP64.bsd", 73, "PC8", eBC_1, eOutput3, DONTCARE, 74, HIGH, HIGH_Z},
        {"STM32G431_441_LQFP64.bsd", 75, "PC7", eBC_4, eInput, DONTCARE, -1, HIGH, HIGH_Z},
        {"STM32G431_441_LQFP64.bsd", 239, nullptr, eBC_1, eInternal, LOW, -1, HIGH, HIGH_Z},
        {"sctm002.bsm", 0, "Y2", eBC_1, eOutput3, DONTCARE, 16, HIGH, HIGH_Z}, // Y2(4)
        {"sctm002.bsm", 16, "OE_NEG2", eBC_1, eInput, DONTCARE, -1, HIGH, HIGH_Z}, // merged with a control cell
        {"1502AS_J44.bsd", 95, "IO4", eBC_1, eOutput3, HIGH, 94, LOW, HIGH_Z},
    };
    for (const CellCase& c : cases) {
        const std::string path = VendorFile(c.file);
        // Absent files are passed over without a message here.
        if (path.empty())
            continue;
        ReadResult r;
        ReadBsdl(r, path);
        ASSERT_EQ(r.read, 0) << c.file;
        const BBScanCell* cell = r.parser.GetPinMap()->GetBScanCell(c.cell);
        const std::string where = std::string(c.file) + " cell " + std::to_string(c.cell);
        if (c.port == nullptr) {
            EXPECT_EQ(cell->GetPinNode(), nullptr) << where;
        } else {
            ASSERT_NE(cell->GetPinNode(), nullptr) << where;
            // The node carries the name of the whole port, so cell 0 of sctm002.bsm gives Y2 here
            // although its pin name is Y24.
            EXPECT_STREQ(cell->GetPinNode()->GetPortName(), c.port) << where;
        }
        EXPECT_EQ(cell->GetBScanCellType(), c.type) << where;
        EXPECT_EQ(cell->GetFunction(), c.function) << where;
        EXPECT_EQ(cell->GetSafeValue(), c.safe) << where;
        // The control cell is held as a pointer; null becomes -1 to match the table.
        EXPECT_EQ(cell->GetControlCell() ? cell->GetControlCell()->GetBoundaryCellPosition() : -1, c.control) << where;
        EXPECT_EQ(cell->GetDisableValue(), c.disableValue) << where;
        EXPECT_EQ(cell->GetDisableResult(), c.disableResult) << where;
    }
}

// Drives, receives and masks one port per file and compares the complete register each time, so a
// stray bit in a foreign cell fails as surely as a missing one. IOD3 is disabled by a 1 in cell 4:
// driving 1 sets only cell 5, while receiving 1 sets cell 4 to switch the output off and cell 3
// for the value.
TEST(VendorFiles, SetPortTouchesExactlyTheCellsTheFileNames)
{
    struct PortCase {
        const char* file;
        const char* port;
        int place;
        std::vector<int> driven;   // bits after driving 1
        std::vector<int> received; // bits after receiving 1; empty for an output
        std::vector<int> marked;   // bits of the mask form
    } const cases[] = {
        {"xc9572xl_pc44.bsd", "PB00_01", 0, {210, 211}, {212}, {210, 211, 212}}, // enabled by 1
        {"10CL025U256.bsd", "IOD3", 0, {5}, {3, 4}, {3, 4, 5}},                   // enabled by 0
        {"lpc1857fet256.bsd", "PF_11", 0, {1}, {0, 2}, {0, 1}},                   // seen by an observe-only cell
        {"sctm002.bsm", "Y2", 3, {0}, {}, {0, 16}},                               // Y2(4), an output
    };
    for (const PortCase& c : cases) {
        const std::string path = VendorFile(c.file);
        if (path.empty())
            continue;
        ReadResult r;
        ReadBsdl(r, path);
        ASSERT_EQ(r.read, 0) << c.file;
        BScanPinMap* map = r.parser.GetPinMap();
        // setPort works by pin number, so the port and place are translated first; Y2 at place 3
        // is pin 10.
        const int pin = map->GetPort(c.port, c.place)->GetPinNumber();
        // Starts from a cleared register, so that the bits found afterwards come from the one
        // setPort call.
        map->ResetAllPort();
        ASSERT_EQ(map->setPort(pin, ePortOut, HIGH), 0) << c.file;
        EXPECT_EQ(SetBits(*map), c.driven) << c.file;
        EXPECT_EQ(map->GetPortDirection(pin), ePortOut) << c.file;
        EXPECT_EQ(map->GetPortValue(pin), HIGH) << c.file;

        map->ResetAllPort();
        if (c.received.empty()) {
            // An output has no way to receive, and setPort refuses with -1.
            EXPECT_EQ(map->setPort(pin, ePortIn, HIGH), -1) << c.file;
        } else {
            EXPECT_EQ(map->setPort(pin, ePortIn, HIGH), 0) << c.file;
            EXPECT_EQ(SetBits(*map), c.received) << c.file;
            EXPECT_EQ(map->GetPortDirection(pin), ePortIn) << c.file;
        }

        // A second parser keeps the mask apart from the values set in r.
        BScanParser mask;
        ASSERT_EQ(mask.Initialize(path.c_str(), ""), 0);
        ASSERT_EQ(mask.Read(), 0);
        mask.GetPinMap()->ResetAllPort();
        // The port is driven LOW, yet its data cell is expected as 1: the mask form marks the
        // cells involved, not the values they would hold.
        EXPECT_EQ(mask.GetPinMap()->setPort(pin, ePortOut, LOW, true), 0) << c.file;
        EXPECT_EQ(SetBits(*mask.GetPinMap()), c.marked) << c.file;
    }
}

// The file opens normally, and the fault shows only in the result of Read.
TEST(VendorFiles, ARegisterWithACellMissingIsRefused)
{
    const std::string path = VendorFile("bad_bsr_length.bsd");
    SKIP_WITHOUT(path, "bad_bsr_length.bsd");
    ReadResult r;
    ReadBsdl(r, path);
    ASSERT_EQ(r.init, 0);
    EXPECT_EQ(r.read, bsdl::kBadValue);
    // Exactly one error must be recorded, which also makes sure that entry 0 exists before its
    // text is searched.
    ASSERT_EQ(r.parser.GetErrorHandler()->GetNumberOfErrorOccured(), 1);
    EXPECT_NE(std::string(r.parser.GetErrorHandler()->GetErrorOccured(0)).find("describes cell 388 nowhere"),
              std::string::npos);
}

} // namespace
