/*
 * Paints two small status widgets: a push button in its own colours and a number made of digit
 * pictures. The button's constructors and shorter SetColors overloads all end in the seven-colour
 * one, which stores the set and asks for a repaint; its paintEvent then chooses edge, face and
 * caption from those colours, the style bits and the button's state. The number widget takes its
 * cell size from the strip of pictures, sizes its window from the cells and the places, and copies
 * one cell per place when it paints.
 */
#include "widgets/StatusControls.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include <chrono>

#include "platform/system/Clock.h"
#include "widgets/AccessibleViews.h"
#include "widgets/PaintedPictures.h"
#include "widgets/models/SevenSegment.h"

namespace widgets {

namespace {

constexpr int kStripDigitWidth = 13, kStripDigitHeight = 23;

void Line(QPainter& p, const QColor& c, int x0, int y0, int x1, int y1)
{
    p.setPen(QPen(c, 1));
    p.drawLine(x0, y0, x1, y1);
}

// Top and left in one colour, bottom and right in the other.
void Edge(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    // QRect's right() and bottom() are the last pixels inside it, so a rectangle 20 wide at x 0 is
    // drawn up to x 19. The later two lines win the shared corners at the bottom left and the top
    // right.
    Line(p, topLeft, r.left(), r.top(), r.right(), r.top());
    Line(p, topLeft, r.left(), r.top(), r.left(), r.bottom());
    Line(p, bottomRight, r.left(), r.bottom(), r.right(), r.bottom());
    Line(p, bottomRight, r.right(), r.top(), r.right(), r.bottom());
}

} // namespace

CColorButton::CColorButton(const QString& text, QWidget* parent)
    : CColorButton(text, QApplication::palette().color(QPalette::ButtonText),
                   QApplication::palette().color(QPalette::Button), parent)
{
}

CColorButton::CColorButton(const QString& text, const QColor& textColour, const QColor& face, QWidget* parent)
    : QPushButton(text, parent)
{
    // The palette is read once here; a later palette change leaves the stored colours as they are.
    const QPalette p = QApplication::palette();
    SetColors(textColour, face, p.color(QPalette::Button), p.color(QPalette::Midlight), p.color(QPalette::Light),
              p.color(QPalette::Mid), p.color(QPalette::Shadow));
}

void CColorButton::SetColors(const QColor& text, const QColor& face)
{
    // Keeps the disabled face held so far; an invalid colour counts as not set and falls back to
    // the palette.
    SetColors(text, face, m_disabledFace.isValid() ? m_disabledFace : QApplication::palette().color(QPalette::Button));
}

void CColorButton::SetColors(const QColor& text, const QColor& face, const QColor& disabledFace)
{
    const QPalette p = QApplication::palette();
    SetColors(text, face, disabledFace, m_light.isValid() ? m_light : p.color(QPalette::Midlight),
              m_highlight.isValid() ? m_highlight : p.color(QPalette::Light),
              m_shadow.isValid() ? m_shadow : p.color(QPalette::Mid),
              m_darkShadow.isValid() ? m_darkShadow : p.color(QPalette::Shadow));
}

void CColorButton::SetColors(const QColor& text, const QColor& face, const QColor& disabledFace, const QColor& light,
                             const QColor& highlight, const QColor& shadow, const QColor& darkShadow)
{
    m_text = text;
    m_face = face;
    m_disabledFace = disabledFace;
    m_light = light;
    m_highlight = highlight;
    m_shadow = shadow;
    m_darkShadow = darkShadow;
    update();
}

void CColorButton::SetButtonStyle(int style)
{
    m_style = style;
    update();
}

QRect CColorButton::CaptionRect(bool pressed) const
{
    return pressed ? rect() : rect().translated(-1, -1);
}

// The caption's lines in boxes one line high and as wide as the area less
// three pixels at each side. Centred, the first line stands from the
// button's own top whatever the area, so a pressed caption moves only
// right; at the top or the bottom it follows the area, one pixel lower too.
void CColorButton::DrawCaption(QPainter& p, const QRect& area, const QColor& colour) const
{
    const QStringList lines = (m_style & kStyleMultiLine) ? text().split(QLatin1Char('\n')) : QStringList{text()};
    const int count = static_cast<int>(lines.size());
    const int lineHeight = fontMetrics().height();
    // With a height of 40 and two lines of 13 the first line starts at (40 - 26) / 2 - 1 = 6.
    int top = (height() - count * lineHeight) / 2 - 1;
    // Both vertical bits together equal the mask itself and reach the default, just as neither bit
    // does.
    switch (m_style & kStyleVCenter) {
    case kStyleTop: top = area.top() + 2; break;
    case kStyleBottom: top = area.top() + area.height() - count * lineHeight - 2; break;
    default: break;
    }
    int align = Qt::AlignHCenter | Qt::AlignVCenter;
    switch (m_style & kStyleCenter) {
    case kStyleCenter: align = Qt::AlignHCenter | Qt::AlignTop; break;
    case kStyleLeft: align = Qt::AlignLeft | Qt::AlignTop; break;
    case kStyleRight: align = Qt::AlignRight | Qt::AlignTop; break;
    default: break;
    }
    const QPen before = p.pen();
    p.setPen(colour);
    for (int i = 0; i < count; ++i)
        p.drawText(QRect(area.left() + 3, top + i * lineHeight, area.width() - 6, lineHeight),
                   align | Qt::TextSingleLine, lines[i]);
    // The caller goes on drawing with the same painter, so it gets its own pen back.
    p.setPen(before);
}

void CColorButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // drawRect strokes one pixel beyond its rectangle's right and bottom;
    // the edge lines take the pixels as they stand.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    const QRect pixels = rect();
    const bool pressed = isDown();
    p.fillRect(rect(), isEnabled() ? m_face : m_disabledFace);
    if (pressed) {
        p.setPen(QPen(m_darkShadow, 1));
        p.drawRect(r);
        p.setPen(QPen(m_shadow, 1));
        p.drawRect(r.adjusted(1, 1, -1, -1));
    } else if (isDefault() || hasFocus()) {
        // The black outline takes the outermost pixels, so both edge lines move in by one to stay
        // visible.
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(r);
        const QRect in = pixels.adjusted(1, 1, -1, -1);
        Edge(p, in, m_highlight, m_darkShadow);
        Edge(p, in.adjusted(1, 1, -1, -1), m_light, m_shadow);
    } else {
        Edge(p, pixels, m_highlight, m_darkShadow);
        Edge(p, pixels.adjusted(1, 1, -1, -1), m_light, m_shadow);
    }
    if (!isEnabled()) {
        // The white copy goes first and the grey one over it, one pixel left and up; the white
        // left showing makes the engraved look, which the other order would spoil.
        DrawCaption(p, CaptionRect(true), Qt::white);
        DrawCaption(p, CaptionRect(false), QColor(128, 128, 128));
    } else {
        DrawCaption(p, CaptionRect(pressed), m_text);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // Four pixels in, the focus frame clears the outline and the two edge lines, three pixels
        // together.
        focus.rect = rect().adjusted(4, 4, -4, -4);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

CDigitDisplay::CDigitDisplay(QWidget* parent) : QWidget(parent)
{
    SetBitmap(DigitStrip(kStripDigitWidth, kStripDigitHeight, devicePixelRatioF()), 2);
    InstallAccessibleViews();
}

bool CDigitDisplay::SetBitmap(const QPixmap& strip, int digits)
{
    // A strip that did not load keeps the pictures shown so far.
    if (strip.isNull())
        return false;
    m_strip = strip;
    // The size is in device independent units: a strip 312 pixels wide at ratio 2 counts as 156,
    // which gives twelve cells of 13.
    const QSizeF size = strip.deviceIndependentSize();
    m_digitWidth = static_cast<int>(size.width()) / 12;
    m_digitHeight = static_cast<int>(size.height());
    SetDigits(digits, true);
    return true;
}

void CDigitDisplay::SetValue(int value, bool redraw)
{
    m_value = value;
    // A short pause on each new value, so that a counter a run drives can
    // be watched while it changes.
    platform::GetClock().Sleep(std::chrono::milliseconds(10));
    if (redraw)
        update();
    repaint();
}

void CDigitDisplay::SetDigits(int digits, bool refit)
{
    // A refused count still fits the window to the count kept.
    if (digits >= 1 && digits <= 10)
        m_digits = digits;
    if (refit)
        Refit();
}

void CDigitDisplay::SetAlignment(int bits, bool refit)
{
    m_alignment = bits;
    if (refit)
        Refit();
}

void CDigitDisplay::SetLeadingZeros(bool on, bool redraw)
{
    m_leadingZeros = on;
    if (redraw)
        update();
}

QSize CDigitDisplay::sizeHint() const
{
    // Three pixels of border on each side: two places of 13 by 23 make 32 by 29.
    return QSize(m_digitWidth * m_digits + 6, m_digitHeight + 6);
}

void CDigitDisplay::Refit()
{
    update();
    // Read before setFixedSize changes it, since the edge that stays put is taken from the old
    // geometry.
    const QRect old = geometry();
    const QSize size = sizeHint();
    // right() + 1 is one past the last pixel. A window at x 100 and 32 wide that grows to 45
    // without the right bit moves to 132 - 45 = 87, and its right edge stays.
    const int left = (m_alignment & kGrowRight) ? old.left() : old.right() + 1 - size.width();
    const int top = (m_alignment & kGrowDown) ? old.top() : old.bottom() + 1 - size.height();
    setFixedSize(size);
    move(left, top);
}

void CDigitDisplay::paintEvent(QPaintEvent*)
{
    if (m_strip.isNull())
        return;
    QPainter p(this);
    const qreal dpr = m_strip.devicePixelRatio();
    int x = 3;
    for (int picture : DigitPictures(m_value, m_digits, m_leadingZeros)) {
        // The source rectangle counts the strip's real pixels and the target logical ones, so only
        // the source is scaled: picture 11 of width 13 at ratio 2 starts at 286.
        const QRectF source(picture * m_digitWidth * dpr, 0, m_digitWidth * dpr, m_digitHeight * dpr);
        p.drawPixmap(QRectF(x, 3, m_digitWidth, m_digitHeight), m_strip, source);
        x += m_digitWidth;
    }
}

} // namespace widgets
