#include "bitstream/XFPFileSet.h"

#include "platform/filewriter/AtomicFileSet.h"

namespace xfp {

FileSet::FileSet()
{
    if (!m_dir.Path().empty())
        m_onStop = platform::RemovedOnStop(m_dir.Path());
}

FileSet::~FileSet() = default;

std::string FileSet::Add(const std::string& target)
{
    if (m_dir.Path().empty())
        return {};
    m_targets.push_back(target);
    m_staged.push_back(m_dir.Path() + "/" + std::to_string(m_targets.size()));
    return m_staged.back();
}

bool FileSet::Commit()
{
    // One file open at a time keeps a set of thousands of files within the
    // open-file limit; they go in place together or not at all.
    platform::AtomicFileSet set;
    for (std::size_t i = 0; i < m_targets.size(); ++i) {
        if (!set.Open(m_targets[i]) || !set.CopyFrom(m_staged[i]) || !set.FinishLast()) {
            m_error = m_targets[i] + ": " + set.GetError();
            return false;
        }
    }
    if (!set.Commit()) {
        const std::size_t failed = set.GetFailedIndex();
        m_error = (failed < m_targets.size() ? m_targets[failed] + ": " : std::string()) + set.GetError();
        return false;
    }
    return true;
}

} // namespace xfp
