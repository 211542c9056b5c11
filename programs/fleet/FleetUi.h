#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fleet {

// What a board row shows: its indicator and status text.
enum class BoardState {
    NotChecked, // grey, "NA"
    Idle,       // checked: yellow, blinking, "NA"
    Started,    // a check or run began: yellow, lit, "NA"
    Pass,       // green, "PASS"
    Fail,       // red, "FAIL"
};

const char* StatusText(BoardState state); // "NA", "PASS" or "FAIL"

// What the Board Setup dialog shows and hands back for a board.
struct BoardSetup {
    std::string file;
    std::string fileTime;
    std::string ref;
    std::string cable;
    std::string port;
    std::string portId;
};

// Everything the station's core shows or asks: the main window implements
// it over its widgets; the console form writes to standard output and takes
// the questions' default answers; the recording form keeps what was shown
// for tests.
class FleetUi {
public:
    virtual ~FleetUi() = default;

    // The status window: a text appended at its end.
    virtual void AppendStatus(const std::string& text) = 0;
    // Message boxes and questions. YesNoCancel: 1 Yes, 2 Cancel, 0 No.
    virtual void MessageBox(const std::string& text) = 0;
    virtual bool YesNo(const std::string& text) = 0;
    virtual int YesNoCancel(const std::string& text) = 0;
    // Whether an older file is replaced: No unless the user says Yes.
    virtual bool AskReplace(const std::string& text) { return YesNo(text); }

    // The rows of boards 1 to 8.
    virtual void ShowBoard(int board, BoardState state) = 0;
    virtual void ShowCounters(int board, int pass, int fail) = 0;
    virtual void ShowProcessCounter(int value) = 0;
    // The board check boxes and the mode buttons.
    virtual void ShowChecked(int board, bool checked) = 0;
    virtual void ShowSerialMode(bool serial) = 0;
    // The comment and lot number fields; the comment is read back on save.
    virtual void ShowComment(const std::string& text) = 0;
    virtual void ShowLotNumber(const std::string& text) = 0;
    virtual std::string CommentField() = 0;

    virtual void SetTitle(const std::string& title) = 0;
    virtual void SetStatusBar(const std::string& text) = 0;
    virtual void SetWaitCursor(bool on) = 0;
    // After each child: the window draws itself again.
    virtual void Repaint() = 0;
    // True once when Esc was pressed since the last look.
    virtual bool TakeEscape() = 0;
    // The save dialog: false when cancelled.
    virtual bool AskSavePath(std::string& path) = 0;
    // The File Options dialog shown for an unwritable log at start: false
    // when cancelled, else logName holds the chosen file.
    virtual bool FileOptions(std::string& logName) = 0;
    // The Board Setup dialog of board k over setup: false when cancelled,
    // else setup holds what it ended with.
    virtual bool EditBoardSetup(int board, BoardSetup& setup) = 0;
    // The recent-file list.
    virtual void AddRecentFile(const std::string& path) = 0;
    // Starts the text viewer on the log without waiting; false when it
    // could not be started.
    virtual bool ViewFile(const std::string& path) = 0;
};

// The console form: texts go to standard output; questions take their
// default answers (No; Cancel for the three-way question).
class ConsoleUi : public FleetUi {
public:
    void AppendStatus(const std::string& text) override;
    void MessageBox(const std::string& text) override;
    bool YesNo(const std::string& text) override;
    int YesNoCancel(const std::string& text) override;
    void ShowBoard(int, BoardState) override {}
    void ShowCounters(int, int, int) override {}
    void ShowProcessCounter(int) override {}
    void ShowChecked(int, bool) override {}
    void ShowSerialMode(bool) override {}
    void ShowComment(const std::string& text) override { m_comment = text; }
    void ShowLotNumber(const std::string&) override {}
    std::string CommentField() override { return m_comment; }
    void SetTitle(const std::string&) override {}
    void SetStatusBar(const std::string&) override {}
    void SetWaitCursor(bool) override {}
    void Repaint() override {}
    bool TakeEscape() override { return false; }
    bool AskSavePath(std::string&) override { return false; }
    bool FileOptions(std::string&) override { return false; }
    bool EditBoardSetup(int, BoardSetup&) override { return false; }
    void AddRecentFile(const std::string&) override {}
    // xdg-open, not waited for.
    bool ViewFile(const std::string& path) override;

private:
    std::string m_comment;
};

// The recording form, for tests: what was shown, and scripted answers.
class RecordingUi : public FleetUi {
public:
    struct Row {
        BoardState state = BoardState::NotChecked;
        int pass = 0;
        int fail = 0;
        bool checked = false;
    };

    void AppendStatus(const std::string& text) override { status += text; }
    void MessageBox(const std::string& text) override { boxes.push_back(text); }
    bool YesNo(const std::string& text) override;
    int YesNoCancel(const std::string& text) override;
    void ShowBoard(int board, BoardState state) override;
    void ShowCounters(int board, int pass, int fail) override;
    void ShowProcessCounter(int value) override { processCounter = value; }
    void ShowChecked(int board, bool checked) override;
    void ShowSerialMode(bool on) override { serial = on; }
    void ShowComment(const std::string& text) override { comment = text; }
    void ShowLotNumber(const std::string& text) override { lotNumber = text; }
    std::string CommentField() override { return comment; }
    void SetTitle(const std::string& text) override { title = text; }
    void SetStatusBar(const std::string& text) override { statusBar = text; }
    void SetWaitCursor(bool on) override { waitCursor = on; }
    void Repaint() override { ++repaints; }
    bool TakeEscape() override;
    bool AskSavePath(std::string& path) override;
    bool FileOptions(std::string& logName) override
    {
        ++fileOptionsShown;
        logName = fileOptionsLog;
        return !fileOptionsLog.empty();
    }
    bool EditBoardSetup(int board, BoardSetup& setup) override
    {
        boardSetups.push_back({board, setup});
        if (!boardSetupAnswer)
            return false;
        setup = *boardSetupAnswer;
        return true;
    }
    void AddRecentFile(const std::string& path) override { recent.push_back(path); }
    bool ViewFile(const std::string& path) override
    {
        viewed.push_back(path);
        return viewerStarts;
    }

    const Row& Board(int k) const { return rows[static_cast<size_t>(k - 1)]; }

    std::string status;
    std::vector<std::string> boxes;
    std::vector<std::string> questions;
    std::vector<int> answers; // YesNoCancel answers in turn; none left: Cancel
    bool yesNoAnswer = false;
    Row rows[8];
    int processCounter = 0;
    bool serial = true;
    std::string comment;
    std::string lotNumber;
    std::string title;
    std::string statusBar;
    bool waitCursor = false;
    int repaints = 0;
    int escapeAtLook = -1; // the look (from 0) at which Esc is seen
    int escapeLooks = 0;
    std::string savePath; // empty: the save dialog is cancelled
    std::string fileOptionsLog; // empty: the File Options dialog is cancelled
    int fileOptionsShown = 0;
    std::vector<std::pair<int, BoardSetup>> boardSetups; // what each dialog was preset with
    std::optional<BoardSetup> boardSetupAnswer;          // none: the dialog is cancelled
    std::vector<std::string> recent;
    std::vector<std::string> viewed;
    bool viewerStarts = true;
};

} // namespace fleet
