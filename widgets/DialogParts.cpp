/*
 * Provides the small controls dialogs are built from, such as menu buttons, a lamp, etched lines,
 * a banner and a proportion bar, and helpers that rearrange a dialog's widgets. The controls keep
 * their state in members and paint from it, so a setter stores and then asks for a repaint. The
 * helpers work on widgets passed to them or found in the dialog: CControlResizer recomputes places
 * from a layout recorded at Init, CCollapsiblePanel shifts the dialog's direct children by one
 * stored height, and CExpandingDialog switches between two fixed sizes.
 */
#include "widgets/DialogParts.h"

#include <QKeyEvent>

#include <QAccessible>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>

#include "widgets/AccessibleViews.h"
#include "widgets/QtText.h"

namespace widgets {

CMenuButton::CMenuButton(QWidget* parent) : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::MenuButtonPopup);
    // A dialog's push button, not a tool bar's: a click gives it the keys.
    setFocusPolicy(Qt::StrongFocus);
}

bool CMenuButton::SetMenu(QMenu* menu)
{
    // A menu without a parent is adopted and so deleted with the button; one that has a parent
    // stays with it. The window flags are passed again because setParent would otherwise turn the
    // popup into a plain child widget.
    if (menu && !menu->parent())
        menu->setParent(this, menu->windowFlags());
    setMenu(menu);
    return menu != nullptr;
}

bool CMenuButton::TrackMenu()
{
    if (!HasMenu())
        return false;
    // showMenu returns only after the menu has closed, so true means that it was shown, not that
    // an item was chosen.
    showMenu();
    return true;
}

void CMenuButton::keyPressEvent(QKeyEvent* event)
{
    // Down drops the menu from the keyboard, as a press on the arrow does.
    if (event->key() == Qt::Key_Down && !(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) &&
        HasMenu()) {
        event->accept();
        TrackMenu();
        update();
        return;
    }
    QToolButton::keyPressEvent(event);
}

// Makes the menu on first use, so a button that got no items or separators has none from here.
QMenu* CDropMenuButton::Ensure()
{
    if (!menu()) {
        auto* m = new QMenu(this);
        // One connection on the menu serves present and later items alike: each action carries its
        // command number as data.
        connect(m, &QMenu::triggered, this, [this](QAction* a) { emit menuCommand(a->data().toInt()); });
        SetMenu(m);
    }
    return menu();
}

QAction* CDropMenuButton::AddMenuItem(int command, const std::string& text)
{
    QAction* a = Ensure()->addAction(ToQt(text));
    a->setData(command);
    return a;
}

void CDropMenuButton::AddSeparator() { Ensure()->addSeparator(); }

void CDropMenuButton::SetImage(const QPixmap& picture)
{
    setIcon(QIcon(picture));
    setIconSize(picture.size());
}

CLed::CLed(QWidget* parent) : QWidget(parent)
{
    setFixedSize(16, 16);
    InstallAccessibleViews();
    m_flash.setSingleShot(true);
    // Ends both kinds of flash: after Flash the lamp goes dark, after Ping it returns to the saved
    // state.
    connect(&m_flash, &QTimer::timeout, this, [this] {
        m_bFlashing = false;
        m_nState = m_endDark ? 1 : m_savedState;
        Changed();
    });
}

QString CLed::StateText(int colour, int state)
{
    static const char* const names[] = {"Red", "Green", "Yellow", "Blue"};
    if (state == 2)
        return QStringLiteral("Greyed");
    // Colour numbers come in steps of 16: 0 to 15 is red, 16 to 31 green, and 40 / 16 = 2 gives
    // yellow. Numbers beyond the table are clamped to its ends.
    return QString::fromLatin1(names[std::clamp(colour / 16, 0, 3)]) +
           (state == 0 ? QStringLiteral(", lit") : QStringLiteral(", dark"));
}

void CLed::Changed()
{
    update();
    const QString now = StateText(m_nColour, m_nState);
    // Comparing with the last text keeps a mere repaint or a change of shape from being announced.
    if (QAccessible::isActive() && now != m_heard) {
        QAccessibleValueChangeEvent value(this, now);
        QAccessible::updateAccessibility(&value);
        // Heard over AT-SPI as the lamp's text changing.
        QAccessibleTextUpdateEvent text(this, 0, m_heard, now);
        QAccessible::updateAccessibility(&text);
    }
    // Updated even while no assistive tool listens, so that a later event names the right old
    // text.
    m_heard = now;
}

