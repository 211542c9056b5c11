#pragma once

#include <memory>
#include <string>

#include "base/FileDoor.h"

class XcfChainDev;
class XcfProject;

namespace tarkon {
struct ShellContext;
}

namespace chainview {

// What reading an XCF chain file gave: the project, or why there is none.
struct XcfFileRead {
    std::unique_ptr<XcfProject> project;
    bool opened = false; // false: the file could not be opened as XCF
    std::string errors;  // the reader's error texts, each followed by "\n"
};

// Reads an XCF chain file against the DTDs of the program folder.
XcfFileRead ReadXcfFile(tarkon::ShellContext& context, const std::string& path);
// Writes the project as an XCF file; negative on failure, errors then holds
// the writer's error texts.
int WriteXcfFile(tarkon::ShellContext& context, XcfProject* project, const std::string& path, std::string& errors,
                 const bkit::WritePermit& permit = {});
// Writes the project as a legacy DLD chain text; false when the file could
// not be written (the old file is kept).
bool WriteDldFile(const XcfProject& project, const std::string& path, const bkit::WritePermit& permit = {});
// What an import that failed says, the window's and the command line's.
std::string ImportFailureText(const std::string& path);
// What a chain file that could not be opened says, whole for any path.
std::string OpenFailureText(const std::string& path);

// The grid's lines under a flash programmer, from its loader, added to its
// name list: the CPLD or FPGA device, each flash, each target FPGA.
void RebuildNameList(XcfChainDev* device);

} // namespace chainview
