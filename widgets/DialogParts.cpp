#include "widgets/DialogParts.h"

#include <QEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "widgets/QtText.h"

namespace widgets {

CMenuButton::CMenuButton(QWidget* parent) : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::MenuButtonPopup);
}

bool CMenuButton::SetMenu(QMenu* menu)
{
    if (menu && !menu->parent())
        menu->setParent(this, menu->windowFlags());
    setMenu(menu);
    return menu != nullptr;
}

bool CMenuButton::TrackMenu()
{
    if (!HasMenu())
        return false;
    showMenu();
    return true;
}

QMenu* CDropMenuButton::Ensure()
{
    if (!menu()) {
        auto* m = new QMenu(this);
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
    m_flash.setSingleShot(true);
    connect(&m_flash, &QTimer::timeout, this, [this] {
        m_bFlashing = false;
        m_nState = m_savedState;
        update();
    });
}

QPixmap CLed::Picture(int colour, int state, int shape)
{
    static const QColor bright[] = {QColor(255, 0, 0), QColor(0, 230, 0), QColor(255, 230, 0), QColor(0, 80, 255)};
    const int c = std::clamp(colour / 16, 0, 3);
    QColor fill = bright[c];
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
    update();
}

void CLed::Ping(int ms)
{
    if (!m_bFlashing)
        m_savedState = m_nState;
    m_bFlashing = true;
    m_nState = 0;
    update();
    m_flash.start(ms);
}

void CLed::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, Picture(m_nColour, m_nState, m_nShape));
}

CLampButton::CLampButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setCheckable(true);
    setFlat(true);
    setAccessibleName(text);
}

QPixmap CLampButton::Lamp(bool on)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(80, 80, 80));
    p.setBrush(on ? QColor(255, 220, 40) : QColor(200, 200, 190));
    p.drawEllipse(QRectF(3.5, 1.5, 9, 9));
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(QRectF(5.5, 10.5, 5, 4));
    return picture;
}

void CLampButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, (height() - 16) / 2, Lamp(isChecked()));
    p.setPen(palette().color(isEnabled() ? QPalette::WindowText : QPalette::PlaceholderText));
    p.drawText(rect().adjusted(m_nTextOffset, 0, 0, 0), Qt::AlignVCenter | Qt::TextWordWrap, text());
}

void CChildWndBase::Draw(QPainter& p) const
{
    const int w = width(), h = height();
    if (w >= h) {
        const int y = h / 2 - 1;
        p.setPen(QColor(128, 128, 128));
        p.drawLine(2, y, w - 3, y);
        p.setPen(Qt::white);
        p.drawLine(2, y + 1, w - 3, y + 1);
    } else {
        const int x = w / 2 - 1;
        p.setPen(QColor(128, 128, 128));
        p.drawLine(x, 2, x, h - 3);
        p.setPen(Qt::white);
        p.drawLine(x + 1, 2, x + 1, h - 3);
    }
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
    QFont f = font();
    if (!face.empty())
        f.setFamily(ToQt(face));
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
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, Qt::black);
    g.setColorAt(1, palette().color(QPalette::Button));
    p.fillRect(rect(), g);
    p.setFont(font());
    p.setPen(m_text);
    p.drawText(rect().adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (m_caption.empty())
        return;
    QFont big = font();
    big.setPixelSize(18);
    big.setBold(true);
    p.setFont(big);
    const QRect r = rect().adjusted(0, 0, -6, 0);
    p.setPen(Qt::white);
    p.drawText(r.translated(1, 1), Qt::AlignRight | Qt::AlignVCenter, ToQt(m_caption));
    p.setPen(palette().color(QPalette::Dark));
    p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, ToQt(m_caption));
}

void CKeyEdit::SetBkColor(const QColor& c)
{
    m_back = c;
    Apply();
}

void CKeyEdit::SetTextColor(const QColor& c)
{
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
    // The second press of a double click is a click of its own.
    if (event->button() == Qt::LeftButton)
        click();
    else
        QPushButton::mouseDoubleClickEvent(event);
}

std::vector<std::string> ChooseManyFiles(QWidget* parent, const std::string& title, const std::string& filter,
                                         const std::string& folder, QFileDialog** open)
{
    QFileDialog dialog(parent, ToQt(title), PathToQt(folder));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // "Name (*.a)|*.a||" pairs become Qt's "Name (*.a)" filters.
    QStringList filters;
    const QStringList parts = ToQt(filter).split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].isEmpty())
            filters << parts[i];
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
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

