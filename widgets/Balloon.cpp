/*
 * Shows a hint in a masked top-level window and drives its life by timers. Create stores the texts
 * and options, ties the window to an owner, lays it out and starts the fade-in. Closing by key,
 * mouse, button or timeout goes through Hide, which starts the fade-out, and the last tick of that
 * closes the window. The opacity, the mouse poll and closeEvent all go by m_alpha. Relayout turns
 * texts, icon and anchor into m_layout and m_shape, which painting and hit testing read, so it
 * must run before the window is shown and after such a change.
 */
#include "widgets/Balloon.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QBitmap>
#include <QIcon>
#include <QUrl>

#include <cstdlib>
#include <vector>

#include "widgets/QtText.h"

namespace widgets {

// Shared by all balloons and read in Relayout, so a new length reaches a balloon already shown
// only at its next layout. At 0 no tail is joined to the shape.
int CBalloonHelp::s_tail = 0;

// Closes every balloon that asked for it at the first key pressed in the
// program, through one application event filter.
class BalloonKeyWatch : public QObject {
public:
    static BalloonKeyWatch& Instance()
    {
        // Made at the first use and not deleted, so a balloon destroyed late can still call Remove
        // from its destructor.
        static BalloonKeyWatch* watch = new BalloonKeyWatch;
        return *watch;
    }
    void Add(CBalloonHelp* balloon)
    {
        // The filter sits on the application only while a balloon waits for a key.
        if (m_balloons.empty())
            qApp->installEventFilter(this);
        m_balloons.emplace_back(balloon);
    }
    void Remove(CBalloonHelp* balloon)
    {
        // Also sweeps out entries whose balloon is already gone. Removing a balloon that was not
        // added is harmless, which the destructor and FadeOutTick rely on.
        std::erase_if(m_balloons, [balloon](const QPointer<CBalloonHelp>& b) { return !b || b == balloon; });
        if (m_balloons.empty())
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A key held down since before the balloon appeared sends only repeats, and these do not
        // close it.
        if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
            // The list is emptied before the loop, so each balloon is told once and a change to
            // m_balloons during Hide cannot upset the iteration.
            auto balloons = std::move(m_balloons);
            m_balloons.clear();
            qApp->removeEventFilter(this);
            for (auto& b : balloons)
                if (b)
                    b->Hide();
        }
        // The key is not swallowed: it still reaches the widget it was meant for.
        return QObject::eventFilter(watched, event);
    }

private:
    // Not owned; an entry turns null when its balloon is destroyed.
    std::vector<QPointer<CBalloonHelp>> m_balloons;
};

CBalloonHelp::CBalloonHelp()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint),
      m_back(QApplication::palette().color(QPalette::ToolTipBase)),
      m_fore(QApplication::palette().color(QPalette::ToolTipText))
{
    // Keyboard focus stays with the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true); // the close button lights up under the cursor
    m_fadeIn.setInterval(25);
    m_fadeOut.setInterval(25);
    m_end.setSingleShot(true);
    connect(&m_fadeIn, &QTimer::timeout, this, &CBalloonHelp::FadeInTick);
    connect(&m_fadeOut, &QTimer::timeout, this, &CBalloonHelp::FadeOutTick);
    connect(&m_end, &QTimer::timeout, this, &CBalloonHelp::Hide);
    m_poll.setInterval(100);
    connect(&m_poll, &QTimer::timeout, this, &CBalloonHelp::PollMouse);
}

// Polls the global cursor, since the moves that count mostly happen outside the balloon. Each axis
// is compared by itself with the place noted in Create: with a tolerance of 3, going from x 100 to
// 103 keeps the balloon and 104 closes it. A move made during the fade-in counts as soon as the
// alpha is 255.
void CBalloonHelp::PollMouse()
{
    // Moving the mouse closes the balloon only once it is fully shown.
    const QPoint now = QCursor::pos();
    if (m_alpha == 255 && (std::abs(now.x() - m_mouseStart.x()) > m_tolerance ||
                           std::abs(now.y() - m_mouseStart.y()) > m_tolerance)) {
        m_poll.stop();
        Hide();
    }
}

