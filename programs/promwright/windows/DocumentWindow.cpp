#include "programs/promwright/windows/DocumentWindow.h"

#include <QCloseEvent>
#include <QMdiArea>

#include "programs/promwright/windows/QEditor.h"
#include "rules/CharFileUtil.h"
#include "widgets/QtText.h"

namespace promwright {

CDocumentWindow::CDocumentWindow(CTextDoc& doc, QMdiArea& workspace, widgets::WidgetHost& host)
    : m_doc(&doc), m_workspace(workspace), m_view(new QEditor(host, this))
{
    setObjectName(QStringLiteral("document"));
    m_view->setObjectName(QStringLiteral("documentText"));
    m_view->BindBuffer(&m_buffer);
    setWidget(m_view);
    setWindowTitle(widgets::PathToQt(doc.GetName()));
    setAttribute(Qt::WA_DeleteOnClose, false);
    doc.SetView(this);
    // The window joins the workspace when it is first shown: until then
    // the workspace holds only the documents the user has viewed.
    hide();
}

CDocumentWindow::~CDocumentWindow()
{
    if (m_doc)
        m_doc->SetView(nullptr);
    // The view is a child, deleted after the buffer member: it lets go of
    // the buffer while the buffer still stands.
    m_view->BindBuffer(nullptr);
}

void CDocumentWindow::Load(const std::string& text)
{
    m_buffer.Clear();
    m_buffer.SetReadOnly(false);
    m_buffer.SetupNew();
    // A line ends at each line feed (a carriage return before it dropped):
    // files written with line feeds alone show their lines too.
    std::string lines;
    lines.reserve(text.size() + text.size() / 32);
    size_t from = 0;
    while (from <= text.size()) {
        size_t end = text.find('\n', from);
        const bool last = end == std::string::npos;
        if (last)
            end = text.size();
        size_t cut = end;
        if (cut > from && text[cut - 1] == '\r')
            --cut;
        lines.append(text, from, cut - from);
        if (last)
            break;
        lines += "\r\n";
        from = end + 1;
    }
    int endLine = 0, endChar = 0;
    m_buffer.RawInsert(nullptr, 0, 0, lines, endLine, endChar);
    m_buffer.SetModified(false);
    m_buffer.SetReadOnly(true);
    m_view->Editor().SetCursorPos({0, 0});
    m_view->viewport()->update();
}

void CDocumentWindow::ShowDocument()
{
    if (!m_doc)
        return;
    for (QMdiSubWindow* w : m_workspace.subWindowList())
        if (w != this && w->isVisible())
            w->hide();
    const CTextDoc::ShowAction action = m_doc->PrepareShow();
    if (action == CTextDoc::ShowAction::Refuse)
        return;
    if (action == CTextDoc::ShowAction::Read) {
        std::string text;
        if (!m_doc->ContentText(text))
            return;
        Load(text);
        if (m_fontSource)
            SetTextFont(m_fontSource());
    }
    if (!mdiArea())
        m_workspace.addSubWindow(this);
    showMaximized();
    m_workspace.setActiveSubWindow(this);
    m_view->setFocus();
}

void CDocumentWindow::SetTextFont(const QFont& font)
{
    m_view->SetBaseFont(font);
}

bool CDocumentWindow::CloseView()
{
    // The text is read-only, so there is never a change to ask about.
    hide();
    emit documentHidden();
    return true;
}

void CDocumentWindow::Reshow()
{
    hide();
    ShowDocument();
}

void CDocumentWindow::ShowAndSelect(const std::string& text, int line, int column)
{
    if (!isMaximized() || !isVisible())
        ShowDocument();
    // Selected only where the text still stands (a reloaded file may differ).
    widgets::TextEditor& editor = m_view->Editor();
    if (line < 0 || line >= editor.GetLineCount() || column < 0)
        return;
    const std::string_view shown = editor.Line(line);
    if (static_cast<size_t>(column) <= shown.size() && shown.substr(static_cast<size_t>(column), text.size()) == text)
        editor.SelectChars(widgets::TextPos{column, line}, static_cast<int>(text.size()));
    m_view->viewport()->update();
}

void CDocumentWindow::PathChanged()
{
    if (!m_doc)
        return;
    setWindowTitle(widgets::PathToQt(m_doc->GetName()));
    // The new file is shown at once; one that cannot be read leaves the
    // workspace rather than stand there with the old file's text.
    if (IsFileReadable(m_doc->GetName().c_str())) {
        ShowDocument();
        return;
    }
    hide();
    if (mdiArea())
        m_workspace.removeSubWindow(this);
}

void CDocumentWindow::DocumentDeleted()
{
    m_doc = nullptr;
    hide();
    if (mdiArea())
        m_workspace.removeSubWindow(this);
    deleteLater();
}

void CDocumentWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    CloseView();
}

} // namespace promwright
