#pragma once

#include <string>

class XcfProject;

namespace tarkon {

// The file a data-file path of a chain file names: a relative path is looked
// up in the chain file's folder first (and then given absolute), else taken
// as given (from the process's folder). An empty or absolute path stays as
// it is.
std::string ResolveDataFile(const std::string& chainFile, const std::string& path);

// Every input file a chain file names for its devices (data, ISC, mask,
// BSDL, PROM, key and I/O vector files, loader devices included), resolved
// as above in place; output paths are left as written.
void ResolveChainDataFiles(XcfProject& project, const std::string& chainFile);

} // namespace tarkon
