// Tarkon's main window and its own dialogs for the screens program, over a
// profile in a private folder that is removed afterwards.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <functional>

#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/windows/AboutDialog.h"
#include "programs/tarkon/shell/windows/ArrangeColumnDialog.h"
#include "programs/tarkon/shell/windows/BackgroundDialog.h"
#include "widgets/BiSplitterWnd.h"
#include "programs/tarkon/shell/windows/ColumnTreeView.h"
#include "programs/tarkon/shell/windows/FileLocationsDialog.h"
#include "programs/tarkon/shell/windows/ListBoxEx.h"
#include "programs/tarkon/shell/windows/UesInputEdit.h"
#include "programs/tarkon/shell/windows/MainFrame.h"
#include "programs/tarkon/shell/windows/QtShellUi.h"
#include "programs/tarkon/shell/windows/SplashPopup.h"
#include "programs/tarkon/shell/windows/StatusPane.h"
#include "programs/tarkon/shell/windows/SupportDialog.h"
#include "programs/tarkon/shell/windows/TarkonWidgetHost.h"
#include "programs/tarkon/shell/windows/WaitDialog.h"

using SaveScreen = std::function<bool(const QString&, QWidget&)>;

// The engine's key, step and diagnostics dialogs (KeyDialogScreens.cpp).
void KeyDialogScreens(const SaveScreen& save);

