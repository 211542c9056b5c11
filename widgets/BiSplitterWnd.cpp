/*
 * Two pane frames paint their own borders, captions and close buttons, and the bar between them
 * paints the collapse buttons, all with one button painter. The splitter keeps position, bar width
 * and split style in one position object and lets Qt's splitter only carry out the sizes. Style,
 * position and collapse changes end in RecalcLayout, which hands the border widths to that object
 * and has Apply set the sizes; a finished drag comes back through OnMoved. A pane's visible flag
 * and its collapsed flag are separate: hiding takes the frame away, collapsing gives it no extent.
 */
#include "widgets/BiSplitterWnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

#include "widgets/QtText.h"

namespace widgets {
namespace {

constexpr int kSmallCaption = 18;
constexpr int kCaption = 22;
constexpr int kButton = 16;
const QColor kHotFill(182, 189, 210);
const QColor kHotFrame(10, 36, 106);

enum Glyph { kLeft, kRight, kUp, kDown, kClose };

void DrawGlyph(QPainter& p, const QRect& r, Glyph g)
{
    const QPoint c = r.center();
    const int s = std::max(2, std::min(r.width(), r.height()) / 4);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::black);
    switch (g) {
    case kLeft: p.drawPolygon(QPolygon({c + QPoint(-s, 0), c + QPoint(s, -s), c + QPoint(s, s)})); break;
    case kRight: p.drawPolygon(QPolygon({c + QPoint(s, 0), c + QPoint(-s, -s), c + QPoint(-s, s)})); break;
    case kUp: p.drawPolygon(QPolygon({c + QPoint(0, -s), c + QPoint(-s, s), c + QPoint(s, s)})); break;
    case kDown: p.drawPolygon(QPolygon({c + QPoint(0, s), c + QPoint(-s, -s), c + QPoint(s, -s)})); break;
    case kClose:
        p.drawLine(c + QPoint(-s, -s), c + QPoint(s, s));
        p.drawLine(c + QPoint(-s, s), c + QPoint(s, -s));
        break;
    }
    p.restore();
}

// A button's look by its state: 0 under the mouse, 1 pressed, 2 normal.
void DrawButton(QPainter& p, QRect r, std::uint32_t style, int state, Glyph g)
{
    // An empty rectangle stands for no button, so callers pass CloseRect or ButtonRect without
    // checking first.
    if (r.isEmpty())
        return;
    const QPalette pal;
    const QColor face = pal.color(QPalette::Button);
    if (state == 0 || state == 1) {
        const bool up = state == 0;
        if (style & BPS_BUTTON_HOT) {
            p.setPen(up ? kHotFrame : QColor(Qt::black));
            p.setBrush(up ? kHotFill : face);
            p.drawRect(r.adjusted(0, 0, -1, -1));
        } else if (style & (BPS_BUTTON_3D | BPS_BUTTON_DOUBLE_3D)) {
            p.fillRect(r, face);
            p.setPen(up ? pal.color(QPalette::Light) : pal.color(QPalette::Dark));
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(up ? pal.color(QPalette::Dark) : pal.color(QPalette::Light));
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
        } else {
            p.fillRect(r, face);
        }
    } else {
        p.fillRect(r, face);
    }
    DrawGlyph(p, r, g);
}

} // namespace

// One pane: its border, its caption band with the close button, and the
// pane's window inside.
class BiSplitterPane : public QWidget {
public:
    BiSplitterPane(CBiSplitterWnd& owner, int index) : QWidget(&owner), m_owner(owner), m_index(index)
    {
        setObjectName(QStringLiteral("SplitterPane%1").arg(index));
        setMouseTracking(true);
        setMinimumSize(0, 0);
    }

    std::uint32_t style = 0;
    bool visible = true;
    // Set for at most one of the two panes, since ToggleCollapse clears it on the other. A
    // collapsed pane still counts as visible.
    bool collapsed = false;
    std::string caption;
    QWidget* window = nullptr;
    int buttonState = 2;

