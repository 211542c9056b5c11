// The chain window for the screens program: the example chain on the
// simulated board, before and after Download, over a profile in a private
// folder that is removed afterwards.
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/system/OwnPath.h"
#include "programs/tarkon/chainview/windows/ChainListWindow.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/windows/MainFrame.h"
#include "programs/tarkon/shell/windows/QtShellUi.h"
#include "programs/tarkon/shell/windows/TarkonWidgetHost.h"

void ChainWindowScreens(const std::function<bool(const QString&, QWidget&)>& save)
{
    namespace fs = std::filesystem;
    char folder[] = "/tmp/tarkon_chain_screens_XXXXXX";
    if (!mkdtemp(folder))
        return;
    {
        const std::string bin = fs::path(platform::OwnExecutablePath()).parent_path().string();
        tarkon::ShellContext context;
        context.profilePath = std::string(folder) + "/Tarkon.ini";
        context.registryPath = std::string(folder) + "/Registry.ini";
        context.g_strWorkingDir = folder;
        context.g_strStartDir = bin;
        context.g_strDatabaseDir = bin + "/DataBase";
        context.g_bCommandLineMode = false;
        ::setenv("XDG_RUNTIME_DIR", folder, 1);
        tarkon::WriteSetting(context, "Port and Cable Setting", "Cable", "SIM");
        tarkon::WriteSetting(context, "TARKONSYS GUI", "View Tree List", "TRUE");
        std::error_code ec;
        const std::string chain = std::string(folder) + "/chain.xcf";
        fs::copy_file(std::string(TARKON_SOURCE_DIR) + "/examples/chain.xcf", chain, ec);
        // The example names its JEDEC file beside itself; the run finds it
        // there from the screens program's own folder.
        fs::copy_file(std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed", std::string(folder) + "/u3.jed", ec);
        if (tarkon::LoadStartupDeviceDatabase(context) == 0) {
            tarkon::TarkonWidgetHost host(context);
            chainwindows::ChainWindows program(context);
            tarkon::CMainFrame frame(context, host, program.Factory());
            context.ui = &frame.Ui();
            frame.resize(1000, 700);
            frame.show();
            tarkon::CChildFrame* child = frame.OpenChainWindow(chain);
            child->showMaximized();
            QApplication::processEvents();
            save(QStringLiteral("TarkonChainWindow-before"), frame);
            auto* window = child->findChild<chainwindows::ChainListWindow*>();
            if (window && window->StartDownload()) {
                QElapsedTimer wait;
                wait.start();
                while (window->RunActive() && wait.elapsed() < 60000)
                    QApplication::processEvents(QEventLoop::AllEvents, 20);
                QApplication::processEvents();
                save(QStringLiteral("TarkonChainWindow-after"), frame);
            }
            window->View().GetDocument().SetModifiedFlag(false);
            frame.CloseAllChainWindows();
            context.ui = nullptr;
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