// Pictures the shell's windows one after another by handing each to save under a fixed name. One
// context, one host and one main frame serve them all, and many dialogs take the frame as their
// parent, so the frame has to outlive them. What save returns is not looked at: a picture that
// fails does not stop those after it.
void ShellWindowScreens(const SaveScreen& save)
{
    // Runs ahead of the folder's making, so these dialogs are handed to save even when mkdtemp
    // fails and the rest is left out.
    KeyDialogScreens(save);
    // An array and not a pointer to a literal, because mkdtemp writes the random letters over the
    // X's in place.
    char folder[] = "/tmp/tarkon_screens_XXXXXX";
    if (!mkdtemp(folder))
        return;
    {
        // The block ends before the folder is removed. Its locals go in reverse order: the
        // dialogs, then the frame, the host and last the context, which the frame and the host
        // were made with.
        tarkon::ShellContext context;
        // The context's constructor has already named the user's own settings files. All four
        // paths are replaced before the host and the frame get the context, so that neither starts
        // from the user's profile.
        context.profilePath = std::string(folder) + "/Tarkon.ini";
        context.registryPath = std::string(folder) + "/Registry.ini";
        context.g_strWorkingDir = folder;
        context.g_strStartDir = folder;
        tarkon::TarkonWidgetHost host(context);
        tarkon::CMainFrame frame(context, host);
        // Borrowed from the frame, which is destroyed before the context; the pointer is therefore
        // cleared at the end of the block.
        context.ui = &frame.Ui();
        frame.resize(1000, 700);
        tarkon::CChildFrame* chain = frame.OpenChainWindow("/home/user/chain.xcf");
        chain->showMaximized();
        {
            QTreeWidget* tree = chain->GetTreeCtrl();
            // The tree owns this item and the item owns its rows, so nothing here is deleted by
            // hand.
            auto* top = new QTreeWidgetItem(tree, QStringList{QStringLiteral("JTAG Chain")});
            top->setIcon(0, tarkon::CColumnTreeView::Image(3));
            const char* rows[] = {"U1 := SF-256", "U2 := SX-1200 (bypass)", "U3 := SF-256 Erase,Program,Verify"};
            // One picture for each row by index: U2, the bypassed device, gets 1, while U1 and U3
            // get 0. The rows were added in order, so child(i) is rows[i].
            const int images[] = {0, 1, 0};
            for (int i = 0; i < 3; ++i)
                new QTreeWidgetItem(top, QStringList{QString::fromLatin1(rows[i])});
            for (int i = 0; i < 3; ++i)
                top->child(i)->setIcon(0, tarkon::CColumnTreeView::Image(images[i]));
            // Comes after the rows are added, since only items already in the tree are expanded.
            // The current item is then child(2), the U3 row.
            tree->expandAll();
            tree->setCurrentItem(top->child(2));
        }
        for (const char* line : {"Starting Operation.\r\n", "U1: Bypass\r\n", "U3: Erase, Program, Verify\r\n",
                                 "U3: Operation: successful.\r\n", "Elapsed time = 2 Seconds.\r\n"})
            DisplayMessage(context, line);
        // Lets the pending resize, layout and paint events run, so that the maximized chain window
        // and the new texts are in place for the picture.
        QApplication::processEvents();
        save(QStringLiteral("TarkonMainFrame"), frame);
        // The Tools menu with each item's picture.
        for (QAction* top : frame.menuBar()->actions())
            if (QMenu* tools = top->menu(); tools && top->text() == QStringLiteral("&Tools")) {
                save(QStringLiteral("TarkonToolsMenu"), *tools);
                // Hidden again so that no open popup stays over the windows that follow.
                tools->hide();
            }
        {
            // Works on the frame's own printer. The block ends the dialog's life here, and reject
            // closes it as a cancel.
            QPageSetupDialog page(&frame.Printer(), &frame);
            save(QStringLiteral("TarkonPrintSetup"), page);
            page.reject();
        }

        // Declared ahead of the dialog and so destroyed after it, as are the atomics that the wait
        // windows below are given.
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
        tarkon::cWaitDlg wait(QStringLiteral("Processing number 1 of 3 times...Please wait (Abort to Stop)"), abort, true, &frame);
        save(QStringLiteral("TarkonWaitDialog"), wait);

        tarkon::CFileLocationsDlg locations(context, host, {}, &frame);
        save(QStringLiteral("TarkonFileLocations"), locations);

        widgets::CBiSplitterWnd split(widgets::BSS_SIDE_BY_SIDE | widgets::BSS_PROPORTIONAL | widgets::BSS_3D);
        split.SetPane(0, 0x315 | widgets::BPS_COLLAPSE_BUTTON, "Device List", new QLabel(QStringLiteral("U1 := SF-256")));
        split.SetPane(1, 1 | widgets::BPS_COLLAPSE_BUTTON | widgets::BPS_BUTTON_HOT, std::string(),
                      new QLabel(QStringLiteral("Chain list")));
        split.SetBarWidth(16);
        split.resize(420, 220);
        // The window has its size and is shown before the splitter position is set, so that the
        // position meets panes that are already laid out.
        split.show();
        split.SetSplitterPos(160);
        save(QStringLiteral("TarkonSplitter"), split);

        QLabel splash;
        splash.setPixmap(tarkon::CSplashPopup::Picture());
        // The label stands in no layout, so it is given the picture's exact size, with nothing cut
        // off and no margin.
        splash.resize(splash.pixmap().size());
        save(QStringLiteral("TarkonSplash"), splash);

        tarkon::cLoadDlg load(&frame);
        save(QStringLiteral("TarkonLoadWindow"), load);

        std::atomic<bool> stop{false};
        // 0x01A400 is 107520, about 41 percent of the 0x040000 (262144) passed below, so the
        // progress is pictured partway and not at either end.
        std::atomic<int> address{0x01A400};
        tarkon::CTestWaitDlg flash(stop, address, 0x040000, true, &frame);
        save(QStringLiteral("TarkonFlashProgress"), flash);

        // Lives on the stack and owns the layout, the buddy and the list through their parent, so
        // they go with it.
        QWidget files;
        auto* filesLayout = new QVBoxLayout(&files);
        auto* buddy = new tarkon::CListBoxExBuddy(&files);
        auto* list = new tarkon::CListBoxEx(&files);
        list->setAccessibleName(QStringLiteral("Bitstream files"));
        buddy->SetListBox(list);
        for (const char* name : {"/home/user/master.bit", "/home/user/slave1.bit", "/home/user/slave2.bit"})
            list->AddString(name);
        filesLayout->addWidget(buddy);
        filesLayout->addWidget(list);
        files.resize(420, 200);
        files.show();
        // Rows count from 0, so the row selected and edited is slave1.bit. The window is already
        // shown, as the editor has to appear over a visible row.
        list->setCurrentRow(1);
        list->BeginEditing(1);
        save(QStringLiteral("TarkonEditableList"), files);

        std::atomic<bool> cancel{false};
        frame.Ui().StartCableWait("Another program uses the cable. Tarkon waits until it is free.", "SIM", cancel);
        // Without a box there is no picture, but the wait is stopped below in either case.
        if (QMessageBox* box = frame.Ui().CableWaitBox())
            save(QStringLiteral("TarkonCableWait"), *box);
        frame.Ui().StopCableWait();
        // Events left over from closing the wait are handled while the frame still exists.
        QApplication::processEvents();
        context.ui = nullptr;
    }
    // With an error code, a folder that can't be removed is ignored instead of throwing.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
