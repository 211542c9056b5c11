/*
 * Adds data-file behaviour to the general editing view: its own colours, lines painted by their
 * flags, and commands that step between error lines or toggle the margin. A view shares ownership
 * of its document, and several views can edit the same buffer. The frame asks IsCommandEnabled and
 * calls OnCommand; ids not handled here go on to CEditView.
 */
#include "programs/editor/windows/EditorView.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontInfo>

#include "programs/editor/DataFileDialect.h"
#include "programs/editor/EditorCommands.h"
#include "programs/editor/EditorDoc.h"
#include "programs/editor/EditorStart.h"

namespace editor {

namespace {

namespace t = widgets::textcmd;

// The breakpoint ids and the program's own error ids mean the same here, so both pairs are caught
// before CEditView sees them.
bool IsErrorCommand(int id)
{
    return id == t::kNextBreakpoint || id == t::kPrevBreakpoint || id == static_cast<int>(cmd::kNextError) ||
           id == static_cast<int>(cmd::kPrevError);
}

} // namespace

CTView::CTView(std::shared_ptr<CTDoc> document, widgets::WidgetHost& host, QWidget* parent)
    : widgets::CEditView(host, kProfilePrefix, parent), m_document(std::move(document))
{
    setObjectName(QStringLiteral("editor"));
    // Courier where the system has it, else its own fixed-pitch font: every
    // column must be one character wide.
    QFont font(QStringLiteral("Courier"));
    // The system may substitute another font for Courier, so the family really found is tested,
    // not the one asked for.
    const QFontInfo info(font);
    SetBaseFont(info.family().startsWith(QStringLiteral("Courier")) && info.fixedPitch()
                    ? font
                    : QFontDatabase::systemFont(QFontDatabase::FixedFont));
    BindBuffer(nullptr);
}

// m_document is released before the base class is destroyed, which may free the buffer with its
// last holder, so the editor lets go of it first. Signals are blocked so that unbinding does not
// call back into the frame.
CTView::~CTView()
{
    blockSignals(true);
    Editor().BindBuffer(nullptr);
}

widgets::CTextBuffer* CTView::FindOwnBuffer()
{
    return &m_document->Buffer();
}

QColor CTView::ColorOfIndex(int index) const
{
    switch (index) {
    case 4: return QColor(128, 0, 0);
    case 10: return QColor(255, 0, 0);
    case 11: return QColor(128, 0, 0);
    case 17: return QColor(0, 128, 0);
    default: return widgets::CTextView::ColorOfIndex(index);
    }
}

// The first matching flag wins: a line with both kBreakpointMark and kErrorLine is teal, not red.
// On false, text has been set but background has not.
bool CTView::LineColorsOf(int line, QColor& background, QColor& text) const
{
    const std::uint32_t flags = Editor().GetLineFlags(line);
    text = QColor(255, 255, 255);
    if (flags & widgets::kBreakpointMark)
        background = QColor(0, 128, 128);
    else if (flags & kErrorLine)
        background = QColor(255, 0, 0);
    else if (flags & kOliveMark)
        background = QColor(128, 128, 0);
    else
        return false;
    return true;
}

void CTView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
}

bool CTView::HasErrorLines() const
{
    const widgets::CTextBuffer* buffer = Editor().Buffer();
    return buffer && buffer->FirstLineWithMark(kErrorLine) >= 0;
}

bool CTView::GoToErrorLine(bool forward)
{
    widgets::CTextBuffer* buffer = Editor().Buffer();
    if (!buffer)
        return false;
    const int from = Editor().GetCursorPos().line;
    const int line = forward ? FindNextErrorLine(*buffer, from) : FindPrevErrorLine(*buffer, from);
    if (line < 0)
        return false;
    Editor().PlaceCursor(widgets::TextPos{0, line});
    // The frame is connected to this signal and refreshes its commands and status panes.
    emit stateChanged();
    return true;
}

bool CTView::OnCommand(int id)
{
    if (IsErrorCommand(id)) {
        GoToErrorLine(id == t::kNextBreakpoint || id == static_cast<int>(cmd::kNextError));
        return true;
    }
    if (id == static_cast<int>(cmd::kLineNumber)) {
        ShowMargin(!MarginShown());
        return true;
    }
    return widgets::CEditView::OnCommand(id);
}

bool CTView::IsCommandEnabled(int id) const
{
    if (IsErrorCommand(id))
        return HasErrorLines();
    if (id == static_cast<int>(cmd::kLineNumber))
        return true;
    return widgets::CEditView::IsCommandEnabled(id);
}

bool CTView::HandlesCommand(int id) const
{
    return IsErrorCommand(id) || id == static_cast<int>(cmd::kLineNumber) || widgets::CEditView::HandlesCommand(id);
}

} // namespace editor
