#include "widgets/CheckMark.h"

#include <QPainter>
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
    if (m_nTextOffset < m_width)
        m_nTextOffset = m_width + 5;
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

QPixmap CCheckMark::Lamp(bool on, int width, qreal ratio)
{
    QPixmap picture(qRound(width * ratio), qRound(width * ratio));
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bulb(1.5, 1.5, width - 3.0, width - 3.0);
    const QColor fill = on ? QColor(0, 200, 0) : QColor(160, 160, 160);
    QRadialGradient shine(bulb.center() - QPointF(width / 6.0, width / 6.0), width / 2.0);
    shine.setColorAt(0, fill.lighter(160));
    shine.setColorAt(1, fill);
    p.setPen(QPen(fill.darker(200), 1));
    p.setBrush(shine);
    p.drawEllipse(bulb);
    return picture;
}

QSize CCheckMark::sizeHint() const
{
    const QFontMetrics fm(font());
    return {m_nTextOffset + fm.horizontalAdvance(text()) + 2, std::max(m_width, fm.height()) + 2};
}

void CCheckMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(1, (height() - m_width + 1) / 2, Lamp(m_state == 1, m_width, devicePixelRatioF()));
    const QRect area(m_nTextOffset, 0, std::max(0, width() - m_nTextOffset - 2), height());
    p.setPen(isEnabled() ? palette().color(QPalette::WindowText) : palette().color(QPalette::Disabled, QPalette::WindowText));
    p.drawText(area, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text());
}

} // namespace widgets
