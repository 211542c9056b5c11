#pragma once

#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <vector>

#include "programs/kestrad/panels/RollUpLayout.h"

namespace kestrad {

// The main window's client area: the panels stacked one under the other,
// each under a caption bar that a click collapses or expands. A content
// larger than the window is scrolled by dragging its background with an
// open hand; there are no scroll bars. The panels are the caller's.
class CKestradWnd : public QWidget {
    Q_OBJECT
public:
    explicit CKestradWnd(QWidget* parent = nullptr);

    // The panel at its size hint, at position (-1: appended); its index.
    int AddPanel(QWidget* panel, const QString& caption, bool shown, bool collapsed, int position = -1);
    void ShowPanel(int index, bool show, bool collapse);
    // Scrolls the content so that a shown panel is in the window.
    void BringIntoView(int index);
    const RollUpLayout& Layout() const { return m_layout; }
    QWidget* Panel(int index) const { return m_panels[static_cast<std::size_t>(index)].widget; }
    const QString& Caption(int index) const { return m_panels[static_cast<std::size_t>(index)].caption; }
    QSize sizeHint() const override;

signals:
    // A panel's controls came to need more width than the content had.
    void ContentWidened();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Entry {
        QWidget* widget;
        QString caption;
    };
    void Place();
    // Each panel's height follows the controls it holds now, and the
    // content widens to the widest panel's need.
    void Refit();
    // Every control of the panels tells the container when the pointer
    // comes onto it.
    void WatchControls();
    void Press(const QPoint& at);
    void CancelPress();
    // The container's own background outside the captions, or a panel's
    // (not a control inside one).
    bool OverBackground(const QPoint& at) const;
    void DrawCaption(class QPainter& painter, int index, bool pressed);

    RollUpLayout m_layout;
    std::vector<Entry> m_panels;
    int m_pressed = -1;
    bool m_pressedOver = false;
    bool m_dragging = false;
    QPoint m_last;
    // The open hand shows once the pointer has rested on the background.
    QTimer m_rest;
    bool m_grabArmed = false;
};

} // namespace kestrad
