/*
 * Qt widgets with their own painting and focus handling, plus a builder for fonts. The in-place
 * editors stay hidden until Show lays them over a rectangle; they then report keys, clicks or a
 * lost focus through a callback and give the focus back to their parent when they hide. Hiding
 * itself raises focus events, so flags held during the hide keep those from being reported as the
 * user's. The link recomputes its layout for painting and for hit testing alike, and the MDI
 * background paints from settings that it reads from and writes to its host.
 */
#include "widgets/Controls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDesktopServices>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QUrl>

#include "widgets/AccessibleViews.h"
#include "widgets/Pictures.h"
#include "widgets/QtText.h"
#include "widgets/models/WidgetHost.h"

namespace widgets {

QFont RealizeFont(const LogFontDescription& d)
{
    QFont font(ToQt(d.faceName));
    // The sign of the height is dropped, so -13 and 13 both give 13 pixels; zero leaves the
    // default size of the font.
    if (d.height != 0)
        font.setPixelSize(d.height < 0 ? -d.height : d.height);
    // Weights are cut to tens and held between 100 and 900: 455 becomes 450, 5 becomes 0 and then
    // 100, 1000 becomes 900. Zero or less leaves the default weight.
    if (d.weight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp(d.weight / 10 * 10, 100, 900)));
    font.setItalic(d.italic);
    font.setUnderline(d.underline);
    font.setStrikeOut(d.strikeOut);
    return font;
}

CFlatEdit::CFlatEdit(QWidget* parent) : QLineEdit(parent)
{
    // Qt's own frame is off because paintEvent draws one; the margins keep the text clear of its
    // two rings.
    setFrame(false);
    setTextMargins(3, 2, 3, 2);
}

// Ignores its arguments and answers false in every case.
bool CFlatEdit::SetSounds(const char*, const char*, const char*)
{
    return false;
}

void CFlatEdit::SetHot(bool hot)
{
    // Hover and focus both end up here, often with the state already set; only a real change costs
    // a repaint.
    if (hot == m_hot)
        return;
    m_hot = hot;
    update();
}

void CFlatEdit::enterEvent(QEnterEvent* event)
{
    QLineEdit::enterEvent(event);
    SetHot(true);
}

void CFlatEdit::leaveEvent(QEvent* event)
{
    QLineEdit::leaveEvent(event);
    // The hot frame outlasts the pointer while the field has the focus; focusOutEvent settles it
    // later.
    if (!hasFocus())
        SetHot(false);
}

void CFlatEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    SetHot(true);
}

void CFlatEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A field that loses the focus under the pointer stays hot until the pointer leaves.
    SetHot(underMouse());
}

void CFlatEdit::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so that the rings lie on top of its background.
    QLineEdit::paintEvent(event);
    QPainter p(this);
    const QPalette& pal = palette();
    // Mind the crossed names: dark holds the palette's Shadow role and shadow its Dark role.
    const QColor face = pal.color(QPalette::Button), dark = pal.color(QPalette::Shadow),
                 shadow = pal.color(QPalette::Dark), light = pal.color(QPalette::Light);
    // The bottom and right lines come second, so their colour wins in the two corners they share
    // with the left and top lines.
    const auto frame = [&p](QRect r, const QColor& topLeft, const QColor& bottomRight) {
        p.setPen(topLeft);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    };
    const QRect outer = rect().adjusted(0, 0, -1, -1);
    // Hot, the two rings give a sunken edge, darker at the top left; otherwise both are drawn in
    // the one light colour and look flat.
    if (m_hot) {
        frame(outer, shadow, light);
        frame(outer.adjusted(1, 1, -1, -1), dark, face);
    } else {
        frame(outer, light, light);
        frame(outer.adjusted(1, 1, -1, -1), light, light);
    }
}

CInPlaceEdit::CInPlaceEdit(QWidget* parent, InPlaceOwner owner) : QLineEdit(parent), m_owner(std::move(owner))
{
    setObjectName(QStringLiteral("inPlaceEdit"));
    // Laid over the item it edits; its owner may name it after the column.
    setAccessibleName(QStringLiteral("Edit item"));
    hide();
}

