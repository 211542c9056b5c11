#include "widgets/Balloon.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QUrl>

#include <cstdlib>
#include <vector>

#include "widgets/QtText.h"

namespace widgets {

int CBalloonHelp::s_tail = 0;

namespace {
constexpr int kIconSize = 16;
}

// Closes every balloon that asked for it at the first key pressed in the
// program, through one application event filter.
class BalloonKeyWatch : public QObject {
public:
    static BalloonKeyWatch& Instance()
    {
        static BalloonKeyWatch* watch = new BalloonKeyWatch;
        return *watch;
    }
    void Add(CBalloonHelp* balloon)
    {
        if (m_balloons.empty())
            qApp->installEventFilter(this);
        m_balloons.emplace_back(balloon);
    }
    void Remove(CBalloonHelp* balloon)
    {
        std::erase_if(m_balloons, [balloon](const QPointer<CBalloonHelp>& b) { return !b || b == balloon; });
        if (m_balloons.empty())
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
            auto balloons = std::move(m_balloons);
            m_balloons.clear();
            qApp->removeEventFilter(this);
            for (auto& b : balloons)
                if (b)
                    b->Hide();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::vector<QPointer<CBalloonHelp>> m_balloons;
};

CBalloonHelp::CBalloonHelp()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint),
      m_back(QApplication::palette().color(QPalette::ToolTipBase)),
      m_fore(QApplication::palette().color(QPalette::ToolTipText))
{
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

CBalloonHelp* CBalloonHelp::LaunchBalloon(const std::string& title, const std::string& content, QPoint anchor,
                                          unsigned options, QWidget* parent, const std::string& url, int timeoutMs)
{
    auto* balloon = new CBalloonHelp;
    if (!balloon->Create(title, content, anchor, options | BH_DELETE_ON_DESTROY, parent, url, timeoutMs)) {
        delete balloon;
        return nullptr;
    }
    return balloon;
}

bool CBalloonHelp::Create(const std::string& title, const std::string& content, QPoint anchor, unsigned options,
                          QWidget* parent, const std::string& url, int timeoutMs)
{
    m_title = title;
    m_content = content;
    m_anchor = anchor;
    m_options = options;
    m_url = url;
    m_timeout = timeoutMs;
    QWidget* owner = parent ? parent->window() : QApplication::activeWindow();
    if (!owner && QApplication::topLevelWidgets().isEmpty())
        return false;
    m_contentFont = QApplication::font();
    m_titleFont = m_contentFont;
    m_titleFont.setBold(true);
    if (options & BH_DELETE_ON_DESTROY)
        setAttribute(Qt::WA_DeleteOnClose);
    if (options & BH_SHOW_TOPMOST)
        setWindowFlag(Qt::WindowStaysOnTopHint);
    Relayout();
    m_alpha = 5;
    setWindowOpacity(m_alpha / 255.0);
    m_fadeIn.start();
    if (options & BH_CLOSE_ON_KEY_PRESS)
        BalloonKeyWatch::Instance().Add(this);
    if (options & BH_CLOSE_ON_MOUSE_MOVE) {
        m_mouseStart = QCursor::pos();
        m_poll.start();
    }
    show();
    // Releasing the button anywhere on the screen closes it, so the balloon
    // takes every mouse event until then.
    if (options & (BH_CLOSE_ON_LEFT_UP | BH_CLOSE_ON_RIGHT_UP))
        grabMouse();
    return true;
}

void CBalloonHelp::Relayout()
{
    const QFontMetrics titleMetrics(m_titleFont), contentMetrics(m_contentFont);
    const QRect desktop = screen() ? screen()->geometry() : QRect(0, 0, 1024, 768);
    int headerW = 0, headerH = 0;
    if (!m_icon.isNull()) {
        headerW += kIconSize;
        headerH = kIconSize;
    }
    if (m_options & BH_SHOW_CLOSE_BUTTON) {
        headerW += (headerW > 0 ? 8 : 0) + 16;
        headerH = std::max(headerH, 16);
    }
    if (!m_title.empty()) {
        headerW += (headerW > 0 ? 8 : 0) + titleMetrics.horizontalAdvance(ToQt(m_title));
        headerH = std::max(headerH, titleMetrics.height());
    }
    QRect body;
    if (!m_content.empty())
        body = contentMetrics.boundingRect(QRect(0, 0, desktop.width() / 2, 10000), Qt::TextWordWrap | Qt::TextExpandTabs,
                                           ToQt(m_content));
    int w = 0, h = 0;
    BalloonContentSize(headerW, headerH, body.width(), body.height(), w, h);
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
    m_shape = QRegion(shape.toFillPolygon().toPolygon());
    setMask(m_shape);
    update();
}

void CBalloonHelp::SetIcon(const QIcon& icon)
{
    m_icon = icon;
    Relayout();
}

QRect CBalloonHelp::CloseButton() const
{
    const BalloonRect& c = m_layout.client;
    return QRect(c.right - 16, c.top, 16, 16);
}

namespace {

// Paints the inner w by h pixels of a region's edge.
void FrameRegion(QPainter& p, const QRegion& region, int w, int h, const QColor& colour)
{
    const QRegion inner = region & region.translated(w, 0) & region.translated(-w, 0) & region.translated(0, h) &
                          region.translated(0, -h);
    p.save();
    p.setClipRegion(region - inner);
    p.fillRect(region.boundingRect(), colour);
    p.restore();
}

QColor BorderLight(const QColor& back) { return QColor(back.red() / 3 + 170, back.green() / 3 + 170, back.blue() / 3 + 170); }

QColor BorderDark(const QColor& fore, const QColor& back)
{
    return QColor(fore.red() / 3 + 2 * (back.red() / 3), fore.green() / 3 + 2 * (back.green() / 3),
                  fore.blue() / 3 + 2 * (back.blue() / 3));
}

} // namespace

void CBalloonHelp::DrawCloseButton(QPainter& p) const
{
    const QRect button = CloseButton();
    const bool hot = m_closeState & CloseHot;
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
    if (m_options & BH_SHOW_INNER_BORDER) {
        FrameRegion(p, m_shape.translated(1, 1), 2, 2, BorderLight(m_back));
        FrameRegion(p, m_shape.translated(-1, -1), 2, 2, BorderDark(m_fore, m_back));
    }
    FrameRegion(p, m_shape, 1, 1, m_fore);
    p.setPen(m_fore);
    const BalloonRect& c = m_layout.client;
    QRect area(c.left, c.top, c.right - c.left, c.bottom - c.top);
    int headerH = 0;
    if (!m_icon.isNull()) {
        p.drawPixmap(area.left(), area.top(), m_icon.pixmap(kIconSize, kIconSize));
        headerH = kIconSize;
        area.setLeft(area.left() + kIconSize + 8);
    }
    if (m_options & BH_SHOW_CLOSE_BUTTON) {
        DrawCloseButton(p);
        headerH = std::max(headerH, 16);
        area.setRight(area.right() - 16);
    }
    if (!m_title.empty()) {
        p.setFont(m_titleFont);
        p.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, ToQt(m_title));
        headerH = std::max(headerH, QFontMetrics(m_titleFont).height());
    }
    p.setFont(m_contentFont);
    p.drawText(QRect(c.left, c.top + headerH + 8, c.right - c.left, c.bottom - c.top), Qt::TextWordWrap | Qt::TextExpandTabs,
               ToQt(m_content));
}

void CBalloonHelp::FadeInTick()
{
    const bool more = FadeInStep(m_alpha, m_options & BH_DISABLE_FADE_IN);
    setWindowOpacity(m_alpha / 255.0);
    if (more)
        return;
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
    m_fadeOut.stop();
    ReleaseCapture();
    BalloonKeyWatch::Instance().Remove(this);
    QWidget::close();
}

void CBalloonHelp::Hide()
{
    if (m_fadeOut.isActive())
        return;
    m_fadeIn.stop();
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
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
}

void CBalloonHelp::TrackCloseButton(QPoint at)
{
    if (!(m_options & BH_SHOW_CLOSE_BUTTON))
        return;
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
        grabMouse();
        m_closeState = CloseHot | ClosePushed;
        update(CloseButton());
    }
}

void CBalloonHelp::mouseMoveEvent(QMouseEvent* event) { TrackCloseButton(event->position().toPoint()); }

void CBalloonHelp::leaveEvent(QEvent*)
{
    if (!(m_closeState & ClosePushed))
        TrackCloseButton(QPoint(-1, -1));
}

void CBalloonHelp::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if ((m_options & BH_SHOW_CLOSE_BUTTON) && (m_closeState & ClosePushed)) {
            // Let go off the button: the press is withdrawn, the balloon stays.
            ReleaseCapture();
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

void CBalloonHelp::SetBackgroundColor(const QColor& c)
{
    m_back = c;
    update();
}

void CBalloonHelp::SetForegroundColor(const QColor& c)
{
    m_fore = c;
    update();
}

} // namespace widgets
