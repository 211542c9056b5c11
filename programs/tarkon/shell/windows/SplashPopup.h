#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QEvent;

namespace tarkon {

// The picture shown for three seconds while the program starts with
// windows: borderless, centred, bitmap 249's size. Start-up goes on while
// it shows; a key or a mouse button closes it early.
class CSplashPopup : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShowMs = 3000;

    static void Enable(bool enabled);
    // Once while enabled and none shows; parent may be null (centred on
    // the screen).
    static void Show(QWidget* parent, int ms = kShowMs);
    // Closes the popup on a key or mouse-button press and reports the
    // event taken; false when none shows or for any other event.
    static bool HideOnInput(QEvent* event);
    static void Hide();
    static CSplashPopup* Instance();

    // Bitmap 249: the program's name and version on its picture.
    static QPixmap Picture();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit CSplashPopup(QWidget* parent);
    QPixmap m_bitmap;
};

} // namespace tarkon