void CInPlaceEdit::Show(const QRect& cell)
{
    // A visible field is neither moved nor refilled: Hide has to come before it can be shown over
    // another cell.
    if (isVisible() || cell.isEmpty())
        return;
    setGeometry(cell);
    raise();
    setTextMargins(2, 0, 0, 0);
    show();
    // With everything selected, the first key typed replaces the old text.
    selectAll();
    setFocus();
}

void CInPlaceEdit::Hide()
{
    if (!isVisible())
        return;
    // The focus leaves as the field hides: that is no loss to report.
    m_hiding = true;
    hide();
    m_hiding = false;
    if (parentWidget())
        parentWidget()->setFocus();
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        // The owner hears the key before any dialog does.
        event->accept();
        // The key is consumed whatever the owner answers; true from the owner hides the field,
        // false leaves it open for more typing.
        if (m_owner && m_owner({this, InPlaceNotification::Key, key, nullptr}))
            Hide();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* event)
{
    // The owner is told which widget has the focus now, possibly none, and can answer false to
    // keep the field open, for example when the focus went to a helper button of the same cell.
    if (isVisible() && !m_hiding && m_owner &&
        m_owner({this, InPlaceNotification::FocusLost, 0, QApplication::focusWidget()}))
        Hide();
    QLineEdit::focusOutEvent(event);
}

CInPlaceButton::CInPlaceButton(QWidget* parent, InPlaceOwner owner, int id)
    : QToolButton(parent), m_owner(std::move(owner)), m_id(id)
{
    setObjectName(QStringLiteral("inPlaceButton"));
    setText(QStringLiteral("..."));
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QToolButton::clicked, this, [this] {
        // The owner may open a dialog while it handles the click, which takes the focus away; the
        // flag keeps focusOutEvent from reporting that and hiding the button meanwhile.
        m_clicking = true;
        if (m_owner)
            m_owner({this, InPlaceNotification::Clicked, m_id, nullptr});
        m_clicking = false;
    });
    hide();
}

// Unlike the in-place edit, the button does not take the focus when shown.
void CInPlaceButton::Show(const QRect& r)
{
    if (isVisible() || r.isEmpty())
        return;
    setGeometry(r);
    raise();
    show();
}

void CInPlaceButton::Hide()
{
    if (!isVisible())
        return;
    m_hiding = true;
    hide();
    m_hiding = false;
    if (parentWidget())
        parentWidget()->setFocus();
}

void CInPlaceButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        // The owner's answer is not used here, so hiding the button after Escape is left to the
        // owner.
        if (m_owner)
            m_owner({this, InPlaceNotification::Key, Qt::Key_Escape, nullptr});
        return;
    }
    QToolButton::keyPressEvent(event);
}

void CInPlaceButton::focusOutEvent(QFocusEvent* event)
{
    // Silent in three cases: the button is already hidden, a click is being handled, or Hide is at
    // work.
    if (isVisible() && !m_clicking && !m_hiding && m_owner &&
        m_owner({this, InPlaceNotification::FocusLost, 0, QApplication::focusWidget()}))
        Hide();
    QToolButton::focusOutEvent(event);
}

CInPlaceList::CInPlaceList(QWidget* parent, std::function<void(int, int, const QString&)> ended)
    : QComboBox(parent), m_ended(std::move(ended))
{
    setObjectName(QStringLiteral("inPlaceList"));
    hide();
}

void CInPlaceList::Show(const QRect& r, int item, int subItem, const QStringList& choices, const QString& initial,
                        int selected)
{
    m_item = item;
    m_subItem = subItem;
    // The same list serves one cell after another, so the flags of the last use must be cleared
    // before it shows again.
    m_cancelled = false;
    m_ending = false;
    clear();
    addItems(choices);
    // This is the text reported on Escape. With the choices A and B, selected 1 gives B; selected
    // -1 or 2 is out of range and gives the initial text passed in.
    m_initial = selected >= 0 && selected < choices.size() ? choices[selected] : initial;
    setCurrentIndex(selected);
    setGeometry(r);
    show();
    setFocus();
}

void CInPlaceList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Escape and Enter end the same way and differ only in the text that End reports.
        m_cancelled = event->key() == Qt::Key_Escape;
        event->accept();
        End();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void CInPlaceList::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // The drop-down's own popup takes the focus while it is open.
    if (view() && view()->isVisible())
        return;
    End();
}

