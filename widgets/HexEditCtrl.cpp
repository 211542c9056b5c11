/*
 * Shows bytes in address, hex and character columns and lets the user edit them. The bytes, caret,
 * selection and layout figures live in m_model; the control turns keys, mouse and scroll bar into
 * model calls and paints what the model reports. Edits go through Changed, which lays out if
 * needed, brings the scroll bar in line and repaints. CHexEdit wraps the control behind numbered
 * properties and checks the bytes handed to it.
 */
#include "widgets/HexEditCtrl.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include "widgets/AccessibleViews.h"
#include "widgets/QtText.h"

namespace widgets {

const char* const QtHexClipboard::BinaryMime = "application/x-tarkon-binarydata";

// The bytes go out as text in either case, and the binary form is added on request. Latin-1 gives
// each byte one character of the same value, so 0xE9 becomes U+00E9.
void QtHexClipboard::Put(const std::vector<std::uint8_t>& bytes, bool binary)
{
    auto* mime = new QMimeData;
    const QByteArray raw(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    if (binary)
        mime->setData(QString::fromLatin1(BinaryMime), raw);
    mime->setText(QString::fromLatin1(raw));
    // The clipboard takes ownership of the mime object, so it is not deleted here.
    QApplication::clipboard()->setMimeData(mime);
}

bool QtHexClipboard::Take(std::vector<std::uint8_t>& bytes)
{
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime)
        return false;
    QByteArray raw;
    // The binary form is preferred because it holds the exact bytes. Text is the fallback, and its
    // characters beyond U+00FF have no byte to become.
    if (mime->hasFormat(QString::fromLatin1(BinaryMime)))
        raw = mime->data(QString::fromLatin1(BinaryMime));
    else if (mime->hasText())
        raw = mime->text().toLatin1();
    else
        return false;
    bytes.assign(raw.begin(), raw.end());
    return true;
}

// Looks for the same two formats as Take; a format added to one belongs in the other too.
bool QtHexClipboard::CanPaste()
{
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    return mime && (mime->hasFormat(QString::fromLatin1(BinaryMime)) || mime->hasText());
}

CHexEditCtrl::CHexEditCtrl(QWidget* parent) : QAbstractScrollArea(parent)
{
    InstallAccessibleViews();
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(12);
    // Where the face is missing, the system's fixed-pitch font keeps the
    // columns in line.
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(12);
    }
    setFont(font);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setCursor(Qt::IBeamCursor);
}

QSize CHexEditCtrl::sizeHint() const { return {560, 240}; }

void CHexEditCtrl::Changed()
{
    const QFontMetrics m(font());
    // Layout has to come before SyncScroll, which reads the rows per page from the model.
    if (m_model.LayoutStale())
        m_model.Layout(m.horizontalAdvance(QLatin1Char('0')), m.height(), viewport()->height());
    SyncScroll();
    viewport()->update();
}

void CHexEditCtrl::SyncScroll()
{
    // Setting the range or the value can call scrollContentsBy at once, and the half-set bar would
    // then scroll the model. The flag keeps such calls out.
    m_syncing = true;
    const int perRow = m_model.BytesPerRow();
    QScrollBar* bar = verticalScrollBar();
    // The bar counts rows, not bytes. 100 bytes at 16 per row with 4 rows per page give 6 - 4 + 1
    // = 3: seven rows, the last one partial, are seen to the end with row 3 on top. Data that fits
    // the page gives 0.
    bar->setRange(0, std::max(0, m_model.GetDataLength() / perRow - m_model.RowsPerPage() + (m_model.GetDataLength() % perRow ? 1 : 0)));
    bar->setPageStep(std::max(1, m_model.RowsPerPage()));
    // TopIndex is a byte index, so byte 48 at 16 per row is row 3.
    bar->setValue(m_model.TopIndex() / perRow);
    m_syncing = false;
}

void CHexEditCtrl::scrollContentsBy(int, int)
{
    if (m_syncing)
        return;
    // The distances passed in are not needed, as the bar's value is already the wanted top row.
    m_model.ScrollRequest(HexEditModel::ThumbTrack, verticalScrollBar()->value());
    viewport()->update();
}

