// The SVF that ProgramChain writes for a chain, played by OpenOCD (an
// independent SVF player) over remote_bitbang on a fresh simulated board,
// leaves the board as the same chain programmed live does.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ieee1532/BsSvfExporter.h"
#include "ieee1532/BsUnit.h"
#include "ieee1532/ScanUnit.h"
#include "ieee1532/tests/LiveTestUtil.h"
#include "algorithm/tests/SvfCheck.h"

namespace fs = std::filesystem;

namespace {

using namespace bstest;

struct Case {
    const char* board;
    int cplds;
    bool nop;
    bool concurrent;
};

class SvfOpenOcd : public LiveTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        LiveTest::SetUp();
        if (svftest::OpenOcd().empty())
            GTEST_SKIP() << "openocd is not installed";
    }

    IscChain Chain(const Case& c) const
    {
        IscChain chain;
        for (int i = 0; i < c.cplds; ++i) {
            IscDeviceInfo d = Cpld(kProgram, Board("cpld1532_program.isc"));
            chain.PasteDevice(chain.GetDeviceCount(), &d);
            if (i == 0 && c.nop) {
                IscDeviceInfo n = Bypass(4);
                chain.PasteDevice(chain.GetDeviceCount(), &n);
            }
        }
        if (c.concurrent)
            chain.SetConcurrentProcessing();
        return chain;
    }

    // What the SVF has to leave: each device's array, USERCODE, security and mode.
    static nlohmann::json EndState(const nlohmann::json& dump)
    {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& d : dump["devices"]) {
            nlohmann::json j;
            j["name"] = d["name"];
            for (const char* key : {"fuseRows", "usercode", "secured", "programmingMode", "busy"})
                if (d.contains(key))
                    j[key] = d[key];
            out.push_back(j);
        }
        return out;
    }
};

TEST_P(SvfOpenOcd, TheChainsSvfLeavesTheBoardAsTheLiveRunDoes)
{
    const Case& c = GetParam();
    UseBoard(c.board);
    IscChain live = Chain(c);
    ASSERT_GT(ProgramChain(0, &live, Path("live.log").c_str(), false), 0) << ReadFile(Path("live.log"));
    const nlohmann::json liveState = EndState(State());
    ASSERT_EQ(liveState[0]["fuseRows"][4], "DEADBEEF");

    BsUnit::Reset();
    const std::string svf = Path("chain.svf");
    IscChain written = Chain(c);
    written.SetSVFFile(svf.c_str());
    ASSERT_GT(ProgramChain(0, &written, Path("svf.log").c_str(), false), 0) << ReadFile(Path("svf.log"));

    const nlohmann::json played = svftest::CheckWrittenSvf(svf, Board(c.board), Path("state.json"));
    ASSERT_TRUE(played.is_object());
    EXPECT_EQ(EndState(played), liveState);
}

INSTANTIATE_TEST_SUITE_P(Chains, SvfOpenOcd,
                         ::testing::Values(Case{"cpld1532_chain2.json", 2, true, true},
                                           Case{"cpld1532_chain2.json", 2, true, false},
                                           Case{"cpld1532_chain8.json", 8, false, true}),
                         [](const auto& info) {
                             return std::to_string(info.param.cplds) +
                                    (info.param.concurrent ? "Concurrent" : "Sequential");
                         });

// A compare of every bit after a masked compare of the same register: the
// file carries the all-ones MASK, so a player fails where the live compare
// fails, and passes where it passes.
class SvfExporterOpenOcd : public UnitTest {};

TEST_F(SvfExporterOpenOcd, ACompareOfEveryBitAfterAMaskedOneComparesEveryBit)
{
    if (svftest::OpenOcd().empty())
        GTEST_SKIP() << "openocd is not installed";
    struct Case {
        const char* idcode;
        bool matches;
    };
    const Case cases[] = {
        {"00010101011001111000000111011011", true},  // C1's IDCODE
        {"00010101011001111000000111011010", false}, // one bit off
    };
    const BsBitString none(32, '0');
    const BsBitString every(32, '1');
    int n = 0;
    for (const Case& c : cases) {
        const std::string svf = Path("capture" + std::to_string(++n) + ".svf");
        {
            BsSvfExporter exporter(svf, false, 80, '0');
            exporter.EnsureOpen();
            exporter.Export(BsState());
            exporter.Export(BsState(BsBitString("00000001", 2), true)); // IDCODE
            exporter.Export(BsState(BsBitString("00010101011001111000000111011011", 2), none));
            exporter.Export(BsState(1, 0.0)); // to Run-Test/Idle: the next scan captures anew
            exporter.Export(BsState(BsBitString(c.idcode, 2), every));
        }
        EXPECT_TRUE(svftest::LintPasses(svf));
        const svftest::Played played = svftest::PlayOnFreshBoard(svf, Board("cpld1532.json"), Path("state.json"));
        EXPECT_TRUE(played.state.is_object()) << played.output;
        EXPECT_EQ(played.Succeeded(), c.matches) << ReadFile(svf) << "\n" << played.output;
    }
}

} // namespace