void CInPlaceList::End()
{
    // Hiding and moving the focus below lead back here through focusOutEvent; m_ending, set before
    // either, makes the callback run once for each Show.
    if (m_ending || !isVisible())
        return;
    m_ending = true;
    const QString text = m_cancelled ? m_initial : currentText();
    hide();
    if (parentWidget())
        parentWidget()->setFocus();
    // Called last, when the list is hidden and the parent has been given the focus, so the
    // callback may call Show for another cell.
    if (m_ended)
        m_ended(m_item, m_subItem, text);
}

CHyperLink::CHyperLink(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("hyperlink"));
    // Reached by Tab like any control, and opened from the keyboard.
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends moves only while a button is down, and mouseMoveEvent could not
    // notice hovering.
    setMouseTracking(true);
    InstallAccessibleViews();
    setAttribute(Qt::WA_Hover);
    m_textColour = QColor(0, 0, 255);
    m_hoverColour = QColor(255, 0, 0);
}

void CHyperLink::SetText(const std::string& text)
{
    m_text = text;
    setAccessibleName(ToQt(text));
    update();
}

// An empty text is replaced here, so measuring, layout and painting all use the same words.
std::string CHyperLink::Text() const
{
    return m_text.empty() ? std::string("Click here") : m_text;
}

void CHyperLink::SetAlignment(int arrangement, int horizontal)
{
    m_arrangement = arrangement;
    m_alignment = horizontal;
    update();
}

QFont CHyperLink::LinkFont() const
{
    // Underlined only while hovered, and not at all in hover style 1.
    QFont f = font();
    f.setUnderline(m_hovered && m_hoverStyle != 1);
    return f;
}

QSize CHyperLink::sizeHint() const
{
    const QFontMetrics fm(font());
    // At least 48 wide: a text of 30 gives 34 and is raised to 48. A picture of 60 by 40 over a
    // text line of 17 then asks for 60 by 57, whatever the arrangement.
    const QSize text(std::max(48, fm.horizontalAdvance(ToQt(Text())) + 4), fm.height() + 2);
    if (m_image.isNull())
        return text;
    return {std::max(text.width(), m_image.width()), text.height() + m_image.height()};
}

// Places text and picture as one block in the middle of the widget. Arrangement 1 puts the text
// above the picture and 5 below it; in the others the two overlap, with the text centred on the
// picture's height for 3, at its bottom for 4 and at its top otherwise.
void CHyperLink::Layout()
{
    const bool picture = !m_image.isNull();
    // Without a picture, arrangement 0 is laid out like 5, where the empty picture adds no height.
    const int arrangement = !picture && m_arrangement == 0 ? 5 : m_arrangement;
    m_imageRect = picture ? QRect(QPoint(0, 0), m_image.size()) : QRect();
    const QFontMetrics fm(LinkFont());
    QRect text(0, 0, std::max(picture ? std::max(48, m_image.width()) : 1, fm.horizontalAdvance(ToQt(Text()))),
               fm.height());
    const int cw = std::max(text.width(), m_imageRect.width());
    const int ch = arrangement == 1 || arrangement == 5 ? text.height() + m_imageRect.height()
                                                         : std::max(text.height(), m_imageRect.height());
    // The text is made at least as wide as the picture, so alignment shifts the picture only: 60
    // wide beside a text of 100, it moves by 20 for 1, by 40 for 2 and not at all otherwise.
    const auto dx = [this, cw](int w) { return m_alignment == 1 ? (cw - w) / 2 : m_alignment == 2 ? cw - w : 0; };
    int textY = 0, imageY = 0;
    if (arrangement == 1)
        imageY = text.height();
    else if (arrangement == 5)
        textY = m_imageRect.height();
    else if (arrangement == 3)
        textY = (m_imageRect.height() - text.height()) / 2;
    else if (arrangement == 4)
        textY = m_imageRect.height() - text.height();
    // A block 100 wide in a widget of 180 starts at 40; one larger than the widget gets a negative
    // offset and is cut on both sides.
    const QPoint centre((width() - cw) / 2, (height() - ch) / 2);
    m_textRect = text.translated(dx(text.width()), textY).translated(centre);
    m_imageRect = m_imageRect.translated(dx(m_imageRect.width()), imageY).translated(centre);
}