CBalloonHelp::~CBalloonHelp()
{
    ReleaseCapture();
    BalloonKeyWatch::Instance().Remove(this);
}

// Adds BH_DELETE_ON_DESTROY whatever the caller passes, so the returned pointer is good only until
// the balloon closes or its owner goes.
CBalloonHelp* CBalloonHelp::LaunchBalloon(const std::string& title, const std::string& content, QPoint anchor,
                                          int systemIcon, unsigned options, QWidget* parent, const std::string& url,
                                          int timeoutMs)
{
    auto* balloon = new CBalloonHelp;
    QIcon icon;
    if (systemIcon != kNoIcon) {
        // The desktop's icon drawn large on the balloon's colour and shrunk
        // smoothly to 16 pixels, that colour then see-through.
        const QIcon source = QApplication::style()->standardIcon(static_cast<QStyle::StandardPixmap>(systemIcon));
        if (!source.isNull()) {
            const qreal ratio = parent && parent->screen() ? parent->screen()->devicePixelRatio() : qApp->devicePixelRatio();
            // Sizes are in device pixels: at a ratio of 1.5 the icon is drawn at 48 and shrunk to
            // 24, and setting the ratio on the result makes it 16 logical pixels again.
            const int big = qRound(32 * ratio), small = qRound(16 * ratio);
            QPixmap large(big, big);
            large.fill(balloon->m_back);
            QPainter p(&large);
            source.paint(&p, QRect(0, 0, big, big));
            p.end();
            QPixmap shrunk = large.scaled(small, small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            shrunk.setMask(shrunk.createMaskFromColor(balloon->m_back));
            shrunk.setDevicePixelRatio(ratio);
            icon = QIcon(shrunk);
        }
    }
    if (!balloon->Create(title, content, anchor, options | BH_DELETE_ON_DESTROY, parent, url, timeoutMs, icon)) {
        delete balloon;
        return nullptr;
    }
    return balloon;
}

bool CBalloonHelp::Create(const std::string& title, const std::string& content, QPoint anchor, unsigned options,
                          QWidget* parent, const std::string& url, int timeoutMs, const QIcon& icon)
{
    m_title = title;
    m_content = content;
    m_anchor = anchor;
    m_options = options;
    m_url = url;
    m_timeout = timeoutMs;
    // Without an icon here, one set earlier through SetIcon stays.
    if (!icon.isNull())
        m_icon = icon.pixmap(QSize(16, 16), parent && parent->screen() ? parent->screen()->devicePixelRatio() : 1.0);
    // The window flags are passed along when the owner is set, because setParent without them
    // would turn the balloon into a child widget inside the owner.
    QWidget* owner = parent ? parent->window() : QApplication::activeWindow();
    if (!owner)
        return false;
    // Owned by the dialog it points into: a modal dialog then leaves its
    // clicks to it, and it goes with the dialog.
    setParent(owner, windowFlags());
    if (!m_ownContentFont)
        m_contentFont = QApplication::font();
    // The bold title font is derived from the content font here only; a later SetContentFont
    // leaves the title as it is.
    if (!m_ownTitleFont) {
        m_titleFont = m_contentFont;
        m_titleFont.setWeight(QFont::Bold);
    }
    // The desktop's choice: tool tips that do not fade make balloons that
    // do not fade either.
    if (!QApplication::isEffectEnabled(Qt::UI_AnimateTooltip) || !QApplication::isEffectEnabled(Qt::UI_FadeTooltip))
        m_options |= BH_DISABLE_FADE_IN | BH_DISABLE_FADE_OUT;
    if (m_options & BH_DELETE_ON_DESTROY)
        setAttribute(Qt::WA_DeleteOnClose);
    if (m_options & BH_SHOW_TOPMOST)
        setWindowFlag(Qt::WindowStaysOnTopHint);
    // Geometry and mask have to be in place before show, or the window would appear first as a
    // plain rectangle in the wrong spot.
    Relayout();
    // Starts almost see-through, 5 of 255 or about 2 percent; the fade-in timer goes on from
    // there.
    m_alpha = 5;
    setWindowOpacity(m_alpha / 255.0);
    m_fadeIn.start();
    if (m_options & BH_CLOSE_ON_KEY_PRESS)
        BalloonKeyWatch::Instance().Add(this);
    if (m_options & BH_CLOSE_ON_MOUSE_MOVE) {
        m_mouseStart = QCursor::pos();
        m_poll.start();
    }
    // Comes before the grab, as only a visible widget can grab the mouse.
    show();
    // Releasing the button anywhere on the screen closes it, so the balloon
    // takes every mouse event until then.
    if (m_options & (BH_CLOSE_ON_LEFT_UP | BH_CLOSE_ON_RIGHT_UP))
        grabMouse();
    return true;
}

// Measures and paints in one routine so that both agree. Each part after the first adds a gap of
// 8: an icon of 16, the close button and a title 100 wide give 16 + 24 + 108 = 148. The height is
// that of the tallest part.
QSize CBalloonHelp::DrawHeader(QPainter* p, bool draw)
{
    // While measuring, this is still the layout from before, so the returned size must not depend
    // on it.
    const BalloonRect& c = m_layout.client;
    QRect area(c.left, c.top, c.right - c.left, c.bottom - c.top);
    int w = 0, h = 0;
    if (!m_icon.isNull()) {
        const QSize icon = m_icon.deviceIndependentSize().toSize();
        w += icon.width();
        h = std::max(h, icon.height());
        if (draw && p)
            p->drawPixmap(area.topLeft(), m_icon);
        area.setLeft(area.left() + icon.width());
    }
    if (m_options & BH_SHOW_CLOSE_BUTTON) {
        w += (w > 0 ? 8 : 0) + 16;
        h = std::max(h, 16);
        if (draw && p)
            DrawCloseButton(*p);
        area.setRight(area.right() - 16);
    }
    if (!m_title.empty()) {
        const QFontMetrics metrics(m_titleFont);
        w += (w > 0 ? 8 : 0) + metrics.horizontalAdvance(ToQt(m_title));
        h = std::max(h, metrics.height());
        if (draw && p) {
            p->setFont(m_titleFont);
            p->setPen(m_fore);
            p->drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine | Qt::TextExpandTabs, ToQt(m_title));
        }
    }
    return {w, h};
}

