/*
 * Lays out a stack of panels under painted caption bars and turns mouse input into collapsing,
 * scrolling by drag and cursor changes. RollUpLayout holds the geometry and the shown and
 * collapsed states, m_panels holds the widgets and captions in the same index order, and Place
 * copies the computed positions onto the widgets. Handlers that change the layout call Place
 * afterwards to move the children. The captions are no widgets but are drawn in paintEvent. A
 * press lives in m_pressed or m_dragging until the release, or until CancelPress ends it.
 */
#include "programs/kestrad/windows/CKestradWnd.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace kestrad {

CKestradWnd::CKestradWnd(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("panelContainer"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    // Moves over the background without a button, for the cursor.
    setMouseTracking(true);
    // Moves over the background restart this timer until the hand is armed, so it fires after 300
    // ms without one.
    m_rest.setSingleShot(true);
    m_rest.setInterval(300);
    connect(&m_rest, &QTimer::timeout, this, [this] {
        m_grabArmed = true;
        setCursor(Qt::OpenHandCursor);
    });
}

int CKestradWnd::AddPanel(QWidget* panel, const QString& caption, bool shown, bool collapsed, int position)
{
    panel->setParent(this);
    // Qt sends a LayoutRequest for a panel's contents to the panel itself, so the container hears
    // of it through this filter.
    panel->installEventFilter(this);
    // Its background's moves come on to the container, for the cursor.
    panel->setMouseTracking(true);
    panel->adjustSize();
    const QSize size = panel->sizeHint().expandedTo(panel->minimumSizeHint());
    panel->resize(size);
    // The layout decides the final slot, and m_panels takes the entry at the same one, which keeps
    // both lists aligned. With two panels present and position -1, at is 2 and the entry goes to
    // the end.
    const int at = m_layout.AddPanel(size.width(), size.height(), shown, collapsed, position);
    m_panels.insert(m_panels.begin() + at, {panel, caption});
    // Every panel as wide as the widest, so that their fields line up.
    for (const Entry& e : m_panels)
        e.widget->resize(m_layout.ContentWidth(), e.widget->height());
    WatchControls();
    Place();
    updateGeometry();
    return at;
}

void CKestradWnd::ShowPanel(int index, bool show, bool collapse)
{
    if (index < 0 || index >= m_layout.Count())
        return;
    QWidget* panel = Panel(index);
    // Asked before the layout changes: once Place hides the panel, Qt has moved the focus away and
    // the answer would be lost.
    const bool hadFocus = panel->isAncestorOf(QApplication::focusWidget());
    if (!m_layout.SetPanelState(index, show, collapse, true, width(), height()))
        return;
    Place();
    update();
    if (hadFocus && !m_layout.PanelPlace(index).visible)
        window()->setFocus();
}

void CKestradWnd::BringIntoView(int index)
{
    if (!m_layout.ScrollIntoView(index, width(), height()))
        return;
    Place();
    update();
}

QSize CKestradWnd::sizeHint() const
{
    return {m_layout.ContentWidth(), m_layout.ContentHeight()};
}

bool CKestradWnd::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest)
        Refit();
    // A box that takes the input mid-press (or mid-drag) keeps its release
    // from us: the press ends here, so the next click acts on its own caption.
    if (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowDeactivate ||
        event->type() == QEvent::UngrabMouse)
        CancelPress();
    return QWidget::event(event);
}

bool CKestradWnd::eventFilter(QObject* watched, QEvent* event)
{
    const bool panel =
        std::any_of(m_panels.begin(), m_panels.end(), [watched](const Entry& e) { return e.widget == watched; });
    // A control a device adds or shows asks its panel for room.
    if (panel && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, &CKestradWnd::Refit, Qt::QueuedConnection);
    // A control is no background: the pointer on it shows no open hand,
    // also where the control keeps its moves to itself.
    if (!panel && event->type() == QEvent::Enter && !m_dragging) {
        // A drag that crosses a control skips this branch and keeps its closed hand.
        m_rest.stop();
        m_grabArmed = false;
        setCursor(Qt::ArrowCursor);
    }
    return QWidget::eventFilter(watched, event);
}

void CKestradWnd::WatchControls()
{
    // findChildren also reaches nested controls. Installing the same filter again does not make Qt
    // deliver an event twice, so repeated calls are harmless.
    for (const Entry& e : m_panels)
        for (QWidget* control : e.widget->findChildren<QWidget*>())
            control->installEventFilter(this);
}

void CKestradWnd::Refit()
{
    WatchControls();
    bool changed = false;
    bool widened = false;
    for (int i = 0; i < m_layout.Count(); ++i) {
        QWidget* panel = Panel(i);
        const QSize need = panel->sizeHint().expandedTo(panel->minimumSizeHint());
        if (m_layout.SetPanelHeight(i, need.height())) {
            panel->resize(panel->width(), need.height());
            changed = true;
        }
        // A layout that shows wider rows (the supply buttons, another label
        // column) would otherwise squeeze them into the old width.
        widened = m_layout.WidenTo(need.width()) || widened;
    }
    // Showing or hiding a panel in Place can post another LayoutRequest to this container, which
    // leads back here; stopping when nothing changed ends that circle.
    if (!changed && !widened)
        return;
    m_layout.Resize(width(), height());
    Place();
    update();
    updateGeometry();
    // Sent last, so that a slot reading sizeHint gets the new width.
    if (widened)
        emit ContentWidened();
}