void CHexEditCtrl::SetData(const std::uint8_t* bytes, int count, int position)
{
    m_model.SetData(bytes, count, position);
    Changed();
}

// Only tells the model; the caller has to refresh the view afterwards, as
// CHexEdit::SetBoolProperty does.
void CHexEditCtrl::SetOptions(bool address, bool hex, bool chars, bool wideAddress)
{
    m_model.SetOptions(address, hex, chars, wideAddress);
}

void CHexEditCtrl::SetBytesPerRow(int count) { m_model.SetBytesPerRow(count); }

void CHexEditCtrl::SetMarkPosition(int index)
{
    m_model.SetMarkPosition(index);
    viewport()->update();
}

void CHexEditCtrl::SetEditLimit(int index)
{
    m_model.SetEditLimit(index);
    viewport()->update();
}

void CHexEditCtrl::UpdateScrollBars() { SyncScroll(); }

void CHexEditCtrl::EnsureVisible(int index)
{
    m_model.EnsureVisible(index);
    Changed();
}

void CHexEditCtrl::Copy() { m_model.Copy(m_clipboard); }

void CHexEditCtrl::Cut()
{
    // The model answers whether the bytes changed; if not, there is nothing to lay out or repaint.
    // Paste and Clear work the same way.
    if (m_model.Cut(m_clipboard))
        Changed();
}

void CHexEditCtrl::Paste()
{
    if (m_model.Paste(m_clipboard))
        Changed();
}

void CHexEditCtrl::SelectAll()
{
    m_model.SelectAll();
    viewport()->update();
}

void CHexEditCtrl::Clear()
{
    if (m_model.Clear())
        Changed();
}

QColor CHexEditCtrl::ByteColour(int index) const
{
    switch (m_model.ByteColour(index)) {
    case HexEditModel::Colour::Mark: return QColor(0, 85, 0);
    case HexEditModel::Colour::Protected: return QColor(255, 0, 0);
    default: return QColor(Qt::black);
    }
}

void CHexEditCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), Qt::white);
    if (!m_model.HasData())
        return;
    // A paint can come before Changed has run, for example after new options, so the layout is
    // brought up to date here as well.
    if (m_model.LayoutStale()) {
        const QFontMetrics m(font());
        m_model.Layout(m.horizontalAdvance(QLatin1Char('0')), m.height(), viewport()->height());
    }
    p.setFont(font());
    const int line = m_model.LineHeight();
    const int cw = m_model.CharWidth();
    const int perRow = m_model.BytesPerRow();
    // Only whole rows are drawn: a viewport 100 high with lines of 15 gives 90, so six rows and no
    // cut-off seventh.
    const int drawable = (viewport()->height() / line) * line;
    const int ascent = QFontMetrics(font()).ascent();
    const QColor highlight = palette().color(QPalette::Highlight);
    const QColor highlightText = palette().color(QPalette::HighlightedText);
    const int mode = m_model.EditMode();
    // The selection is highlighted only in the column being edited, which the edit mode tells; the
    // other column is drawn as if nothing were selected.
    const bool hexSel = m_model.IsSelection() && (mode == HexEditModel::HighDigit || mode == HexEditModel::LowDigit);
    const bool charSel = m_model.IsSelection() && mode == HexEditModel::CharMode;
    for (int y = 0, start = m_model.TopIndex(); start < m_model.GetDataLength() && y + line <= drawable;
         y += line, start += perRow) {
        // The index of the row's last byte, itself included: with 20 bytes and 16 per row, the row
        // starting at 16 ends at 19.
        const int last = std::min(start + perRow, m_model.GetDataLength()) - 1;
        if (m_model.ShowAddress()) {
            p.setPen(ByteColour(start));
            p.drawText(0, y + ascent, ToQt(m_model.RowLabel(start)));
        }
        // Each byte at its own cell, so fractional glyph widths never
        // push a column out of line; a row without a selection takes the
        // colour of its last byte.
        const auto column = [&](bool shown, bool selecting, int offset, int cells, const std::string& row) {
            if (!shown)
                return;
            for (int i = start; i <= last; ++i) {
                const int x = offset + (i - start) * cells * cw;
                const bool selected = selecting && m_model.IsSelected(i);
                if (selected)
                    p.fillRect(x, y, cells * cw, line, highlight);
                p.setPen(selected ? highlightText : ByteColour(selecting ? i : last));
                // A hex byte takes three cells and a character one, in the row text as on the
                // screen. The third hex byte of a row is therefore the text from 6 to 8, drawn six
                // character widths into the column.
                const std::size_t at = static_cast<std::size_t>(i - start) * static_cast<std::size_t>(cells);
                p.drawText(x, y + ascent, ToQt(row.substr(at, static_cast<std::size_t>(cells))));
            }
        };
        // The row text is built before column looks at its shown flag, so a hidden column is given
        // an empty string instead.
        column(m_model.ShowHex(), hexSel, m_model.HexOffset(), 3, m_model.ShowHex() ? m_model.HexRowText(start) : std::string());
        column(m_model.ShowChars(), charSel, m_model.CharOffset(), 1,
               m_model.ShowChars() ? m_model.CharRowText(start) : std::string());
    }
    // The caret: a solid block one line high, hidden while a selection exists.
    if (hasFocus() && !m_model.IsSelection()) {
        const QRect caret(m_model.CaretX(), m_model.CaretY(), m_model.CaretChars() * cw, line);
        // The caret can be scrolled out of view. Its colour is partly transparent, so the digit
        // beneath stays readable.
        if (viewport()->rect().contains(caret.topLeft()))
            p.fillRect(caret, QColor(0, 0, 0, 96));
    }
}