    int Border() const { return static_cast<int>(style & BPS_BORDER_MASK); }
    int Margin() const { return static_cast<int>((style & BPS_MARGIN_MASK) >> 2); }
    int CaptionHeight() const
    {
        if (style & BPS_CAPTION)
            return kCaption;
        return (style & BPS_SMALL_CAPTION) ? kSmallCaption : 0;
    }
    bool ThreeD() const { return (m_owner.GetSplitStyle() & BSS_3D) != 0; }
    QRect CaptionRect() const
    {
        const int h = CaptionHeight();
        if (!h)
            return {};
        const int b = Border(), m = Margin();
        // QRect's two corner points are both inside it, hence the -1. A 3D band has its margin
        // above and below, a flat one only below: with border 1, margin 2 and a small caption in
        // 3D, the band runs from y = 1 to 1 + 18 + 4 - 1 = 22.
        return QRect(QPoint(b, b), QPoint(width() - b - 1, b + h + (ThreeD() ? 2 * m : m) - 1));
    }
    QRect CloseRect() const
    {
        const QRect c = CaptionRect();
        const int h = CaptionHeight();
        // The button is a square as high as the caption and needs a margin on both sides. With an
        // 18 pixel caption and margin 2, a band narrower than 22 pixels shows no button, and then
        // hit tests fail too.
        if (c.isEmpty() || !(style & BPS_CLOSE_BUTTON) || c.width() - 2 * Margin() < h)
            return {};
        const int right = c.right() - Margin();
        const int top = c.top() + (ThreeD() ? Margin() : 0);
        return QRect(QPoint(right - h + 1, top), QSize(h, h));
    }
    QRect WindowRect() const
    {
        const int b = Border();
        const QRect c = CaptionRect();
        return QRect(QPoint(b, b + (c.isEmpty() ? 0 : c.height())), QPoint(width() - b - 1, height() - b - 1));
    }
    void Place()
    {
        // Called on a resize and also after a style change, since a new border or caption height
        // moves the window while the frame keeps its size.
        if (window)
            window->setGeometry(WindowRect());
    }

protected:
    void resizeEvent(QResizeEvent*) override { Place(); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QPalette& pal = palette();
        const int b = Border();
        QRect r = rect();
        // Each pass draws one ring and shrinks r by a pixel, so the border's width is the number
        // of passes. In 3D the outer ring uses Dark and Light, the inner ones Shadow and Button.
        for (int i = 0; i < b; ++i) {
            if (ThreeD()) {
                p.setPen(i == 0 ? pal.color(QPalette::Dark) : pal.color(QPalette::Shadow));
                p.drawLine(r.topLeft(), r.topRight());
                p.drawLine(r.topLeft(), r.bottomLeft());
                p.setPen(i == 0 ? pal.color(QPalette::Light) : pal.color(QPalette::Button));
                p.drawLine(r.bottomLeft(), r.bottomRight());
                p.drawLine(r.topRight(), r.bottomRight());
            } else {
                p.setPen(Qt::black);
                p.drawRect(r.adjusted(0, 0, -1, -1));
            }
            r.adjust(1, 1, -1, -1);
        }
        QRect c = CaptionRect();
        if (c.isEmpty())
            return;
        p.fillRect(c, pal.color(QPalette::Button));
        if (Margin() > 0) {
            p.setPen(ThreeD() ? pal.color(QPalette::Dark) : QColor(Qt::black));
            for (int i = 0; i < Margin(); ++i)
                p.drawLine(c.left(), c.bottom() - i, c.right(), c.bottom() - i);
        }
        const QRect close = CloseRect();
        QRect text = c.adjusted(b + 2, 0, close.isEmpty() ? 0 : -close.width(), -Margin());
        QFont f = font();
        f.setPixelSize(CaptionHeight() - 6);
        p.setFont(f);
        p.setPen(pal.color(QPalette::WindowText));
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   QFontMetrics(f).elidedText(widgets::ToQt(caption), Qt::ElideRight, text.width()));
        DrawButton(p, close, style, buttonState, kClose);
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && CloseRect().contains(e->position().toPoint())) {
            m_pressing = true;
            SetState(1);
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        const bool over = CloseRect().contains(e->position().toPoint());
        // While pressed, the button looks pressed only with the mouse over it and normal when
        // dragged off; otherwise it just follows the hover.
        SetState(m_pressing ? (over ? 1 : 2) : (over ? 0 : 2));
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (!m_pressing)
            return;
        // The press and the look are both reset before HidePane hides this frame, so a pane shown
        // again starts with a normal button.
        m_pressing = false;
        SetState(2);
        // A release outside the button keeps the pane.
        if (CloseRect().contains(e->position().toPoint()))
            m_owner.HidePane(m_index);
    }
    void leaveEvent(QEvent*) override
    {
        if (!m_pressing)
            SetState(2);
    }

