#pragma once

// The chain executor on the "SIM" cable over the first devices of the
// board of eight fuse-array devices, each of the project's devices the
// board's part with the example JEDEC file.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/engine/tests/ChainRunSupport.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

namespace enginetest {

class FuseChainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_engine = std::make_unique<cablelink::ScopedEngine>();
        platform::LptGateReset();
        ASSERT_EQ(r.loaded, 0);
        const std::string runDir = r.shell.folder.File("run");
        std::filesystem::create_directories(runDir);
        ::setenv("XDG_RUNTIME_DIR", runDir.c_str(), 1);
        dialogs::WritePortCableSetting(r.shell.context, dialogs::kKeyCable, "SIM");
        // The real check: it also initialises the cable.
        r.engine->SetConfigurationCheck(nullptr);
        r.engine->SetAlgorithmSessions(nullptr);
        r.project->SetVersion("18.0.2");
    }
    void TearDown() override
    {
        r.engine.reset();
        r.view.reset();
        m_engine.reset();
        platform::LptGateReset();
        sim::SetCurrentBoard(nullptr);
    }
    // A fresh board of the first `count` devices, and as many project
    // devices with the operation (when the project has none yet).
    void UseChain(int count, const char* operation = "Erase,Program,Verify")
    {
        std::ifstream in(std::string(TARKON_SOURCE_DIR) + "/sim/boards/fuse_chain8.json");
        std::stringstream text;
        text << in.rdbuf();
        nlohmann::json description = nlohmann::json::parse(text.str());
        description["devices"].erase(description["devices"].begin() + count, description["devices"].end());
        std::string error;
        board = sim::SimBoard::Parse(description.dump(), "fuse chain", error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        while (r.chain->GetDeviceCount() < count)
            r.AddFuse(operation)->SetDeviceID(0x3C7E2EFB);
        r.view->RefreshView("", r.project);
    }
    nlohmann::json Device(int index) const
    {
        return nlohmann::json::parse(board->DumpState())["devices"][static_cast<std::size_t>(index)];
    }
    // What programming leaves in a device.
    std::vector<nlohmann::json> Programmed() const
    {
        std::vector<nlohmann::json> out;
        const nlohmann::json state = nlohmann::json::parse(board->DumpState());
        for (const auto& d : state["devices"]) {
            nlohmann::json kept;
            for (const char* key : {"fuseRows", "address", "secured", "programmingMode", "busy", "usercode"})
                kept[key] = d.contains(key) ? d[key] : nlohmann::json();
            for (const char* key : {"erases", "programs", "programsLost"})
                kept[key] = d["counters"][key];
            out.push_back(kept);
        }
        return out;
    }

    ChainRun r;
    std::shared_ptr<sim::SimBoard> board;

private:
    std::unique_ptr<cablelink::ScopedEngine> m_engine;
};

} // namespace enginetest
