#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

#include "programs/fleet/FleetUi.h"

namespace fleet {

class CTarkon_FleetView;

// The station's core served by its window. Made on the GUI thread; any
// thread may call it. From the GUI thread a call acts at once; a worker's
// updates are queued to the GUI thread in order, and its questions block
// the worker (never the GUI thread) until the user answers them.
class QtFleetUi : public QObject, public FleetUi {
    Q_OBJECT
public:
    explicit QtFleetUi(QObject* parent = nullptr);

    // The window's parts; until they are given, boxes have no owner and
    // what the form shows goes nowhere.
    void SetWindow(QWidget* owner, CTarkon_FleetView* form);
    // What the frame does with the title, the status bar text and the
    // recent-file list; the dialogs it runs.
    std::function<void(const std::string&)> titleChanged;
    std::function<void(const std::string&)> statusBarChanged;
    std::function<void(const std::string&)> recentFileAdded;
    std::function<void()> boardsChanged;
    std::function<bool(int board, BoardSetup& setup)> boardSetupDialog;
    std::function<bool(std::string& logName)> fileOptionsDialog;

    void AppendStatus(const std::string& text) override;
    void MessageBox(const std::string& text) override;
    bool YesNo(const std::string& text) override;
    int YesNoCancel(const std::string& text) override;
    bool AskReplace(const std::string& text) override;
    void ShowBoard(int board, BoardState state) override;
    void ShowCounters(int board, int pass, int fail) override;
    void ShowProcessCounter(int value) override;
    void ShowChecked(int board, bool checked) override;
    void ShowSerialMode(bool serial) override;
    void ShowComment(const std::string& text) override;
    void ShowLotNumber(const std::string& text) override;
    std::string CommentField() override;
    void SetTitle(const std::string& title) override;
    void SetStatusBar(const std::string& text) override;
    void SetWaitCursor(bool on) override;
    void Repaint() override {}
    // Esc reaches the run through FleetView::Abort.
    bool TakeEscape() override { return false; }
    bool AskSavePath(std::string& path) override;
    bool FileOptions(std::string& logName) override;
    bool EditBoardSetup(int board, BoardSetup& setup) override;
    void AddRecentFile(const std::string& path) override;
    bool ViewFile(const std::string& path) override;

    static constexpr const char* kCaption = "Tarkon_Fleet";

private:
    // Runs f on the GUI thread and returns when it has run.
    void OnGui(const std::function<void()>& f);
    // Runs f on the GUI thread, in order, without waiting for it.
    void Post(std::function<void()> f);
    int Ask(const std::string& text, int buttons);

    QPointer<QWidget> m_owner;
    QPointer<CTarkon_FleetView> m_form;
    bool m_waitCursor = false;
};

} // namespace fleet
