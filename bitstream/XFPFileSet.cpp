#include "bitstream/XFPFileSet.h"

#include <stdlib.h>

#include <filesystem>

#include "platform/xmlwalker/AtomicFile.h"

namespace xfp {

FileSet::FileSet()
{
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "tarkon-prom.XXXXXX").string();
    if (!ec && ::mkdtemp(pattern.data()) != nullptr) {
        m_dir = pattern;
        m_onStop = platform::RemovedOnStop(m_dir);
    }
}

FileSet::~FileSet()
{
    if (!m_dir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
}

std::string FileSet::Add(const std::string& target)
{
    if (m_dir.empty())
        return {};
    m_targets.push_back(target);
    m_staged.push_back(m_dir + "/" + std::to_string(m_targets.size()));
    return m_staged.back();
}

bool FileSet::Commit()
{
    // Every target is tried before any is replaced; one writer at a time
    // keeps a set of thousands of files within the open-file limit.
    for (const std::string& target : m_targets) {
        platform::AtomicFile probe;
        if (!probe.Open(target)) {
            m_error = target + ": " + probe.GetError();
            return false;
        }
        probe.Discard();
    }
    for (std::size_t i = 0; i < m_targets.size(); ++i) {
        platform::AtomicFile out;
        if (!out.Open(m_targets[i]) || !out.CopyFrom(m_staged[i]) || !out.Commit()) {
            m_error = m_targets[i] + ": " + out.GetError();
            return false;
        }
    }
    return true;
}

} // namespace xfp
