#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/DeviceRegisterLists.h"
#include "devicedb/FamilyList.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoRows.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

using dialogs::DeviceInfoRow;

// A database of one family of each kind the list tells apart.
class DeviceInfoRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto db = std::make_unique<DeviceList>();
        FamilyList* cpld = Family(*db, "SimCpld");
        cpld->SetOperationList("\"XEE Program\" \"XEE Verify\" \"SRAM Program\"");
        DeviceInfo* c1 = Device(*cpld, "c1");
        c1->SetComm("JTAG");
        c1->SetAccess("JTAG/CPU");
        c1->SetjtagDeviceID(0x1234);
        c1->SetIDLength(32);
        c1->SetIRLength(8);
        c1->SetEraseTime(100);
        c1->SetBitMapTransformation(5);
        DeviceInfo* z1 = Device(*cpld, "z1");
        z1->SetComm("ZEV");
        z1->SetqorDeviceID(0x1FF);
        z1->SetIDLength(8);
        z1->SetBitMapTransformation(2);

        FamilyList* fpga = Family(*db, "SimFpga");
        fpga->SetFPGADevice(true);
        fpga->SetFPGALoaderSupport(true);
        fpga->SetListProgrammingModeControl({"FLASH", "XSRAM", "SECURITY", "JTAG"});
        DeviceInfo* f1 = Device(*fpga, "f1");
        f1->SetjtagDeviceID(0x0ABC0EFB);
        f1->SetIRLength(8);
        CControlVoltage supply;
        supply.SetVCCCore("");
        supply.SetVCCJ("yes");
        supply.SetPinList("PROGRAMN");
        f1->SetControlVoltage({supply});

        FamilyList* flash = Family(*db, "SimSPI Flash");
        DeviceInfo* s1 = Device(*flash, "s1");
        s1->SetComm("JTAG");
        s1->SetVendor("Simvend");
        s1->SetFuseNumber(512);
        FamilyList* generic = Family(*db, "Generic JTAG Device");
        Device(*generic, "JTAG-NOP");
        shell.context.g_pDeviceList = std::move(db);
    }
    static FamilyList* Family(DeviceList& db, const char* name)
    {
        FamilyList* f = db.NewFamily();
        f->SetName(name);
        return f;
    }
    static DeviceInfo* Device(FamilyList& family, const char* code)
    {
        DeviceInfo* d = family.NewDevice();
        d->SetCodeName(code);
        d->SetFamily(family.GetName());
        return d;
    }
    dialogs::DeviceInfoList Fill(const char* family, const char* device, const std::string* setting = nullptr)
    {
        dialogs::DeviceInfoRequest request;
        request.family = family;
        request.device = device;
        request.programmerSetting = setting;
        return dialogs::DeviceInfoRows(shell.context, request);
    }
    static std::vector<std::string> Lines(const dialogs::DeviceInfoList& list)
    {
        std::vector<std::string> lines;
        for (const DeviceInfoRow& r : list.rows)
            lines.push_back(r.label + "=" + r.value + (r.kind == dialogs::kRowDisplay ? "" : " #" + std::to_string(r.kind)) +
                            (r.options.empty() ? "" : " [" + r.options + "]"));
        return lines;
    }

    shelltest::TestShell shell;
};

TEST_F(DeviceInfoRowsTest, RowsOfEachKindOfDevice)
{
    const std::string setting = "00100000";
    EXPECT_EQ(Lines(Fill("SimCpld", "c1", &setting)),
              (std::vector<std::string>{
                  "VCC Voltage Supply=3.3V",
                  "Program Access Modes=EE Cell 1532 Mode #0 [EE Cell 1532 Mode|EE Cell Background Mode|Static RAM Cell "
                  "Mode|]",
                  "Erase Pulse Width (ms)=100", "JTAG IDCODE Length=32", "JTAG IDCODE=0x00001234",
                  "JTAG IDCODE Mask=0x00000000", "Instruction Register Length=8", "Bit Map Transformation=Odd"}));
    EXPECT_EQ(Lines(Fill("SimCpld", "z1")),
              (std::vector<std::string>{"Device ZEV ID Code=0x1FF", "ZEV ID Length=8", "Bit Map Transformation=Even"}));
    const dialogs::DeviceInfoList fpga = Fill("SimFpga", "f1");
    EXPECT_EQ(Lines(fpga),
              (std::vector<std::string>{
                  "VCC Voltage Supply=", "Programming Pins=PROGRAMN #1",
                  "Program Access Modes=JTAG 1532 Mode #0 [Flash Programming Mode|Static RAM Cell Background Mode|JTAG "
                  "1532 Mode|]",
                  "JTAG IDCODE=0x0ABC0EFB", "JTAG IDCODE Mask=0x00000000", "Instruction Register Length=8",
                  "Support FPGA Loader=Yes"}));
    EXPECT_EQ(fpga.choiceRow, 2);
    EXPECT_FALSE(fpga.choiceHidden);
    EXPECT_EQ(Lines(Fill("SimSPI Flash", "s1")),
              (std::vector<std::string>{"JTAG IDCODE=0x00000000", "JTAG IDCODE Mask=0x00000000",
                                        "Manufacturing Vendor=Simvend", "Flash Size=512 KBits"}));
}