QSize CBalloonHelp::DrawContent(QPainter* p, int top, bool draw)
{
    if (m_content.empty())
        return {0, 0};
    // The body wraps at half the screen's width.
    const QRect desktop = screen() ? screen()->geometry() : QRect(0, 0, 1024, 768);
    const int flags = Qt::TextWordWrap | Qt::TextExpandTabs;
    // The height of 100000 stands for no limit. Painting uses the same font, flags and extent, or
    // the lines could break differently from what was measured.
    const QRect extent = QFontMetrics(m_contentFont).boundingRect(QRect(0, 0, desktop.width() / 2, 100000), flags,
                                                                   ToQt(m_content));
    if (draw && p) {
        const BalloonRect& c = m_layout.client;
        p->setFont(m_contentFont);
        p->setPen(m_fore);
        p->drawText(QRect(c.left, c.top + top, extent.width(), extent.height()), flags, ToQt(m_content));
    }
    return extent.size();
}

// The order matters: the texts are measured first, the layout is computed from their sizes, and
// window geometry, shape and mask follow from the layout.
void CBalloonHelp::Relayout()
{
    const QRect desktop = screen() ? screen()->geometry() : QRect(0, 0, 1024, 768);
    const QSize header = DrawHeader(nullptr, false), body = DrawContent(nullptr, 0, false);
    int w = 0, h = 0;
    BalloonContentSize(header.width(), header.height(), body.width(), body.height(), w, h);
    // QRect's right and bottom are the last pixels inside, so 1 is added to pass the edges just
    // past them: a screen 1920 wide from 0 has right 1919 and passes 1920.
    m_layout = LayoutBalloon(w, h, s_tail, {m_anchor.x(), m_anchor.y()},
                             {desktop.left(), desktop.top(), desktop.right() + 1, desktop.bottom() + 1});
    setGeometry(m_layout.origin.x, m_layout.origin.y, m_layout.width, m_layout.height);
    QPainterPath shape;
    const BalloonRect& b = m_layout.body;
    shape.addRoundedRect(QRectF(b.left, b.top, b.right - b.left, b.bottom - b.top), 12, 12);
    if (s_tail > 0) {
        QPolygonF tail;
        for (const auto& p : m_layout.tail)
            tail << QPointF(p.x, p.y);
        QPainterPath tailPath;
        tailPath.addPolygon(tail);
        shape = shape.united(tailPath);
    }
    // Kept as well as set as the mask, because paintEvent draws the borders along the same region.
    m_shape = QRegion(shape.toFillPolygon().toPolygon());
    setMask(m_shape);
    update();
}

