// Kestrad's chain scanner and OpenOCD, an independent JTAG host, read the
// same IDs from the same simulated boards: OpenOCD autoprobes each through
// sim_remote_bitbang with no taps declared.

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "programs/kestrad/dialogs/KestradChainScanner.h"
#include "programs/tarkon/cablescan/tests/BoardTestSupport.h"
#include "sim/tests/OpenOcdHarness.h"

namespace {

// OpenOCD's advice lines, nearest TDO first; a TAP without IDCODE is
// advised with 0, as Kestrad's BYPASS placeholder carries 0.
std::vector<uint32_t> AutoprobedIds(const std::string& output)
{
    std::vector<uint32_t> ids;
    const std::regex line(R"(AUTO auto\d+\.tap - use "jtag newtap auto\d+ tap -irlen \d+ -expected-id 0x([0-9a-fA-F]+)\")");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
        ids.push_back(static_cast<uint32_t>(std::stoul((*it)[1], nullptr, 16)));
    return ids;
}

class KestradScanAutoprobe : public dialogstest::BoardTest {};

TEST_F(KestradScanAutoprobe, OpenOcdReadsTheIdsKestradScans)
{
    const std::string openocd = simtest::FindProgram("openocd");
    if (openocd.empty())
        GTEST_SKIP() << "openocd is not installed";
    // scan_101.json is not here: OpenOCD autoprobes no more than 21 TAPs
    // and then fails its IR check, while Kestrad refuses a chain of more
    // than 100 devices (its scanner tests have that board).
    // On scan_dual.json the scan is the default one (LimitedScan unset): the
    // device without IDCODE stays a BYPASS placeholder; the DUAL search that
    // reads its 8-bit ID through another instruction is no IEEE 1149.1 probe.
    for (const char* file : {"default.json", "fuse_chain8.json", "cpld1532_chain8.json", "scan_noidcode.json",
                             "scan_dual.json"}) {
        SCOPED_TRACE(file);
        UseBoard(file);
        XcfProject project;
        CChainScanner scanner(shell.context, kestrad::ChainScannerFlavour());
        ASSERT_EQ(scanner.InitCable(), 0);
        ASSERT_EQ(scanner.ScanBoard(&project, false, false), kScanOk);
        std::vector<uint32_t> ours;
        XcfChain* chain = project.GetChain(0);
        for (int i = 0; i < chain->GetDeviceCount(); ++i)
            ours.push_back(chain->GetDevice(i)->GetDeviceID());

        simtest::RemoteBitbangRun run;
        const int port = run.StartServer(dialogstest::kBoards + "/" + file, shell.folder.File("state.json"));
        ASSERT_NE(port, 0);
        std::string output;
        simtest::RemoteBitbangRun::RunOpenOcd(openocd, port, std::vector<std::string>{}, std::vector<std::string>{},
                                              output);
        run.StopServer();
        EXPECT_EQ(AutoprobedIds(output), ours) << output;
        EXPECT_FALSE(ours.empty());
    }
}

} // namespace