QPixmap CLed::Picture(int colour, int state, int shape)
{
    static const QColor bright[] = {QColor(255, 0, 0), QColor(0, 230, 0), QColor(255, 230, 0), QColor(0, 80, 255)};
    // The division must stay the same as in StateText, or the spoken colour would differ from the
    // painted one.
    const int c = std::clamp(colour / 16, 0, 3);
    QColor fill = bright[c];
    // A factor of 300 cuts the brightness to a third, so red 255 becomes 85.
    if (state == 1)
        fill = fill.darker(300);
    else if (state == 2)
        fill = QColor(160, 160, 160);
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(64, 64, 64));
    QRadialGradient shine(QPointF(6, 6), 8);
    shine.setColorAt(0, fill.lighter(160));
    shine.setColorAt(1, fill);
    p.setBrush(shine);
    // Shapes from 64 up are square, lower ones round. The half pixels put the one-pixel outline on
    // pixel centres.
    if (shape >= 64)
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
    else
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    return picture;
}

void CLed::SetLed(int colour, int state, int shape)
{
    m_nColour = colour;
    m_nState = state;
    m_nShape = shape;
    Changed();
}

void CLed::Ping(int ms)
{
    // A second Ping during the first must not save again: it would store the lit state 0, and a
    // lamp that was dark before would stay lit.
    if (!m_bFlashing)
        m_savedState = m_nState;
    m_bFlashing = true;
    m_endDark = false;
    m_nState = 0;
    Changed();
    // Starting a running timer restarts it, so the latest call decides when the light ends.
    m_flash.start(ms);
}

// Ends dark and not in the earlier state, so nothing is saved here.
void CLed::Flash(int ms)
{
    m_flash.stop();
    m_bFlashing = true;
    m_endDark = true;
    m_nState = 0;
    Changed();
    m_flash.start(ms);
}

void CLed::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, Picture(m_nColour, m_nState, m_nShape));
}

void CChildWndBase::Draw(QPainter& p) const
{
    const int w = width(), h = height();
    // The system's button shadow and highlight, as every etched edge.
    const QColor dark = palette().color(QPalette::Dark), light = palette().color(QPalette::Light);
    p.save();
    // The longer side gives the direction, and a square counts as horizontal. At 100 by 5 the dark
    // line runs from x 2 to 97 at y 2, with the light one at y 3 below it.
    if (w >= h) {
        const int y = (h - 1) / 2;
        p.setPen(QPen(dark, 1));
        p.drawLine(2, y, w - 3, y);
        p.setPen(QPen(light, 1));
        p.drawLine(2, y + 1, w - 3, y + 1);
    } else {
        const int x = (w - 1) / 2;
        p.setPen(QPen(dark, 1));
        p.drawLine(x, 2, x, h - 3);
        p.setPen(QPen(light, 1));
        p.drawLine(x + 1, 2, x + 1, h - 3);
    }
    p.restore();
}

void CChildWndBase::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(192, 192, 192));
    Draw(p);
}

CFontStatic::CFontStatic(QWidget* parent) : QLabel(parent), m_text(palette().color(QPalette::Button))
{
    setMinimumHeight(28);
}

void CFontStatic::SetCaption(const std::string& caption)
{
    m_caption = caption;
    update();
}

void CFontStatic::SetFont(const std::string& face, int height, int weight)
{
    // Without a face the banner writes in its parent's font, as it is.
    if (face.empty()) {
        setFont(QFont());
        return;
    }
    QFont f = font();
    f.setFamily(ToQt(face));
    // Qt refuses pixel sizes of 0 or less, so the height is raised to at least 1.
    f.setPixelSize(std::max(1, height));
    f.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
    setFont(f);
}

void CFontStatic::SetTextColor(const QColor& c)
{
    m_text = c;
    update();
}