// The top right 16 by 16 pixels of the client area, the same strip DrawHeader takes off the
// title's room. Painting and hit testing both ask here, so they cannot drift apart.
QRect CBalloonHelp::CloseButton() const
{
    const BalloonRect& c = m_layout.client;
    return QRect(c.right - 16, c.top, 16, 16);
}

namespace {

// Paints the inner w by h pixels of a region's edge.
void FrameRegion(QPainter& p, const QRegion& region, int w, int h, const QColor& colour)
{
    // A pixel is inner when its neighbours w to the left and right and h above and below are in
    // the region too; the rest is the edge. A 10 by 10 square with w and h of 1 leaves 8 by 8
    // inside and a frame one pixel wide.
    const QRegion inner = region & region.translated(w, 0) & region.translated(-w, 0) & region.translated(0, h) &
                          region.translated(0, -h);
    p.save();
    p.setClipRegion(region - inner);
    p.fillRect(region.boundingRect(), colour);
    p.restore();
}

// A third of each channel plus 170 lies between 170 and 255, so it cannot overflow.
QColor BorderLight(const QColor& back) { return QColor(back.red() / 3 + 170, back.green() / 3 + 170, back.blue() / 3 + 170); }

QColor BorderDark(const QColor& fore, const QColor& back)
{
    // One part text colour to two parts background: black on white gives 170 in each channel.
    return QColor(fore.red() / 3 + 2 * (back.red() / 3), fore.green() / 3 + 2 * (back.green() / 3),
                  fore.blue() / 3 + 2 * (back.blue() / 3));
}

} // namespace

void CBalloonHelp::DrawCloseButton(QPainter& p) const
{
    const QRect button = CloseButton();
    const bool hot = m_closeState & CloseHot;
    // A press dragged off the button keeps its pushed bit but is not hot, so only the bare cross
    // is drawn.
    const bool pushed = hot && (m_closeState & ClosePushed);
    if (hot) {
        // Raised under the cursor, sunken while held down on it.
        const QColor light = BorderLight(m_back), dark = BorderDark(m_fore, m_back);
        p.fillRect(button.adjusted(1, 1, -1, -1), pushed ? m_back.darker(115) : m_back.lighter(115));
        p.setPen(pushed ? dark : light);
        p.drawLine(button.topLeft(), button.topRight());
        p.drawLine(button.topLeft(), button.bottomLeft());
        p.setPen(pushed ? light : dark);
        p.drawLine(button.bottomLeft(), button.bottomRight());
        p.drawLine(button.topRight(), button.bottomRight());
    }
    const QPoint shift = pushed ? QPoint(1, 1) : QPoint(0, 0);
    p.setPen(QPen(m_fore, 1.5));
    p.drawLine(button.topLeft() + QPoint(4, 4) + shift, button.bottomRight() - QPoint(4, 4) + shift);
    p.drawLine(button.topRight() + QPoint(-4, 4) + shift, button.bottomLeft() + QPoint(4, -4) + shift);
    p.setPen(m_fore);
}

