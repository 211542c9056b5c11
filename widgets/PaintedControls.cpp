/*
 * Paints small widgets (progress bars, an animated strip, seven-segment digits, a fading picture),
 * with much of the geometry and colour worked out by model classes. State set by the program, a
 * timer or the mouse is kept in members, and paintEvent derives the picture from it. The three
 * progress controls paint through a CMemoryDC, which copies its buffer to the widget when it goes
 * out of scope. The fade window runs its own loop and repaints at once.
 */
#include "widgets/PaintedControls.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPaintEvent>

#include <algorithm>

#include "widgets/AccessibleViews.h"
#include "widgets/Pictures.h"
#include "widgets/QtText.h"
#include "widgets/models/SevenSegment.h"

namespace widgets {

// A printer or an empty area gets no buffer, and Painter() then hands out the target itself, so
// the caller's code is the same either way.
CMemoryDC::CMemoryDC(QPainter& target, const QRect& area)
    : m_target(target), m_area(area),
      m_buffered(target.device() && target.device()->devType() != QInternal::Printer && !area.isEmpty())
{
    if (!m_buffered)
        return;
    // In the target's device pixels: a buffer of logical pixels would be
    // scaled up, and so blurred, on a high-density screen.
    const qreal ratio = target.device()->devicePixelRatioF();
    m_image = QImage((QSizeF(area.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    m_image.setDevicePixelRatio(ratio);
    // Pixels that nobody paints stay transparent and leave the target's own picture there.
    m_image.fill(Qt::transparent);
    m_painter.begin(&m_image);
    // Callers keep the target's coordinates: with an area at (10, 20), that point lands on the
    // image's (0, 0).
    m_painter.translate(-area.topLeft());
}

CMemoryDC::~CMemoryDC()
{
    if (!m_buffered)
        return;
    m_painter.end();
    m_target.drawImage(m_area.topLeft(), m_image);
}

CBusyProgressCtrl::CBusyProgressCtrl(QWidget* parent, int segments) : QWidget(parent)
{
    m_model.SetSegments(segments);
    InstallAccessibleViews();
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &CBusyProgressCtrl::Step);
}

void CBusyProgressCtrl::SetInterval(int ms)
{
    // A QTimer interval of 0 would fire whenever the event loop is idle.
    m_timer.setInterval(std::max(1, ms));
}

void CBusyProgressCtrl::Start()
{
    if (m_model.GetMode() != BusySegments::Bounce)
        return;
    m_timer.start();
}

void CBusyProgressCtrl::Stop()
{
    m_timer.stop();
}

void CBusyProgressCtrl::Step()
{
    m_model.Step();
    update();
}

void CBusyProgressCtrl::paintEvent(QPaintEvent*)
{
    QPainter screen(this);
    // Declared after screen, so it is destroyed first and copies its picture while that painter is
    // still active. The other progress controls rely on the same order.
    CMemoryDC dc(screen, rect());
    QPainter& p = dc.Painter();
    const QColor face = palette().color(QPalette::Button);
    p.fillRect(rect(), face);
    for (const BusySegments::Segment& s : m_model.Layout(width(), height())) {
        const QRect r(s.left, 0, s.right - s.left, height());
        p.setPen(Qt::white);
        p.setBrush(s.filled ? QColor(0, 128, 0) : face);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        if (s.partial > 0) {
            QRect part = r.adjusted(1, 1, -1, -1);
            // Counts partial as pixels from the inner left edge: in a segment from 0 to 20 with
            // partial 5, pixels 1 to 5 are filled. The limit, here 18, keeps the right border
            // clear.
            part.setRight(std::min(part.left() + s.partial - 1, r.right() - 1));
            p.fillRect(part, QColor(0, 128, 0));
        }
    }
}

CPercentProgressCtrl::CPercentProgressCtrl(QWidget* parent)
    : QWidget(parent), m_barColour(palette().color(QPalette::Highlight)), m_backColour(palette().color(QPalette::Base)),
      m_textBackColour(m_barColour), m_textBarColour(m_backColour)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    InstallAccessibleViews();
}

// Stores pos unclamped; paintEvent limits the width it gives. repaint() paints within the call, so
// the bar moves even while the caller keeps the event loop waiting.
int CPercentProgressCtrl::SetPos(int pos)
{
    const int previous = m_pos;
    m_pos = pos;
    const int w = PercentBarWidth(pos, m_lower, m_upper, width());
    if (w != m_barWidth) {
        m_barWidth = w;
        ++m_repaints;
        repaint();
    }
    return previous;
}

void CPercentProgressCtrl::ShowPercent(bool show)
{
    if (show == m_showText)
        return;
    m_showText = show;
    ++m_repaints;
    update();
}

void CPercentProgressCtrl::SetText(const std::string& text)
{
    if (text == m_text)
        return;
    m_text = text;
    ++m_repaints;
    repaint();
}

std::string CPercentProgressCtrl::Text() const
{
    return m_text;
}

std::string CPercentProgressCtrl::ShownText() const
{
    if (!m_showText)
        return {};
    if (!m_text.empty())
        return m_text;
    return std::to_string(PercentBarPercent(m_pos, m_lower, m_upper)) + "%";
}

void CPercentProgressCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The kept width belonged to the old size; -1 marks it as unknown for the next SetPos.
    m_barWidth = -1;
}

void CPercentProgressCtrl::paintEvent(QPaintEvent*)
{
    QPainter screen(this);
    CMemoryDC dc(screen, rect());
    QPainter& p = dc.Painter();
    if (m_lower >= m_upper) {
        p.fillRect(rect(), m_backColour);
        return;
    }
    const int filled = std::clamp(PercentBarWidth(m_pos, m_lower, m_upper, width()), 0, width());
    const QRect done(0, 0, filled, height());
    const QRect rest(filled, 0, width() - filled, height());
    p.fillRect(done, m_barColour);
    p.fillRect(rest, m_backColour);
    const QString text = ToQt(ShownText());
    if (text.isEmpty())
        return;
    // The text is drawn twice in the same place, each time clipped to one side of the bar's edge.
    // At width 200 with 100 filled, the colour changes between pixels 99 and 100, even inside a
    // letter.
    p.save();
    p.setClipRect(done);
    p.setPen(m_textBarColour);
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text);
    p.setClipRect(rest);
    p.setPen(m_textBackColour);
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text);
    p.restore();
}

