#include "widgets/CheckMark.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

namespace widgets {

CCheckMark::CCheckMark(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void CCheckMark::SetImages(int bitmap, int width)
{
    m_bitmap = bitmap;
    m_width = width > 0 ? width : 15;
    updateGeometry();
    update();
}

void CCheckMark::SetState(int state)
{
    state = state != 0 ? 1 : 0;
    if (state == m_state)
        return;
    m_state = state;
    setChecked(state == 1);
    update();
}

void CCheckMark::checkStateSet()
{
    // The program's setChecked goes through here; keep the two in step.
    m_state = isChecked() ? 1 : 0;
}

QSize CCheckMark::sizeHint() const
{
    const QFontMetrics fm(font());
    const int gap = 6;
    return {m_width + gap + fm.horizontalAdvance(text()) + 2, std::max(m_width, fm.height()) + 2};
}

void CCheckMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int box = m_width;
    const QRectF frame(0.5, (height() - box) / 2.0 + 0.5, box - 1, box - 1);
    const QPalette& pal = palette();
    p.setPen(QPen(isEnabled() ? pal.color(QPalette::Dark) : pal.color(QPalette::Mid), 1));
    p.setBrush(pal.color(QPalette::Base));
    p.drawRoundedRect(frame, 2, 2);
    if (m_state == 1) {
        QPainterPath tick;
        tick.moveTo(frame.left() + box * 0.22, frame.top() + box * 0.52);
        tick.lineTo(frame.left() + box * 0.42, frame.top() + box * 0.74);
        tick.lineTo(frame.left() + box * 0.80, frame.top() + box * 0.26);
        p.setPen(QPen(QColor(0, 128, 0), std::max(1.5, box / 7.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
    p.setPen(isEnabled() ? pal.color(QPalette::WindowText) : pal.color(QPalette::Disabled, QPalette::WindowText));
    p.drawText(QRect(box + 6, 0, width() - box - 6, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace widgets
