#pragma once

// The chain executor on the "SIM" cable with the real configuration check
// and algorithm processor, over the default board: U1 and U2 in bypass, U3
// runs the operation the test gives it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "chain/XcfChainDev.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/engine/tests/ChainRunSupport.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

namespace enginetest {

class LiveChainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartCable(sim::DefaultBoardText());
        add("sb24", "SimBoundary", 0x1A5C0EFB, 6, "Bypass");
        add("sb16", "SimBoundary", 0x2B6D1EFB, 8, "Bypass");
        u3 = r.AddFuse("Erase,Program,Verify");
        u3->SetDeviceID(0x3C7E2EFB);
        r.project->SetVersion("18.0.2");
        r.view->RefreshView("", r.project);
    }
    // The "SIM" cable over the board, with the real configuration check and
    // algorithm processor.
    void StartCable(const std::string& boardText)
    {
        m_engine = std::make_unique<cablelink::ScopedEngine>();
        platform::LptGateReset();
        ASSERT_EQ(r.loaded, 0);
        const std::string runDir = r.shell.folder.File("run");
        std::filesystem::create_directories(runDir);
        ::setenv("XDG_RUNTIME_DIR", runDir.c_str(), 1);
        std::string error;
        board = sim::SimBoard::Parse(boardText, "test board", error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        dialogs::WritePortCableSetting(r.shell.context, dialogs::kKeyCable, "SIM");
        r.engine->SetConfigurationCheck(nullptr);
        r.engine->SetAlgorithmSessions(nullptr);
    }
    void TearDown() override
    {
        r.engine.reset();
        r.view.reset();
        m_engine.reset();
        platform::LptGateReset();
        sim::SetCurrentBoard(nullptr);
    }
    void add(const char* name, const char* family, uint32_t id, int length, const char* operation)
    {
        XcfChainDev* d = r.Add(name, length, operation);
        d->SetFamily(family);
        d->SetVendor("Tarkon");
        d->SetDeviceID(id);
    }

    ChainRun r;
    std::shared_ptr<sim::SimBoard> board;
    XcfChainDev* u3 = nullptr;

private:
    std::unique_ptr<cablelink::ScopedEngine> m_engine;
};

} // namespace enginetest