CTextProgressCtrl::CTextProgressCtrl(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    InstallAccessibleViews();
}

void CTextProgressCtrl::SetRange(float min, float max)
{
    if (m_value < min)
        m_value = min;
    if (m_value > max)
        m_value = max;
    m_min = min;
    m_max = max;
}

void CTextProgressCtrl::SetFormat(const std::string& format)
{
    m_format = format;
    const std::size_t f = format.find('f', 1);
    m_float = f != std::string::npos;
    update();
}

void CTextProgressCtrl::SetText(int value, bool newFormat, const std::string& format)
{
    m_float = false;
    if (newFormat)
        m_format = format;
    m_text = FormatDisplayValue(m_format, value, false);
    update();
}

void CTextProgressCtrl::SetFloatText(float value, bool newFormat, const std::string& format)
{
    m_float = true;
    if (newFormat)
        m_format = format;
    m_text = FormatDisplayValue(m_format, value, true);
    update();
}

void CTextProgressCtrl::SetDisplayText(const std::string& text)
{
    m_text = text;
    update();
}

// With the default format and range, 7 shows as 007 and 250 is clamped to 100. The range must not
// be reversed, since std::clamp requires a minimum not above the maximum.
void CTextProgressCtrl::SetValue(int value, bool setRange, float min, float max)
{
    m_float = false;
    if (setRange)
        SetRange(min, max);
    m_value = std::clamp(static_cast<float>(value), m_min, m_max);
    SetText(static_cast<int>(m_value));
}

// Replaces the stored format with a fixed one, so a mouse edit drops the format the program set.
// In whole-number mode m_value keeps its fraction and the text alone is cut: 12.5 shows as 012.
void CTextProgressCtrl::ShowValue()
{
    m_value = std::clamp(m_value, m_min, m_max);
    if (m_float)
        SetFloatText(m_value, true, "%.2f");
    else
        SetText(static_cast<int>(m_value), true, "%.3d");
}

void CTextProgressCtrl::mousePressEvent(QMouseEvent* event)
{
    // Only the left and the right button edit the value.
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    (event->button() == Qt::RightButton ? m_rightDown : m_leftDown) = true;
    m_lastX = static_cast<int>(event->position().x());
}

void CTextProgressCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (!(m_leftDown || m_rightDown) || !m_editable)
        return;
    const int x = static_cast<int>(event->position().x());
    m_dragDelta = x - m_lastX;
    m_lastX = x;
    // The distance counts from the last move, not from the press. Moving 250 pixels right adds 250
    // with the left button but 2.5 with the right; left wins when both are down.
    m_value += m_leftDown ? static_cast<float>(m_dragDelta) : static_cast<float>(m_dragDelta) / 100.0f;
    ShowValue();
}

void CTextProgressCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    const bool left = event->button() == Qt::LeftButton;
    // No drag distance counts as a click, worth 1 or, in float mode, 0.01.
    if (m_dragDelta == 0 && m_editable) {
        const float step = m_float ? 0.01f : 1.0f;
        m_value += left ? -step : step;
        ShowValue();
    }
    m_dragDelta = 0;
    (left ? m_leftDown : m_rightDown) = false;
}

CButtonShades::CButtonShades()
    : m_shades(ToColorRef(QPalette().color(QPalette::Shadow)), ToColorRef(QPalette().color(QPalette::Dark)))
{
}

void CButtonShades::DrawBar(QPainter& p, const QRect& r) const
{
    // The model gets edges one past the last pixel, unlike QRect::right(): a rectangle at 0 of
    // width 90 gives x2 = 90, where right() is 89.
    const int x1 = r.left(), y1 = r.top(), x2 = r.left() + r.width(), y2 = r.top() + r.height();
    const std::vector<ButtonShadesModel::Stroke> strokes = ButtonShadesModel::BarStrokes(x1, y1, x2, y2);
    if (strokes.empty())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(r, FromColorRef(m_shades.light3));
    for (const ButtonShadesModel::Stroke& s : strokes) {
        p.setPen(QPen(FromColorRef(m_shades.PenColour(s.pen)), 1));
        if (s.pixel) {
            p.drawPoint(s.x0, s.y0);
            continue;
        }
        // The end point is left out, as the framework draws lines.
        const int dx = (s.x1 > s.x0) - (s.x1 < s.x0), dy = (s.y1 > s.y0) - (s.y1 < s.y0);
        // dx and dy are the stroke's direction as -1, 0 or 1: a stroke from 0 to 10 is drawn to 9.
        // One without length has no pixel left and is skipped.
        if (s.x0 != s.x1 || s.y0 != s.y1)
            p.drawLine(s.x0, s.y0, s.x1 - dx, s.y1 - dy);
    }
    p.restore();
}

CAnimatedBitmap::CAnimatedBitmap(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    connect(&m_timer, &QTimer::timeout, this, &CAnimatedBitmap::Tick);
}

void CAnimatedBitmap::SetBitmap(const QPixmap& strip, int frameWidth, int frameHeight)
{
    m_strip = strip;
    m_frameWidth = frameWidth;
    m_frameHeight = frameHeight;
    updateGeometry();
}

// Divides the logical width by the frame width and drops a remainder: a strip 320 device pixels
// wide at ratio 2, with frames 16 wide, holds 10.
int CAnimatedBitmap::GetFrameCount() const
{
    if (m_frameWidth <= 0 || m_strip.isNull())
        return 0;
    return static_cast<int>(m_strip.width() / m_strip.devicePixelRatio()) / m_frameWidth;
}

void CAnimatedBitmap::Start(int intervalMs) { m_timer.start(intervalMs); }

bool CAnimatedBitmap::Stop()
{
    const bool was = m_timer.isActive();
    m_timer.stop();
    return was;
}

void CAnimatedBitmap::Tick()
{
    if (m_strip.isNull())
        return;
    m_frame = NextFrame(m_frame, GetFrameCount());
    update();
}

void CAnimatedBitmap::paintEvent(QPaintEvent* event)
{
    // m_frame starts at -1, so the strip stays unseen until a tick picks a frame.
    if (m_strip.isNull() || m_frame < 0) {
        QWidget::paintEvent(event);
        return;
    }
    QPainter p(this);
    const qreal ratio = m_strip.devicePixelRatio();
    // The source rectangle is in the strip's device pixels: frame 3 at width 16 and ratio 2 starts
    // at 96.
    const QRectF source(m_frame * m_frameWidth * ratio, 0, m_frameWidth * ratio, m_frameHeight * ratio);
    p.drawPixmap(QRectF(0, 0, m_frameWidth, m_frameHeight), m_strip, source);
}

int CTextProgressCtrl::FilledWidth(int width) const
{
    if (m_max <= m_min)
        return 0;
    return static_cast<int>((m_value - m_min) / (m_max - m_min) * static_cast<float>(width));
}