private:
    void SetState(int s)
    {
        if (s == buttonState)
            return;
        buttonState = s;
        update(CloseRect());
    }
    CBiSplitterWnd& m_owner;
    int m_index;
    bool m_pressing = false;
};

CBiSplitterWnd::CBiSplitterWnd(std::uint32_t splitStyle, QWidget* parent)
    : QSplitter((splitStyle & BSS_STACKED) ? Qt::Vertical : Qt::Horizontal, parent)
{
    m_pos.splitStyle = splitStyle;
    // A drag shows a rubber band and the panes move on release, so OnMoved runs once per drag.
    setOpaqueResize(false);
    // Needed for Apply: a collapsible pane accepts a size of 0 even below its minimum.
    setChildrenCollapsible(true);
    setHandleWidth(m_pos.barWidth);
    for (int i = 0; i < 2; ++i) {
        m_panes[i] = new BiSplitterPane(*this, i);
        addWidget(m_panes[i]);
        setCollapsible(i, true);
    }
    connect(this, &QSplitter::splitterMoved, this, [this](int position, int) { OnMoved(position); });
    // Hidden until SetPane fills a pane. From here on isHidden() serves as the splitter's own
    // shown flag, whatever its parents' visibility.
    hide();
}

CBiSplitterWnd::~CBiSplitterWnd() = default;

QSplitterHandle* CBiSplitterWnd::createHandle()
{
    // QSplitter asks for one handle per widget; the one at index 0 stays hidden, and handle(1) is
    // the bar between the panes.
    return new BiSplitterBar(orientation(), this);
}

bool CBiSplitterWnd::SetPane(int pane, std::uint32_t style, const std::string& caption, QWidget* window)
{
    BiSplitterPane* f = Frame(pane);
    f->style = style;
    f->caption = caption;
    if (window) {
        // setParent hides the window and makes the frame its owner, so it is placed first and
        // shown last, following the pane's flag. A null window leaves the present one in place.
        window->setParent(f);
        f->window = window;
        f->Place();
        window->setVisible(f->visible);
    }
    if (f->visible && isHidden())
        ShowSelf();
    f->update();
    SetActivePane(pane);
    return true;
}

// Made without a parent: a child of the splitter itself would become a third
// pane. SetPane places it.
CBiSplitterWnd* CBiSplitterWnd::CreateSplitter(std::uint32_t splitStyle)
{
    return new CBiSplitterWnd(splitStyle);
}

void CBiSplitterWnd::ModifySplitStyle(std::uint32_t remove, std::uint32_t add)
{
    m_pos.splitStyle = (m_pos.splitStyle & ~remove) | add;
    // The orientation has to follow the stacked bit, because Extent measures height or width by
    // that bit.
    setOrientation(Stacked() ? Qt::Vertical : Qt::Horizontal);
    RecalcLayout();
}

std::uint32_t CBiSplitterWnd::GetPaneStyle(int pane) const
{
    return Frame(pane)->style;
}

void CBiSplitterWnd::ModifyPaneStyle(int pane, std::uint32_t remove, std::uint32_t add)
{
    BiSplitterPane* f = Frame(pane);
    f->style = (f->style & ~remove) | add;
    f->Place();
    f->update();
    RecalcLayout();
}

void CBiSplitterWnd::RecalcLayout()
{
    for (int i = 0; i < 2; ++i)
        m_pos.border[i] = m_panes[i]->Border();
    Apply();
    if (QSplitterHandle* h = handle(1))
        h->update();
}

// The panes' sizes from the state: a collapsed pane gets nothing, a lone
// pane everything, two panes the clamped position.
void CBiSplitterWnd::Apply()
{
    const int extent = Extent();
    if (extent <= 0 || (m_panes[0]->collapsed && m_panes[1]->collapsed))
        return;
    const int bar = m_pos.barWidth;
    // With extent 200, bar 4 and position 80 the sizes are 80 and 116; with pane 0 collapsed they
    // are 0 and 196. The collapsed cases leave m_pos.pos alone, so the old position is there to
    // return to.
    QList<int> s;
    if (m_panes[0]->collapsed)
        s = {0, extent - bar};
    else if (m_panes[1]->collapsed)
        s = {extent - bar, 0};
    else {
        const int p = m_pos.Clamped(m_pos.pos, extent);
        m_pos.pos = p;
        s = {p, extent - p - bar};
    }
    // OnMoved ignores what arrives while the flag is set, so sizes set here are not taken for a
    // drag.
    m_applying = true;
    setSizes(s);
    m_applying = false;
}

