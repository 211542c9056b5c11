#pragma once

#include <string>

#include "base/FileDoor.h"
#include "platform/filewriter/AtomicFile.h"

namespace stepper {

// The file a document window shows, in use for as long as the document is
// open: no other writer of the process may replace it (another window's
// Save As, a log, a run's output), and the document's own Save may.
class DocumentHold {
public:
    // The document now shows path (empty: none).
    void Show(const std::string& path)
    {
        if (path.empty())
            m_use.Release();
        else
            m_use = bkit::FilesInUse::Enter(path, "document");
    }
    void Release() { m_use.Release(); }
    // What a save of this document may replace: its own file.
    bkit::WritePermit Permit() const { return bkit::WritePermit::Replacing(m_use); }
    // Why this document may not be saved as path (another window's
    // document, a settings file, a log ...); empty when it may.
    std::string RefusalFor(const std::string& path) const { return platform::AtomicFile::InUse(path, Permit()); }

private:
    bkit::FileUse m_use;
};

} // namespace stepper