void CBalloonHelp::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_back);
    // The two rings are shifted against each other and the outline goes on top. On a straight row
    // 100 pixels wide, light stays on columns 1 and 2, dark on 97 and 98, and the outline covers 0
    // and 99.
    if (m_options & BH_SHOW_INNER_BORDER) {
        FrameRegion(p, m_shape.translated(1, 1), 2, 2, BorderLight(m_back));
        FrameRegion(p, m_shape.translated(-1, -1), 2, 2, BorderDark(m_fore, m_back));
    }
    FrameRegion(p, m_shape, 1, 1, m_fore);
    const QSize header = DrawHeader(&p, true);
    DrawContent(&p, header.height() + 8, true);
}

void CBalloonHelp::FadeInTick()
{
    const bool more = FadeInStep(m_alpha, m_options & BH_DISABLE_FADE_IN);
    setWindowOpacity(m_alpha / 255.0);
    if (more)
        return;
    // The timeout is started once the fade-in has ended, so it counts the time fully shown. Zero
    // or less leaves the balloon open.
    m_fadeIn.stop();
    if (m_timeout > 0)
        m_end.start(m_timeout);
}

void CBalloonHelp::FadeOutTick()
{
    m_fadeIn.stop();
    if (FadeOutStep(m_alpha, m_options & BH_DISABLE_FADE_OUT)) {
        setWindowOpacity(m_alpha / 255.0);
        return;
    }
    // The timer stops and m_alpha must be down to 0 before the close, or closeEvent would refuse
    // it. The close comes last because it may schedule the balloon's deletion.
    m_fadeOut.stop();
    ReleaseCapture();
    BalloonKeyWatch::Instance().Remove(this);
    QWidget::close();
}

void CBalloonHelp::Hide()
{
    // A second request, such as a timeout after a click, does not start the fade over.
    if (m_fadeOut.isActive())
        return;
    m_fadeIn.stop();
    // The fade-out starts from 250 even when the fade-in was cut short. Being below 255, it also
    // keeps PollMouse from acting again.
    m_alpha = 250;
    m_fadeOut.start();
}

void CBalloonHelp::closeEvent(QCloseEvent* event)
{
    if (m_fadeOut.isActive() || m_alpha > 0) {
        // Close asks for the fade; the last fade step closes for real.
        if (m_alpha > 0) {
            event->ignore();
            Hide();
            return;
        }
    }
    event->accept();
}

void CBalloonHelp::ReleaseCapture()
{
    // Lets callers release without knowing whether this balloon holds the grab.
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
}

void CBalloonHelp::TrackCloseButton(QPoint at)
{
    if (!(m_options & BH_SHOW_CLOSE_BUTTON))
        return;
    // The pushed bit is kept apart from the look, so a press survives leaving the button: dragged
    // off, the state is CloseFlat with ClosePushed, 0x4200, and back on it 0x1200.
    // mouseReleaseEvent needs the bit to know that the press began on the button.
    const unsigned pushed = m_closeState & ClosePushed;
    // Held down, the button looks pushed only while the cursor is on it.
    const unsigned look = CloseButton().contains(at) ? (CloseHot | pushed) : CloseFlat;
    if ((look | pushed) != m_closeState) {
        m_closeState = look | pushed;
        update(CloseButton());
    }
}

void CBalloonHelp::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && (m_options & BH_SHOW_CLOSE_BUTTON) && CloseButton().contains(at)) {
        // With the grab, the release is delivered here even when the cursor has left the balloon
        // by then.
        grabMouse();
        m_closeState = CloseHot | ClosePushed;
        update(CloseButton());
    }
}

void CBalloonHelp::mouseMoveEvent(QMouseEvent* event) { TrackCloseButton(event->position().toPoint()); }

void CBalloonHelp::leaveEvent(QEvent*)
{
    // While the button is held the grab keeps the moves coming, so only an idle button is reset,
    // by a point outside it.
    if (!(m_closeState & ClosePushed))
        TrackCloseButton(QPoint(-1, -1));
}

