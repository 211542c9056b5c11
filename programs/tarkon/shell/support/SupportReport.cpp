/*
 * Gathers the files of a support request, packs them into a zip archive and hands the finished
 * mail to the desktop's mail client. The list from ReportAttachments goes to ReportTargetInUse and
 * PackReport, which both mark the files as in use during the call so that a target naming one of
 * them is refused. PackReport runs the ZipArchive functions on the descriptor of an AtomicFile and
 * commits it after the archive has closed without an error. The two mail functions rest on
 * FindOnPath finding xdg-email.
 */
#include "programs/tarkon/shell/support/SupportReport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "base/FileDoor.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/support/ZipArchive.h"
#include "rules/ConverterRunner.h"

namespace tarkon {
namespace {

bool IsFile(const std::string& path)
{
    // With an error_code a failed lookup gives false instead of an exception.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::string BaseName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FindOnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    std::size_t start = 0;
    // The test is <= so that an empty last item still gets its turn; an empty item stands for the
    // current directory. "/a::/b" tries /a, then ".", then /b.
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = dirs.substr(start, end - start);
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        // access alone would also accept a directory, whose execute bit means that it can be
        // searched.
        if (::access(candidate.c_str(), X_OK) == 0 && IsFile(candidate))
            return candidate;
        start = end + 1;
    }
    return std::string();
}

} // namespace

std::vector<std::string> ReportAttachments(ShellContext& context, const std::string& chainFile)
{
    std::vector<std::string> files;
    if (!chainFile.empty())
        files.push_back(chainFile);
    if (!context.g_strLogFileName.empty()) {
        context.log.Close();
        files.push_back(context.g_strLogFileName);
    }
    if (!context.g_strHistoryLogFileName.empty())
        files.push_back(context.g_strHistoryLogFileName);
    // The settings file is checked here and dropped without a word when absent. The files above go
    // in unchecked; PackReport names one it cannot open in missing.
    const std::string settings = context.g_bProfileWritable ? context.profilePath : context.g_strIniFileName;
    if (!settings.empty() && IsFile(settings))
        files.push_back(settings);
    return files;
}

std::string ReportMailText(const std::string& description, const std::string& name, const std::string& company,
                           const std::string& phone)
{
    return description + "\nRegards,\n" + name + "\n" + company + "\n" + phone + "\n";
}

namespace {

// The report's files are in use while it is packed: none is its archive.
std::vector<bkit::FileUse> HoldReportFiles(const std::vector<std::string>& files)
{
    std::vector<bkit::FileUse> holds;
    for (const std::string& f : files)
        holds.push_back(bkit::FilesInUse::Enter(f, "input"));
    return holds;
}

} // namespace

std::string ReportTargetInUse(const std::vector<std::string>& files, const std::string& target)
{
    // Not read again, but it has to live until the test below, which is to meet the report's own
    // files too.
    const std::vector<bkit::FileUse> holds = HoldReportFiles(files);
    return platform::AtomicFile::InUse(target);
}

bool PackReport(const std::vector<std::string>& files, const std::string& target, std::vector<std::string>& missing,
                std::string& error)
{
    const std::vector<bkit::FileUse> holds = HoldReportFiles(files);
    platform::AtomicFile out;
    if (!out.Open(target)) {
        // A file in use is named as such: it is no failure to write.
        const std::string refused = platform::AtomicFile::InUse(target);
        error = refused.empty() ? std::string("Save Zip File Error!") : refused;
        return false;
    }
    // The archive writes to the descriptor beneath the stream and starts at its current offset, so
    // nothing may wait in the stream's buffer.
    std::fflush(out.Stream());
    const int fd = fileno(out.Stream());
    ZipArchiveHandle* zip = ZipArchiveCreate(&fd, 0, eZipHandle);
    if (!zip) {
        error = "Save Zip File Error!";
        return false;
    }
    std::uint32_t failure = 0;
    for (const std::string& f : files) {
        const std::uint32_t rc = ZipArchiveAdd(zip, BaseName(f).c_str(), f.c_str(), 0, eZipFileName);
        // An unreadable file does not spoil the report. Of the other errors the first is kept:
        // after a failed write the next adds return kZipPreviousError, which would hide the cause.
        if (rc == kZipOpen || rc == kZipArguments)
            missing.push_back(f);
        else if (rc != 0 && !failure)
            failure = rc;
    }
    const std::uint32_t closed = ZipArchiveClose(zip);
    // The close must come before Commit, as it writes the central directory. Commit runs when both
    // codes are 0; if it then fails, neither code tells why and the text is that of kZipWrite.
    if (failure || closed || !out.Commit()) {
        char text[128];
        ZipArchiveResultText(failure ? failure : closed ? closed : kZipWrite, text, sizeof text);
        error = std::string("Save Zip File Error! (") + text + ")";
        return false;
    }
    return true;
}

bool HasMailClient()
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    const bool shown = (display && *display) || (wayland && *wayland);
    return shown && !FindOnPath("xdg-email").empty();
}

bool SendWithMailClient(const std::string& to, const std::string& cc, const std::string& subject,
                        const std::string& body, const std::string& attachment)
{
    const std::string program = FindOnPath("xdg-email");
    if (program.empty())
        return false;
    std::vector<std::string> args = {"--subject", subject, "--body", body, "--attach", attachment};
    if (!cc.empty()) {
        args.push_back("--cc");
        args.push_back(cc);
    }
    args.push_back(to);
    // Its exit code says whether a mail client took the mail.
    return rules::RunProcess(program, args, std::string()).Succeeded();
}

} // namespace tarkon
