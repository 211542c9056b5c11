#pragma once

#include <map>
#include <string>
#include <vector>

class XcfProject;

namespace tarkon {

struct ShellContext;

// The file a data-file path of a chain file names: a relative path is looked
// up in the chain file's folder first (and then given absolute), else taken
// as given (from the process's folder). An empty or absolute path stays as
// it is.
std::string ResolveDataFile(const std::string& chainFile, const std::string& path);

// Every input file a chain file names for its devices (data, ISC, mask,
// BSDL, PROM, key and I/O vector files, loader devices included), resolved
// as above in place; output paths are left as written.
void ResolveChainDataFiles(XcfProject& project, const std::string& chainFile);

// Every input file the project's devices name, as they stand (resolved or
// not), in the order of the chains and devices.
std::vector<std::string> ChainInputFiles(XcfProject& project);

// Every file a generation from source reads: the source itself (a chain
// file, or the one file a converter reads), each input file the project's
// devices name (as found beside the source and as written, since either may
// be the one read), then `more`. Empty names are left out.
std::vector<std::string> GenerationInputs(const std::string& source, XcfProject* project,
                                          const std::vector<std::string>& more = {});

// "Error:  output file <output> is the input file <input>" for the first of
// inputs that writing output would replace; empty when it replaces none.
std::string OutputOverInputText(const std::string& output, const std::vector<std::string>& inputs);

// The generators' refusal of outputs that would replace one of the inputs,
// shown in a box: true when one was refused. It comes before any question
// about overwriting, so that no answer can replace what the build reads;
// an output the process has in use is refused in the same way.
bool RefuseOutputOverInput(ShellContext& context, const std::vector<std::string>& outputs,
                           const std::vector<std::string>& inputs);

// The chain file and every file its devices name, each resolved as above:
// what a log may not take while the chain is open.
std::vector<std::string> ChainFilesInUse(XcfProject& project, const std::string& chainFile);

// The texts a resolution replaced, by the place of each in the project
// (its chain, device, loader part and field), with the path put there.
struct ResolvedDataFiles {
    struct Text {
        std::string written;  // as the chain file gives it
        std::string resolved; // what the run used
    };
    std::map<std::string, Text> fields;
};

// Resolves as ResolveChainDataFiles does and tells what it replaced, so that
// a run may work on the files found while the project keeps its texts.
ResolvedDataFiles ResolveChainDataFilesForRun(XcfProject& project, const std::string& chainFile);
// Puts the written texts back where a field still holds the path resolved
// for it; a field the run gave another path keeps that one.
void RestoreChainDataFiles(XcfProject& project, const ResolvedDataFiles& resolved);

} // namespace tarkon
