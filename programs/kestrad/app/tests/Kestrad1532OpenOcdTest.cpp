// Kestrad's IEEE 1532 download through the programmer unit and the
// programming unit's SVF of the same project, played by OpenOCD (an
// independent SVF player) on a fresh simulated board of the same CPLD,
// leave the CPLD alike.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "algorithm/tests/SvfCheck.h"
#include "programs/kestrad/app/tests/KestradProgramRun.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

const std::string kSource = TARKON_SOURCE_DIR;
const std::string kBoard = kSource + "/sim/boards/cpld1532.json";

// What programming changes on each device: array, USERCODE, security,
// programming mode and busy state.
nlohmann::json Programmed(const nlohmann::json& dump)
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

TEST(Kestrad1532OpenOcd, TheDownloadLeavesTheCpldAsTheUnitsSvfDoesUnderOpenOcd)
{
    if (svftest::OpenOcd().empty())
        GTEST_SKIP() << "openocd is not installed";
    shelltest::TempFolder folder("kestrad1532");
    const std::string dump = folder.File("kestrad.json");
    const kestradtest::Ran run = kestradtest::RunKestrad(
        folder, {"-infile", "examples/kestrad1532.xcf", "-cabletype", "SIM", "-o"},
        {"TARKON_SIM_BOARD=" + kSource + "/sim/boards/kestrad1532.json", "TARKON_SIM_DUMP=" + dump});
    ASSERT_EQ(run.code, 0) << run.output;
    const nlohmann::json downloaded = Programmed(nlohmann::json::parse(shelltest::ReadText(dump)));
    // The board was programmed, not left erased.
    ASSERT_EQ(downloaded[0]["fuseRows"][4], "DEADBEEF") << downloaded.dump();

    // Revision D: the unit's extension operands stay comments, so the file
    // is standard SVF that OpenOCD plays.
    const std::string svf = folder.File("cpld.svf");
    const programtest::Started s = programtest::StartTarkon(
        folder, {"-infile", "examples/kestrad1532.xcf", "-outfiletype", "-svf_rev_d", "-of", svf},
                                 "svf", {"XDG_STATE_HOME=" + folder.File("state")});
    ASSERT_EQ(programtest::Wait(s).code, 0) << shelltest::ReadText(s.outPath);
    ASSERT_NE(shelltest::ReadText(svf).find("Ostravel Release"), std::string::npos);

    const nlohmann::json played = svftest::CheckWrittenSvf(svf, kBoard, folder.File("played.json"));
    ASSERT_TRUE(played.is_object());
    EXPECT_EQ(Programmed(played), downloaded);
}

} // namespace
