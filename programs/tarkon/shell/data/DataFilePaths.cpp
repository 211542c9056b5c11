#include "programs/tarkon/shell/data/DataFilePaths.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

#include "chain/XcfFileFields.h"
#include "chain/XcfProject.h"
#include "base/SameFile.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

namespace tarkon {

std::string ResolveDataFile(const std::string& chainFile, const std::string& path)
{
    namespace fs = std::filesystem;
    const fs::path given(path);
    if (path.empty() || given.is_absolute())
        return path;
    const fs::path folder = fs::path(chainFile).parent_path();
    if (folder.empty())
        return path;
    // Found beside the chain file: absolute, so that resolving it again (or
    // from another folder) names the same file.
    std::error_code ec;
    const fs::path beside = fs::absolute(folder / given, ec).lexically_normal();
    return !ec && fs::exists(beside, ec) ? beside.string() : path;
}

namespace {

std::string TextOf(const char* text) { return text != nullptr ? text : ""; }

} // namespace

std::vector<std::string> ChainInputFiles(XcfProject& project) { return chain::FileFieldTexts(project); }

std::vector<std::string> GenerationInputs(const std::string& source, XcfProject* project,
                                          const std::vector<std::string>& more)
{
    std::vector<std::string> files;
    const auto add = [&files](const std::string& path) {
        if (!path.empty() && std::find(files.begin(), files.end(), path) == files.end())
            files.push_back(path);
    };
    add(source);
    if (project != nullptr) {
        for (const std::string& path : ChainInputFiles(*project)) {
            add(ResolveDataFile(source, path));
            add(path);
        }
    }
    for (const std::string& path : more)
        add(path);
    return files;
}

std::string OutputOverInputText(const std::string& output, const std::vector<std::string>& inputs)
{
    const std::string* input = bkit::InputReplacedBy(output, inputs);
    return input ? "Error:  " + bkit::OutputIsInputText(output, *input) : std::string();
}

bool RefuseOutputOverInput(ShellContext& context, const std::vector<std::string>& outputs,
                           const std::vector<std::string>& inputs)
{
    for (const std::string& output : outputs) {
        if (const std::string text = OutputOverInputText(output, inputs); !text.empty()) {
            DisplayMessageBox(context, text + "\r\n");
            return true;
        }
    }
    // A file the process has in use (the suite's settings and logs, a chain
    // a window holds) is refused here too: some outputs are written by a
    // program started for it, which knows none of this process's files.
    for (const std::string& output : outputs) {
        if (output.empty())
            continue;
        if (const std::string text = platform::AtomicFile::InUse(output); !text.empty()) {
            DisplayMessageBox(context, "Error:  " + text + "\r\n");
            return true;
        }
    }
    return false;
}

std::vector<std::string> ChainFilesInUse(XcfProject& project, const std::string& chainFile)
{
    std::vector<std::string> files = {chainFile};
    for (const std::string& file : ChainInputFiles(project))
        files.push_back(ResolveDataFile(chainFile, file));
    return files;
}

void ResolveChainDataFiles(XcfProject& project, const std::string& chainFile)
{
    ResolveChainDataFilesForRun(project, chainFile);
}

ResolvedDataFiles ResolveChainDataFilesForRun(XcfProject& project, const std::string& chainFile)
{
    ResolvedDataFiles out;
    chain::VisitFileFields(project, [&](const std::string& place, const char* text, const std::function<void(const char*)>& set) {
        const std::string path = TextOf(text);
        const std::string resolved = ResolveDataFile(chainFile, path);
        if (resolved == path)
            return;
        set(resolved.c_str());
        out.fields[place] = {path, resolved};
    });
    return out;
}

void RestoreChainDataFiles(XcfProject& project, const ResolvedDataFiles& resolved)
{
    if (resolved.fields.empty())
        return;
    chain::VisitFileFields(project, [&](const std::string& place, const char* text, const std::function<void(const char*)>& set) {
        const auto found = resolved.fields.find(place);
        if (found != resolved.fields.end() && TextOf(text) == found->second.resolved)
            set(found->second.written.c_str());
    });
}

} // namespace tarkon