void CBiSplitterWnd::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    if (Extent() <= 0)
        return;
    m_pos.Resized(Extent());
    Apply();
}

void CBiSplitterWnd::OnMoved(int position)
{
    // With a pane collapsed, a drag must not replace the position kept for expanding it.
    if (m_applying || m_panes[0]->collapsed || m_panes[1]->collapsed)
        return;
    SetSplitterPos(position);
}

void CBiSplitterWnd::SetBarWidth(int w)
{
    // Both copies of the width must agree: Qt reserves handleWidth, and Apply subtracts
    // m_pos.barWidth from the extent.
    m_pos.barWidth = w;
    setHandleWidth(w);
    RecalcLayout();
}

void CBiSplitterWnd::SetSplitterPos(int position)
{
    m_pos.Set(position, Extent());
    RecalcLayout();
}

void CBiSplitterWnd::HideView(QWidget* window)
{
    for (int i = 0; i < 2; ++i)
        if (m_panes[i]->window == window)
            HidePane(i);
}

void CBiSplitterWnd::ShowView(QWidget* window)
{
    for (int i = 0; i < 2; ++i)
        if (m_panes[i]->window == window)
            ShowPane(i);
}

void CBiSplitterWnd::HidePane(int pane)
{
    BiSplitterPane* f = Frame(pane);
    BiSplitterPane* o = Frame(1 - pane);
    if (o->visible) {
        f->visible = false;
        f->hide();
        if (f->window)
            f->window->hide();
        RecalcLayout();
        return;
    }
    // The last pane: the splitter goes, inside its parent splitter if any.
    if (auto* parent = qobject_cast<CBiSplitterWnd*>(parentWidget() ? parentWidget()->parentWidget() : nullptr)) {
        // A nested splitter's parent widget is a frame and the frame's parent the outer splitter,
        // hence the two steps up. The pane's visible flag stays true here, so showing this
        // splitter again brings the same pane back.
        parent->HideView(this);
        return;
    }
    f->visible = false;
    f->hide();
    if (f->window)
        f->window->hide();
    hide();
}

void CBiSplitterWnd::ShowSelf()
{
    if (auto* parent = qobject_cast<CBiSplitterWnd*>(parentWidget() ? parentWidget()->parentWidget() : nullptr))
        parent->ShowView(this);
    else
        show();
}

void CBiSplitterWnd::ShowPane(int pane)
{
    BiSplitterPane* f = Frame(pane);
    BiSplitterPane* o = Frame(1 - pane);
    const bool shown = !isHidden();
    if (f->visible) {
        if (!shown)
            ShowSelf();
        return;
    }
    f->visible = true;
    f->show();
    if (f->window)
        f->window->show();
    if (!shown) {
        // The other pane may still be flagged from when it was the last one hidden. For example,
        // in a nested splitter hide pane 1, then pane 0: pane 0 keeps its flag. ShowPane(1) must
        // now clear it, or both panes would appear where one was asked for.
        if (o->visible) {
            o->visible = false;
            o->hide();
            if (o->window)
                o->window->hide();
        }
        ShowSelf();
    }
    RecalcLayout();
}

void CBiSplitterWnd::ToggleCollapse(int pane)
{
    BiSplitterPane* f = Frame(pane);
    BiSplitterPane* o = Frame(1 - pane);
    if (!f->collapsed) {
        // Where the bar was, to come back to.
        m_pos.pos = m_pos.Clamped(m_pos.pos, Extent());
        // If the other pane was the collapsed one, it opens as this one goes, which keeps at least
        // one pane open.
        f->collapsed = true;
        o->collapsed = false;
        RecalcLayout();
        return;
    }
    f->collapsed = false;
    o->collapsed = false;
    SetSplitterPos(m_pos.pos);
}

void CBiSplitterWnd::SetActivePane(int pane)
{
    if (QWidget* w = Frame(pane)->window)
        if (w->isVisible())
            w->setFocus();
    m_nActivePane = pane;
}

