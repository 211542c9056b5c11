#pragma once

#include <string>
#include <vector>

#include "base/FileDoor.h"

class XcfProject;
class XcfChainDev;

namespace tarkon {

// A file a chain names, with the words a refusal gives it ("U3 data",
// "U3 BSDL", "key"); output: a run writes it (a read-back's target).
struct ChainFile {
    std::string path;
    std::string role;
    bool output = false;
};

// The device as a refusal names it: its board reference ("U3"), else "U"
// and its place in the chain.
std::string DeviceRef(const XcfChainDev& device);

// Every file the project's devices name, in the order of the devices: each
// input once, and each read-back's target once for each device that writes
// it, so that two read-backs into one file meet each other, and a device
// that reads a read-back's target meets it whichever comes first.
std::vector<ChainFile> ChainFileRoles(XcfProject& project);

// The files an open or running chain has in use in the process's record:
// the chain file itself, each file its devices read and each read-back
// target. Entering again replaces what was entered.
class ChainFileHolds {
public:
    void Enter(XcfProject* project, const std::string& chainFile);
    void Clear();

    // The first read-back target that may not be written ("output file X
    // is the <role> file Y"): one that the chain reads, that another
    // read-back writes, or that is in use otherwise; empty when all are free.
    std::string OutputRefusal() const;
    // What a save of the chain file may replace: the chain file itself.
    bkit::WritePermit ChainPermit() const;
    // What a writer of a device's file may replace when target is one the
    // chain's devices name as their data file or read-back target.
    bkit::WritePermit DeviceFilePermit(const std::string& target) const;
    // What a run may replace: every read-back target, once OutputRefusal
    // found none of them in use otherwise.
    bkit::WritePermit OutputsPermit() const;

private:
    struct Hold {
        ChainFile file;
        bkit::FileUse use;
    };
    bkit::FileUse m_chain;
    std::vector<Hold> m_files;
};

} // namespace tarkon