void CHexEditCtrl::keyPressEvent(QKeyEvent* event)
{
    // Esc and Enter are the dialog's: they close it or press its default
    // button, as in any other control that takes no lines.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // An ignored key event goes on to the parent widget, which is how the dialog gets it.
        event->ignore();
        return;
    }
    if (!m_model.HasData()) {
        event->accept();
        return;
    }
    // Alt and Meta keys belong to menus and mnemonics, never to the data.
    if (event->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) {
        event->ignore();
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // Shift+Tab arrives from Qt as Backtab, so both map to Tab and the shift flag tells them
    // apart. This table is searched before the Ctrl letters, so Ctrl with Home or End reaches the
    // model with ctrl set.
    static const std::pair<int, HexEditModel::Key> keys[] = {
        {Qt::Key_Left, HexEditModel::Left},       {Qt::Key_Right, HexEditModel::Right},
        {Qt::Key_Up, HexEditModel::Up},           {Qt::Key_Down, HexEditModel::Down},
        {Qt::Key_PageUp, HexEditModel::PageUp},   {Qt::Key_PageDown, HexEditModel::PageDown},
        {Qt::Key_Home, HexEditModel::Home},       {Qt::Key_End, HexEditModel::End},
        {Qt::Key_Tab, HexEditModel::Tab},         {Qt::Key_Backtab, HexEditModel::Tab},
        {Qt::Key_Insert, HexEditModel::Insert},   {Qt::Key_Delete, HexEditModel::Delete},
    };
    for (const auto& [qt, key] : keys) {
        if (event->key() != qt)
            continue;
        // With a selection, Insert pastes and Delete cuts, clipboard included; without one, both
        // go to the model as plain keys.
        if (key == HexEditModel::Insert && m_model.IsSelection())
            Paste();
        else if (key == HexEditModel::Delete && m_model.IsSelection())
            Cut();
        else
            m_model.KeyDown(key, shift, ctrl, m_clipboard);
        // Called even when the key only moved the caret, since that may have changed the top row.
        Changed();
        event->accept();
        return;
    }
    if (ctrl) {
        switch (event->key()) {
        case Qt::Key_A: SelectAll(); break;
        case Qt::Key_C: if (m_model.IsSelection()) Copy(); break;
        case Qt::Key_V: Paste(); break;
        case Qt::Key_X: if (m_model.IsSelection()) Cut(); break;
        case Qt::Key_Z: Undo(); break;
        default: event->ignore(); return; // another Ctrl key is the window's
        }
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        // 8 is the backspace character. It needs its own path because the typing loop below drops
        // everything under 0x20.
        if (m_model.TypeChar(8))
            Changed();
        event->accept();
        return;
    }
    const QByteArray typed = event->text().toLatin1();
    // The cast matters where char is signed: 0xE9 would be negative and fail the test. A key
    // without text, such as Shift alone, leaves the loop with nothing to do.
    for (char c : typed)
        if (static_cast<unsigned char>(c) >= 0x20)
            m_model.TypeChar(static_cast<unsigned char>(c));
    Changed();
    event->accept();
}