void CHyperLink::paintEvent(QPaintEvent*)
{
    Layout();
    QPainter p(this);
    if (!m_image.isNull()) {
        p.drawPixmap(m_imageRect.topLeft(), m_image);
        if (m_hovered && m_hoverStyle != 0) {
            p.setPen(m_hoverColour);
            // The outline of drawRect reaches one pixel past the given size, hence the smaller
            // rectangle.
            p.drawRect(m_imageRect.adjusted(0, 0, -1, -1));
        }
    }
    // Arrangement 0 with a picture shows the picture alone.
    if (m_arrangement == 0 && !m_image.isNull())
        return;
    p.setFont(LinkFont());
    p.setPen(m_hovered ? m_hoverColour : m_textColour);
    p.drawText(m_textRect, Qt::TextSingleLine | Qt::AlignVCenter | Qt::AlignLeft, ToQt(Text()));
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = (m_arrangement == 0 && !m_image.isNull() ? m_imageRect : m_textRect).adjusted(-1, 0, 1, 0) & rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void CHyperLink::focusInEvent(QFocusEvent* event)
{
    update();
    QWidget::focusInEvent(event);
}

void CHyperLink::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

void CHyperLink::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // A key held down opens the link once, not with each repeat; with Ctrl or Alt the key goes on
    // to the base class.
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        OpenURL();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CHyperLink::mouseMoveEvent(QMouseEvent* event)
{
    // The widget may have changed size or text since the last paint, so the rectangles are worked
    // out anew before the hit test.
    Layout();
    const QPoint at = event->position().toPoint();
    const bool over = m_textRect.contains(at) || m_imageRect.contains(at);
    // Cursor and colours change only as the pointer crosses the edge of text or picture, not with
    // each move.
    if (over != m_hovered) {
        m_hovered = over;
        setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void CHyperLink::leaveEvent(QEvent* event)
{
    if (m_hovered) {
        m_hovered = false;
        unsetCursor();
        update();
    }
    QWidget::leaveEvent(event);
}

void CHyperLink::mousePressEvent(QMouseEvent* event)
{
    // Relies on the last mouse move having set the hover state; presses beside the text and
    // picture do nothing here.
    if (m_hovered) {
        if (event->button() == Qt::LeftButton)
            OpenURL();
        else if (event->button() == Qt::RightButton)
            OnRightClick();
        // The link goes back to its normal look after a press, until the next move finds the
        // pointer over it again.
        m_hovered = false;
        update();
    }
    QWidget::mousePressEvent(event);
}

void CHyperLink::OpenURL()
{
    const QString target = ToQt(HyperlinkTarget(m_url, Text()));
    // A path opens as a file; anything with a scheme as it stands.
    const QUrl url = QUrl::fromUserInput(target, QString(), QUrl::AssumeLocalFile);
    QDesktopServices::openUrl(url);
}

CTrayIcon::CTrayIcon(QObject* parent) : QObject(parent)
{
    connect(&m_icon, &QSystemTrayIcon::activated, this, &CTrayIcon::activated);
}

CTrayIcon::~CTrayIcon()
{
    Remove();
}

bool CTrayIcon::Add()
{
    // Whether a notification area is there now does not matter: the icon
    // appears once one is.
    if (!m_hasIcon || m_shown)
        return false;
    // SetToolTip only stores the text while the icon is hidden, so it is handed over here.
    m_icon.setToolTip(ToQt(TrayTip(m_tip)));
    m_icon.show();
    m_shown = true;
    return true;
}

void CTrayIcon::Remove()
{
    if (!m_shown)
        return;
    m_icon.hide();
    // m_hasIcon stays set, so Add can show the same icon again.
    m_shown = false;
}

void CTrayIcon::SetIcon(const QIcon& icon)
{
    // A null icon is ignored and the former one stays in use.
    if (icon.isNull())
        return;
    m_icon.setIcon(icon);
    m_hasIcon = true;
}

void CTrayIcon::SetToolTip(const std::string& text)
{
    m_tip = text;
    if (m_shown)
        m_icon.setToolTip(ToQt(TrayTip(text)));
}

std::string CTrayIcon::ToolTip() const
{
    // Read from the icon itself: this is the text after TrayTip, and a tip stored before Add does
    // not appear here yet.
    return FromQt(m_icon.toolTip());
}

CMDIClientWnd::CMDIClientWnd(WidgetHost& host, QWidget* parent) : QMdiArea(parent), m_host(host)
{
    setObjectName(QStringLiteral("MDIClient"));
    m_settings.backColor = ToColorRef(palette().color(QPalette::Dark));
    viewport()->installEventFilter(this);
    connect(this, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        // Qt also signals a null window when the area merely loses activation; that is passed on
        // only once no subwindow is left.
        if (w || subWindowList().isEmpty())
            emit toolBarsChanged();
    });
    RestoreSettings();
}

CMDIClientWnd::~CMDIClientWnd()
{
    // The host is held by reference and used here, so it must outlive this widget.
    if (m_autoSave)
        SaveSettings();
}

void CMDIClientWnd::Reset()
{
    // Changes only what is in memory; the host's stored settings stay until SaveSettings runs.
    m_settings = BackgroundSettings{};
    m_settings.backColor = ToColorRef(palette().color(QPalette::Dark));
    m_picture = QPixmap();
    viewport()->update();
}

bool CMDIClientWnd::LoadImageFile(const std::string& path)
{
    QPixmap picture;
    // Loaded into a local picture first, so a file that fails leaves the present picture and name
    // untouched.
    if (!picture.load(PathToQt(path)))
        return false;
    m_picture = picture;
    m_settings.fileName = path;
    viewport()->update();
    return true;
}

bool CMDIClientWnd::LoadDefaultImage()
{
    m_picture = BackgroundPicture(palette().color(QPalette::Dark), palette().color(QPalette::Light));
    // This name is the mark by which RestoreSettings knows to paint the built-in picture instead
    // of loading a file.
    m_settings.fileName = "Default";
    viewport()->update();
    return true;
}

void CMDIClientWnd::SetBackColor(const QColor& colour)
{
    m_settings.backColor = ToColorRef(colour);
    viewport()->update();
}

void CMDIClientWnd::SetDisplayMode(int mode)
{
    m_settings.displayMode = mode;
    viewport()->update();
}

void CMDIClientWnd::SetOrigin(int x, int y)
{
    m_settings.originX = x;
    m_settings.originY = y;
    viewport()->update();
}

void CMDIClientWnd::RestoreSettings()
{
    const std::string keptName = m_settings.fileName;
    m_settings = BackgroundSettings::Read(m_host, ToColorRef(palette().color(QPalette::Dark)));
    // LoadImageFile sets the name only on success, so after a failure the name just read stays and
    // is what the next save writes.
    if (m_settings.fileName == "Default")
        LoadDefaultImage();
    else if (!m_settings.fileName.empty() && !LoadImageFile(m_settings.fileName))
        m_picture = QPixmap(); // a file that went: the colour alone, the name kept
    (void)keptName;
}

void CMDIClientWnd::SaveSettings()
{
    m_settings.Write(m_host);
}

bool CMDIClientWnd::eventFilter(QObject* watched, QEvent* event)
{
    // Outside mode 0 the whole background is repainted, because the picture's place or size
    // depends on the viewport and a partial repaint would leave old pieces. The event still goes
    // on to the base class.
    if (watched == viewport() && event->type() == QEvent::Resize && m_settings.displayMode != 0)
        viewport()->update();
    return QMdiArea::eventFilter(watched, event);
}

void CMDIClientWnd::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const QRect r = viewport()->rect();
    bool fill = true;
    // Placed by its size on the screen: the built-in picture is painted at
    // the screen's ratio.
    const QSize size = m_picture.deviceIndependentSize().toSize();
    const auto places = PicturePlacements(m_settings, size.width(), size.height(), r.width(), r.height(), fill);
    // The colour goes down before the picture; it can be skipped only when there is a picture and
    // fill came back false.
    if (m_picture.isNull() || fill)
        p.fillRect(r, FromColorRef(m_settings.backColor));
    if (m_picture.isNull())
        return;
    // Mode 2 stretches one picture over the whole viewport, ignoring its proportions, and does not
    // use the placements.
    if (m_settings.displayMode == 2) {
        p.drawPixmap(r, m_picture);
        return;
    }
    for (const PicturePlacement& at : places)
        p.drawPixmap(at.x, at.y, m_picture);
}

} // namespace widgets
