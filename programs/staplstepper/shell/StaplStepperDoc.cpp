/*
 * Keeps a document's text, path, title and hold on its file in step when it is made new, opened or
 * saved. The buffer does the reading and writing. Path, title and hold follow only once that has
 * succeeded, so after a failed open or save they still name the former file.
 */
#include "programs/staplstepper/shell/StaplStepperDoc.h"

#include <filesystem>

#include "programs/staplstepper/debugger/StaplDialect.h"

namespace staplstepper {

CDocTextBuffer::CDocTextBuffer() : widgets::CTextBuffer(&StaplDialect::Instance()) {}

void CDocTextBuffer::OnModifiedChanged(bool modified)
{
    // Listening is optional, and calling an empty std::function would throw.
    if (modifiedChanged)
        modifiedChanged(modified);
}

CStaplStepperDoc::CStaplStepperDoc() = default;

bool CStaplStepperDoc::OnNewDocument(int number)
{
    DeleteContents();
    m_textBuffer.SetupNew(0);
    m_path.clear();
    m_hold.Release();
    // No blank goes before the number: 1 gives "STAPL File1".
    m_title = "STAPL File" + std::to_string(number);
    return true;
}

bool CStaplStepperDoc::OnOpenDocument(const std::string& path, std::string& error)
{
    if (!m_textBuffer.LoadFromFile(path)) {
        error = m_textBuffer.LastError();
        return false;
    }
    m_path = path;
    m_title = std::filesystem::path(path).filename().string();
    m_hold.Show(path);
    return true;
}

bool CStaplStepperDoc::OnSaveDocument(const std::string& path, std::string& error)
{
    if (!m_textBuffer.SaveToFile(path, -1, true, m_hold.Permit())) {
        error = m_textBuffer.LastError();
        return false;
    }
    // After saving a.stp as b.stp, the document belongs to b.stp.
    m_path = path;
    m_title = std::filesystem::path(path).filename().string();
    m_hold.Show(path);
    return true;
}

std::string CStaplStepperDoc::ToggleReadOnly()
{
    if (m_textBuffer.IsReadOnlyMode()) {
        m_textBuffer.SetReadOnly(false);
        return {};
    }
    m_textBuffer.SetReadOnly(true);
    return "Document now read-only!";
}

} // namespace staplstepper
