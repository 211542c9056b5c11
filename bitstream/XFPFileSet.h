#pragma once

#include <string>
#include <vector>

#include "platform/system/StopSignals.h"

namespace xfp {

// A set of PROM files written completely or not at all: each writer fills a
// staging file in a private folder; Commit first checks that every target
// can be replaced, then copies the staged files over their targets one at a
// time through AtomicFile (which keeps their modes and links). The folder
// goes with the set.
class FileSet {
public:
    FileSet();
    ~FileSet();
    FileSet(const FileSet&) = delete;
    FileSet& operator=(const FileSet&) = delete;

    // The staging file for target; empty when there is no staging folder.
    std::string Add(const std::string& target);
    // False, with every target as it was, when a target cannot be written
    // or a staged file cannot be read; the text tells which.
    bool Commit();
    const std::string& GetError() const { return m_error; }

private:
    platform::RemovedOnStop m_onStop; // released after the folder is gone
    std::string m_dir;
    std::vector<std::string> m_staged;
    std::vector<std::string> m_targets;
    std::string m_error;
};

} // namespace xfp