void CTextProgressCtrl::paintEvent(QPaintEvent*)
{
    QPainter screen(this);
    CMemoryDC dc(screen, rect());
    QPainter& p = dc.Painter();
    p.fillRect(rect(), Qt::black);
    if (m_showBar) {
        const int barHeight = std::max(4, height() / 5);
        m_shades.DrawBar(p, QRect(0, height() - barHeight, FilledWidth(width()), barHeight));
    }
    // The digits get what the bar leaves: at height 40 the bar takes 8 and the digits 32. This
    // must match barHeight above, or the two would overlap or part.
    const SegmentSizes sizes = SegmentSizesFor(m_showBar ? height() - std::max(4, height() / 5) : height());
    const QColor lit(100, 255, 100);
    const QColor unlit(100 / 3, 255 / 3, 100 / 3);
    const std::string text = PadToDigits(m_text, m_digits);
    const std::vector<int> xs = CharacterPositions(text, sizes);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto draw = [&](char glyph, std::uint8_t mask, const QColor& colour) {
            p.setPen(QPen(colour, sizes.thickness, Qt::SolidLine, Qt::FlatCap));
            for (const SegmentLine& l : SegmentLines(glyph, mask, xs[i], sizes))
                p.drawLine(l.x0, l.y0, l.x1, l.y1);
        };
        // A decimal point takes a whole digit position, so its unlit
        // digit shows behind it as behind any other character.
        if (c != ':' && m_showUnlit)
            draw('8', 0xFE, unlit);
        draw(c, SegmentsOf(c), lit);
    }
}

CFadeWnd::CFadeWnd(QWidget* target, QColor light, QColor dark)
    : QWidget(target), m_target(target), m_ramp(ToColorRef(light), ToColorRef(dark))
{
    InstallAccessibleViews();
    setObjectName(QStringLiteral("FadeWnd"));
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

bool CFadeWnd::Fade(bool autoDelete)
{
    if (!m_target)
        return false;
    m_autoDelete = autoDelete;
    setAttribute(Qt::WA_DeleteOnClose, autoDelete);
    // On the first call this child widget is still hidden and so stays out of the grabbed picture.
    m_screen = m_target->grab().toImage().convertToFormat(QImage::Format_RGB32);
    setGeometry(m_target->rect());
    show();
    raise();
    setFocus();
    // The first pass, at 0 percent, is timed, and FadeStep turns that time into the step for the
    // rest; it has to be above 0 for the loop to end. A step of 30 gives 0, 30, 60 and 90.
    int step = 0;
    for (int percent = 0; percent < 100; percent += step) {
        QElapsedTimer timer;
        timer.start();
        // Each pass starts again from the untouched grab, so the fading does not add up.
        m_faded = m_screen;
        for (int y = 0; y < m_faded.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(m_faded.scanLine(y));
            for (int x = 0; x < m_faded.width(); ++x)
                line[x] = 0xFF000000u | m_ramp.FadePixel(line[x] & 0xFFFFFF, percent);
        }
        m_percent = percent;
        repaint();
        if (step == 0)
            step = FadeStep(timer.elapsed());
    }
    return true;
}

CFadeWnd::~CFadeWnd()
{
    // The keys go back to the window that was dimmed.
    m_going = true;
    // m_going must be set by now: clearFocus() raises focusOutEvent, which would otherwise take
    // the focus back.
    if (m_target && isVisible()) {
        clearFocus();
        m_target->activateWindow();
        m_target->setFocus(Qt::OtherFocusReason);
    }
}

bool CFadeWnd::event(QEvent* event)
{
    // The keys are the picture's while it shows: the dimmed window's
    // shortcuts and menus wait until it is gone.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress ||
        event->type() == QEvent::KeyRelease) {
        // Accepting the override keeps Qt from running the shortcut, and the key press that
        // follows is swallowed here too.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void CFadeWnd::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // No control under the dimmed picture takes a key while it shows; a
    // change of the active window is no move within it.
    if (!m_going && isVisible() && event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        setFocus(Qt::OtherFocusReason);
}

// After Fade(false) this does nothing, so the owner has to remove the window. Otherwise close()
// also deletes the object, through WA_DeleteOnClose.
void CFadeWnd::Close()
{
    if (m_autoDelete)
        close();
}

void CFadeWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, m_faded);
}

void CFadeWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Close();
}

} // namespace widgets
