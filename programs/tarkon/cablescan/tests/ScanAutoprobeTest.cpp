// The chain scanner and OpenOCD, an independent JTAG host, find the same
// chain on the same simulated board: OpenOCD autoprobes it through
// sim_remote_bitbang with no taps declared.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/cablescan/CChainScanner.h"
#include "programs/tarkon/cablescan/tests/BoardTestSupport.h"
#include "sim/tests/OpenOcdHarness.h"

namespace {

struct Tap {
    int irLength;
    uint32_t id;
    bool operator==(const Tap&) const = default;
};

// OpenOCD's advice lines, "AUTO autoN.tap - use \"jtag newtap ... -irlen L -expected-id 0x...\"",
// nearest TDO first.
std::vector<Tap> AutoprobedTaps(const std::string& output)
{
    std::vector<Tap> taps;
    const std::regex line(R"(AUTO auto\d+\.tap - use "jtag newtap auto\d+ tap -irlen (\d+) -expected-id 0x([0-9a-fA-F]+)\")");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
        taps.push_back({std::stoi((*it)[1]), static_cast<uint32_t>(std::stoul((*it)[2], nullptr, 16))});
    return taps;
}

class ScanAutoprobe : public dialogstest::BoardTest {};

TEST_F(ScanAutoprobe, OpenOcdReportsTheIdsAndInstructionLengthsWeScan)
{
    const std::string openocd = simtest::FindProgram("openocd");
    if (openocd.empty())
        GTEST_SKIP() << "openocd is not installed";

    XcfProject project;
    CChainScanner scanner(shell.context);
    ASSERT_EQ(scanner.InitCable(), 0);
    ASSERT_EQ(scanner.ScanBoard(&project, false, false), kScanOk);
    std::vector<Tap> ours;
    XcfChain* chain = project.GetChain(0);
    for (int i = 0; i < chain->GetDeviceCount(); ++i)
        ours.push_back({chain->GetDevice(i)->GetByPass()->GetInstrLen(), chain->GetDevice(i)->GetDeviceID()});

    simtest::RemoteBitbangRun run;
    const int port = run.StartServer(dialogstest::kBoards + "/default.json", shell.folder.File("state.json"));
    ASSERT_NE(port, 0);
    std::string output;
    simtest::RemoteBitbangRun::RunOpenOcd(openocd, port, std::vector<std::string>{}, std::vector<std::string>{},
                                          output);
    run.StopServer();
    EXPECT_EQ(AutoprobedTaps(output), ours) << output;
    EXPECT_EQ(ours.size(), 3u);
}

} // namespace
