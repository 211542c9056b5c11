// The chain window for the screens program: the example chain on the
// simulated board, before and after Download, over a profile in a private
// folder that is removed afterwards.
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>

#include "programs/tarkon/chainview/windows/ChainGridModel.h"
#include "programs/tarkon/chainview/windows/ChainGridView.h"
#include "programs/tarkon/chainview/windows/ChainListWindow.h"
#include "programs/tarkon/chainview/windows/RepetitionDialogs.h"
#include "programs/tarkon/screens/ScreensShell.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/windows/MainFrame.h"
#include "programs/tarkon/shell/windows/QtShellUi.h"
#include "programs/tarkon/shell/windows/TarkonWidgetHost.h"

void ChainWindowScreens(const std::function<bool(const QString&, QWidget&)>& save)
{
    screens::ProgramShell shell("tarkon_chain_screens");
    if (shell.folder.empty())
        return;
    tarkon::ShellContext& context = shell.context;
    ::setenv("XDG_RUNTIME_DIR", shell.folder.c_str(), 1);
    tarkon::WriteSetting(context, "Port and Cable Setting", "Cable", "SIM");
    tarkon::WriteSetting(context, "TARKONSYS GUI", "View Tree List", "TRUE");
    const std::string chain = shell.Copy(TARKON_SOURCE_DIR "/examples/chain.xcf");
    // The example names its JEDEC file beside itself; the run finds it
    // there from the screens program's own folder.
    shell.Copy(TARKON_SOURCE_DIR "/examples/u3.jed");
    if (!shell.Load())
        return;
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
    // The first device's menu, as a right click on its row opens it.
    if (window && window->Model()->rowCount() > 0) {
        QTimer::singleShot(50, [&] {
            // Whatever popped up is closed, or the right click never returns.
            if (QWidget* popup = QApplication::activePopupWidget()) {
                if (auto* menu = qobject_cast<QMenu*>(popup))
                    save(QStringLiteral("TarkonDeviceMenu"), *menu);
                popup->close();
            }
        });
        const QRect cell = window->Grid()->visualRect(window->Model()->index(0, 1));
        QContextMenuEvent click(QContextMenuEvent::Mouse, cell.center(),
                                window->Grid()->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(window->Grid()->viewport(), &click);
    }
    if (window && window->StartDownload()) {
        QElapsedTimer wait;
        wait.start();
        while (window->RunActive() && wait.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        QApplication::processEvents();
        save(QStringLiteral("TarkonChainWindow-after"), frame);
    }
    {
        chainwindows::CDelayOptionDlg delay(1500, &frame);
        save(QStringLiteral("TarkonDelayOption"), delay);
    }
    // Repetitive Download with its process counter, and in the
    // programmer's form with its delays.
    {
        chainview::RepetitionFields fields;
        fields.repeatCount = 25;
        fields.maxProcessCounter = 100;
        chainwindows::CRepetitiveDownloadDlg repeat(fields, &frame);
        save(QStringLiteral("TarkonRepetitiveDownload"), repeat);
    }
    {
        chainview::RepetitionFields fields;
        fields.repeatCount = 10;
        fields.delays = chainview::RepetitionFields::Delays{500, 2000, true};
        chainwindows::CRepetitiveDownloadDlg repeat(fields, &frame);
        save(QStringLiteral("TarkonRepetitiveDownloadDelays"), repeat);
    }
    if (window)
        window->View().GetDocument().SetModifiedFlag(false);
    frame.CloseAllChainWindows();
    context.ui = nullptr;
}
