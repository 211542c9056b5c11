// Tarkon's main window and its own dialogs for the screens program, over a
// profile in a private folder that is removed afterwards.
#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>

#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <functional>

#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/windows/AboutDialog.h"
#include "programs/tarkon/shell/windows/ArrangeColumnDialog.h"
#include "programs/tarkon/shell/windows/BackgroundDialog.h"
#include "programs/tarkon/shell/windows/UesInputEdit.h"
#include "programs/tarkon/shell/windows/MainFrame.h"
#include "programs/tarkon/shell/windows/QtShellUi.h"
#include "programs/tarkon/shell/windows/StatusPane.h"
#include "programs/tarkon/shell/windows/SupportDialog.h"
#include "programs/tarkon/shell/windows/TarkonWidgetHost.h"
#include "programs/tarkon/shell/windows/WaitDialog.h"

using SaveScreen = std::function<bool(const QString&, QWidget&)>;

void ShellWindowScreens(const SaveScreen& save)
{
    char folder[] = "/tmp/tarkon_screens_XXXXXX";
    if (!mkdtemp(folder))
        return;
    {
        tarkon::ShellContext context;
        context.profilePath = std::string(folder) + "/Tarkon.ini";
        context.registryPath = std::string(folder) + "/Registry.ini";
        context.g_strWorkingDir = folder;
        context.g_strStartDir = folder;
        tarkon::TarkonWidgetHost host(context);
        tarkon::CMainFrame frame(context, host);
        context.ui = &frame.Ui();
        frame.resize(1000, 700);
        tarkon::CChildFrame* chain = frame.OpenChainWindow("/home/user/chain.xcf");
        chain->showMaximized();
        for (const char* line : {"Starting Operation.\r\n", "U1: Bypass\r\n", "U3: Erase, Program, Verify\r\n",
                                 "U3: Operation: successful.\r\n", "Elapsed time = 2 Seconds.\r\n"})
            DisplayMessage(context, line);
        QApplication::processEvents();
        save(QStringLiteral("TarkonMainFrame"), frame);

        bool autoSave = true;
        tarkon::CBackgroundDlg background(*frame.Client(), autoSave, &frame);
        save(QStringLiteral("TarkonBackgroundDialog"), background);
        background.reject();

        std::vector<std::string> columns = {"Device List", "FileName/IR-Length", "Operation", "Status"};
        tarkon::CArrangeColumnDlg arrange(context, columns, &frame);
        save(QStringLiteral("TarkonArrangeColumn"), arrange);

        tarkon::CUESInputEdit ues("0000ABCD", 1, host, {});
        ues.resize(260, ues.sizeHint().height());
        save(QStringLiteral("TarkonUesInput"), ues);

        tarkon::CTarkonAboutDlg about(context, &frame);
        save(QStringLiteral("TarkonAbout"), about);

        tarkon::COnLineAssistanceDlg support(context, "/home/user/chain.xcf", &frame);
        save(QStringLiteral("TarkonSupportRequest"), support);

        std::atomic<bool> abort{false};
        tarkon::CWaitDialog wait(QStringLiteral("Loading the device database..."), abort, &frame);
        save(QStringLiteral("TarkonWaitDialog"), wait);

        std::atomic<bool> cancel{false};
        frame.Ui().StartCableWait("Another program uses the cable. Tarkon waits until it is free.", "SIM", cancel);
        if (QMessageBox* box = frame.Ui().CableWaitBox())
            save(QStringLiteral("TarkonCableWait"), *box);
        frame.Ui().StopCableWait();
        QApplication::processEvents();
        context.ui = nullptr;
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
