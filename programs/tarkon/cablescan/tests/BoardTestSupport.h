/*
 * Gives cable and scan tests a complete private setup: a temporary shell with settings and
 * database, a cable engine and a simulated board. SetUp builds these before the view that works
 * over them, and TearDown takes them apart in the reverse direction. Tests change the board with
 * UseBoard and the cable settings with Set, also in the middle of a test.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

namespace dialogstest {

inline const std::string kData = DIALOGS_TEST_DATA;
inline const std::string kBoards = SIM_BOARDS_DIR;

// Uses EXPECT because ASSERT needs a function without a return value; a board that fails to load
// comes back null, with the reason in the test output.
inline std::shared_ptr<sim::SimBoard> LoadBoard(const std::string& file)
{
    std::string error;
    std::shared_ptr<sim::SimBoard> board = sim::SimBoard::Load(kBoards + "/" + file, error);
    EXPECT_TRUE(board) << error;
    return board;
}

// A shell with the scanner's device database, a cable engine of its own and
// a simulated board behind the "SIM" cable.
class BoardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        m_engine = std::make_unique<cablelink::ScopedEngine>();
        platform::LptGateReset();
        for (const char* f : {"QorXDF.dtd", "ErrorList.txt"})
            fs::copy_file(std::string(TARKON_SOURCE_DIR) + "/data/" + f, shell.folder.File(f));
        fs::create_directories(shell.context.g_strDatabaseDir);
        fs::copy_file(kData + "/ScanDevices.xdf", shell.context.g_strDatabaseDir + "/Tarkon.xdf");
        ASSERT_EQ(tarkon::LoadStartupDeviceDatabase(shell.context), 0);
        // Cable locks of this test alone.
        fs::create_directories(shell.folder.File("run"));
        // The XDG rules want the runtime directory open to its owner alone.
        fs::permissions(shell.folder.File("run"), fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", shell.folder.File("run").c_str(), 1);
        UseBoard("default.json");
        Set(dialogs::kKeyCable, "SIM");
        view = std::make_unique<chainview::CMyListView>(shell.context, state);
    }

    void TearDown() override
    {
        // The view goes while the engine still stands, and the engine before the board is
        // withdrawn from the simulation.
        view.reset();
        m_engine.reset();
        platform::LptGateReset();
        sim::SetCurrentBoard(nullptr);
    }

    void UseBoard(const std::string& file)
    {
        board = LoadBoard(file);
        sim::SetCurrentBoard(board);
    }

    void Set(const char* key, const std::string& value)
    {
        dialogs::WritePortCableSetting(shell.context, key, value);
    }

    // The shell and the state come before the view, which is built over both, so they are
    // destroyed after it.
    shelltest::TestShell shell;
    chainview::ProgramState state;
    std::unique_ptr<chainview::CMyListView> view;
    std::shared_ptr<sim::SimBoard> board;

private:
    std::unique_ptr<cablelink::ScopedEngine> m_engine;
};

} // namespace dialogstest
