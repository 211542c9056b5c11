#pragma once

#include <QDialog>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QLabel;

namespace promwright {

// The picture of Promwright's splash screen and About box, w x h
// device-independent pixels at the screen's ratio.
QPixmap PromwrightPicture(int w, int h);
// The program's window icon: a PROM with its pins.
QIcon PromwrightIcon();

// Shown while the start-up reads the device database: the picture and,
// along its foot, "Loading..." growing by ".." with each further database
// file, the file's path below it.
class CSplashScreen : public QDialog {
    Q_OBJECT
public:
    explicit CSplashScreen(QWidget* parent = nullptr);

    // Null: nothing.
    void ShowMessage(const char* message);
    QString Text() const;

private:
    QLabel* m_picture;
    QLabel* m_text;
    std::string m_status = "Loading...";
};

} // namespace promwright
