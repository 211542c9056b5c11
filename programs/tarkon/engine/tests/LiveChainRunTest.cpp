// The chain executor on the "SIM" cable with the real configuration check
// and algorithm processor: the simulated board shows what the run did.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "algorithm/tests/ProgramSequence.h"
#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "chain/XcfChainDev.h"
#include "dataconv/jedec/JedCodec.h"
#include "programs/tarkon/cablescan/CableInit.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/engine/tests/LiveChainSupport.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

namespace {

class LiveChainRun : public enginetest::LiveChainTest {
protected:
    // The rows the board holds after the JEDEC file's fuses went in: the
    // last fuse is shifted first, so the rows read the fuse list backwards.
    static std::vector<std::string> RowsOfTheJedecFile()
    {
        std::string bits;
        for (const std::string& row : svptest::FuseRows())
            for (char hex : row) {
                const int v = std::stoi(std::string(1, hex), nullptr, 16);
                for (int b = 3; b >= 0; --b)
                    bits += ((v >> b) & 1) ? '1' : '0';
            }
        std::reverse(bits.begin(), bits.end());
        std::vector<std::string> rows;
        for (std::size_t i = 0; i < bits.size(); i += 32) {
            char text[9];
            std::snprintf(text, sizeof text, "%08lX", std::stoul(bits.substr(i, 32), nullptr, 2));
            rows.push_back(text);
        }
        return rows;
    }
    std::vector<std::string> U3FuseRows() const
    {
        return nlohmann::json::parse(board->DumpState())["devices"][2]["fuseRows"].get<std::vector<std::string>>();
    }

};

TEST_F(LiveChainRun, ProgramsTheExampleBoardAndEndsSuccessful)
{
    r.engine->OnDownload();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    EXPECT_NE(r.Pane().find("\r\nCheck configuration setup: Successful.\r\n"), std::string::npos);
    EXPECT_EQ(r.Count("\r\n\tOperation Done. No errors.\r\n"), 3u) << r.Pane();
    EXPECT_NE(r.Pane().find("\r\n\t\tOperation: Successful.\r\n"), std::string::npos);
    EXPECT_EQ(U3FuseRows(), RowsOfTheJedecFile());
    EXPECT_EQ(r.Status(2), "PASS");
}

TEST_F(LiveChainRun, AFailingVerifyFailsTheDeviceAndTheRun)
{
    board->Chain().Device(2).SetReadbackFault(true);
    r.engine->OnDownload();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunWithErrors);
    EXPECT_NE(r.Pane().find("\r\n\t\tProcess Operation Failed.\r\n"), std::string::npos) << r.Pane();
    EXPECT_NE(r.Pane().find("\r\n\t\tOperation: Unsuccessful.\r\n"), std::string::npos);
    EXPECT_EQ(r.Status(2), "FAIL");
}

// A failed program leaves the part in programming mode; its re-initialize
// option takes it out again before the failure is reported.
TEST_F(LiveChainRun, AFailedProgramReinitialisesThePartWhenItsOptionAsks)
{
    for (const bool reinitialize : {false, true}) {
        SCOPED_TRACE(reinitialize ? "re-initialize" : "as left");
        board->Chain().Device(2).SetReadbackFault(true);
        r.chain->GetDevice(2)->GetDeviceOption()->SetReinitialize(reinitialize ? 1 : 0);
        const std::size_t before = r.Pane().size();
        r.engine->OnDownload();
        const std::string run = r.Pane().substr(before);
        EXPECT_EQ(r.engine->RunStatus(), engine::kRunWithErrors) << run;
        const std::size_t reinit = run.find("\r\nDevice3 " + std::string(r.chain->GetDevice(2)->GetName()) +
                                            ":Re-Initialize\r\n");
        const std::size_t report = run.find("\r\n\t\tProcess Operation Failed.\r\n");
        ASSERT_NE(report, std::string::npos) << run;
        EXPECT_EQ(run.find("not in the algorithm's operation list"), std::string::npos) << run;
        if (reinitialize) {
            ASSERT_NE(reinit, std::string::npos) << run;
            EXPECT_LT(reinit, report) << run;
        } else {
            EXPECT_EQ(reinit, std::string::npos) << run;
        }
        EXPECT_EQ(board->Chain().Device(2).ProgrammingMode(), !reinitialize);
        EXPECT_EQ(r.Status(2), "FAIL");
    }
}

