/*
 * Gives a line edit overwrite behaviour for a value of at most 119 characters. A key press is
 * sorted in turn into a selection attempt, Backspace, a key without a character and a character to
 * be checked against the mode; refusals go to the host's message box and the caret's place to the
 * position sink. The mode is set at construction; 1 and 2 are told apart, and any other value is
 * treated as decimal.
 */
#include "programs/tarkon/shell/windows/UesInputEdit.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <cctype>

#include "widgets/QtText.h"
#include "widgets/models/WidgetHost.h"

namespace tarkon {
namespace {

constexpr int kValueLimit = 119;

} // namespace

CUESInputEdit::CUESInputEdit(const std::string& value, int mode, widgets::WidgetHost& host,
                             PositionSink showDigitPosition, QWidget* parent)
    : widgets::CFlatEdit(parent), m_mode(mode), m_host(host), m_show(std::move(showDigitPosition))
{
    setObjectName(QStringLiteral("UesInput"));
    setMaxLength(kValueLimit);
    setText(widgets::ToQt(value.substr(0, kValueLimit)));
}

void CUESInputEdit::SetFocusToStart()
{
    setCursorPosition(0);
    deselect();
    setFocus();
}

void CUESInputEdit::ReportPosition()
{
    // The sink may be empty, and calling an empty std::function would throw.
    if (m_show)
        m_show(std::to_string(cursorPosition()));
}

void CUESInputEdit::Refuse(const char* text) { m_host.ShowMessageBox(std::string(text) + "\r\n"); }

bool CUESInputEdit::Accepts(char c) const
{
    // The ctype functions are undefined for negative values, which a plain char from 0x80 up may
    // have.
    const unsigned char u = static_cast<unsigned char>(c);
    switch (m_mode) {
    case 1:
        return std::isxdigit(u) || u == 0x7F;
    case 2:
        return u >= 0x20 && u < 0x7F; // printable ASCII
    default:
        return std::isdigit(u);
    }
}

void CUESInputEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (shift && (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End))
        return;
    if (key == Qt::Key_Backspace) {
        if (m_mode == 3 && text().size() > maxLength()) {
            widgets::CFlatEdit::keyPressEvent(event);
            ReportPosition();
            return;
        }
        Refuse("Backspacing not allowed.  Use arrow keys and overwrite UES.");
        return;
    }
    const QString typed = event->text();
    const bool character = typed.size() == 1 && typed[0].unicode() >= 0x20 && !(event->modifiers() & Qt::ControlModifier);
    if (!character) {
        widgets::CFlatEdit::keyPressEvent(event);
        ReportPosition();
        return;
    }
    // A character outside Latin-1 becomes 0 here, which no mode accepts, so it ends in the refusal
    // below.
    const char c = typed[0].toLatin1();
    if (!Accepts(c)) {
        Refuse(m_mode == 1   ? "Input to UES field is not a valid hexidecimal digit."
               : m_mode == 2 ? "Input to UES field is not a valid ASCII character."
                             : "Input to UES field is not a valid DECIMAL character.");
        return;
    }
    // Overwrite: the character after the caret goes; at the end the text
    // grows as far as the limit allows.
    const int at = cursorPosition();
    QString t = text();
    const QChar shown = m_mode == 1 ? QChar(c).toUpper() : QChar(c);
    if (at < t.size())
        t[at] = shown;
    else if (t.size() < maxLength())
        t.append(shown);
    else
        return;
    setText(t);
    // setText leaves the caret at the end, so it is put back one past the overwritten place: in
    // mode 1, b typed at 1 in 1A3F gives 1B3F with the caret at 2.
    setCursorPosition(at + 1);
    ReportPosition();
}

void CUESInputEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier))
        return;
    widgets::CFlatEdit::mousePressEvent(event);
    ReportPosition();
}

} // namespace tarkon
