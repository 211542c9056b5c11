#pragma once

#include <string>
#include <vector>

#include "base/PrivateTempDir.h"
#include "platform/system/StopSignals.h"

namespace xfp {

// A set of PROM files written completely or not at all: each writer fills a
// staging file in a private folder; Commit copies the staged files into an
// AtomicFileSet (which keeps their modes and links and refuses a file in
// use), so that every target is replaced or none. The folder goes with the
// set.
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
    bkit::PrivateTempDir m_dir{"tarkon-prom"};
    std::vector<std::string> m_staged;
    std::vector<std::string> m_targets;
    std::string m_error;
};

} // namespace xfp