// A left release is tried in a fixed order: a press begun on the close button, then closing on
// left up, then the link. With BH_CLOSE_ON_LEFT_UP set, a click therefore does not open the link.
void CBalloonHelp::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if ((m_options & BH_SHOW_CLOSE_BUTTON) && (m_closeState & ClosePushed)) {
            // Let go off the button: the press is withdrawn, the balloon stays.
            ReleaseCapture();
            // Cleared before tracking, which would otherwise carry the bit over into the new
            // state.
            m_closeState &= ~ClosePushed;
            TrackCloseButton(at);
            update(CloseButton());
            if (CloseButton().contains(at))
                Hide();
        } else if (m_options & BH_CLOSE_ON_LEFT_UP) {
            ReleaseCapture();
            Hide();
        }
        else if (!m_url.empty()) {
            Hide();
            QDesktopServices::openUrl(QUrl::fromUserInput(ToQt(m_url)));
        }
    } else if (event->button() == Qt::RightButton && (m_options & BH_CLOSE_ON_RIGHT_UP)) {
        ReleaseCapture();
        Hide();
    }
}

// Before the balloon is visible the text is only stored, and Create replaces it with its own
// argument.
void CBalloonHelp::SetTitle(const std::string& title)
{
    m_title = title;
    if (isVisible())
        Relayout();
}

void CBalloonHelp::SetContent(const std::string& content)
{
    m_content = content;
    if (isVisible())
        Relayout();
}

void CBalloonHelp::SetAnchorPoint(QPoint anchor)
{
    m_anchor = anchor;
    if (isVisible())
        Relayout();
}

// On a visible balloon the countdown starts again from now, and zero or less calls it off. During
// the fade-in, FadeInTick starts it once more at the end.
void CBalloonHelp::SetTimeout(int ms)
{
    m_timeout = ms;
    if (!isVisible())
        return;
    if (ms > 0)
        m_end.start(ms);
    else
        m_end.stop();
}

void CBalloonHelp::SetTitleFont(const QFont& font)
{
    m_titleFont = font;
    // Tells Create to keep this font instead of deriving a bold one.
    m_ownTitleFont = true;
    if (isVisible())
        Relayout();
}

void CBalloonHelp::SetContentFont(const QFont& font)
{
    m_contentFont = font;
    m_ownContentFont = true;
    if (isVisible())
        Relayout();
}

void CBalloonHelp::IconChanged()
{
    if (isVisible())
        Relayout();
}

void CBalloonHelp::SetIcon(const QIcon& icon)
{
    m_icon = icon.isNull() ? QPixmap() : icon.pixmap(QSize(16, 16), devicePixelRatioF());
    IconChanged();
}

void CBalloonHelp::SetIcon(const QPixmap& picture, const QColor& maskColour)
{
    // Taken at its own size, not scaled to 16; DrawHeader makes room for whatever size it has.
    m_icon = picture;
    if (!m_icon.isNull())
        m_icon.setMask(m_icon.createMaskFromColor(maskColour));
    IconChanged();
}

void CBalloonHelp::SetIcon(const QPixmap& picture, const QBitmap& mask)
{
    m_icon = picture;
    // A null mask leaves the picture's own transparency alone.
    if (!m_icon.isNull() && !mask.isNull())
        m_icon.setMask(mask);
    IconChanged();
}

void CBalloonHelp::SetIcon(const std::vector<QPixmap>& list, int index)
{
    // The sign is checked before the cast, which would turn -1 into a huge index.
    m_icon = index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)] : QPixmap();
    IconChanged();
}

void CBalloonHelp::SetBackgroundColor(const QColor& c)
{
    // Colours do not change any size, so a repaint is enough and no new layout is needed.
    m_back = c;
    update();
}

void CBalloonHelp::SetForegroundColor(const QColor& c)
{
    m_fore = c;
    update();
}

} // namespace widgets