// A turbo run of an operation the part's turbo algorithm does not list is
// refused before the cable: the device named in the log pane and marked,
// not one clock on the board.
TEST_F(LiveChainRun, ATurboRunRefusesAnOperationItsAlgorithmLacksBeforeTheCable)
{
    r.project->GetOptions()->SetProgramMode("TURBO");
    r.chain->GetDevice(0)->SetOperation("Verify ID");
    r.engine->OnDownload();
    EXPECT_EQ(r.engine->RunStatus(), engine::kCannotServe) << r.Pane();
    const std::string line = "\r\nDevice1 " + std::string(r.chain->GetDevice(0)->GetName()) +
                             ": Verify ID: The turbo process cannot run this operation.\r\n";
    EXPECT_NE(r.Pane().find(line + "\r\n\t\tTurbo Operation Failed.\r\n"), std::string::npos) << r.Pane();
    EXPECT_EQ(r.Pane().find("not in the algorithm's operation list"), std::string::npos) << r.Pane();
    EXPECT_EQ(r.Pane().find("Chain Verification"), std::string::npos) << r.Pane();
    EXPECT_EQ(r.Status(0), "FAIL");
    EXPECT_EQ(nlohmann::json::parse(board->DumpState())["risingEdges"], 0);
}

// Enabled together, a part whose turbo algorithm has no enable is refused
// in the same way, before the chain is scanned.
TEST_F(LiveChainRun, AChainEnabledTogetherRefusesAPartWhoseTurboAlgorithmCannotEnable)
{
    r.project->GetOptions()->SetSequentialEnableDisable(0);
    XcfChainDev* part = r.chain->GetDevice(1);
    part->SetName("qs22");
    part->SetFamily("Quasar");
    part->SetOperation("Verify Only");
    r.engine->OnDownload();
    EXPECT_EQ(r.engine->RunStatus(), engine::kCannotServe) << r.Pane();
    EXPECT_NE(r.Pane().find("\r\nDevice2 qs22: Enable Only: The turbo process cannot run this operation.\r\n"),
              std::string::npos)
        << r.Pane();
    EXPECT_NE(r.Pane().find("\r\n\t\tTurbo Enable Operation Failed.\r\n"), std::string::npos) << r.Pane();
    EXPECT_EQ(r.Pane().find("Chain Verification"), std::string::npos) << r.Pane();
    EXPECT_EQ(r.Status(1), "FAIL");
    EXPECT_EQ(nlohmann::json::parse(board->DumpState())["risingEdges"], 0);
}

// Enabled together (and the USERCODE verified): U1 and U2 in bypass take no
// part in the group, run nothing of its operations and fail nothing; U3 is
// programmed inside the frames and the grouped disable gives its mark.
TEST_F(LiveChainRun, DevicesInBypassTakeNoPartInAChainEnabledTogether)
{
    r.project->GetOptions()->SetSequentialEnableDisable(0);
    r.project->GetOptions()->SetVerifyUsercode(1);
    r.engine->OnDownload();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    EXPECT_EQ(r.Pane().find("not in the algorithm's operation list"), std::string::npos) << r.Pane();
    EXPECT_EQ(r.Count("\r\n\tOperation Done. No errors.\r\n"), 3u) << r.Pane();
    EXPECT_NE(r.Pane().find("\r\n\t\tOperation: Successful.\r\n"), std::string::npos) << r.Pane();
    EXPECT_EQ(U3FuseRows(), RowsOfTheJedecFile());
    EXPECT_EQ(r.Status(2), "PASS");
    for (int d : {0, 1})
        EXPECT_NE(r.Status(d), "FAIL") << d;
    const nlohmann::json state = nlohmann::json::parse(board->DumpState());
    EXPECT_EQ(state["devices"][2]["programmingMode"], false) << "the disable frame took U3 out again";
}

