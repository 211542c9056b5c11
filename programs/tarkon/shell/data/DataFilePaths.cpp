#include "programs/tarkon/shell/data/DataFilePaths.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGADevice.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashChain.h"
#include "chain/XcfFlashDevice.h"
#include "chain/XcfProject.h"
#include "base/SameFile.h"
#include "platform/xmlwalker/AtomicFile.h"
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

// Called for every input file field of a project: its place, its text and
// how to set it.
using FieldVisit =
    std::function<void(const std::string& place, const char* text, const std::function<void(const char*)>& set)>;

void VisitDevice(const std::string& place, XcfChainDev* device, const FieldVisit& visit)
{
    if (device == nullptr)
        return;
    visit(place + "/file", device->GetFile(), [&](const char* p) { device->SetFile(p); });
    visit(place + "/isc", device->GetISCDataFile(), [&](const char* p) { device->SetISCDataFilename(p); });
    visit(place + "/mask", device->GetMaskFile(), [&](const char* p) { device->SetMaskFile(p); });
    visit(place + "/bsdl", device->GetBSDLFile(), [&](const char* p) { device->SetBSDLFilename(p); });
    XcfDevOption* option = device->GetDeviceOption();
    visit(place + "/option-bsdl", option->GetBSDLFile(), [&](const char* p) { option->SetBSDLFile(p); });
    for (int i = 0; i < option->GetVectorFileCount(); ++i)
        visit(place + "/vectors" + std::to_string(i), option->GetIOVectorFile(i),
              [&](const char* p) { option->SetIOVectorFile(i, p); });
    if (USFOption* usf = option->GetUSFOption())
        visit(place + "/usf", usf->GetUSFFile(), [&](const char* p) { usf->SetUSFFile(p); });
    if (SecurityOption* security = option->GetSecurityOption())
        visit(place + "/bek", security->GetBEKFileName(), [&](const char* p) { security->SetBEKFileName(p); });

    XcfFPGALoader* loader = device->GetFPGALoader();
    if (loader == nullptr)
        return;
    VisitDevice(place + "/cpld", loader->GetCPLDDeviceInfo(), visit);
    VisitDevice(place + "/flash", loader->GetFlashDeviceInfo(), visit);
    if (XcfFlashChain* flashes = loader->GetFlashChainInfo())
        for (int i = 0; i < flashes->GetDeviceCount(); ++i)
            VisitDevice(place + "/flash" + std::to_string(i), flashes->GetDevice(i), visit);
    VisitDevice(place + "/fpga", loader->GetFPGADeviceInfo(), visit);
}

void VisitProject(XcfProject& project, const FieldVisit& visit)
{
    for (int c = 0; c < project.GetChainCount(); ++c) {
        XcfChain* chain = project.GetChain(c);
        for (int d = 0; chain != nullptr && d < chain->GetDeviceCount(); ++d)
            VisitDevice(std::to_string(c) + "/" + std::to_string(d), chain->GetDevice(d), visit);
    }
}

std::string TextOf(const char* text) { return text != nullptr ? text : ""; }

} // namespace

std::vector<std::string> ChainInputFiles(XcfProject& project)
{
    std::vector<std::string> files;
    VisitProject(project, [&](const std::string&, const char* text, const std::function<void(const char*)>&) {
        if (const std::string path = TextOf(text); !path.empty())
            files.push_back(path);
    });
    return files;
}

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
    VisitProject(project, [&](const std::string& place, const char* text, const std::function<void(const char*)>& set) {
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
    VisitProject(project, [&](const std::string& place, const char* text, const std::function<void(const char*)>& set) {
        const auto found = resolved.fields.find(place);
        if (found != resolved.fields.end() && TextOf(text) == found->second.resolved)
            set(found->second.written.c_str());
    });
}

} // namespace tarkon