bool CBiSplitterWnd::IsPaneVisible(int pane) const
{
    // Only the splitter's own flags count: a collapsed pane is visible, and so is one in a window
    // not yet shown.
    return Frame(pane)->visible && !isHidden();
}
bool CBiSplitterWnd::IsCollapsed(int pane) const
{
    return Frame(pane)->collapsed;
}
QWidget* CBiSplitterWnd::GetPane(int pane) const
{
    return Frame(pane)->window;
}
std::string CBiSplitterWnd::GetPaneCaption(int pane) const
{
    return Frame(pane)->caption;
}

void CBiSplitterWnd::SetPaneCaption(int pane, const std::string& caption)
{
    Frame(pane)->caption = caption;
    Frame(pane)->update();
    RecalcLayout();
}

QRect CBiSplitterWnd::CloseButtonRect(int pane) const
{
    const BiSplitterPane* f = Frame(pane);
    const QRect r = f->CloseRect();
    // Only a real button is moved into the splitter's coordinates; an empty rectangle stays empty
    // for the caller to test.
    return r.isEmpty() ? r : r.translated(f->pos());
}

QRect CBiSplitterWnd::BarButtonRect(int pane) const
{
    auto* bar = qobject_cast<BiSplitterBar*>(handle(1));
    if (!bar)
        return {};
    const QRect r = bar->ButtonRect(pane);
    return r.isEmpty() ? r : r.translated(bar->pos());
}

BiSplitterBar::BiSplitterBar(Qt::Orientation orientation, CBiSplitterWnd* parent)
    : QSplitterHandle(orientation, parent), m_owner(*parent)
{
    setMouseTracking(true);
}

QRect BiSplitterBar::ButtonRect(int pane) const
{
    const std::uint32_t style = m_owner.GetPaneStyle(pane);
    if (!(style & (BPS_COLLAPSE_BUTTON | BPS_COLLAPSE_BUTTON_SMALL)))
        return {};
    const int size = (style & BPS_COLLAPSE_BUTTON) ? kButton : kButton - 4;
    // The two buttons lie evenly about the middle: in a 200 high bar with size 16, pane 0 gets y =
    // 68 to 83 and pane 1 gets 116 to 131, which leaves 32 pixels between them.
    if (orientation() == Qt::Horizontal) // side by side: an upright bar
        return QRect(0, height() / 2 - 2 * size + pane * 3 * size, width(), size);
    return QRect(width() / 2 - 2 * size + pane * 3 * size, 0, size, height());
}

int BiSplitterBar::HitButton(const QPoint& p) const
{
    for (int i = 0; i < 2; ++i)
        if (ButtonRect(i).contains(p))
            return i;
    return -1;
}

void BiSplitterBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    const bool side = orientation() == Qt::Horizontal;
    for (int i = 0; i < 2; ++i) {
        const bool collapsed = m_owner.IsCollapsed(i);
        // The arrow points where the pane goes, and back once it went.
        Glyph g;
        // Pane 0 points left while open (true != false) and right once collapsed (true != true);
        // pane 1 is the mirror image.
        if (side)
            g = (i == 0) != collapsed ? kLeft : kRight;
        else
            g = (i == 0) != collapsed ? kUp : kDown;
        const int state = m_pressed == i ? 1 : m_hot == i ? 0 : 2;
        DrawButton(p, ButtonRect(i), m_owner.GetPaneStyle(i), state, g);
    }
}

void BiSplitterBar::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton ? HitButton(event->position().toPoint()) : -1;
    // The press is kept from the base class, which would start dragging the bar.
    if (m_pressed >= 0) {
        update();
        return;
    }
    QSplitterHandle::mousePressEvent(event);
}

void BiSplitterBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed < 0) {
        const int hot = HitButton(event->position().toPoint());
        if (hot != m_hot) {
            m_hot = hot;
            update();
        }
        QSplitterHandle::mouseMoveEvent(event);
    }
}

void BiSplitterBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressed < 0) {
        QSplitterHandle::mouseReleaseEvent(event);
        return;
    }
    const int pane = m_pressed;
    m_pressed = -1;
    update();
    // The release must hit the button that was pressed; elsewhere it cancels.
    if (HitButton(event->position().toPoint()) == pane)
        m_owner.ToggleCollapse(pane);
}

void BiSplitterBar::leaveEvent(QEvent* event)
{
    m_hot = -1;
    update();
    QSplitterHandle::leaveEvent(event);
}

} // namespace widgets
