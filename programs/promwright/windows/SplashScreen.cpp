/*
 * Paints the program's picture and icon in code and shows the picture in a frameless start-up
 * window with a text strip along its foot. PromwrightPicture scales everything from the size asked
 * for, so one routine serves several sizes. ShowMessage fits each message to the strip's width and
 * handles events itself, because the work it reports on keeps the event loop from running.
 */
#include "programs/promwright/windows/SplashScreen.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include "programs/promwright/app/InfoDialogs.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "widgets/Pictures.h"
#include "widgets/QtText.h"
#include "widgets/WindowWalk.h"

namespace promwright {

QPixmap PromwrightPicture(int w, int h)
{
    return widgets::PaintPicture(w, h, [w, h](QPainter& g) {
        g.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, h);
        sky.setColorAt(0, QColor(16, 40, 96));
        sky.setColorAt(1, QColor(48, 104, 176));
        g.fillRect(QRectF(0, 0, w, h), sky);
        // A PROM and the bitstreams going into it.
        const qreal unit = h / 10.0;
        // Line widths follow the height as well: at a height of 306 the unit is 30.6 and this pen
        // is 5.1 wide.
        g.setPen(QPen(QColor(255, 255, 255, 110), unit / 6));
        const QRectF chip(w * 0.62, h * 0.48, w * 0.26, h * 0.36);
        g.drawRoundedRect(chip, unit / 3, unit / 3);
        for (int i = 0; i < 4; ++i) {
            // Dividing by 5 puts the four pins at 1/5 to 4/5 of the chip's side, clear of its
            // rounded corners.
            const qreal y = chip.top() + chip.height() * (i + 1) / 5;
            g.drawLine(QPointF(chip.left() - unit, y), QPointF(chip.left(), y));
            g.drawLine(QPointF(chip.right(), y), QPointF(chip.right() + unit, y));
        }
        g.setPen(QPen(QColor(255, 220, 120, 170), unit / 8));
        for (int i = 0; i < 3; ++i) {
            const qreal y = h * 0.56 + i * unit * 0.9;
            g.drawLine(QPointF(w * 0.1, y), QPointF(w * 0.5, y));
        }
        g.setPen(Qt::white);
        QFont title = QApplication::font();
        title.setPixelSize(qMax(8, static_cast<int>(h * 0.15)));
        title.setBold(true);
        g.setFont(title);
        g.drawText(QRectF(0, h * 0.08, w, h * 0.22), Qt::AlignCenter, QStringLiteral("Promwright"));
        QFont version = QApplication::font();
        version.setPixelSize(qMax(6, static_cast<int>(h * 0.06)));
        g.setFont(version);
        g.drawText(QRectF(0, h * 0.3, w, h * 0.1), Qt::AlignCenter,
                   QString::fromLatin1(PromwrightMainWindow::GetTitle()));
    });
}

QIcon PromwrightIcon()
{
    return widgets::ProgramWindowIcon(16, 16, [](QPainter& g) {
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QPen(QColor(16, 40, 96), 1));
        // The lines run across the full width and the filled body is drawn over them afterwards,
        // so only their ends show, as pins. Drawn the other way round they would cross the body.
        for (int i = 0; i < 3; ++i) {
            const qreal y = 5 + i * 3;
            g.drawLine(QPointF(1, y), QPointF(15, y));
        }
        g.setBrush(QColor(48, 104, 176));
        g.drawRoundedRect(QRectF(3.5, 2.5, 9, 11), 1.5, 1.5);
        g.setPen(QPen(QColor(255, 220, 120), 1.2));
        g.drawLine(QPointF(6, 5.5), QPointF(10, 5.5));
    });
}

CSplashScreen::CSplashScreen(QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("csplashscreenBase"));
    setWindowTitle(QStringLiteral("Loading..."));
    // The loading box goes when the loading ends; it has nothing to answer.
    widgets::MarkStays(this);
    setFixedSize(565, 306);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("m_pPixmapLabel"));
    m_picture->setAccessibleName(QStringLiteral("Promwright"));
    m_picture->setGeometry(0, 0, 565, 306);
    m_picture->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_picture->setLineWidth(1);
    m_picture->setScaledContents(true);
    m_picture->setPixmap(PromwrightPicture(565, 306));
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("m_pTextLabel"));
    m_text->setGeometry(5, 265, 545, 35);
    // A label has no background of its own by default; without this the picture would show through
    // behind the text.
    m_text->setAutoFillBackground(true);
    QPalette white = m_text->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    m_text->setPalette(white);
    // Keeps a path with characters such as "<" from being taken for markup.
    m_text->setTextFormat(Qt::PlainText);
    // Without a primary screen the window is left where the system puts it.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void CSplashScreen::ShowMessage(const char* message)
{
    if (!message)
        return;
    QApplication::processEvents();
    // Widths are measured in the label's own font, so the fitting agrees with what is drawn.
    // m_status is a member and lasts from one message to the next.
    const QFontMetrics metrics(m_text->font());
    const std::string text = SplashText(m_status, message, m_text->width(), [&](const std::string& t) {
        return metrics.horizontalAdvance(widgets::ToQt(t));
    });
    // The label breaks its lines at "\n".
    QString shown = widgets::ToQt(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_text->setText(shown);
    // Paints the new text now; otherwise it would wait until the caller's work is over.
    QApplication::processEvents();
}

QString CSplashScreen::Text() const
{
    return m_text->text();
}

} // namespace promwright
