#pragma once

// A shell with the program's data files and device database, and a Device
// Setup panel over it with recording dialogs and Hardware Setting panel.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>

#include "programs/kestrad/engine/CDeviceSetupPanel.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace kestradtest {

// The default board with U3, the fuse-array part, alone.
inline std::string Sf256Board(const char* usercode = "0xFFFFFFFF")
{
    std::ifstream in(std::string(TARKON_SOURCE_DIR) + "/sim/boards/default.json");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json board = nlohmann::json::parse(text.str());
    nlohmann::json u3 = board["devices"][2];
    u3["usercode"] = usercode;
    board["devices"] = nlohmann::json::array({u3});
    return board.dump();
}


struct Panel {
    Panel()
    {
        namespace fs = std::filesystem;
        const std::string data = std::string(TARKON_SOURCE_DIR) + "/data/";
        for (const char* f : {"QorXDF.dtd", "QorXCF.dtd", "SVF_Plus.dtd", "DIV_Avid_Iviz.dtd", "ErrorList.txt"})
            fs::copy_file(data + f, shell.folder.File(f));
        fs::copy(data + "DataBase", shell.context.g_strDatabaseDir, fs::copy_options::recursive);
        loaded = tarkon::LoadStartupDeviceDatabase(shell.context);
        shell.UseLog();
        panel = std::make_unique<CDeviceSetupPanel>(shell.context, &ui, &hardware);
        panel->OnInitDialog();
    }
    // The named device set up as if typed into the device field.
    void Choose(const std::string& device)
    {
        panel->View()[kestrad::kDeviceName].text = device;
        panel->OnDeviceChanged();
    }
    const std::string& Pane() const { return shell.ui.Pane(); }
    std::size_t Count(const std::string& text) const
    {
        std::size_t n = 0;
        for (std::size_t at = Pane().find(text); at != std::string::npos; at = Pane().find(text, at + 1))
            ++n;
        return n;
    }

    shelltest::TestShell shell;
    int loaded = -1;
    kestrad::RecordingKestradUi ui;
    kestrad::RecordingHardwarePanel hardware;
    std::unique_ptr<CDeviceSetupPanel> panel;
};

} // namespace kestradtest
