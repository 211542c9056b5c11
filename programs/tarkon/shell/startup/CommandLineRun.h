#pragma once

#include <memory>
#include <string>

#include "programs/tarkon/shell/startup/CommandLineSettings.h"

class XcfCodec;
class XcfProject;

namespace tarkon {

struct ShellContext;

// The command-line job: renders the chain file into the output the command
// line asked for, programs the chain on the board when it asked for none,
// or refuses what this version cannot do, and returns the code that becomes
// the exit code. Everything goes through DisplayMessage.
int RunCommandLineJob(ShellContext& context, CommandLineSettings& settings);
// Whether that job programs the chain: a chain file, and no output asked for.
bool IsProgrammingJob(const ShellContext& context, const CommandLineSettings& settings);

// A private folder for the files a run makes besides its output, removed
// with everything in it when the run ends.
class PrivateFolder {
public:
    PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    ~PrivateFolder();

    bool Ok() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// An output file built under a unique name beside its place and renamed
// there only when Commit is called; otherwise removed. An old file of that
// name stays as it was until then.
class PendingOutput {
public:
    explicit PendingOutput(std::string target);
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;
    ~PendingOutput();

    bool Ok() const { return !m_temp.empty(); }
    // Where the builder writes.
    const std::string& Path() const { return m_temp; }
    const std::string& Target() const { return m_target; }
    bool Commit();

private:
    std::string m_target;
    std::string m_temp;
};

// The chain file read as the run reads it; null after the report.
struct ChainRead {
    std::unique_ptr<XcfCodec> codec; // owns the project
    XcfProject* project = nullptr;
    int code = 0;
};
ChainRead ReadChainFile(ShellContext& context, const std::string& path, int failureCode);

} // namespace tarkon
