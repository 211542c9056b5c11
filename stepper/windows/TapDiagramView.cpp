/*
 * Shows the TAP states as radio buttons on a grid, with the arrows between them painted behind.
 * The diagram model decides which arrows exist and how each is drawn; this view turns grid points
 * into pixels and mouse events into calls on the model. A click only emits moveAsked: the mark
 * moves when the owner calls SetStart or MoveTo. Captions lie over some of the radios and are
 * hidden where the radio itself should show.
 */
#include "stepper/windows/TapDiagramView.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "widgets/StatusControls.h"

namespace stepper {

namespace {

// The grid's extent: the IR column's loops reach x 92, the return lines y 68.
constexpr int kGridWidth = 98, kGridHeight = 72;

QColor ArrowColour(ArrowMode layer, const QPalette& palette)
{
    switch (layer) {
    case ArrowMode::LastMove: return QColor(0, 0, 255);
    case ArrowMode::Preview: {
        const QColor h = palette.color(QPalette::Highlight);
        // Inverts the highlight colour and swaps red with blue, so a highlight of (0, 120, 215)
        // gives a preview arrow of (40, 135, 255).
        return QColor(255 - h.blue(), 255 - h.green(), 255 - h.red());
    }
    case ArrowMode::Normal: break;
    }
    return palette.color(QPalette::Disabled, QPalette::WindowText);
}

QColor Rgb(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

} // namespace

CTapStateButton::CTapStateButton(TapState state, const QString& text, QWidget* parent)
    : QRadioButton(text, parent), m_state(state)
{
}

void CTapStateButton::mousePressEvent(QMouseEvent* event)
{
    // The radio handles the press first, so it is already drawn as down when the view reacts.
    QRadioButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        emit pressedDown(m_state);
}

void CTapStateButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Sent before the base class handles the release, because that is where clicked comes from:
    // the preview has ended by the time moveAsked goes out. It is also sent when the mouse was
    // dragged off the button, where no click follows.
    if (event->button() == Qt::LeftButton)
        emit releasedUp(m_state);
    QRadioButton::mouseReleaseEvent(event);
}

CTapDiagramView::CTapDiagramView(int firstId, QWidget* parent) : QWidget(parent)
{
    for (const TapDiagramState& s : TapDiagramStates()) {
        auto* b = new CTapStateButton(s.state, QString::fromLatin1(s.text), this);
        b->setObjectName(QStringLiteral("state%1").arg(TapControlId(s.state, firstId)));
        b->setAccessibleName(b->text());
        // The state's enum value is the index here and in the captions, so both arrays depend on
        // the values running from 0 to 15.
        m_buttons[static_cast<int>(s.state)] = b;
        connect(b, &CTapStateButton::pressedDown, this, &CTapDiagramView::Pressed);
        connect(b, &CTapStateButton::releasedUp, this, &CTapDiagramView::Released);
        connect(b, &QRadioButton::clicked, this, [this, st = s.state] { emit moveAsked(st); });
    }
    // Captions after the radios, over them, letting clicks through to them.
    for (const TapDiagramState& s : TapDiagramStates()) {
        if (!s.captionColour)
            continue;
        auto* c = new widgets::CColorButton(QString::fromLatin1(s.text), Rgb(*s.captionColour),
                                            palette().color(QPalette::Button), this);
        c->setObjectName(QStringLiteral("caption%1").arg(TapControlId(s.state, firstId)));
        // Without this the caption would swallow the press meant for the radio underneath.
        c->setAttribute(Qt::WA_TransparentForMouseEvents);
        c->setFocusPolicy(Qt::NoFocus);
        m_captions[static_cast<int>(s.state)] = c;
    }
    Layout();
    // Needs the buttons and captions made above, as it checks one and hides the other.
    SetStart(TapState::TestLogicReset);
}

void CTapDiagramView::Layout()
{
    QSize box;
    // All buttons get the size of the largest hint, so the longest name fits and the grid stays
    // even.
    for (const CTapStateButton* b : m_buttons)
        box = box.expandedTo(b->sizeHint());
    // A button spans 16 by 4 grid units. With a box of 120 by 24 pixels a unit is 7.5 by 6 pixels,
    // and the whole diagram comes to 735 by 432.
    m_unitX = box.width() / 16.0f;
    m_unitY = box.height() / 4.0f;
    for (const TapDiagramState& s : TapDiagramStates()) {
        const QRect r(Pixel(s.cell), box);
        m_buttons[static_cast<int>(s.state)]->setGeometry(r);
        if (auto* c = m_captions[static_cast<int>(s.state)])
            c->setGeometry(r);
    }
    updateGeometry();
    update();
}

QPoint CTapDiagramView::Pixel(GridPoint p) const
{
    return QPoint(static_cast<int>(p.x * m_unitX), static_cast<int>(p.y * m_unitY));
}

QSize CTapDiagramView::sizeHint() const
{
    const QPoint corner = Pixel({kGridWidth, kGridHeight});
    return QSize(corner.x(), corner.y());
}

void CTapDiagramView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The grid unit comes from the buttons' size hints, which depend on font and style, so
    // buttons, captions and arrows must all be placed anew.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        Layout();
}

void CTapDiagramView::SetStart(TapState state)
{
    m_marked = true;
    m_diagram.SetStart(state);
    // Setting the check from code emits no clicked signal, so this can't set off another
    // moveAsked.
    Button(state)->setChecked(true);
    ShowCaptions(state);
    update();
}

void CTapDiagramView::MoveTo(TapState state)
{
    m_marked = true;
    m_diagram.MoveTo(state);
    Button(state)->setChecked(true);
    ShowCaptions(state);
    update();
}

void CTapDiagramView::ClearMark()
{
    m_marked = false;
    // The last move goes with the mark.
    m_diagram.SetStart(m_diagram.Current());
    // The radios are exclusive: one is unchecked only with that lifted.
    CTapStateButton* current = Button(m_diagram.Current());
    current->setAutoExclusive(false);
    current->setChecked(false);
    current->setAutoExclusive(true);
    ShowCaptions(std::nullopt);
    update();
}

// Hides the caption of the given state, so that its radio and mark can be seen, and shows all
// others; without a state every caption is shown. States that have no caption are skipped.
void CTapDiagramView::ShowCaptions(std::optional<TapState> except)
{
    for (int i = 0; i < 16; ++i)
        if (m_captions[i])
            m_captions[i]->setVisible(!except || static_cast<int>(*except) != i);
}

void CTapDiagramView::Pressed(TapState state)
{
    // Uncovers the radio while it is held down, so the press is visible.
    if (auto* c = Caption(state))
        c->hide();
    if (m_diagram.Press(state))
        update();
}

void CTapDiagramView::Released(TapState state)
{
    ShowCaptions(state);
    m_diagram.Release(state);
    update();
}

void CTapDiagramView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    m_diagram.ForEachArrow([&](const CTapArrow& a) {
        if (a.Points().empty())
            return;
        // The palette is read at each paint, so the arrows follow a change of colours without a
        // new layout.
        p.setPen(QPen(ArrowColour(a.Layer(), palette()), 1));
        QPolygon line;
        for (const GridPoint& g : a.Points())
            line << Pixel(g);
        p.drawPolyline(line);
    });
}

} // namespace stepper