void CHexEditCtrl::mousePressEvent(QMouseEvent* event)
{
    // Any button gives the control the focus, even while it has no data.
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton || !m_model.HasData())
        return;
    const QPoint at = event->position().toPoint();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    m_model.MouseDown(at.x(), at.y(), shift);
    // A plain click drops the selection and notes where a drag may begin. A Shift click keeps the
    // selection, and the model is told of the Shift through MouseDown.
    if (!shift) {
        m_model.CancelSelection();
        m_pressAt = at;
        m_pressed = true;
    }
    viewport()->update();
}

void CHexEditCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !m_model.HasData())
        return;
    // The distance is the sum of both directions: 6 across and 5 down make 11, enough for a start
    // distance of 10. Smaller movements stay a click.
    const QPoint at = event->position().toPoint();
    // A drag starts once the pointer went the system's distance.
    if (m_pressed && !m_model.IsSelection() &&
        (at - m_pressAt).manhattanLength() >= QApplication::startDragDistance())
        m_model.BeginDrag();
    // The viewport height lets the model tell when the pointer has left the view; SyncScroll then
    // takes over whatever top row it has.
    if (m_model.MouseDrag(at.x(), at.y(), viewport()->height())) {
        SyncScroll();
        viewport()->update();
    }
}

// Without this, a later Shift press and move could start a drag measured from the old press point.
void CHexEditCtrl::mouseReleaseEvent(QMouseEvent*) { m_pressed = false; }

void CHexEditCtrl::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The caret is drawn only with the focus, so gaining or losing it needs a repaint.
    viewport()->update();
}

void CHexEditCtrl::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

CHexEdit::CHexEdit(QWidget* parent) : QWidget(parent), m_editor(new CHexEditCtrl(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);
}

// Ids 1 to 4 stand for address, hex, characters and wide address, in the order SetOptions takes
// them; other ids read as false.
bool CHexEdit::GetBoolProperty(int id) const { return id >= 1 && id <= 4 && m_flags[id - 1]; }

void CHexEdit::SetBoolProperty(int id, bool value)
{
    if (id < 1 || id > 4)
        return;
    m_flags[id - 1] = value;
    // SetOptions takes all four at once, so the three unchanged flags are passed again.
    m_editor->SetOptions(m_flags[0], m_flags[1], m_flags[2], m_flags[3]);
    m_editor->Refresh();
}

// Ids 5 to 8 continue after the four flags, and an unknown id reads as 0. The model's values are
// ints, so only those up to 32767 come through a short unchanged.
short CHexEdit::GetShortProperty(int id) const
{
    HexEditModel& m = m_editor->Model();
    switch (id) {
    case 5: return static_cast<short>(m.MarkPosition());
    case 6: return static_cast<short>(m.EditLimit());
    case 7: return static_cast<short>(m.BytesPerRow());
    case 8: return static_cast<short>(m.CurrentByte());
    default: return 0;
    }
}

void CHexEdit::SetShortProperty(int id, short value)
{
    switch (id) {
    case 5: m_editor->SetMarkPosition(value); break;
    case 6: m_editor->SetEditLimit(value); break;
    case 7: m_editor->SetBytesPerRow(value); break;
    // Id 8 is not symmetrical: reading gives the current byte, while writing scrolls the given
    // byte into view.
    case 8: m_editor->EnsureVisible(value); break;
    default: break;
    }
}

long CHexEdit::SetBytes(const std::uint8_t* bytes, long count)
{
    // Null is accepted only with a count of 0. The upper bound, 1073741824 itself included, keeps
    // the cast to int in range, and a refused call leaves the data shown as they were.
    if (count < 0 || (count > 0 && !bytes) || count > (1L << 30))
        return InvalidArgument;
    m_editor->SetData(bytes, static_cast<int>(count), 0);
    return 0;
}

} // namespace widgets