// A STAPL program for U3 alone: the engine keeps U1 and U2 in bypass around it.
std::string U3IdcodeProgram(const char* idcode)
{
    return std::string("ACTION CHECK_IDCODE = P;\nPROCEDURE P;\nBOOLEAN ID[32];\nINTEGER BRENVOK_LOOP = 0;\n"
                       "IRSCAN 8, $01;\nDRSCAN 32, $00000000, CAPTURE ID[31..0];\n"
                       "IF (INT(ID[31..0]) != INT($") +
           idcode + ")) THEN EXIT 6;\nEXPORT \"IDCODE\", INT(ID[31..0]);\nEXIT 0;\nENDPROC;\n";
}

TEST_F(LiveChainRun, AStaplDevicePlaysItsActionInTheChain)
{
    struct Case {
        const char* name;
        const char* idcode;
        const char* status;
    } cases[] = {{"matching IDCODE", "3C7E2EFB", "PASS"}, {"another IDCODE", "3C7E2EFC", "FAIL"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = r.shell.folder.File(std::string(c.name[0] == 'm' ? "ok" : "bad") + ".stp");
        FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_TRUE(f);
        const std::string text = U3IdcodeProgram(c.idcode);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        XcfChainDev* u3 = r.chain->GetDevice(2);
        u3->SetName("JTAG-STAPL");
        u3->SetFamily("");
        u3->SetFile(file.c_str());
        // The action, a blank and its description.
        u3->SetOperation("CHECK_IDCODE \"Check the IDCODE\"");
        r.view->RefreshView("", r.project);
        r.engine->OnDownload();
        EXPECT_EQ(r.Status(2), c.status) << r.Pane();
        EXPECT_EQ(r.engine->RunStatus(), c.status[0] == 'P' ? engine::kRunSucceeded : engine::kRunWithErrors);
        EXPECT_EQ(r.Pane().find("not available"), std::string::npos) << r.Pane();
    }
}

// U3 plays an SVF file of scans without TDO: the player reads nothing back,
// so its pin writes wait in the parallel port's queue. A queue that cannot
// grow ends the run with the driver failure and its message, never with
// "Successful".
TEST_F(LiveChainRun, ScansWithoutReadsFailTheRunOnlyWhenTheQueueCannotTakeThem)
{
    const std::string file = r.shell.folder.File("scans.svf");
    {
        std::string text = "SIR 8 TDI (FF);\n";
        for (int i = 0; i < 2000; ++i)
            text += "SDR 64 TDI (0123456789ABCDEF);\n";
        FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    u3->SetName("JTAG-SVF");
    u3->SetFamily("");
    u3->SetFile(file.c_str());
    u3->SetOperation("Process SVF");
    r.view->RefreshView("", r.project);
    struct Case {
        const char* name;
        std::size_t queueLimit; // entries; 0: as memory allows
        int status;
        const char* cell;
    } cases[] = {
        {"queue that grows", 0, engine::kRunSucceeded, "PASS"},
        // Room for the configuration check, not for the scans.
        {"queue that cannot grow", 20000, dialogs::kRunDriverFailed, "FAIL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = r.Pane().size();
        platform::LptGateSetQueueLimit(c.queueLimit);
        r.engine->OnDownload();
        platform::LptGateSetQueueLimit(0);
        const std::string run = r.Pane().substr(before);
        EXPECT_EQ(r.engine->RunStatus(), c.status) << run;
        EXPECT_EQ(r.Status(2), c.cell);
        const bool lost = run.find("could not take a pin write") != std::string::npos;
        EXPECT_EQ(lost, c.status != engine::kRunSucceeded) << run;
        EXPECT_EQ(run.find("Operation: Successful.") != std::string::npos, c.status == engine::kRunSucceeded);
    }
}

// An SVF device is played once per repetition, its header line written
// before each; failed plays count over the whole run, so that with a stop
// count of 2 the first failing device plays twice and a second one once.
TEST_F(LiveChainRun, SvfDevicesRepeatAndCountTheirFailuresOverTheRun)
{
    const auto svf = [&](const char* name, const char* idcode) {
        const std::string path = r.shell.folder.File(name);
        std::ofstream(path) << "SIR 8 TDI (01);\nSDR 32 TDI (00000000) TDO (" << idcode << ");\n";
        return path;
    };
    const auto asSvfDevice = [&](XcfChainDev* d, const std::string& file) {
        d->SetName("JTAG-SVF");
        d->SetFamily("");
        d->SetFile(file.c_str());
        d->SetOperation("Process SVF");
    };
    const auto logged = [&](const std::string& text) {
        const std::string log = r.shell.Log();
        std::size_t n = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    };
    r.view->m_nRepeatCount = 3;
    // Placeholders run no algorithm: every play logged is an SVF play.
    for (int d : {0, 1}) {
        r.chain->GetDevice(d)->SetName("JTAG-NOP");
        r.chain->GetDevice(d)->SetFamily("Custom");
    }

    asSvfDevice(u3, svf("idcode.svf", "3C7E2EFB"));
    r.view->RefreshView("", r.project);
    r.engine->OnDownload();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    EXPECT_EQ(r.Status(2), "PASS");
    EXPECT_EQ(r.Count("\r\nDevice3 JTAG-SVF: Process SVF\r\n"), 3u) << r.Pane();
    EXPECT_EQ(logged("\tExecution time: "), 3u);

    const std::string wrong = svf("wrong.svf", "12345678");
    asSvfDevice(r.chain->GetDevice(1), wrong);
    asSvfDevice(u3, wrong);
    r.view->m_nStopOnErrorCount = 2;
    r.view->RefreshView("", r.project);
    const std::size_t paneBefore = r.Pane().size();
    const std::size_t playsBefore = logged("\tExecution time: ");
    r.engine->OnDownload();
    const std::string run = r.Pane().substr(paneBefore);
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunWithErrors) << run;
    EXPECT_EQ(r.Status(1), "FAIL");
    EXPECT_EQ(r.Status(2), "FAIL");
    EXPECT_EQ(logged("\tExecution time: ") - playsBefore, 3u) << "two plays of U2, one of U3";
    EXPECT_EQ(r.Count("\r\nDevice2 JTAG-SVF: Process SVF\r\n"), 2u) << run;
    EXPECT_EQ(r.Count("\r\nDevice3 JTAG-SVF: Process SVF\r\n"), 3u + 1u) << run;
    EXPECT_NE(run.find("\r\n\t\tOperation: Unsuccessful.\r\n"), std::string::npos) << run;
}

// The simulated DUAL board's device without IDCODE, as the full scan names
// it from the program's database, is verified by its 8-bit ID and passed
// in bypass by its own algorithm.
class DualChainRun : public enginetest::LiveChainTest {
protected:
    void SetUp() override
    {
        std::ifstream in(std::string(TARKON_SOURCE_DIR) + "/sim/boards/scan_dual.json");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(text.empty());
        StartCable(text);
        add("Tevlo3256E", "SimDual", 0x3B, 5, "Bypass");
        add("sb16", "SimBoundary", 0x2B6D1EFB, 8, "Bypass");
        r.project->SetVersion("18.0.2");
        r.view->RefreshView("", r.project);
    }
};

TEST_F(DualChainRun, TheDualDeviceIsCheckedAndBypassed)
{
    r.engine->OnDownload();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    EXPECT_NE(r.Pane().find("JTAG Chain Verification. No Errors."), std::string::npos) << r.Pane();
    EXPECT_EQ(r.Pane().find("Failed to read algorithm file"), std::string::npos) << r.Pane();
    EXPECT_EQ(r.Count("\r\n\tOperation Done. No errors.\r\n"), 2u) << r.Pane();
}

} // namespace
