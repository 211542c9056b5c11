/*
 * Keeps the job in memory, the bit mask of checked boards and what the window shows in step.
 * Loading reads a file through a codec, copies the result into a project owned here and replays
 * its active boards through the same toggle a user's click takes; saving hands that project to a
 * codec again. SetModified ties the unsaved flag to a star in the title, and the title in turn
 * serves as the save path once the star is cut off. After a load or a save the new path is stored
 * first, then the files in use are entered, then the mark is cleared.
 */
#include "programs/fleet/FleetView.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "base/Blanks.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/fleet/FleetOutput.h"
#include "programs/fleet/JOBProject.h"
#include "programs/fleet/JobCodec.h"

namespace fleet {

namespace {

// Works on a by-value copy, so the caller's text keeps its case. The cast to unsigned char is
// needed because toupper is undefined for negative values other than EOF, which a plain char can
// hold.
std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The codec's recorded errors, each followed by "\n".
std::string ErrorTexts(JobCodec& codec)
{
    std::string out;
    ErrorHandler* errors = codec.GetErrorHandler();
    for (int i = 0; i < errors->GetNumberOfErrorOccured(); ++i) {
        // A null text becomes an empty line; building a std::string from null would be undefined.
        const char* text = errors->GetErrorOccured(i);
        out += std::string(text ? text : "") + "\n";
    }
    return out;
}

} // namespace

FleetView::FleetView(FleetUi& ui, FleetOutput& output, ChildLauncher& children, FleetCables& cables,
                     platform::Clock& clock, FleetPaths paths)
    : m_ui(ui), m_out(output), m_children(children), m_cables(cables), m_clock(clock), m_paths(std::move(paths))
{
}

// Defaulted here and not in the header, where JOBProject is only declared: destroying the
// unique_ptr needs the full type.
FleetView::~FleetView() = default;

// The star is added only when none is there, so repeated edits leave "a.job*" and not "a.job**".
// The call also sends the title to the window, so callers store a new path in m_title before it.
void FleetView::SetModified(bool modified)
{
    m_modified = modified;
    const size_t star = m_title.find('*');
    if (modified && star == std::string::npos)
        m_title += "*";
    if (!modified && star != std::string::npos)
        m_title.erase(star);
    m_ui.SetTitle(m_title);
}

// Looks a board up by its stored position, not its place in the list: in a job with boards 2 and 5
// only, BoardAt(5) finds index 1. The first match wins, and only the first chain is searched. Null
// means no project, no chain or no such board, so callers must test for it.
JOBChainBoard* FleetView::BoardAt(int k) const
{
    if (!m_project || m_project->GetChainCount() == 0)
        return nullptr;
    const JOBChain* chain = m_project->GetChain(0);
    for (int i = 0; i < chain->GetBoardCount(); ++i)
        if (chain->GetBoard(i)->GetPos() == k)
            return chain->GetBoard(i);
    return nullptr;
}

void FleetView::ShowBoardState(int k, BoardState state)
{
    // A board's position is a free 16-bit number, so one without a row is dropped here.
    if (k >= 1 && k <= kBoards)
        m_ui.ShowBoard(k, state);
}

void FleetView::ToggleBoard(int k)
{
    if (k < 1 || k > kBoards)
        return;
    // Board 1 has the lowest bit: k = 3 gives 1 << 2 = 4, the bit BoardChecked(3) reads. The range
    // test above keeps the shift inside the eight bits of m_active.
    const uint8_t bit = static_cast<uint8_t>(1u << (k - 1));
    if (m_active & bit) {
        m_active = static_cast<uint8_t>(m_active & ~bit);
        m_ui.ShowChecked(k, false);
        ShowBoardState(k, BoardState::NotChecked);
        if (JOBChainBoard* b = BoardAt(k))
            b->SetActive(false);
        m_ui.ShowCounters(k, 0, 0); // the board keeps its counts
    } else {
        m_active = static_cast<uint8_t>(m_active | bit);
        m_ui.ShowChecked(k, true);
        ShowBoardState(k, BoardState::Idle);
        // Checking a board creates whatever is still lacking, from the top down: the project, its
        // chain, then the board.
        if (!m_project)
            m_project = std::make_unique<JOBProject>();
        if (m_project->GetChainCount() == 0)
            m_project->NewChain();
        JOBChainBoard* b = BoardAt(k);
        if (!b) {
            b = m_project->GetChain(0)->NewBoard();
            // NewBoard leaves the position at 0, which is no row. Without this, BoardAt would miss
            // the board and the next check would append another.
            b->SetPos(static_cast<uint16_t>(k));
            b->ResetCounter();
        }
        b->SetActive(true);
        m_ui.ShowCounters(k, b->GetPassCounter(), b->GetFailCounter());
    }
    SetModified(true);
}

void FleetView::SelectAllBoards()
{
    // A partial selection is cleared first, so that the toggles below switch every row on: 0x05
    // goes to 0, then to 0xFF. With all eight checked the mask stays, and the same toggles switch
    // every row off.
    if (m_active != 0 && m_active != 0xFF) {
        for (int k = 1; k <= kBoards; ++k)
            m_ui.ShowChecked(k, false);
        m_active = 0;
    }
    for (int k = 1; k <= kBoards; ++k)
        ToggleBoard(k);
}

void FleetView::EditBoard(int k)
{
    BoardSetup setup;
    // Without a board at k the dialog opens on an empty setup, and ApplyBoardSetup then finds no
    // board and changes nothing.
    JOBChainBoard* b = BoardAt(k);
    if (b) {
        const auto text = [](const char* t) { return std::string(t ? t : ""); };
        setup = {text(b->GetFile()), text(b->GetFileTime()), text(b->GetRef()),
                 text(b->GetCable()), text(b->GetPortAdd()), text(b->GetPortID())};
    }
    if (m_ui.EditBoardSetup(k, setup))
        ApplyBoardSetup(k, setup);
}

void FleetView::ApplyBoardSetup(int k, const BoardSetup& s)
{
    JOBChainBoard* b = BoardAt(k);
    if (!b)
        return;
    b->SetFile(s.file.c_str());
    b->SetRef(s.ref.c_str());
    b->SetFileTime(s.fileTime.c_str());
    b->SetCable(s.cable.c_str());
    b->SetPortAdd(s.port.c_str());
    b->SetPortID(s.portId.c_str());
    // The counts go back to zero on every OK, even when no text was changed.
    ResetBoardCounter(k);
    SetModified(true);
    // Comes after the setters, because the files are entered from the project as it stands at this
    // moment.
    EnterFilesInUse();
}

void FleetView::ClickModeButton()
{
    m_serial = !m_serial;
    m_ui.ShowSerialMode(m_serial);
    if (m_project) {
        m_project->SetSerialProgramMode(m_serial);
        SetModified(true);
    }
}

void FleetView::ResetAllCounters()
{
    m_ui.ShowProcessCounter(0);
    for (int k = 1; k <= kBoards; ++k)
        m_ui.ShowCounters(k, 0, 0);
    if (m_project) {
        m_project->SetCounter(0);
        if (m_project->GetChainCount() > 0) {
            JOBChain* chain = m_project->GetChain(0);
            for (int i = 0; i < chain->GetBoardCount(); ++i)
                chain->GetBoard(i)->ResetCounter();
        }
    }
    SetModified(true);
}

void FleetView::ResetProcessCounter()
{
    m_ui.ShowProcessCounter(0);
    if (m_project)
        m_project->SetCounter(0);
}

// Walks the whole list instead of asking BoardAt, so every board sharing position k is zeroed, not
// just the first.
void FleetView::ResetBoardCounter(int k)
{
    m_ui.ShowCounters(k, 0, 0);
    if (m_project && m_project->GetChainCount() > 0) {
        JOBChain* chain = m_project->GetChain(0);
        for (int i = 0; i < chain->GetBoardCount(); ++i)
            if (chain->GetBoard(i)->GetPos() == k)
                chain->GetBoard(i)->ResetCounter();
    }
    SetModified(true);
}

void FleetView::SetBoardPass(int k)
{
    ShowBoardState(k, BoardState::Pass);
}

void FleetView::SetBoardFail(int k)
{
    ShowBoardState(k, BoardState::Fail);
}

void FleetView::SetAllBoardsNA()
{
    // Every row changes, checked or not; the mask and the project stay as they are.
    for (int k = 1; k <= kBoards; ++k)
        m_ui.ShowBoard(k, BoardState::Started);
}

void FleetView::SetAllBoardsFail()
{
    for (int k = 1; k <= kBoards; ++k)
        m_ui.ShowBoard(k, BoardState::Fail);
}

// Shows the value without storing it in the board. The other count comes from the board, or is 0
// when there is none.
void FleetView::ShowPassCounter(int k, int value)
{
    const JOBChainBoard* b = BoardAt(k);
    if (k >= 1 && k <= kBoards)
        m_ui.ShowCounters(k, value, b ? b->GetFailCounter() : 0);
    SetModified(true);
}

void FleetView::ShowFailCounter(int k, int value)
{
    const JOBChainBoard* b = BoardAt(k);
    if (k >= 1 && k <= kBoards)
        m_ui.ShowCounters(k, b ? b->GetPassCounter() : 0, value);
    SetModified(true);
}

// Clears the display but not m_active; OpenJob zeroes the mask itself before the rows are filled
// again.
void FleetView::ResetRows()
{
    m_serial = true;
    m_ui.ShowSerialMode(true);
    for (int k = 1; k <= kBoards; ++k) {
        m_ui.ShowChecked(k, false);
        m_ui.ShowBoard(k, BoardState::NotChecked);
        m_ui.ShowCounters(k, 0, 0);
    }
    m_ui.ShowProcessCounter(0);
}

// Expects the new project in place and m_active at 0. The toggles below mark the job as modified,
// so OpenJob clears the mark afterwards.
void FleetView::ApplyProject()
{
    ResetRows();
    if (m_project->GetChainCount() > 1) {
        const std::string text = "Support only one(1) chains  in this version.\r\n";
        m_out.DisplayMessageBox(text);
        m_out.DisplayMessage(text);
        return;
    }
    // GetComment never returns null and may be dereferenced at once; the lot number is null while
    // unset and is tested first.
    if (*m_project->GetComment())
        m_ui.ShowComment(m_project->GetComment());
    if (const char* lot = m_project->GetLotNumber(); lot && *lot)
        m_ui.ShowLotNumber(lot);
    m_serial = m_project->GetSerialProgramMode();
    m_ui.ShowSerialMode(m_serial);
    m_ui.ShowProcessCounter(m_project->GetCounter());
    for (int c = 0; c < m_project->GetChainCount(); ++c) {
        const JOBChain* chain = m_project->GetChain(c);
        for (int i = 0; i < chain->GetBoardCount(); ++i) {
            const JOBChainBoard* b = chain->GetBoard(i);
            // The range test must precede BoardChecked, which shifts by position minus 1. The
            // BoardChecked test matters when two active boards share a position: a second toggle
            // would switch the row off again.
            if (b->GetPos() >= 1 && b->GetPos() <= kBoards && b->GetActive() && !BoardChecked(b->GetPos()))
                ToggleBoard(b->GetPos());
        }
    }
}

// The job shown goes only once the new file has been read: a file that
// cannot be read leaves the window, its title and its boards as they were.
int FleetView::OpenJob(const std::string& path)
{
    JobCodec codec;
    if (codec.InitJOBFile(path.c_str(), m_paths.programDir.c_str(), "READ") < 0)
        return 0;
    const int rc = codec.Read();
    codec.CloseFile();
    if (rc < 0 || !codec.GetJOB()) {
        const std::string text = "\r\nJOB file: " + path + " is invalid.\r\n" + ErrorTexts(codec);
        m_out.DisplayMessageBox(text);
        m_out.DisplayMessage(text);
        return 0;
    }
    // Bits left from the previous job would make ApplyProject skip those rows.
    m_active = 0;
    // The deep copy keeps the project independent of the codec, which ends with this method.
    m_project = std::make_unique<JOBProject>(codec.GetJOB());
    ApplyProject();
    m_jobPath = path;
    // Set only after ApplyProject, whose toggles put a star on the old title.
    m_title = path;
    EnterFilesInUse();
    SetModified(false);
    m_ui.AddRecentFile(path);
    return 1;
}

void FleetView::EnterFilesInUse()
{
    m_holds.Enter(m_project.get(), m_jobPath, m_paths.programDir, m_paths.programDir);
    m_out.StopLogInUse();
}

void FleetView::TakeComment(bool always)
{
    // The project must exist, which both callers check. A blank field leaves the stored comment
    // alone.
    if (!always && !m_modified)
        return;
    const std::string comment(bkit::TrimSpace(m_ui.CommentField()));
    if (!comment.empty())
        m_project->SetComment(comment.c_str());
}

// Write is skipped when opening failed, and rc carries either failure to the one message below.
// The permit lasts until the function returns, so it covers both steps.
bool FleetView::WriteProject(const std::string& path, const char* failureFormat)
{
    // The job's own file may be replaced; its boards' chains and their files
    // never are.
    const bkit::PermitScope permit(m_holds.JobPermit());
    JobCodec codec;
    int rc = codec.InitJOBFile(path.c_str(), m_paths.programDir.c_str(), "WRITE");
    if (rc >= 0) {
        codec.SetJOB(m_project.get());
        rc = codec.Write();
    }
    if (rc >= 0)
        return true;
    // A file the system would not take (no room, no right) is no invalid
    // job: the first line says so, the reason follows.
    const std::string first = rc == JobCodec::kErrOutput ? " cannot be written.\r\n" : failureFormat;
    const std::string text = "\r\nJOB file: " + path + first + ErrorTexts(codec);
    m_out.DisplayMessageBox(text);
    m_out.DisplayMessage(text);
    return false;
}

void FleetView::SaveJob()
{
    if (!m_project)
        return;
    // Only a title with ".job", in any letter case, after its first character counts as a named
    // file; any other goes to Save As.
    const size_t job = Upper(m_title).find(".JOB");
    if (job == std::string::npos || job == 0) {
        SaveJobAs();
        return;
    }
    if (!m_modified)
        return;
    TakeComment(false);
    // Cuts the mark off the title: "line.job*" has its star at 8, which leaves "line.job". With no
    // star, npos keeps the whole title.
    std::string path = m_title.substr(0, m_title.find('*'));
    path = std::string(bkit::TrimSpace(path));
    // A failed write keeps the mark: the job on disk is not the one shown.
    if (!WriteProject(path, " is invalid\r\n"))
        return;
    m_jobPath = path;
    m_title = path;
    EnterFilesInUse();
    SetModified(false);
    m_ui.AddRecentFile(path);
}

bool FleetView::QueryClose()
{
    if (!m_modified)
        return true;
    const int answer = m_out.DisplayYesNoCancelBox("Save current configuration setup?");
    if (answer == 2)
        return false;
    // SaveJob returns nothing, so its success is read from m_modified, which stays set after a
    // failed write or a cancelled dialog.
    if (answer == 1)
        SaveJob();
    // Yes asked for the job to be kept: it goes only once it is on disk.
    return answer == 0 || !m_modified || !m_project;
}

int FleetView::OpenJobAsking(const std::string& path)
{
    if (!QueryClose())
        return 0;
    return OpenJob(path);
}

// A file in use is refused in the door's words before the question whether
// an older file of the name is replaced.
bool FleetView::MayReplace(const std::string& path)
{
    if (const std::string refused = platform::AtomicFile::InUse(path, m_holds.JobPermit()); !refused.empty()) {
        const std::string text = refused + ".\r\n";
        m_out.DisplayMessageBox(text);
        m_out.DisplayMessage(text);
        return false;
    }
    std::error_code ec;
    // The error_code form does not throw; a failed query gives false and passes as no existing
    // file.
    if (!std::filesystem::exists(path, ec))
        return true;
    return m_ui.AskReplace(std::filesystem::path(path).filename().string() +
                           " already exists.\nDo you want to replace it?");
}

void FleetView::SaveJobAs()
{
    std::string path;
    if (!m_ui.AskSavePath(path) || path.empty())
        return;
    const size_t slash = path.rfind('/');
    // The search starts at the last slash, so a dot in a folder name is no extension:
    // "/jobs.v2/line" becomes "/jobs.v2/line.job".
    if (path.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos)
        path += ".job";
    // MayReplace needs the final name, since adding the extension can lead to a different existing
    // file.
    if (!m_project || !MayReplace(path))
        return;
    // Save As also writes an unmodified job, so the comment is taken whatever the flag says.
    TakeComment(true);
    if (!WriteProject(path, " is invalid.\r\n"))
        return;
    m_jobPath = path;
    m_title = path;
    EnterFilesInUse();
    SetModified(false);
    m_ui.AddRecentFile(path);
}

} // namespace fleet
