#pragma once

#include <QPointer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "programs/tarkon/shell/windows/ChildFrame.h"
#include "widgets/Frames.h"

class QPrinter;
class QToolBar;

namespace widgets {
class CTrayIcon;
class CommandActions;
class CMDIClientWnd;
} // namespace widgets

namespace tarkon {

struct ShellContext;
class QtShellUi;

// Tarkon's main window: the MDI frame of the chain windows with the menus,
// tool bar and status bar of the one command table.
class CMainFrame : public widgets::CMDIFrameWndEx {
    Q_OBJECT
public:
    CMainFrame(ShellContext& context, widgets::WidgetHost& host, ChainViewFactory factory = {},
               QWidget* parent = nullptr);
    ~CMainFrame() override;

    QtShellUi& Ui() { return *m_ui; }
    widgets::CommandActions& Actions() { return *m_actions; }
    widgets::CMDIClientWnd* Client() const { return m_client; }

    // Opens a chain window for the file (empty: a new chain); it becomes
    // the active one.
    CChildFrame* OpenChainWindow(const std::string& chainFile);
    CChildFrame* ActiveChainWindow() const;
    void CloseAllChainWindows();
    // Every chain window's files, which the log may not take.
    std::vector<std::string> ChainFilesInUse() const;

    // A run lasts: Exit asks, aborts and waits for it.
    // Scan Chain and Scan Mixed Chain wait meanwhile.
    void SetRunActive(bool active);
    bool RunActive() const { return m_runActive; }

    // The items follow the command table's rules; those of the chain view
    // mirror the active chain window's own commands and run them there.
    void UpdateCommands();
    // The dialogs of the program's dialog library, as start-up hands them in.
    void SetDialogOpeners(ShellDialogOpeners openers);
    // The chain window's edit bar (tool bar 9), shown while one is active.
    QToolBar* EditBar() const { return m_editBar; }

    // The notification-area icon: a click shows the frame, the context
    // menu holds menu 1039. Null before AddTrayIcon.
    void AddTrayIcon();
    widgets::CTrayIcon* TrayIcon() const { return m_tray; }
    // Menu 1039 as it pops up from the icon; the chosen command runs.
    void PopupTrayMenu(const QPoint& at);

    // The scan-linker dialog of a TAPLINK2 command is open; the five wait.
    bool IsScanBoardDlgOpen() const { return !m_scanBoardDlg.isNull(); }
    QWidget* ScanBoardDlg() const { return m_scanBoardDlg; }

    void SetStatusText(const std::string& text);
    // The chain files opened last, newest first, as the File menus show them.
    void AddRecentFile(const std::string& path);
    void OnCommand(std::uint32_t id);
    // The one printer of the program: Print Setup sets its page, every
    // chain window's Print prints on it.
    QPrinter& Printer();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void BuildMenus(int resource);
    void BuildToolBar();
    void UpdateOptionChecks();
    bool OptionCommand(std::uint32_t id);
    void OpenOrImport(bool import);
    void OpenRecentFile(std::size_t index);
    void StoreRecentFiles();
    void ShowRecentFiles();
    void Launch(std::uint32_t id);
    // Closes every chain window through its own questions; false when one stays.
    bool CloseChainWindowsAsking();
    void SwitchLogFile(const std::string& name);
    void ViewLogFile();
    void ClearLogFile();
    void ActivePaneChanged();
    // The items of the chain view follow the window's own commands.
    void MirrorChainWindow(CChildFrame* child);
    bool ProgramPresent(std::uint32_t id) const;
    // Placed in the middle of the screen until the stored place is put back.
    // Scan Chain and Scan Mixed Chain open a chain window that scans.
    void OpenScanWindow(std::uint32_t id);

    ShellContext& m_context;
    widgets::WidgetHost& m_host;
    ChainViewFactory m_factory;
    ShellDialogOpeners m_openers;
    widgets::CommandActions* m_actions;
    widgets::CMDIClientWnd* m_client;
    std::unique_ptr<QtShellUi> m_ui;
    QToolBar* m_toolBar = nullptr;
    QToolBar* m_editBar = nullptr;
    widgets::CTrayIcon* m_tray = nullptr;
    // Holds the mirror's connections to the active chain window's commands.
    QObject* m_mirror = nullptr;
    QPointer<CChildFrame> m_mirrored;
    QPointer<QWidget> m_scanBoardDlg;
    std::unique_ptr<QPrinter> m_printer;
    std::atomic<bool> m_runActive{false};
    int m_menuResource = 0;
    std::vector<std::string> m_recentFiles;
    bool m_backgroundAutoSave = true;
    QString m_statusText; // what the status bar shows when no prompt does
};

// The frame's title.
std::string MainFrameTitle();

} // namespace tarkon
