/*
 * Gives the SVF builders their common ground: tolerant text comparison, file checks, database
 * lookups, template search, and the wording of failures. Files are opened and removed through bkit
 * calls. Template search is the one part with state of its own: answers live in a process-wide
 * table guarded by a mutex and are trusted while the stamps of the listed folders still match.
 * WriteCrlf and ReadLine are counterparts, one putting "\r\n" at line ends and the other taking
 * line ends off.
 */
#include "programs/tarkon/svf/SvfSupport.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "base/ErrorHandler.h"
#include "base/FileDoor.h"
#include "base/SameFile.h"
#include "base/FileStamp.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/Package.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"
#include "programs/tarkon/shell/data/FileFinder.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/OperationRules.h"

namespace svfgen {

// A null text equals nothing, not even an empty b. The sizes are compared first, so a mere prefix
// cannot match and b needs no terminating zero.
bool EqualNoCase(const char* a, std::string_view b)
{
    return a != nullptr && std::string_view(a).size() == b.size() && strncasecmp(a, b.data(), b.size()) == 0;
}

std::string Trim(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// stat follows links, so a link to a regular file counts as one. A directory, an empty path or a
// path that cannot be examined gives false.
bool FileExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A dot counts as the start of an extension just when it lies after the last slash: "dir.bit/data"
// has its dot before the slash, so the extension is empty and the result Jedec, while
// "dir/TOP.BIT" becomes ".bit" and gives Bit.
DataKind KindOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : path.substr(dot);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".isc")
        return DataKind::Isc;
    if (ext == ".bit")
        return DataKind::Bit;
    if (ext == ".rbt" || ext == ".msk")
        return DataKind::Rbt;
    return DataKind::Jedec;
}

bool ReadsIntoUnwrittenFile(const char* operation, const std::string& dataFile)
{
    return IsReadandSaveInst(operation) && !FileExists(dataFile);
}

void RemoveFile(const std::string& path)
{
    if (!path.empty())
        bkit::RemoveFile(path, {});
}

std::FILE* OpenForWriting(const std::string& path, const char* mode)
{
    return bkit::OpenForWriting(path, mode, {});
}

bool RefuseOutputs(tarkon::ShellContext& context, const std::vector<std::string>& outputs,
                   const std::vector<std::string>& inputs)
{
    return tarkon::RefuseOutputOverInput(context, outputs, inputs);
}

// Returns true after showing the box, so the caller has to stop on true without reporting again;
// false means the two names lead to different targets.
bool RefuseAlikePair(tarkon::ShellContext& context, const std::string& algo, const std::string& data)
{
    if (!bkit::IsSameTarget(algo, data))
        return false;
    DisplayMessageBox(context, "Error:  " + bkit::SameFileText("data", data, "algo", algo) + "\r\n");
    return true;
}

void ReportBuildFailed(tarkon::ShellContext& context, const char* kind, const std::string& reason)
{
    // A stopped build's result is the stop, which the run reports.
    if (tarkon::RunStopped())
        return;
    const std::string k = Str(kind);
    const std::string why = reason.empty() ? std::string() : reason + "\r\n";
    DisplayMessageBox(context, "Build " + k + " File Operation Failed.\n" + why);
    DisplayMessage(context, "\r\n\t\tBuild " + k + " File Operation Failed.\r\n" + why);
}

// A null device or an absent device list gives null, so callers test just the result.
DeviceInfo* FindRecord(tarkon::ShellContext& context, const XcfChainDev* device)
{
    if (device == nullptr || !context.g_pDeviceList)
        return nullptr;
    return context.g_pDeviceList->GetDeviceWithCodeName(device->GetName());
}

// The device must not be null, but the record may be. A "Pelmor" record with no matching package
// gives an empty stem, and "a.b.jdf" gives "a.b". Devices of the same kind share a stem, so a
// caller that makes files from it has to add something unique, as BuildTurboProject does with the
// device index.
std::string DeviceFileStem(const XcfChainDev* device, DeviceInfo* record)
{
    std::string stem = Str(device->GetName());
    if (record != nullptr && Equal(record->GetVendor(), "Pelmor")) {
        Package* package = record->GetDevicePackage()->GetPackage(Str(device->GetPackage()));
        const std::string jdf = package != nullptr ? Str(package->GetJDF()) : "";
        const std::size_t dot = jdf.rfind('.');
        stem = dot == std::string::npos ? jdf : jdf.substr(0, dot);
    }
    return stem;
}

namespace {

// What the database's folder tree gave for each name, kept while none of its
// folders changed (a file added, removed or renamed changes its folder's
// stamp), so that a build of many devices lists the tree once.
struct TemplateLookups {
    std::mutex lock;
    std::string root;
    std::vector<std::pair<std::string, bkit::FileStamp>> folders;
    std::map<std::string, std::string> found;

    bool Unchanged() const
    {
        for (const auto& [folder, stamp] : folders)
            if (!stamp.Same(bkit::FileStamp::Of(folder)))
                return false;
        // An empty list counts as changed, which makes the first lookup, and one after an
        // unsettled listing, go to the disk.
        return !folders.empty();
    }
};

TemplateLookups& Lookups()
{
    static TemplateLookups* lookups = new TemplateLookups; // used until the process ends
    return *lookups;
}

} // namespace

