#pragma once

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

#include "widgets/models/BalloonGeometry.h"

class QBitmap;

namespace widgets {

// A hint in a speech balloon: a frameless window in the shape of a rounded
// body and a tail pointing at an anchor, fading in and out, closed by its
// button, a click, a key or a mouse move as its options say.
class CBalloonHelp : public QWidget {
    Q_OBJECT
public:
    enum Options : unsigned {
        BH_CLOSE_ON_LEFT_UP = 0x01, BH_CLOSE_ON_RIGHT_UP = 0x02, BH_CLOSE_ON_MOUSE_MOVE = 0x04,
        BH_CLOSE_ON_KEY_PRESS = 0x08, BH_DELETE_ON_DESTROY = 0x10, BH_SHOW_CLOSE_BUTTON = 0x20,
        BH_SHOW_INNER_BORDER = 0x40, BH_SHOW_TOPMOST = 0x80, BH_DISABLE_FADE_IN = 0x100,
        BH_DISABLE_FADE_OUT = 0x200,
    };

    CBalloonHelp();
    ~CBalloonHelp() override;

    // The desktop's icons a balloon may carry in its title (kNoIcon: none).
    static constexpr int kNoIcon = -1;

    // Shows a balloon that lives on by itself; one that cannot be made is
    // freed at once. systemIcon is a QStyle::StandardPixmap or kNoIcon. The
    // balloon, or null.
    static CBalloonHelp* LaunchBalloon(const std::string& title, const std::string& content, QPoint anchor,
                                       int systemIcon, unsigned options, QWidget* parent, const std::string& url,
                                       int timeoutMs);
    // The balloon belongs to parent's window (else the program's active
    // window), so that a dialog's modality leaves its clicks to it; false,
    // showing nothing, without either.
    bool Create(const std::string& title, const std::string& content, QPoint anchor, unsigned options,
                QWidget* parent, const std::string& url, int timeoutMs, const QIcon& icon = {});

    void SetTitle(const std::string& title);
    void SetContent(const std::string& content);
    void SetAnchorPoint(QPoint anchor);
    void SetURL(const std::string& url) { m_url = url; }
    void SetTimeout(int ms);
    void SetBackgroundColor(const QColor& c);
    void SetForegroundColor(const QColor& c);
    void SetMouseMoveTolerance(int pixels) { m_tolerance = pixels; }
    void SetTitleFont(const QFont& font);
    void SetContentFont(const QFont& font);
    // The title's icon: an icon; a picture whose mask colour is see-through;
    // a picture with its mask; one picture of a list (none when the index is
    // outside it). Each replaces the icon before.
    void SetIcon(const QIcon& icon);
    void SetIcon(const QPixmap& picture, const QColor& maskColour);
    void SetIcon(const QPixmap& picture, const QBitmap& mask);
    void SetIcon(const std::vector<QPixmap>& list, int index);
    bool HasIcon() const { return !m_icon.isNull(); }
    void Hide();

    // The tail length of every balloon.
    static void SetTailLength(int pixels) { s_tail = pixels; }
    static int TailLength() { return s_tail; }
    int Alpha() const { return m_alpha; }
    const BalloonLayout& Geometry() const { return m_layout; }
    unsigned GetOptions() const { return m_options; }
    // The close button's look: flat, hot, and pushed while held.
    enum CloseState : unsigned { CloseHot = 0x1000, ClosePushed = 0x200, CloseFlat = 0x4000 };
    unsigned CloseButtonState() const { return m_closeState; }

protected:
    // Measure (draw false) or measure and paint (p not null, draw true) the
    // title line and the body; each returns its size.
    virtual QSize DrawHeader(QPainter* p, bool draw);
    virtual QSize DrawContent(QPainter* p, int top, bool draw);
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class BalloonKeyWatch;
    void Relayout();
    void IconChanged();
    QRect CloseButton() const;
    void FadeInTick();
    void FadeOutTick();
    void PollMouse();
    void TrackCloseButton(QPoint at);
    void ReleaseCapture();
    void DrawCloseButton(QPainter& p) const;

    std::string m_title, m_content, m_url;
    QPoint m_anchor;
    unsigned m_options = 0;
    int m_timeout = 0;
    int m_alpha = 255;
    int m_tolerance = 3;
    QColor m_back, m_fore;
    QFont m_titleFont, m_contentFont;
    bool m_ownTitleFont = false, m_ownContentFont = false;
    QPixmap m_icon;
    BalloonLayout m_layout;
    QTimer m_fadeIn, m_fadeOut, m_end, m_poll;
    QPoint m_mouseStart;
    QRegion m_shape;
    unsigned m_closeState = CloseFlat;
    static int s_tail;
};

} // namespace widgets