void CFontStatic::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Bands of about a 128th of the width, from the button face at the
    // right darkening with the square of the distance to black at the left.
    const QColor face = palette().color(QPalette::Button);
    // The products in shade reach 255 times the squared width, which passes 32 bits from about
    // 2900 pixels on, hence the long long.
    const long long d = width();
    const int k = std::max(1, width() / 128);
    int x = width();
    // For a width of 1280 and a channel of 192, the band at x = 640 has f = a quarter of d * d and
    // gets 192 - 48 = 144. A width of 0 does not enter the loop, so there is no division by zero.
    const auto shade = [&](int c, long long f) { return static_cast<int>(c - c * f / (d * d)) & 0xff; };
    while (x > k) {
        x -= k;
        const long long f = (d - x) * (d - x);
        p.fillRect(x, 0, k, height(), QColor(shade(face.red(), f), shade(face.green(), f), shade(face.blue(), f)));
    }
    // The remainder at the left, at most k pixels wide, is plain black.
    p.fillRect(0, 0, x, height(), Qt::black);
    if (!m_caption.empty()) {
        QFont big = font();
        big.setPixelSize(18);
        big.setBold(true);
        p.setFont(big);
        const QRect r = rect().adjusted(0, 0, -5, 0);
        // The light copy, one pixel right and down, has to come first; the dark text then covers
        // it and looks engraved.
        p.setPen(palette().color(QPalette::Light));
        p.drawText(r.translated(1, 1), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, ToQt(m_caption));
        p.setPen(palette().color(QPalette::Dark));
        p.drawText(r, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, ToQt(m_caption));
    }
    p.setFont(font());
    p.setPen(m_text);
    p.drawText(rect().adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

void CKeyEdit::SetBkColor(const QColor& c)
{
    m_back = c;
    Apply();
}

void CKeyEdit::SetTextColor(const QColor& c)
{
    // A text colour set before any background is kept here and shows once SetBkColor is called.
    m_text = c;
    Apply();
}

void CKeyEdit::Apply()
{
    // Until a background is set the edit keeps the look of any other.
    if (!m_back.isValid())
        return;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, m_back);
    pal.setColor(QPalette::Text, m_text);
    setPalette(pal);
    update();
}

void CDblClkButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a click of its own, sent when
    // the button is let go.
    if (event->button() != Qt::LeftButton) {
        QPushButton::mouseDoubleClickEvent(event);
        return;
    }
    setDown(true);
    m_doubleClicked = true;
    event->accept();
}

void CDblClkButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_doubleClicked) {
        m_doubleClicked = false;
        // With the button up again, the base handler below finds no press to finish, so clicked is
        // sent once and not twice. The flag is cleared before the signal because a slot may run an
        // event loop of its own.
        setDown(false);
        if (isEnabled())
            emit clicked(isChecked());
    }
    QPushButton::mouseReleaseEvent(event);
}

std::vector<std::string> ChooseManyFiles(QWidget* parent, const std::string& title, const std::string& filter,
                                         const std::string& folder, QFileDialog** open)
{
    QFileDialog dialog(parent, ToQt(title), PathToQt(folder));
    // Qt's own dialog consists of widgets that a holder of the open pointer can reach; a native
    // one does not.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // "Name (*.a)|*.a||" pairs become Qt's "Name (*.a)" filters.
    QStringList filters;
    // "Text (*.txt)|*.txt||" splits into the name, the pattern and two empty parts. Steps of 2
    // visit the names alone, and the empty one is skipped; Qt reads the patterns from the brackets
    // in the name.
    const QStringList parts = ToQt(filter).split(QLatin1Char('|'));
    // Qt separates a filter's patterns by blanks, not by ';'.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].isEmpty())
            filters << QString(parts[i]).replace(QLatin1Char(';'), QLatin1Char(' '));
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    // The dialog is a local object, so the pointer lent to the caller holds only while exec runs
    // and is reset before the return.
    if (open)
        *open = &dialog;
    std::vector<std::string> chosen;
    if (dialog.exec() == QDialog::Accepted)
        for (const QString& f : dialog.selectedFiles())
            chosen.push_back(PathFromQt(f));
    if (open)
        *open = nullptr;
    return chosen;
}

CProportionBar::CProportionBar(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    InstallAccessibleViews();
}

CChildWndBase::CChildWndBase(QWidget* parent) : QWidget(parent) { InstallAccessibleViews(); }

// Extent and Along hide the direction, so the same arithmetic on parts serves horizontal and
// vertical bars.
int CProportionBar::Extent() const { return (m_style & Vertical) ? height() : width(); }

int CProportionBar::Along(QPointF p) const { return static_cast<int>((m_style & Vertical) ? p.y() : p.x()); }

void CProportionBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const std::vector<int> ends = m_parts.PartEnds(Extent());
    int start = 0;
    for (int i = 0; i < m_parts.GetItemCount(); ++i) {
        const auto& part = m_parts.PartAt(i);
        // Red sits in the lowest byte: 0x0000FF is red and 0xFF0000 is blue.
        const QColor colour(part.colour & 0xFF, (part.colour >> 8) & 0xFF, (part.colour >> 16) & 0xFF);
        const QRect r = (m_style & Vertical) ? QRect(0, start, width(), ends[i] - start)
                                             : QRect(start, 0, ends[i] - start, height());
        p.setPen(Qt::black);
        p.setBrush(colour);
        // The outline adds a pixel at the right and bottom; taking 1 off keeps each frame inside
        // its own part.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        std::string label = m_parts.Label(i);
        if (!label.empty()) {
            const QFontMetrics m(font());
            // Shortening comes before the fit test, which then measures the text really drawn.
            if (m_style & Ellipsis)
                label = ProportionParts::Shorten(label, ((m_style & Vertical) ? r.height() : r.width()) - 4,
                                                 [&m](const std::string& s) { return m.horizontalAdvance(ToQt(s)); });
            p.setPen(QColor(part.textColour & 0xFF, (part.textColour >> 8) & 0xFF, (part.textColour >> 16) & 0xFF));
            const bool turned = m_style & TurnedLabels;
            const int w = m.horizontalAdvance(ToQt(label)), h = m.height();
            // A turned label swaps its sides. A text 40 wide and 15 high fits a part of 50 by 20
            // upright, and one of 20 by 50 turned.
            const bool fits = turned ? (h + 2 < r.width() && w < r.height()) : (w + 2 < r.width() && h + 2 < r.height());
            if (fits || (m_style & ClipLabels)) {
                p.save();
                p.setClipRect(r);
                if (turned) {
                    // Rising text, read from the bottom up.
                    p.translate(r.center());
                    // After the turn about the part's centre, the text box is given around the
                    // origin with width and height exchanged.
                    p.rotate(-90);
                    p.drawText(QRect(-r.height() / 2, -r.width() / 2, r.height(), r.width()), Qt::AlignCenter,
                               ToQt(label));
                } else {
                    p.drawText(r, Qt::AlignCenter, ToQt(label));
                }
                p.restore();
            }
        }
        start = ends[i];
    }
}

void CProportionBar::mousePressEvent(QMouseEvent* event)
{
    if (!(m_style & ReadOnly) && event->button() == Qt::LeftButton)
        m_parts.BeginDrag(Along(event->position()), Extent());
}

void CProportionBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_style & ReadOnly)
        return;
    const int at = Along(event->position());
    if (m_parts.IsDragging()) {
        const int border = m_parts.DragTo(at, Extent());
        // Sent for each move of the drag, not just at its end.
        emit percentageChanged(border);
        update();
        return;
    }
    const bool onBorder = m_parts.BorderAt(at, Extent()) >= 0;
    setCursor(onBorder ? ((m_style & Vertical) ? Qt::SizeVerCursor : Qt::SizeHorCursor) : Qt::ArrowCursor);
}

void CProportionBar::mouseReleaseEvent(QMouseEvent*)
{
    if (m_parts.IsDragging() && !(m_style & ReadOnly)) {
        m_parts.EndDrag();
        update();
    }
}

void CControlResizer::Init(QWidget* parent, const std::vector<std::pair<ResizeRule, QWidget*>>& controls)
{
    m_parent = parent;
    std::vector<ResizeRule> rules;
    std::vector<ResizeRect> initial;
    m_widgets.clear();
    for (const auto& [rule, w] : controls) {
        rules.push_back(rule);
        const QRect g = w->geometry();
        // QRect's right and bottom lie one short of the outer edge, so 1 is added: a control at 10
        // with width 50 is stored as 10 to 60.
        initial.push_back({g.left(), g.top(), g.right() + 1, g.bottom() + 1});
        m_widgets.push_back(w);
    }
    const QRect c = parent->rect();
    m_layout.Init(std::move(rules), std::move(initial), {0, 0, c.width(), c.height()});
    // The filter only watches: the parent still handles its own resize. Calling Init again for the
    // same parent does not make it run twice.
    parent->installEventFilter(this);
}

bool CControlResizer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_parent && event->type() == QEvent::Resize)
        Apply();
    return QObject::eventFilter(watched, event);
}

