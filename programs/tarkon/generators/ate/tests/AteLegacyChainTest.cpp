// Tester vectors of a legacy ZEV chain: the JEDEC file packed and rendered,
// the USERCODE written into a private copy only, and the refusals.

#include <gtest/gtest.h>

#include <random>

#include <sstream>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/generators/ate/tests/AteTestSupport.h"
#include "sim/SimLegacyChain.h"
#include "tkprocessor/tests/VectorBench.h"

namespace {

using atetest::AteShell;
using shelltest::ReadText;

// The database's stream-packer part: 96 rows of two 80-bit halves.
constexpr sim::SimLegacyPart kPart{96, 80, 80};

struct LegacyChain {
    explicit LegacyChain(AteShell& s) : jed(s.File("p1.jed"))
    {
        std::mt19937 random(11);
        for (int i = 0; i < kPart.rows * 160; ++i)
            fuses.push_back(static_cast<uint8_t>(random() & 1));
        std::ofstream(jed, std::ios::binary) << sim::LegacyJedecText(fuses);
        XcfChain* chain = project.NewChain();
        chain->SetComm("ZEV");
        device = chain->NewDevice();
        device->SetPos(1);
        device->SetName("1016");
        device->SetFamily("Quasar");
        device->SetVendor("Tarkon");
        device->SetPackage("PLCC44");
        device->SetComm("ZEV");
        device->SetOperation("Erase,Program,Verify");
        device->SetFile(jed.c_str());
    }
    std::unique_ptr<CGenerateATEDlg> Dialog(AteShell& s)
    {
        auto dlg = std::make_unique<CGenerateATEDlg>(s.shell.context);
        dlg->m_strSourceFile = s.File("legacy.xcf");
        dlg->m_strOutputFile = s.File("LEGACY.TST");
        dlg->SetProject(&project);
        return dlg;
    }
    std::string jed;
    sim::Bits fuses;
    XcfProject project;
    XcfChainDev* device = nullptr;
};

TEST(AteLegacyChain, TheChainIsPackedAndRenderedIntoTheProgram)
{
    AteShell s;
    LegacyChain legacy(s);
    auto dlg = legacy.Dialog(s);
    ASSERT_EQ(dlg->OnOK(), 0) << s.shell.Console();
    EXPECT_NE(s.shell.Console().find("ZEV Chain: Generate ATE File Operation: Start"), std::string::npos);
    EXPECT_TRUE(dlg->Simulation().legacyChain);
    const std::string program = ReadText(s.File("LEGACY.TST"));
    EXPECT_NE(program.find("N$  1 devices in the ZEV daisychain."), std::string::npos) << program.substr(0, 400);
    // The packed stream's moves and scans became vector lines, with their
    // expected SDO levels.
    std::size_t strobes = 0;
    std::istringstream lines(program);
    for (std::string line; std::getline(lines, line);)
        strobes += vectorbench::IsVector(line) && line.size() > 4 && (line[4] == 'H' || line[4] == 'L') ? 1 : 0;
    EXPECT_GT(strobes, 1000u);
}

TEST(AteLegacyChain, TheUsercodeGoesIntoACopyAndItsFailureFails)
{
    AteShell s;
    LegacyChain legacy(s);
    legacy.device->GetDeviceOption()->SetUSERCODE("0x12345678");
    const std::string before = ReadText(legacy.jed);
    auto dlg = legacy.Dialog(s);
    dlg->OnOK();
    EXPECT_EQ(ReadText(legacy.jed), before) << "the user's JEDEC file is never rewritten";

    // A signature the file cannot take: the build fails, nothing is written.
    AteShell t;
    LegacyChain bad(t);
    bad.device->GetDeviceOption()->SetUSERCODE("0x12345678");
    bad.device->SetName("no-such-part");
    auto failing = bad.Dialog(t);
    EXPECT_LT(failing->OnOK(), 0);
    EXPECT_NE(t.shell.Console().find("Failed to update UES pattern."), std::string::npos) << t.shell.Console();
    EXPECT_FALSE(std::filesystem::exists(t.File("LEGACY.TST")));
}

TEST(AteLegacyChain, OperationsThePackedStreamCannotCarryAreRefused)
{
    struct Case {
        const char* name;
        const char* device;
        const char* operation;
        const char* message;
    };
    const Case cases[] = {
        {"read back", "1016", "Display ID", "\r\nDevice1: 1016 Operation Display ID is not supported.\r\n"},
        {"an SVF device", "JTAG-SVF", "Erase,Program,Verify",
         "\r\nDevice1 : JTAG-SVF Operation Erase,Program,Verify is not supported.\r\n"},
        {"Process SVF", "1016", "Process SVF", "\r\nDevice1: 1016 Operation Process SVF is not supported.\r\n"},
    };
    for (const Case& c : cases) {
        AteShell s;
        LegacyChain legacy(s);
        legacy.device->SetName(c.device);
        legacy.device->SetOperation(c.operation);
        auto dlg = legacy.Dialog(s);
        EXPECT_EQ(dlg->OnOK(), CGenerateATEDlg::kRefusedDevice) << c.name;
        EXPECT_NE(s.shell.Console().find(c.message), std::string::npos) << c.name << s.shell.Console();
    }
}

} // namespace
