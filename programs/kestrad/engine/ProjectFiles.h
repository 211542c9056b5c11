#pragma once

#include <string>
#include <vector>

class XcfProject;
class XcfChainDev;

namespace kestrad {

// A file the project names, with the words a refusal gives it ("U3 data",
// "U3 BSDL", "key"); output: the run writes it (a read-back's target).
struct ProjectFile {
    std::string path;
    std::string role;
    bool output = false;
};

// The device as a refusal names it: its board reference ("U3"), else "U"
// and its place in the chain.
std::string DeviceRef(const XcfChainDev& device);

// Every file the project's devices name, each once, in the order of the
// devices: what the project holds in use while it is open or run.
std::vector<ProjectFile> ProjectFiles(XcfProject& project);

} // namespace kestrad
