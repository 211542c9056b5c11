#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "programs/fleet/FleetUi.h"
#include "programs/fleet/JobFileHolds.h"

class JOBChainBoard;
class JOBProject;

namespace platform {
class Clock;
}

namespace fleet {

class ChildLauncher;
class FleetCables;
struct ChildStatus;
class FleetOutput;

// The settings the run and the check read (the program's start-up fixes them).
struct FleetPaths {
    std::string programDir; // Fleet's own folder: the DTD, the children's working folder
    std::string tarkonSetting; // "Tarkon Directory"/"Directory"; empty: tarkon beside Fleet
};

// The production station without its window: the current job, the eight
// board rows, opening and saving JOB files, the counters, the
// configuration check and the production run. The window (or a test)
// drives it and sees it through FleetUi.
class FleetView {
public:
    static constexpr int kBoards = 8;

    FleetView(FleetUi& ui, FleetOutput& output, ChildLauncher& children, FleetCables& cables, platform::Clock& clock,
              FleetPaths paths);
    ~FleetView();
    FleetView(const FleetView&) = delete;
    FleetView& operator=(const FleetView&) = delete;

    // ---- The job and its file ----
    JOBProject* Project() const { return m_project.get(); }
    // 1 when the job was loaded, else 0.
    int OpenJob(const std::string& path);
    // Open by the user (File > Open, a recent file): unsaved changes are
    // offered for saving first, and Cancel, or a save that did not happen,
    // keeps the current job (0).
    int OpenJobAsking(const std::string& path);
    void SaveJob();
    void SaveJobAs();
    // The main window's close: with unsaved changes asks "Save current
    // configuration setup?"; Yes saves and closes, No closes, Cancel keeps
    // the program open (false), and so does a Yes whose save did not
    // happen (the save dialog cancelled, the file not written).
    bool QueryClose();
    const std::string& Title() const { return m_title; }
    const std::string& JobPath() const { return m_jobPath; }
    bool Modified() const { return m_modified; }
    void SetModified(bool modified);

    // ---- Boards and counters ----
    void ToggleBoard(int k);
    void SelectAllBoards();
    bool BoardChecked(int k) const { return (m_active >> (k - 1)) & 1u; }
    // The Details button of board k: the Board Setup dialog over the
    // board's setup; OK takes it over.
    void EditBoard(int k);
    // After the Board Setup dialog ended with OK for board k.
    void ApplyBoardSetup(int k, const BoardSetup& setup);
    // A click on either mode button.
    void ClickModeButton();
    bool SerialModeButton() const { return m_serial; }
    void ResetAllCounters();
    void ResetProcessCounter();
    void ResetBoardCounter(int k);
    void SetBoardPass(int k);
    void SetBoardFail(int k);
    void SetAllBoardsNA();
    void SetAllBoardsFail();
    void ShowPassCounter(int k, int value);
    void ShowFailCounter(int k, int value);

    // ---- Run options (the Repetitive Download and Options commands) ----
    void SetRepetitions(int n) { m_repetitions = n; }
    void SetStopOnError(int n) { m_stopOnError = n; }
    void SetMaxProcessCounter(int n) { m_maxProcessCounter = n; }
    void SetProcessWindow(bool on) { m_processWindow = on; }
    int Repetitions() const { return m_repetitions; }
    int StopOnError() const { return m_stopOnError; }
    int MaxProcessCounter() const { return m_maxProcessCounter; }
    bool ProcessWindow() const { return m_processWindow; }
    // Esc during a run: it ends before its next pass. Any thread. A stop
    // asked before the run reaches its first pass counts.
    void Abort() { m_abort = true; }
    // Drops a stop that no run saw (asked as the last one was ending): the
    // window's thread does so before it starts the next run.
    void ForgetAbort() { m_abort = false; }

    // ---- The configuration check and the production run ----
    // 1 when the job may run, else 0.
    int CheckConfigurationSetup();
    // 1 when a USB cable driver opened, else -78.
    int ProbeUsbCable();
    void Download();
    void WriteRunSummary();
    // The program the children run; the File Options dialog may set another.
    std::string TarkonProgram() const;
    void SetTarkonSetting(const std::string& path) { m_paths.tarkonSetting = path; }
    // The arguments of board's child.
    std::vector<std::string> ChildArguments(JOBChainBoard& board) const;
    // Where board k's child writes its log: beside Fleet's log.
    std::string ChildLogFile(int k) const;

private:
    struct Slot {
        int child = 0; // 0: none
        int64_t start = 0;
        JOBChainBoard* board = nullptr;
    };
    enum class PassEnd { Done, Stopped };

    void ApplyProject();
    // The job's files in the process's record, as the job now stands.
    void EnterFilesInUse();
    bool WriteProject(const std::string& path, const char* failureFormat);
    // Save As: false when path is in use, or is an older file the user keeps.
    bool MayReplace(const std::string& path);
    void TakeComment(bool always);
    JOBChainBoard* BoardAt(int k) const;
    void ShowBoardState(int k, BoardState state);
    void ResetRows();

    bool PassStart(int p, int n, int64_t runStart);
    PassEnd SerialPass();
    PassEnd ParallelPass();
    // Judges an ended child; true when the board's failure stops the pass.
    bool ChildEnded(JOBChainBoard& board, const ChildStatus& status, int64_t start);
    bool BoardFails(JOBChainBoard& board);
    void BoardPasses(JOBChainBoard& board);
    int StartChild(JOBChainBoard& board, bool& stops);
    int64_t Seconds() const;
    std::string Elapsed(int64_t seconds, bool withMinutes) const;
    void Sleep(std::chrono::milliseconds d);

    FleetUi& m_ui;
    FleetOutput& m_out;
    ChildLauncher& m_children;
    FleetCables& m_cables;
    platform::Clock& m_clock;
    FleetPaths m_paths;

    std::unique_ptr<JOBProject> m_project;
    JobFileHolds m_holds;
    uint8_t m_active = 0;
    std::string m_jobPath;
    std::string m_title;
    bool m_modified = false;
    bool m_serial = true;
    int m_repetitions = 1;
    int m_stopOnError = 1;
    int m_maxProcessCounter = 0;
    bool m_processWindow = false;
    std::atomic<bool> m_abort{false};
    std::vector<std::string> m_usedPorts;
    // This Download's failures per board, for the stop test.
    std::vector<std::pair<const JOBChainBoard*, int>> m_runFailures;
};

} // namespace fleet
