#pragma once

#include <initializer_list>
#include <memory>
#include <string>

class XcfProject;

namespace tarkon {
struct ShellContext;
}

// What the generator dialogs share around the chain file of their source
// field: reading it, the mixed-chain note, dropping what a project copy's
// builds left named, and the output names proposed from a source name.
namespace svfgen {

// Reads the chain file of a source field. The name must hold ".xcf" in any
// case. Null after "XCF Source File is not valid" (a box) when it does not
// or the file cannot be read.
std::unique_ptr<XcfProject> ReadSourceChain(tarkon::ShellContext& context, const std::string& path);
// The first ZEV chain of the project, told once in a box ("\n" ended; the
// Browse road has its own wording). True when there was one.
bool WarnMixedChain(tarkon::ShellContext& context, const XcfProject& project, bool browse);
// Every device (and a flash programmer's CPLD device) loses its fuse data
// and the algorithm files its builds left named, which are removed.
void DropCachedFiles(XcfProject* project);

// Whether the name holds the extension in any case (".xcf" in "A.XCF").
bool HasExtension(const std::string& path, const std::string& extension);
// The name of path (after its last '/') cut before its last '.', when that
// extension is one of `known` (any case; all when none given), then the new
// extension; the folder and the name keep the case they were typed in.
std::string ReplaceExtension(const std::string& path, const std::string& extension,
                             std::initializer_list<const char*> known = {});

// Frees the cable the settings name ("Port and Cable Setting"/"Cable",
// empty "BRENVOK") for an outside program that drives it: an open USB
// cable is closed, any other the parallel-port driver released.
void FreeCableForProgram(tarkon::ShellContext& context);
// Starts a stepper program beside tarkon ("svfstepper", "staplstepper") on
// file (none when empty) without waiting, the cable freed first. A missing
// program is reported ("\r\nError running \r\n%s." with a file,
// "\r\nError loading \r\n%s." without) and not started. 0 when it started.
int StartStepper(tarkon::ShellContext& context, const std::string& program, const std::string& file);

} // namespace svfgen