void CControlResizer::Apply()
{
    // isVisibleTo asks whether a control would show if the parent did, so controls of a dialog not
    // yet open do not all count as hidden.
    std::vector<bool> visible;
    for (QWidget* w : m_widgets)
        visible.push_back(w->isVisibleTo(m_parent));
    const auto rects = m_layout.Resize({0, 0, m_parent->width(), m_parent->height()}, visible);
    // Results match the controls by index. The controls are used without a test, so they must live
    // as long as the parent is resized.
    for (std::size_t i = 0; i < rects.size(); ++i)
        m_widgets[i]->setGeometry(rects[i].left, rects[i].top, rects[i].right - rects[i].left,
                                  rects[i].bottom - rects[i].top);
}

CCollapsiblePanel::CCollapsiblePanel(const QString& caption, QWidget* parent)
    : QWidget(parent), m_caption(caption), m_line(new CChildWndBase(this))
{
    setAccessibleName(caption);
    setMinimumHeight(18);
    // The separator starts after the caption and a blank, as laid out now.
    const QString measured = caption.isEmpty() ? caption : caption + QLatin1Char(' ');
    // The 16 pixels hold the triangle. paintEvent starts the caption there and mousePressEvent
    // takes clicks left of it, so the three values must change together.
    m_lineLeft = 16 + fontMetrics().horizontalAdvance(measured);
    m_line->setGeometry(m_lineLeft, 0, std::max(0, width() - m_lineLeft), height());
}

void CCollapsiblePanel::SetCaption(const QString& caption)
{
    m_caption = caption;
    setAccessibleName(caption);
    repaint();
}

void CCollapsiblePanel::resizeEvent(QResizeEvent*)
{
    m_line->setGeometry(m_lineLeft, 0, std::max(0, width() - m_lineLeft), height());
}

void CCollapsiblePanel::SetEndControl(QWidget* end)
{
    m_end = end;
    ComputeHeight();
}

// Gives the section's top and end in the dialog's coordinates. The end control counts only as a
// direct child of the dialog, because its y would otherwise refer to another parent; without it
// the section reaches the dialog's bottom.
std::pair<int, int> CCollapsiblePanel::GetSectionRange() const
{
    QWidget* dialog = Dialog();
    const int end = (m_end && dialog && m_end->parentWidget() == dialog) ? m_end->y()
                    : dialog                                            ? dialog->height()
                                                                        : y() + height();
    return {y(), end};
}

// A caption at y 40, 18 high, with an end control at y 200 gives 200 - 58 = 142. The value has to
// stem from the open section, as Collapse and Expand shift by the same amount.
void CCollapsiblePanel::ComputeHeight()
{
    // An end control above the caption leaves nothing to fold.
    m_height = std::max(0, GetSectionRange().second - (y() + height()));
}

void CCollapsiblePanel::Collapse()
{
    QWidget* dialog = Dialog();
    // AnimateMoves runs an event loop in which clicks still arrive. Without m_animating a second
    // fold could start and record places in mid-move.
    if (m_collapsed || m_height == 0 || m_animating || !dialog)
        return;
    const auto [top, end] = GetSectionRange();
    Moves moves;
    m_hidden.clear();
    m_moved.clear();
    for (QWidget* w : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w == this || w->isWindow())
            continue;
        const QRect g = w->geometry();
        if (g.top() < top)
            continue;
        // With the section from 40 to 200, a control at 100 that is 50 high ends at 150 and is
        // hidden; one at 180 that is 30 high ends at 210 and moves up with what lies below.
        if (g.y() + g.height() < end) {
            // Inside the section. A control the dialog keeps hidden stays
            // hidden when the section opens again.
            m_hidden.push_back({w, g.top() - top, w->isVisibleTo(dialog)});
            // Hiding must follow the record above, which reads the visibility; in reverse order
            // the control would not be shown again.
            w->hide();
            w->move(g.left(), top);
        } else {
            moves.push_back({w, {0, -m_height, 0, 0}});
            m_moved.emplace_back(w);
        }
    }
    moves.push_back({dialog, {0, 0, 0, -m_height}});
    AnimateMoves(moves, 0.5f);
    m_collapsed = true;
    dialog->repaint();
    emit toggled(true);
}

