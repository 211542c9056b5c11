#pragma once

// The shell of Kestrad's window tests: the program's files, the device
// database, the simulated unit on the SIM cable and the example project;
// the main window over it.

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "programs/kestrad/windows/KestradMainFrame.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "widgets/QtText.h"

namespace kestradtest {

// A shell with the program's files, the simulated unit on the SIM cable and
// the example project beside it.
struct Shell {
    Shell()
    {
        namespace fs = std::filesystem;
        const std::string source = TARKON_SOURCE_DIR;
        for (const char* f :
             {"QorXDF.dtd", "QorXCF.dtd", "SVF_Plus.dtd", "DIV_Avid_Iviz.dtd", "ErrorList.txt", "PackagePinMap.dat"})
            fs::copy_file(source + "/data/" + f, shell.folder.File(f));
        fs::copy(source + "/data/DataBase", shell.context.g_strDatabaseDir, fs::copy_options::recursive);
        fs::create_directories(shell.folder.File("project"));
        for (const char* f : {"kestrad.xcf", "u3.jed"})
            fs::copy_file(source + "/examples/" + f, shell.folder.File(std::string("project/") + f));
        project = shell.folder.File("project/kestrad.xcf");
        EXPECT_GE(tarkon::LoadStartupDeviceDatabase(shell.context), 0);
        const std::string runDir = shell.folder.File("run");
        fs::create_directories(runDir);
        ::setenv("XDG_RUNTIME_DIR", runDir.c_str(), 1);
        platform::LptGateReset();
        std::string error;
        board = sim::SimBoard::Load(source + "/sim/boards/kestrad.json", error);
        EXPECT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        dialogs::WritePortCableSetting(shell.context, dialogs::kKeyCable, "SIM");
    }
    ~Shell()
    {
        sim::SetCurrentBoard(nullptr);
        platform::LptGateReset();
        USE_KESTRAD_PROGRAMMER = 0;
    }

    cablelink::ScopedEngine engine;
    shelltest::TestShell shell;
    std::shared_ptr<sim::SimBoard> board;
    std::string project;
};

// Kestrad's main window over that shell, shown.
struct Frame : Shell {
    Frame() { frame.show(); }
    bool Enabled(std::uint32_t id)
    {
        frame.UpdateCommands();
        return frame.Action(id)->isEnabled();
    }
    std::string Status() const
    {
        return widgets::FromQt(
            const_cast<kestrad::CMainFrame&>(frame).findChild<QLineEdit*>(QStringLiteral("hardwareStatus"))->text());
    }
    std::string Pane()
    {
        return widgets::FromQt(frame.findChild<QPlainTextEdit*>(QStringLiteral("statusPanel"))->toPlainText());
    }

    kestrad::CMainFrame frame{shell.context};
};

} // namespace kestradtest
