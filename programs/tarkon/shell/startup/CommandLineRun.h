#pragma once

#include <memory>
#include <string>
#include <vector>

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

// The chain file read as the run reads it; null after the report.
struct ChainRead {
    std::unique_ptr<XcfCodec> codec;     // owns a project read from XCF
    std::unique_ptr<XcfProject> legacy; // or one imported from a .dld file
    XcfProject* project = nullptr;
    int code = 0;
    // The project given up by the read; project is then null.
    std::unique_ptr<XcfProject> Release();
    ChainRead();
    ChainRead(ChainRead&&) noexcept;
    ~ChainRead();
};
// A .dld file is imported as the window's Import reads it, into a project
// in the program mode that turbo gives.
ChainRead ReadChainFile(ShellContext& context, const std::string& path, int failureCode, bool turbo = false);
// The chain file and every file its devices read, as a run resolves them;
// the chain file alone when it cannot be read (the run then says why).
// Shows nothing.
std::vector<std::string> RunInputFiles(ShellContext& context, const std::string& chainFile);
// The files the command-line job writes as it names them: for a TKE build
// of a chain with a pass-through SVF device, its pair of files. Shows
// nothing.
std::vector<std::string> RunOutputFiles(ShellContext& context, const CommandLineSettings& settings);

} // namespace tarkon