// The lock is held through the whole search, so a second thread asking at the same time waits and
// can then use the stored answer.
std::string FindTemplate(tarkon::ShellContext& context, const std::string& name)
{
    if (name.empty())
        return {};
    TemplateLookups& kept = Lookups();
    std::lock_guard<std::mutex> hold(kept.lock);
    // Another database folder or one changed stamp drops every answer, because a new file could
    // change the result for names already looked up.
    if (kept.root != context.g_strDatabaseDir || !kept.Unchanged()) {
        kept.root.clear();
        kept.folders.clear();
        kept.found.clear();
    } else if (auto it = kept.found.find(name); it != kept.found.end()) {
        return it->second;
    }
    CFileFinder finder;
    finder.ClearFolders();
    finder.ClearFiles();
    finder.Recursive() = true;
    if (!finder.SetFolder(context.g_strDatabaseDir))
        return {};
    // Stamped before the listing: a change during it shows at the next look.
    std::vector<std::pair<std::string, bkit::FileStamp>> stamps;
    bool settled = true;
    for (const std::string& folder : finder.GetFolders()) {
        stamps.emplace_back(folder, bkit::FileStamp::Of(folder));
        // One unsettled stamp keeps this answer out of the table, so the next call for the name
        // searches again.
        settled = settled && stamps.back().second.Settled();
    }
    if (!finder.FindFiles(name, true))
        return {};
    const std::vector<CFoundFile>& files = finder.GetFiles();
    std::string path = files.empty() ? std::string() : files.back().name;
    if (settled) {
        // Stamps already kept are left as they are when a further name is added. They are older
        // than this listing, so a change made since then still shows as a difference.
        if (kept.folders.empty()) {
            kept.root = context.g_strDatabaseDir;
            kept.folders = std::move(stamps);
        }
        // An empty path from a search that succeeded is stored too, which spares a repeated search
        // for a name that has no file.
        kept.found[name] = path;
    }
    return path;
}

// A "Capture" device in a chain with a dynamic device gives "SAMPLE [SEQUENTIAL]" when sequential
// forms are wanted. "Dynamic IO" ignores chainHasDynamic, since the device itself is the dynamic
// one. A null or other state falls through to PRELOAD.
std::string BoundaryScanKeyword(const XcfChainDev* device, bool sequentialForms, bool chainHasDynamic)
{
    const char* state = device->GetDeviceOption()->GetIOState(0);
    const std::string suffix = sequentialForms && chainHasDynamic ? " [SEQUENTIAL]" : "";
    if (Equal(state, "Leave Alone") || Equal(state, "Capture"))
        return "SAMPLE" + suffix;
    if (Equal(state, "Dynamic IO"))
        return sequentialForms ? "DYNAMIC [SEQUENTIAL]" : "DYNAMIC";
    return "PRELOAD" + suffix;
}

void ReportProcessorErrors(tarkon::ShellContext& context, ErrorHandler* errors)
{
    if (tarkon::RunStopped())
        return;
    // A null handler counts as zero errors; the final DisplayMessage then still runs, with an
    // empty text.
    const int count = errors != nullptr ? errors->GetNumberOfErrorOccured() : 0;
    std::string last;
    for (int i = 0; i < count; ++i) {
        std::string text;
        for (const char* p = Str(errors->GetErrorOccured(i)); *p != '\0'; ++p) {
            if (*p == '\t')
                text += ' ';
            else if (*p == '\n')
                text += "\r\n";
            else
                text += *p;
        }
        if (i + 1 < count)
            WriteLogMessage(context, text);
        else
            last = text;
    }
    DisplayMessage(context, last);
}

} // namespace svfgen

namespace svfgen {

// "a\nb\r\nc" is written as "a\r\nb\r\nc": an existing "\r" is not doubled and an unfinished last
// line gets no ending. True means the stream took all bytes; buffered data can still fail at
// fclose, which the caller must check.
bool WriteCrlf(std::FILE* file, std::string_view text)
{
    std::string out;
    // The extra sixteenth holds the added "\r" characters when lines average 16 characters or more
    // (1600 characters reserve 1700); shorter lines just make the string grow.
    out.reserve(text.size() + text.size() / 16);
    // A line at a time: lines of frame bits are long.
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            out.append(text.substr(start));
            break;
        }
        out.append(text.substr(start, end - start));
        // Testing end == 0 first keeps text[end - 1] from reading before the start when the text
        // begins with "\n".
        if (end == 0 || text[end - 1] != '\r')
            out += '\r';
        out += '\n';
        start = end + 1;
    }
    return std::fwrite(out.data(), 1, out.size(), file) == out.size();
}

bool ReadLine(std::FILE* file, std::string& line)
{
    // One buffer per thread, grown by getline to the longest line seen.
    struct Buffer {
        char* data = nullptr;
        std::size_t size = 0;
        // getline allocates with malloc, so free is the matching release, run when the thread
        // ends.
        ~Buffer() { std::free(data); }
    };
    thread_local Buffer buffer;
    const ssize_t n = ::getline(&buffer.data, &buffer.size, file);
    // getline gives -1 for a read error as well as for the end of the file; a caller that must
    // tell them apart needs ferror.
    if (n < 0) {
        line.clear();
        return false;
    }
    std::size_t length = static_cast<std::size_t>(n);
    // One "\n" and then one "\r" are taken off: "abc\r\n" goes from 5 to 3 characters. The length
    // comes from getline, so zero bytes inside a line are kept.
    if (length > 0 && buffer.data[length - 1] == '\n')
        --length;
    if (length > 0 && buffer.data[length - 1] == '\r')
        --length;
    line.assign(buffer.data, length);
    return true;
}

} // namespace svfgen
