/*
 * Binds the debugger's document to a text buffer, its own or the editor's, and passes the line
 * tests to the shared dialect.
 */
#include "programs/staplstepper/debugger/StaplDocument.h"

#include "programs/staplstepper/debugger/StaplDialect.h"

namespace staplstepper {

// m_own is declared before m_buffer and so is initialised first; swapping them would read the
// pointer too early.
StaplDocument::StaplDocument()
    : m_own(std::make_unique<widgets::CTextBuffer>(&StaplDialect::Instance())), m_buffer(m_own.get())
{
    m_buffer->SetupNew(0);
}

StaplDocument::StaplDocument(widgets::CTextBuffer& buffer) : m_buffer(&buffer) {}

StaplDocument::~StaplDocument() = default;

void StaplDocument::SetText(const std::string& text)
{
    m_buffer->LoadFromText(text);
}

void StaplDocument::SetMark(int line, std::uint32_t mark, bool on)
{
    // A line out of range is ignored.
    if (line >= 0 && line < LineCount())
        m_buffer->SetLineMark(line, mark, on, false);
}

bool StaplDocument::IsStatementLine(std::string_view text)
{
    return StaplDialect::Instance().IsStatementLine(text);
}

bool StaplDocument::IsKeywordLine(std::string_view text)
{
    return StaplDialect::Instance().IsKeywordLine(text);
}

} // namespace staplstepper