TEST_F(DeviceInfoRowsTest, SupplyFromTheProgrammerSetting)
{
    struct Case {
        const char* setting; // null: the dialog has none
        const char* supply;  // empty: no row
    };
    const Case cases[] = {{"00100000", "3.3V"}, {"01000000", "1.2V"}, {"00000000", ""},
                          {"01010000", ""},     {"00010000", "2.5V"}, {nullptr, ""}};
    for (const Case& c : cases) {
        const std::string setting = c.setting ? c.setting : "";
        const dialogs::DeviceInfoList list = Fill("SimCpld", "c1", c.setting ? &setting : nullptr);
        const std::string first = list.rows.front().label == "VCC Voltage Supply" ? list.rows.front().value : "";
        EXPECT_EQ(first, c.supply) << (c.setting ? c.setting : "none");
    }
}

TEST_F(DeviceInfoRowsTest, UnknownAndPseudoDevicesAreNotAvailable)
{
    for (const auto& [family, device] : std::vector<std::pair<const char*, const char*>>{
             {"NoSuch", "c1"}, {"SimCpld", "nosuch"}, {"Generic JTAG Device", "JTAG-NOP"}}) {
        EXPECT_EQ(Lines(Fill(family, device)), std::vector<std::string>{"Device Information=Not Available"}) << device;
    }
    EXPECT_TRUE(Fill("Generic JTAG Device", "JTAG-NOP").choiceHidden);
}

// The rows that follow a database value: its limits and its spellings.
TEST_F(DeviceInfoRowsTest, ValuesGiveTheirRowsByTheirLimits)
{
    DeviceList& db = *shell.context.g_pDeviceList;
    FamilyList* dunor2 = Family(db, "BrenvokDunor2");
    dunor2->SetFPGADevice(true);
    DeviceInfo* d2 = Device(*dunor2, "d2");
    d2->SetEraseTime(2000);
    FamilyList* modes = Family(db, "SimModes");
    modes->SetListProgrammingModeControl({"JTAG", "FLASH", "XSRAM"});
    DeviceInfo* m1 = Device(*modes, "m1");
    m1->SetComm("JTAG");
    CControlVoltage core, aux;
    core.SetVCCCore("3.3V");
    core.SetVCCJ("Yes");
    aux.SetVCCCore("1.8V");
    aux.SetVCCJ("No");
    m1->SetControlVoltage({core, aux});
    FamilyList* sram = Family(db, "SimSram");
    sram->SetListProgrammingModeControl(std::vector<std::string>{"SRAM"});
    Device(*sram, "r1")->SetComm("JTAG");
    FamilyList* cpu = Family(db, "SimCpu");
    cpu->SetOperationList("\"XEE Program\" \"XEE Verify\" \"PCM Program\"");
    DeviceInfo* p1 = Device(*cpu, "p1");
    p1->SetAccess("JTAG/CPU");
    p1->SetComm("JTAG");
    FamilyList* flash = db.GetFamily("SimSPI Flash");
    FamilyList* lower = Family(db, "Simflash");
    using Part = std::tuple<FamilyList*, const char*, unsigned>;
    for (const auto& [family, code, fuses] : {Part{flash, "s513", 513u}, Part{flash, "s64", 64u}, Part{lower, "l64", 64u}}) {
        DeviceInfo* d = Device(*family, code);
        d->SetComm("JTAG");
        d->SetFuseNumber(fuses);
    }

    const auto has = [](const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    const std::vector<std::string> second = Lines(Fill("BrenvokDunor2", "d2"));
    EXPECT_TRUE(has(second, "Maximum Erase Pulse Width (s)=200")) << second.size();
    EXPECT_TRUE(has(second, "Maximum Program Pulse Width (ms)=10"));
    EXPECT_EQ(Lines(Fill("SimModes", "M1")), // code names ignore case
              (std::vector<std::string>{"VCC Voltage Supply=3.3V", "VCCJ Voltage Supply=Yes", "VCC Voltage Supply=1.8V",
                                        "Program Access Modes=Flash Programming Mode #0 [JTAG 1532 Mode|Flash "
                                        "Programming Mode|JTAG Background Mode|]",
                                        "JTAG IDCODE=0x00000000", "JTAG IDCODE Mask=0x00000000"}));
    const std::vector<std::string> sramRows = Lines(Fill("SimSram", "r1"));
    EXPECT_TRUE(has(sramRows, "Program Access Modes= #0 [Static RAM Cell Mode|]")) << ::testing::PrintToString(sramRows);
    EXPECT_TRUE(has(Lines(Fill("SimCpu", "p1")),
                    "Program Access Modes=EE Cell 1532 Mode #0 [EE Cell 1532 Mode|EE Cell Background Mode|CPU Mode|]"));
    EXPECT_TRUE(has(Lines(Fill("SimSPI Flash", "s513")), "Flash Size=512 MBits"));
    EXPECT_TRUE(has(Lines(Fill("SimSPI Flash", "s64")), "Flash Size=64 MBits"));
    for (const std::string& line : Lines(Fill("Simflash", "l64")))
        EXPECT_EQ(line.find("Flash Size"), std::string::npos) << "a family named in lower case has no flash rows";

    struct BitMap {
        unsigned code;
        const char* row; // empty: none
    };
    for (const BitMap& b : {BitMap{4, "Odd"}, {5, "Odd"}, {6, "Odd"}, {1, "Even"}, {3, "Even"}, {0, ""}}) {
        p1->SetBitMapTransformation(b.code);
        const std::vector<std::string> lines = Lines(Fill("SimCpu", "p1"));
        const bool shown = has(lines, std::string("Bit Map Transformation=") + b.row);
        EXPECT_EQ(shown, *b.row != 0) << b.code;
        if (*b.row)
            continue;
        for (const std::string& line : lines)
            EXPECT_EQ(line.find("Bit Map"), std::string::npos);
    }
}

} // namespace
