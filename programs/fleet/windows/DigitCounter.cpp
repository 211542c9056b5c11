/*
 * Formats an integer as a fixed-width counter in a sunken, coloured label.
 */
#include "programs/fleet/windows/DigitCounter.h"

#include <QFontDatabase>

namespace fleet {

CDigitCounter::CDigitCounter(int digits, const QColor& ink, const QColor& face, QWidget* parent)
    : QLabel(parent), m_digits(digits)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    setFont(font);
    // Without this the label would not paint the face colour set below.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, ink);
    p.setColor(QPalette::Window, face);
    setPalette(p);
    setMargin(3);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    SetValue(0);
}

void CDigitCounter::SetValue(int value)
{
    m_value = value;
    // With three digits, 7 shows as "007", 1234 as "234" and -5 as " -5"; spaces pad negatives so
    // that no zeros stand before the sign.
    QString text = QString::number(value).rightJustified(m_digits, value < 0 ? QLatin1Char(' ') : QLatin1Char('0'));
    setText(text.right(m_digits));
}

} // namespace fleet