void CKestradWnd::Place()
{
    // A window wider than the content widens the panels with it.
    const int wide = std::max(m_layout.ContentWidth(), width());
    for (int i = 0; i < m_layout.Count(); ++i) {
        const RollUpLayout::Place place = m_layout.PanelPlace(i);
        QWidget* panel = Panel(i);
        // With content 300 wide, a window of 420 gives panels of 420, while a window of 250 leaves
        // them at 300.
        panel->resize(wide, panel->height());
        panel->move(place.x, place.y);
        panel->setVisible(place.visible);
    }
}

void CKestradWnd::DrawCaption(QPainter& painter, int index, bool pressed)
{
    const RollUpLayout::Rect r = m_layout.CaptionRect(index);
    // The bar is as wide as the larger of its own width and the window's: left -50 and right 250
    // in a window of 200 give 300, left 0 and right 300 in a window of 420 give 420.
    QRect rect(r.left, r.top, std::max(r.right, width() + r.left) - r.left, r.bottom - r.top);
    const bool expanded = !m_layout.At(index).collapsed;
    const QPalette& pal = palette();
    const bool sunken = pressed || expanded;
    painter.setPen(sunken ? pal.color(QPalette::Dark) : pal.color(QPalette::Light));
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(sunken ? pal.color(QPalette::Light) : pal.color(QPalette::Dark));
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
    // One pixel in on each side keeps the fill off the bevel lines just drawn.
    rect.adjust(1, 1, -1, -1);
    if (expanded && !pressed)
        painter.fillRect(rect, QBrush(pal.color(QPalette::Light), Qt::Dense4Pattern));
    if (sunken)
        rect.translate(1, 1);
    painter.setPen(pal.color(QPalette::ButtonText));
    painter.drawText(rect, Qt::AlignCenter, m_panels[static_cast<std::size_t>(index)].caption);
}

void CKestradWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (int i = 0; i < m_layout.Count(); ++i)
        if (m_layout.At(i).shown)
            DrawCaption(painter, i, i == m_pressed && m_pressedOver);
}

void CKestradWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The layout learns the new size first, as Place reads its positions from it.
    m_layout.Resize(width(), height());
    Place();
}

bool CKestradWnd::OverBackground(const QPoint& at) const
{
    // childAt gives the innermost child, so a field inside a panel is found instead of the panel
    // and does not count as background.
    const QWidget* under = childAt(at);
    if (!under)
        return m_layout.CaptionAt(at.x(), at.y()) < 0;
    for (const Entry& e : m_panels)
        if (e.widget == under)
            return true;
    return false;
}

void CKestradWnd::Press(const QPoint& at)
{
    if (m_pressed >= 0)
        return;
    m_pressed = m_layout.CaptionAt(at.x(), at.y());
    if (m_pressed >= 0) {
        m_pressedOver = true;
        update();
        return;
    }
    if (OverBackground(at) && m_layout.Draggable(width(), height())) {
        m_rest.stop();
        m_dragging = true;
        m_last = at;
        setCursor(Qt::ClosedHandCursor);
    }
}

void CKestradWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Press(event->position().toPoint());
}

void CKestradWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double-click toggles once more.
    if (event->button() == Qt::LeftButton)
        Press(event->position().toPoint());
}

void CKestradWnd::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (m_pressed >= 0) {
        const bool over = m_layout.CaptionAt(at.x(), at.y()) == m_pressed;
        if (over != m_pressedOver) {
            m_pressedOver = over;
            update();
        }
        return;
    }
    if (m_dragging) {
        // A move from (10, 40) to (10, 25) is handed on as (0, -15).
        const QPoint delta = at - m_last;
        if (m_layout.Drag(delta.x(), delta.y(), width(), height())) {
            Place();
            update();
        }
        // Moved on even when Drag reports no change, so movement past the end is not saved up and
        // turning back acts at once.
        m_last = at;
        return;
    }
    if (!OverBackground(at) || !m_layout.Draggable(width(), height())) {
        m_rest.stop();
        // Coming back to the background needs a new rest before the open hand shows.
        m_grabArmed = false;
        setCursor(Qt::ArrowCursor);
        return;
    }
    if (m_grabArmed) {
        setCursor(Qt::OpenHandCursor);
        return;
    }
    setCursor(Qt::ArrowCursor);
    m_rest.start();
}

// Ends a press without its click: the caption does not toggle, and a drag keeps the scrolling done
// so far. With nothing pending it does nothing.
void CKestradWnd::CancelPress()
{
    if (m_pressed >= 0) {
        m_pressed = -1;
        m_pressedOver = false;
        update();
    }
    if (m_dragging) {
        m_dragging = false;
        m_grabArmed = true;
        setCursor(Qt::OpenHandCursor);
    }
}

void CKestradWnd::leaveEvent(QEvent* event)
{
    // Otherwise the timer could arm the hand after the pointer has gone.
    m_rest.stop();
    QWidget::leaveEvent(event);
}

void CKestradWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_pressed >= 0) {
        const int index = m_pressed;
        const bool over = m_pressedOver;
        // Cleared before ShowPanel runs, which is why index and over are copied first.
        m_pressed = -1;
        m_pressedOver = false;
        if (over) {
            const auto& p = m_layout.At(index);
            // An expanded panel has collapsed false, so true is passed and it rolls up.
            ShowPanel(index, true, !p.collapsed);
        }
        update();
        return;
    }
    if (m_dragging) {
        m_dragging = false;
        m_grabArmed = true;
        setCursor(Qt::OpenHandCursor);
    }
}

} // namespace kestrad
