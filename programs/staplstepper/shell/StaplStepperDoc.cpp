#include "programs/staplstepper/shell/StaplStepperDoc.h"

#include <filesystem>

#include "programs/staplstepper/debugger/StaplDialect.h"

namespace staplstepper {

CDocTextBuffer::CDocTextBuffer() : widgets::CTextBuffer(&StaplDialect::Instance()) {}

void CDocTextBuffer::OnModifiedChanged(bool modified)
{
    if (modifiedChanged)
        modifiedChanged(modified);
}

CStaplStepperDoc::CStaplStepperDoc() = default;

bool CStaplStepperDoc::OnNewDocument(int number)
{
    DeleteContents();
    m_textBuffer.SetupNew(0);
    m_path.clear();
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
    return true;
}

bool CStaplStepperDoc::OnSaveDocument(const std::string& path, std::string& error)
{
    if (!m_textBuffer.SaveToFile(path, -1, true)) {
        error = m_textBuffer.LastError();
        return false;
    }
    m_path = path;
    m_title = std::filesystem::path(path).filename().string();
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
