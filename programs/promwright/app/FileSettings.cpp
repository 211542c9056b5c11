/*
 * Checks the four places the user can set and stores the accepted ones through the main window.
 * Load copies the window's values into the public strings, Browse replaces one of them with a
 * picked path, and Ok runs the four checks. Each check works on a trimmed copy, so the strings
 * keep what was typed. Refuse warns, logs and gives false, which ends the && chain in Ok; places
 * accepted before that stay stored.
 */
#include "programs/promwright/app/FileSettings.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/BFile.h"
#include "base/Blanks.h"
#include "base/FileDoor.h"
#include "platform/system/SettingsCheck.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "programs/promwright/app/Startup.h"
#include "programs/promwright/generators/CGenerateFile.h"

namespace promwright {

namespace {

std::string Trimmed(const std::string& text)
{
    return std::string(bkit::TrimSpace(text));
}

// A folder typed with a separator at its end is kept without it (the root
// stays the root).
std::string WithoutTrailingSlash(std::string dir)
{
    // The size test keeps the root: "/data//" becomes "/data", while "//" stops at "/".
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return Trimmed(dir);
}

bool IsFile(const std::string& path)
{
    // With the error code overload a missing or unreadable path gives false instead of an
    // exception.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool Refuse(const std::string& text)
{
    // Gives false in every case, so a check can warn and fail in one return statement.
    WarnAndLog(text.c_str());
    return false;
}

} // namespace

FileSettingsModel::FileSettingsModel(PromwrightMainWindow& window) : m_window(window) {}

void FileSettingsModel::Load()
{
    start = m_window.GetStartDirectory();
    database = m_window.GetDatabaseDirectory();
    working = m_window.GetWorkingDirectory();
    log = m_window.GetLogFileName();
}

std::string& FileSettingsModel::Field(Place place)
{
    // Log leaves the switch for the return below it, so there is a valid reference on every path.
    switch (place) {
    case Place::Database: return database;
    case Place::Start: return start;
    case Place::Working: return working;
    case Place::Log: break;
    }
    return log;
}

bool FileSettingsModel::Browse(Place place)
{
    PromwrightUi& ui = m_window.Ui();
    std::string chosen;
    if (place == Place::Log) {
        chosen = ui.ChooseFile(PromwrightUi::Chooser::Save, "Select Log File", m_window.GetLogFileName(),
                               "Log (*.log)");
    } else {
        const char* caption = place == Place::Start     ? "Select Start Directory Path"
                              : place == Place::Working ? "Select Working Directory Path"
                                                        : "Select Database Directory Path";
        chosen = ui.ChooseFile(PromwrightUi::Chooser::Directory, caption, m_window.GetLastKnownDirectory(), "");
    }
    if (chosen.empty())
        return false;
    // Only the field changes here; the setting itself waits for Ok. The last known folder is
    // written to the ini file at once, so it stays even if the dialog is cancelled.
    Field(place) = chosen;
    if (place == Place::Log)
        m_window.SetLastKnownDirectoryOf(chosen);
    else
        m_window.SetLastKnownDirectory(chosen);
    return true;
}

bool FileSettingsModel::CheckWorking()
{
    std::string dir = Trimmed(working);
    if (dir.empty())
        return Refuse("Please select a working directory.");
    // The emptiness test comes first, on the trimmed text, so only a real path gets here: " /work/
    // " is tested and stored as "/work".
    dir = WithoutTrailingSlash(dir);
    if (!BFile::IsDirectoryWritable(dir.c_str()))
        return Refuse("Working directory " + dir + " is not writable.  Please select a different directory.");
    // This setter writes the ini file itself; those for the database and start folders change
    // memory only, so their checks call Write.
    m_window.SetWorkingDirectory(dir);
    return true;
}

bool FileSettingsModel::CheckDatabase()
{
    const std::string dir = Trimmed(database);
    if (dir.empty())
        return Refuse("Please select a database directory.");
    if (!IsFile(dir + "/Tarkon.xdf"))
        return Refuse("Device list file cannot be found in the database directory " + dir + "."
                      + "  This file is necessary to run " + PromwrightMainWindow::GetCaption() + ".");
    m_window.SetDatabaseDirectory(WithoutTrailingSlash(dir));
    m_window.GetIniFile().Write();
    return true;
}

bool FileSettingsModel::CheckStart()
{
    const std::string dir = Trimmed(start);
    if (dir.empty())
        return Refuse("Please select a start directory.");
    // Stops at the first missing file, so one warning names one file and the start folder stays
    // unchanged.
    for (const char* name : RequiredDataFiles())
        if (!IsFile(dir + "/" + name))
            return Refuse(std::string("The file ") + name
                          + " cannot be found in the the start directory.  This file is necessary to run "
                          + PromwrightMainWindow::GetCaption() + ".");
    m_window.SetStartDirectory(WithoutTrailingSlash(dir));
    m_window.GetIniFile().Write();
    return true;
}

bool FileSettingsModel::CheckLog()
{
    const std::string path = Trimmed(log);
    if (path.empty())
        return Refuse("Please select the log file name.");
    // An unchanged name returns before the reopening below, which would empty the log now in use.
    if (path == m_window.GetLogFileName())
        return true;
    // A file in use (a settings file, an open document) is never a log: it
    // is refused before the question below.
    const bkit::WritePermit anyLog = bkit::WritePermit::Log("");
    if (const std::string refused = bkit::FilesInUse::Check(path, anyLog); !refused.empty())
        return Refuse(refused + ".");
    // The new log starts empty: a file of the user's is not emptied unasked.
    if (!ConfirmOverwrite(path.c_str()))
        return false;
    // Append mode creates a missing file but keeps the contents of an existing one. The file is
    // emptied only by the "w" below, after the probe has shown that it can be opened.
    std::FILE* probe = bkit::OpenForWriting(path, "a", anyLog);
    if (!probe)
        return Refuse("Log file " + path + " is not writable.  Please select a different file.");
    std::fclose(probe);
    BLog& logFile = m_window.GetLogFile();
    // The log is switched before its name is stored, so the header is the first entry of the new
    // file.
    logFile.SetLogFilename(path.c_str(), "w");
    logFile.LogHeader(PromwrightMainWindow::GetTitle());
    m_window.SetLogFileName(path);
    return true;
}

bool FileSettingsModel::Ok()
{
    // Made before the checks because they write the ini file, and a failed write is noted with
    // SettingsCheck. The checks ignore what Write returns, so the question after them is what
    // keeps the dialog open.
    const platform::SettingsCheck stored;
    if (!(CheckWorking() && CheckDatabase() && CheckStart() && CheckLog()))
        return false;
    return stored.Stored() || Refuse(stored.Message());
}

} // namespace promwright
