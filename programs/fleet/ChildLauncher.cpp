/*
 * Runs child programs by way of the rules runner, giving each a private settings folder through
 * XDG_CONFIG_HOME. Start makes the folder and files it in m_settings under the child's id; Wait
 * removes folder and entry as soon as the child is no longer running. A caller therefore keeps
 * calling Wait with the id until the state is something other than Running. Folders still in the
 * map when the launcher goes are removed by its destructor.
 */
#include "programs/fleet/ChildLauncher.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "platform/system/PrivateTempFolder.h"
#include "platform/system/Settings.h"
#include "rules/ConverterRunner.h"

namespace fleet {

namespace {

namespace fs = std::filesystem;

// A configuration folder holding a copy of the user's settings files; empty,
// with why in error, when it cannot be made.
std::string SettingsCopy(std::string& error)
{
    const std::string& base = platform::PrivateTempFolder();
    std::string folder = base + "/settings.XXXXXX";
    // An empty base is tested first, so no folder is tried at the root; errno means nothing then,
    // and EACCES supplies the text. mkdtemp replaces the X's in place, so folder holds the real
    // name afterwards.
    if (base.empty() || ::mkdtemp(folder.data()) == nullptr) {
        error = std::string("The board's settings cannot be copied: ") + std::strerror(base.empty() ? EACCES : errno);
        return {};
    }
    std::error_code ec;
    const fs::path to = fs::path(folder) / "tarkon";
    fs::create_directory(to, ec);
    const std::string user = platform::Settings::ConfigDirectory();
    const fs::path from = fs::path(user) / "tarkon";
    std::error_code absent; // a user without settings yet: nothing to copy
    if (!ec && !user.empty() && fs::is_directory(from, absent)) {
        // Takes the regular files directly in the folder; subfolders are passed over.
        for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->is_regular_file(ec) && !ec)
                fs::copy_file(it->path(), to / it->path().filename(), ec);
        }
    }
    if (ec) {
        // The text is built before remove_all, which overwrites ec.
        error = "The board's settings cannot be copied: " + ec.message();
        fs::remove_all(folder, ec);
        return {};
    }
    return folder;
}

} // namespace

SystemChildLauncher::~SystemChildLauncher()
{
    // The error code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    for (const auto& [id, folder] : m_settings)
        fs::remove_all(folder, ec);
}

int SystemChildLauncher::Start(const std::string& program, const std::vector<std::string>& args,
                               const std::string& workDir, std::string& error)
{
    const std::string settings = SettingsCopy(error);
    if (settings.empty())
        return 0;
    const int id = rules::StartChild(program, args, workDir, {"XDG_CONFIG_HOME=" + settings}, error);
    std::error_code ec;
    // Without a child no Wait would come to remove the folder, so it goes at once.
    if (id > 0)
        m_settings[id] = settings;
    else
        fs::remove_all(settings, ec);
    return id;
}

ChildStatus SystemChildLauncher::Wait(int id, std::chrono::milliseconds atMost)
{
    rules::ProcessResult result;
    ChildStatus status;
    const rules::ChildWait how = rules::WaitChild(id, atMost, result);
    // Lost ends the folder's use just as Ended does; an id without an entry is passed over.
    if (how != rules::ChildWait::Running) {
        if (const auto it = m_settings.find(id); it != m_settings.end()) {
            std::error_code ec;
            fs::remove_all(it->second, ec);
            m_settings.erase(it);
        }
    }
    switch (how) {
    case rules::ChildWait::Running:
        status.state = ChildStatus::Running;
        return status;
    case rules::ChildWait::Lost:
        status.state = ChildStatus::Lost;
        return status;
    case rules::ChildWait::Ended:
        break;
    }
    // Exit status 254 (0xFE) becomes -2 as a signed byte, while 5 stays 5.
    if (result.exited) {
        status.state = ChildStatus::Exited;
        // Tarkon's negative codes arrive as the low byte of the status.
        status.code = static_cast<int8_t>(result.exitCode & 0xFF);
        return status;
    }
    status.state = ChildStatus::Signalled;
    // The abbreviation comes without its prefix ("KILL" for 9, shown as "SIGKILL") and is null for
    // a number that has none.
    const char* abbrev = ::sigabbrev_np(result.signal);
    status.signalName = abbrev ? std::string("SIG") + abbrev : "signal " + std::to_string(result.signal);
    return status;
}

} // namespace fleet