CProportionBar::CProportionBar(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

int CProportionBar::Extent() const { return (m_style & Vertical) ? height() : width(); }

int CProportionBar::Along(QPointF p) const { return static_cast<int>((m_style & Vertical) ? p.y() : p.x()); }

void CProportionBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const std::vector<int> ends = m_parts.PartEnds(Extent());
    int start = 0;
    for (int i = 0; i < m_parts.GetItemCount(); ++i) {
        const auto& part = m_parts.PartAt(i);
        const QColor colour(part.colour & 0xFF, (part.colour >> 8) & 0xFF, (part.colour >> 16) & 0xFF);
        const QRect r = (m_style & Vertical) ? QRect(0, start, width(), ends[i] - start)
                                             : QRect(start, 0, ends[i] - start, height());
        p.setPen(Qt::black);
        p.setBrush(colour);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        std::string label = m_parts.Label(i);
        if (!label.empty()) {
            const QFontMetrics m(font());
            if (m_style & Ellipsis)
                label = ProportionParts::Shorten(label, ((m_style & Vertical) ? r.height() : r.width()) - 4,
                                                 [&m](const std::string& s) { return m.horizontalAdvance(ToQt(s)); });
            p.setPen(QColor(part.textColour & 0xFF, (part.textColour >> 8) & 0xFF, (part.textColour >> 16) & 0xFF));
            const bool turned = m_style & TurnedLabels;
            const int w = m.horizontalAdvance(ToQt(label)), h = m.height();
            const bool fits = turned ? (h + 2 < r.width() && w < r.height()) : (w + 2 < r.width() && h + 2 < r.height());
            if (fits || (m_style & ClipLabels)) {
                p.save();
                p.setClipRect(r);
                if (turned) {
                    // Rising text, read from the bottom up.
                    p.translate(r.center());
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
        initial.push_back({g.left(), g.top(), g.right() + 1, g.bottom() + 1});
        m_widgets.push_back(w);
    }
    const QRect c = parent->rect();
    m_layout.Init(std::move(rules), std::move(initial), {0, 0, c.width(), c.height()});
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
    std::vector<bool> visible;
    for (QWidget* w : m_widgets)
        visible.push_back(w->isVisibleTo(m_parent));
    const auto rects = m_layout.Resize({0, 0, m_parent->width(), m_parent->height()}, visible);
    for (std::size_t i = 0; i < rects.size(); ++i)
        m_widgets[i]->setGeometry(rects[i].left, rects[i].top, rects[i].right - rects[i].left,
                                  rects[i].bottom - rects[i].top);
}

CCollapsiblePanel::CCollapsiblePanel(const QString& caption, QWidget* parent)
    : QWidget(parent), m_caption(caption), m_line(new CChildWndBase(this))
{
    setAccessibleName(caption);
    setMinimumHeight(18);
}

void CCollapsiblePanel::SetSection(std::vector<QWidget*> section, std::vector<QWidget*> below)
{
    m_section = std::move(section);
    m_below = std::move(below);
}

void CCollapsiblePanel::SetCollapsed(bool collapsed)
{
    if (collapsed == m_collapsed)
        return;
    int top = INT_MAX, bottom = geometry().bottom();
    for (QWidget* w : m_section) {
        top = std::min(top, w->geometry().top());
        bottom = std::max(bottom, w->geometry().bottom());
    }
    const int height = m_section.empty() ? 0 : bottom - geometry().bottom();
    for (QWidget* w : m_section)
        w->setVisible(!collapsed);
    for (QWidget* w : m_below)
        w->move(w->x(), w->y() + (collapsed ? -height : height));
    if (QWidget* window = parentWidget())
        window->resize(window->width(), window->height() + (collapsed ? -height : height));
    m_collapsed = collapsed;
    update();
    emit toggled(collapsed);
}

void CCollapsiblePanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::WindowText));
    const int mid = height() / 2;
    QPolygonF triangle = m_collapsed ? QPolygonF({QPointF(3, mid - 5), QPointF(9, mid), QPointF(3, mid + 5)})
                                     : QPolygonF({QPointF(1, mid - 3), QPointF(11, mid - 3), QPointF(6, mid + 3)});
    p.drawPolygon(triangle);
    p.setPen(palette().color(QPalette::WindowText));
    const int textWidth = fontMetrics().horizontalAdvance(m_caption);
    p.drawText(QRect(16, 0, textWidth + 2, height()), Qt::AlignVCenter, m_caption);
    m_line->setGeometry(16 + textWidth + 6, mid - 1, std::max(0, width() - textWidth - 24), 2);
}

void CCollapsiblePanel::mousePressEvent(QMouseEvent* event)
{
    if (event->position().x() < 14)
        SetCollapsed(!m_collapsed);
}

CExpandingDialog::CExpandingDialog(QWidget* dialog, QWidget* divider, QPushButton* toggle, const QString& expandText,
                                   const QString& collapseText, bool collapsible)
    : QObject(dialog), m_dialog(dialog), m_divider(divider), m_toggle(toggle), m_expandText(expandText),
      m_collapseText(collapseText), m_collapsible(collapsible)
{
    divider->hide();
    connect(toggle, &QPushButton::clicked, this, [this] { Expand(!m_expanded); });
    Expand(false);
}

void CExpandingDialog::Expand(bool expand)
{
    if (!expand && m_expanded && m_full.isEmpty())
        m_full = m_dialog->size();
    if (expand) {
        m_dialog->setFixedSize(m_full.isEmpty() ? m_dialog->size() : m_full);
        m_toggle->setText(m_collapseText);
        if (!m_collapsible)
            m_toggle->setEnabled(false);
    } else {
        const QRect d = m_divider->geometry();
        m_dialog->setFixedSize(d.right() + 1, d.bottom() + 1);
        m_toggle->setText(m_expandText);
    }
    m_expanded = expand;
}

} // namespace widgets
