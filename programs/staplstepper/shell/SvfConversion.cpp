#include "programs/staplstepper/shell/SvfConversion.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/FileDoor.h"
#include "rules/ConverterRunner.h"

namespace staplstepper {

namespace fs = std::filesystem;

namespace {

bool Executable(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string FindSvfConverter(const std::string& programDirectory)
{
    const std::string beside = programDirectory + "/svf2stp";
    if (Executable(beside))
        return beside;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t colon = dirs.find(':', start);
        const std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!dir.empty() && dir[0] == '/' && Executable(dir + "/svf2stp"))
            return dir + "/svf2stp";
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return {};
}

std::string ProposedStaplName(const std::string& svfPath)
{
    if (svfPath.empty())
        return {};
    // Cut before the first ".svf" of the path in any case, and propose the
    // name in lower case. Only the file name is lowered: the folders are
    // the user's, and on this system a lowered folder is another folder.
    std::string lowered = svfPath;
    for (char& ch : lowered)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::string proposed = svfPath.substr(0, lowered.find(".svf"));
    const std::size_t slash = proposed.rfind('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    for (std::size_t i = name; i < proposed.size(); ++i)
        proposed[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(proposed[i])));
    return proposed + ".stp";
}

std::string CheckSvfConversion(const SvfConversion& c)
{
    if (c.source.empty())
        return "Please enter the source SVF Filename.\r\n";
    if (!std::ifstream(c.source, std::ios::binary))
        return "Error openning " + c.source;
    if (c.output.empty())
        return "Please enter the output STP Filename.\r\n";
    // The converter is another process: a file this one has in use (an
    // open document, the settings, a log) is refused here, before it runs.
    if (const std::string refused = bkit::FilesInUse::Check(c.output); !refused.empty())
        return refused + ".\r\n";
    // The output must be one the converter can write: an existing file that
    // may be written, or a new one in a folder that may be.
    std::error_code ec;
    const fs::path out(c.output);
    const fs::path folder = out.has_parent_path() ? out.parent_path() : fs::path(".");
    const bool writable = fs::exists(out, ec) ? ::access(c.output.c_str(), W_OK) == 0 && !fs::is_directory(out, ec)
                                              : ::access(folder.c_str(), W_OK | X_OK) == 0;
    if (!writable)
        return "Error openning " + c.output;
    if (c.tool.empty() || !Executable(c.tool))
        return "Error running " + (c.tool.empty() ? std::string("svf2stp") : c.tool);
    return {};
}

std::vector<std::string> SvfConverterArguments(const SvfConversion& c)
{
    std::vector<std::string> args = {"-if", c.source, "-of", c.output};
    if (c.comments)
        args.push_back("-comment");
    return args;
}

std::string RunSvfConversion(const SvfConversion& c, const std::string& workDir, bool* succeeded)
{
    // The converter runs in the program directory: the names are the user's.
    SvfConversion absolute = c;
    std::error_code ec;
    absolute.source = fs::absolute(c.source, ec).string();
    absolute.output = fs::absolute(c.output, ec).string();
    // The converter replaces the output only when it succeeds, so a failed
    // run keeps an older conversion whole; the caller opens nothing then.
    const rules::ProcessResult result = rules::RunProcess(c.tool, SvfConverterArguments(absolute), workDir);
    if (succeeded != nullptr)
        *succeeded = result.Succeeded();
    return "Build STP file " + c.output + (result.Succeeded() ? " is successful.\r\n" : " is unsuccessful.\r\n");
}

} // namespace staplstepper
