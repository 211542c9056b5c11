/*
 * Gives each test a fresh simulated board, a virtual clock and its own program directory, and
 * takes the global settings back afterwards. SetUp makes the directory before it names the log
 * file, which lies inside it. A test can call UseBoard again to run against a different board;
 * Device then parses a new dump on each call, so it shows the state of that moment.
 */
#pragma once

// Runs of the algorithm processor against the simulated board on the "SIM"
// cable, in virtual time, with a program directory of their own.

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "algorithm/runner/tests/LiveRun.h"
#include "algorithm/tests/SvpTestUtil.h"
#include "cable/ports/LptGate.h"
#include "platform/system/Clock.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

namespace runnertest {

class SimBoardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        svptest::ResetEngineSettings();
        m_clock = std::make_unique<platform::ScopedClock>(m_virtual);
        program = std::make_unique<ProgramDir>();
        UseBoard(sim::DefaultBoardText());
        fnSetLogFileName(LogPath().c_str());
    }
    void TearDown() override
    {
        // Must come before the fixture's members are destroyed, because the log lies in the
        // directory that program holds.
        fnSetLogFileName("");
        fnSetCable("");
        sim::SetCurrentBoard(nullptr);
        platform::LptGateReset();
        m_clock.reset();
    }

    void UseBoard(const std::string& json)
    {
        std::string error;
        board = sim::SimBoard::Parse(json, "test board", error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        fnSetCable("SIM");
    }

    std::string LogPath() const { return program->dir.File("run.log"); }
    nlohmann::json Device(int i) const { return nlohmann::json::parse(board->DumpState())["devices"][i]; }
    nlohmann::json U3() const { return Device(2); }

    std::shared_ptr<sim::SimBoard> board;
    std::unique_ptr<ProgramDir> program;

private:
    // Declared before m_clock, which refers to it, and so destroyed after it.
    platform::VirtualClock m_virtual;
    std::unique_ptr<platform::ScopedClock> m_clock;
};

} // namespace runnertest
