#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <string>

#include "widgets/models/Background.h"
#include "widgets/models/LogFont.h"

class QMdiSubWindow;

namespace widgets {

class WidgetHost;

// A font description realised as a Qt font (heights in pixels).
QFont RealizeFont(const LogFontDescription& d);

// An edit that looks flat until the pointer rests on it or it has the
// focus; then it shows a sunken two-line border.
class CFlatEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CFlatEdit(QWidget* parent = nullptr);
    bool IsHot() const { return m_hot; }
    // The program carries no sounds: nothing is found, nothing ever plays.
    bool SetSounds(const char* hover, const char* vertical, const char* horizontal);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void SetHot(bool hot);
    bool m_hot = false;
};

// What an in-place editor tells its owner; the owner's answer true ends
// the edit (the editor hides), false keeps it.
struct InPlaceNotification {
    enum Code { Key = 1, Clicked = 2, FocusLost = 3 };
    QWidget* window;
    int code;
    int parameter;        // Key: Qt key; Clicked: the control id
    QWidget* focusTarget; // FocusLost: the widget that gets the focus
};
using InPlaceOwner = std::function<bool(const InPlaceNotification&)>;

// The edit field a list shows over a cell while it is edited.
class CInPlaceEdit : public QLineEdit {
    Q_OBJECT
public:
    CInPlaceEdit(QWidget* parent, InPlaceOwner owner);
    void Show(const QRect& cell);
    void Hide();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    InPlaceOwner m_owner;
    bool m_hiding = false;
};

// The browse button beside it.
class CInPlaceButton : public QToolButton {
    Q_OBJECT
public:
    CInPlaceButton(QWidget* parent, InPlaceOwner owner, int id = 2);
    void Show(const QRect& rect);
    void Hide();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    InPlaceOwner m_owner;
    int m_id;
    bool m_clicking = false;
    bool m_hiding = false;
};

// A drop-down of choices for one cell; the edit ends with the text chosen,
// or the initial text when Esc cancelled it.
class CInPlaceList : public QComboBox {
    Q_OBJECT
public:
    CInPlaceList(QWidget* parent, std::function<void(int item, int subItem, const QString& text)> ended);
    void Show(const QRect& rect, int item, int subItem, const QStringList& choices, const QString& initial,
              int selected);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void End();
    std::function<void(int, int, const QString&)> m_ended;
    int m_item = -1, m_subItem = -1;
    bool m_cancelled = false;
    bool m_ending = false;
    QString m_initial;
};

// A link: its text (or picture) changes colour and underlines while the
// pointer is over it; a click, or Space or Enter while it has the focus,
// opens its target (a file, a web page, a mail address) through the
// desktop.
class CHyperLink : public QWidget {
    Q_OBJECT
public:
    explicit CHyperLink(QWidget* parent = nullptr);
    void SetText(const std::string& text);
    std::string Text() const;
    void SetURL(const std::string& url) { m_url = url; }
    void SetTextColor(const QColor& c) { m_textColour = c; update(); }
    void SetHoverColor(const QColor& c) { m_hoverColour = c; update(); }
    void SetHoverStyle(int style) { m_hoverStyle = style; }
    void SetImage(const QPixmap& picture) { m_image = picture; update(); }
    void SetAlignment(int arrangement, int horizontal);
    bool IsHovered() const { return m_hovered; }
    QRect TextRect() const { return m_textRect; }
    QSize sizeHint() const override;

protected:
    virtual void OpenURL();
    virtual void OnRightClick() {}
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Layout();
    QFont LinkFont() const;
    std::string m_text;
    std::string m_url;
    QPixmap m_image;
    QColor m_textColour = Qt::black;
    QColor m_hoverColour = QColor(0, 255, 0);
    int m_hoverStyle = 2;
    int m_arrangement = 5;
    int m_alignment = 1;
    bool m_hovered = false;
    QRect m_textRect, m_imageRect;
};

// The notification-area icon with its tip; nothing is added where the
// desktop has no notification area.
class CTrayIcon : public QObject {
    Q_OBJECT
public:
    explicit CTrayIcon(QObject* parent = nullptr);
    ~CTrayIcon() override;
    // False when there is no icon yet or it is shown already.
    bool Add();
    void Remove();
    void SetIcon(const QIcon& icon);
    void SetToolTip(const std::string& text);
    bool IsShown() const { return m_shown; }
    std::string ToolTip() const;

signals:
    void activated(QSystemTrayIcon::ActivationReason reason);

private:
    QSystemTrayIcon m_icon;
    bool m_hasIcon = false;
    bool m_shown = false;
    std::string m_tip;
};

// The main window's empty area: a colour, or a picture tiled, centred,
// stretched or at an origin; kept in profile section "MDIClient".
class CMDIClientWnd : public QMdiArea {
    Q_OBJECT
public:
    CMDIClientWnd(WidgetHost& host, QWidget* parent = nullptr);
    ~CMDIClientWnd() override;
    void Reset();
    bool LoadImageFile(const std::string& path);
    bool LoadDefaultImage();
    void SetBackColor(const QColor& colour);
    void SetDisplayMode(int mode);
    void SetOrigin(int x, int y);
    void SetAutoSaveRestore(bool on) { m_autoSave = on; }
    const BackgroundSettings& Settings() const { return m_settings; }
    void RestoreSettings();
    void SaveSettings();

signals:
    // The tool bars follow the active document (and the last one closing).
    void toolBarsChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WidgetHost& m_host;
    BackgroundSettings m_settings;
    QPixmap m_picture;
    bool m_autoSave = true;
};

} // namespace widgets