void CCollapsiblePanel::Expand()
{
    QWidget* dialog = Dialog();
    if (!m_collapsed || m_height == 0 || m_animating || !dialog)
        return;
    const int top = GetSectionRange().first;
    Moves moves{{dialog, {0, 0, 0, m_height}}};
    for (QWidget* w : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Folded controls are left out here and put back after the animation by their stored
        // distance.
        if (w == this || w->isWindow() ||
            std::any_of(m_hidden.begin(), m_hidden.end(), [w](const Folded& f) { return f.w == w; }))
            continue;
        // A control that straddled the end may now sit above the caption's
        // top; it goes back down with the others all the same.
        if (w->y() >= top || std::find(m_moved.begin(), m_moved.end(), w) != m_moved.end())
            moves.push_back({w, {0, m_height, 0, 0}});
    }
    AnimateMoves(moves, 0.5f);
    for (const Folded& f : m_hidden)
        if (f.w) {
            // The place is rebuilt from the caption's present top, because the panel itself may
            // have moved while it was folded.
            f.w->move(f.w->x(), top + f.distance);
            if (f.show)
                f.w->show();
        }
    m_collapsed = false;
    dialog->repaint();
    emit toggled(false);
}

QRect CCollapsiblePanel::Step(const QRect& from, const Delta& d, double fraction)
{
    // Whole pixels as the products round: add a half, cut toward zero.
    const auto part = [fraction](int v) { return static_cast<int>(v * fraction + 0.5); };
    // Halfway, a dx of 15 gives 8 and one of -15 gives -7. The far edges round the sum of shift
    // and growth once, so the size does not gather two rounding errors.
    const int left = from.left() + part(d.dx), top = from.top() + part(d.dy);
    const int right = from.x() + from.width() + part(d.dx + d.dw);
    const int bottom = from.y() + from.height() + part(d.dy + d.dh);
    return QRect(left, top, right - left, bottom - top);
}

// Returns only when the move is over. A visible dialog is animated in a nested event loop;
// otherwise the widgets go straight to their final places.
void CCollapsiblePanel::AnimateMoves(const Moves& moves, float seconds)
{
    QWidget* dialog = Dialog();
    // Each frame is computed from the starting geometry, so rounding does not add up. The QPointer
    // turns null if a widget is deleted while the loop runs.
    struct Item {
        QPointer<QWidget> w;
        QRect from;
        Delta d;
    };
    std::vector<Item> items;
    for (const auto& [w, d] : moves)
        items.push_back({w, w->geometry(), d});
    const auto place = [&items, dialog](double fraction, bool final) {
        // The controls first, then the dialog, whose size may shrink.
        for (int pass = 0; pass < 2; ++pass)
            for (const Item& it : items) {
                if (!it.w || (it.w == dialog) != (pass == 1))
                    continue;
                // The last places are the whole deltas, free of rounding.
                const QRect r = final ? it.from.adjusted(it.d.dx, it.d.dy, it.d.dx + it.d.dw, it.d.dy + it.d.dh)
                                      : Step(it.from, it.d, fraction);
                // A size of 0 or less is not applied to the dialog, which then keeps the one it
                // has.
                if (it.w != dialog || (r.width() > 0 && r.height() > 0))
                    it.w->setGeometry(r);
            }
    };
    if (dialog && dialog->isVisible()) {
        const int frames = FrameCount(seconds);
        const double total = seconds * 1000.0;
        QPointer<CCollapsiblePanel> self(this);
        QEventLoop loop;
        QElapsedTimer clock;
        QTimer tick;
        int frame = 1;
        // Each tick shows the frame the clock has reached, so a slow
        // machine skips frames rather than stretching the time.
        tick.setInterval(total == 0 ? 0 : static_cast<int>(total / frames));
        connect(&tick, &QTimer::timeout, &loop, [&] {
            if (!self || frame >= frames) {
                loop.quit();
                return;
            }
            place(static_cast<double>(frame) / frames, false);
            if (total != 0) {
                const double elapsed = static_cast<double>(clock.elapsed());
                const int reached = static_cast<int>(elapsed / total * frames + 0.5);
                // With 10 frames in 500 ms, a tick at 260 ms gives 5.2 + 0.5, cut to frame 5. At
                // least one frame is gained per tick, so the loop comes to an end.
                frame = std::max(frame + 1, reached);
            } else {
                ++frame;
            }
        });
        m_animating = true;
        clock.start();
        tick.start();
        loop.exec();
        // If the panel was deleted during the loop, no member may be touched any more, not even
        // m_animating.
        if (!self)
            return;
        m_animating = false;
    }
    // The timer stops before it draws the last frame, so the exact end is set here, with or
    // without animation.
    place(1.0, true);
}

void CCollapsiblePanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor ink = palette().color(QPalette::WindowText);
    p.setPen(ink);
    p.drawText(QRect(16, 0, std::max(0, width() - 16), height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               m_caption);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(ink);
    // Points right while folded and down while open.
    const QPolygonF triangle = m_collapsed ? QPolygonF({QPointF(0, 3), QPointF(8, 7), QPointF(0, 11)})
                                           : QPolygonF({QPointF(0, 3), QPointF(8, 3), QPointF(4, 11)});
    p.drawPolygon(triangle);
}

void CCollapsiblePanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && event->position().x() < 16)
        SetCollapsed(!m_collapsed);
}

CExpandingDialog::CExpandingDialog(QWidget* dialog, QWidget* divider, QPushButton* toggle, const QString& expandText,
                                   const QString& collapseText, bool collapsible)
    : QObject(dialog), m_dialog(dialog), m_divider(divider), m_toggle(toggle), m_expandText(expandText),
      m_collapseText(collapseText), m_collapsible(collapsible)
{
    // The divider only marks where the folded dialog ends; its geometry is still read while it is
    // hidden.
    divider->hide();
    connect(toggle, &QPushButton::clicked, this, [this] { Expand(!m_expanded); });
    // Calls Show directly, because Expand returns at once when the state asked for already holds.
    Show(false);
}

void CExpandingDialog::FoldAlso(QWidget* part)
{
    m_parts.emplace_back(part);
    part->setVisible(m_expanded);
}

void CExpandingDialog::Expand(bool expand)
{
    if (expand == m_expanded)
        return;
    Show(expand);
    FocusAfterToggle();
}

void CExpandingDialog::Show(bool expand)
{
    // The size is taken while the dialog is still expanded and kept from the first such fold on.
    if (!expand && m_expanded && m_full.isEmpty())
        m_full = m_dialog->size();
    for (const QPointer<QWidget>& part : m_parts)
        if (part)
            part->setVisible(expand);
    if (expand) {
        m_dialog->setFixedSize(m_full.isEmpty() ? m_dialog->size() : m_full);
        m_toggle->setText(m_collapseText);
        // Without m_collapsible the expansion is final, and the toggle is disabled.
        if (!m_collapsible)
            m_toggle->setEnabled(false);
        // Needs the new size and so follows setFixedSize.
        KeepOnScreen();
    } else {
        const QRect d = m_divider->geometry();
        // The divider's lower right corner becomes the dialog's: at y 120 and 2 high it leaves a
        // height of 122.
        m_dialog->setFixedSize(d.right() + 1, d.bottom() + 1);
        m_toggle->setText(m_expandText);
    }
    m_expanded = expand;
}

void CExpandingDialog::FocusAfterToggle()
{
    // Follows the focus ring from the toggle to the next enabled, shown widget that takes Tab, and
    // gives up on coming back round. Widgets with a focus proxy are passed over, since they would
    // hand the focus elsewhere.
    for (QWidget* w = m_toggle->nextInFocusChain(); w && w != m_toggle; w = w->nextInFocusChain()) {
        if (w->window() != m_dialog->window() || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() ||
            !w->isVisibleTo(m_dialog->window()) || w->focusProxy())
            continue;
        w->setFocus(Qt::TabFocusReason);
        return;
    }
}

void CExpandingDialog::KeepOnScreen()
{
    QWidget* window = m_dialog->window();
    const QScreen* screen = window->screen();
    if (!window->isVisible() || !screen)
        return;
    const QRect room = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    // On a screen 1920 wide starting at 0, a window 500 wide at 1600 moves to 1420. The outer max
    // wins for a window larger than the screen, so its top left corner stays in view.
    const int x = std::max(std::min(frame.left(), room.right() + 1 - frame.width()), room.left());
    const int y = std::max(std::min(frame.top(), room.bottom() + 1 - frame.height()), room.top());
    if (x != frame.left() || y != frame.top())
        window->move(window->pos() + QPoint(x - frame.left(), y - frame.top()));
}

} // namespace widgets
