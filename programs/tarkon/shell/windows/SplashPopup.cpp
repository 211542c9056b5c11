/*
 * Keeps at most one start-up popup, held in a guarded pointer next to the switch that allows it
 * and the application-wide input filter. Show creates the popup, installs the filter and starts a
 * timer; the timer or a key or mouse press leads to Hide, which drops all of it. Enable(true) has
 * to come before Show, since the switch starts off.
 */
#include "programs/tarkon/shell/windows/SplashPopup.h"

#include <QApplication>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "widgets/QtText.h"

namespace tarkon {
namespace {

bool g_enabled = false;
QPointer<CSplashPopup> g_instance;

// Takes the presses meant for the popup while it shows.
class InputFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override { return CSplashPopup::HideOnInput(event); }
};

QPointer<InputFilter> g_filter;

} // namespace

void CSplashPopup::Enable(bool enabled)
{
    // Affects later calls of Show; a popup already on screen stays.
    g_enabled = enabled;
}

CSplashPopup* CSplashPopup::Instance()
{
    return g_instance;
}

QPixmap CSplashPopup::Picture()
{
    QPixmap p(550, 375);
    QPainter g(&p);
    QLinearGradient sky(0, 0, 0, 375);
    sky.setColorAt(0, QColor(10, 36, 106));
    sky.setColorAt(1, QColor(60, 110, 190));
    g.fillRect(p.rect(), sky);
    g.setRenderHint(QPainter::Antialiasing);
    // A chain of devices joined by the scan path.
    g.setPen(QPen(QColor(255, 255, 255, 90), 4));
    // The boxes start at x 45, 170, 295 and 420 and are 85 wide, so the first ends at 130, where
    // the line to 170 begins. A change of spacing has to be carried into the three lines below.
    for (int i = 0; i < 4; ++i)
        g.drawRoundedRect(QRectF(45 + i * 125, 230, 85, 85), 8, 8);
    g.drawLine(130, 272, 170, 272);
    g.drawLine(255, 272, 295, 272);
    g.drawLine(380, 272, 420, 272);
    g.setPen(Qt::white);
    QFont title(QStringLiteral("Sans Serif"));
    title.setPixelSize(40);
    title.setBold(true);
    g.setFont(title);
    g.drawText(QRect(0, 60, 550, 60), Qt::AlignCenter, widgets::ToQt(kProgramTitle));
    QFont version(QStringLiteral("Sans Serif"));
    version.setPixelSize(18);
    g.setFont(version);
    g.drawText(QRect(0, 125, 550, 30), Qt::AlignCenter,
               QStringLiteral("Version ") + QString::fromLatin1(kProgramVersion));
    return p;
}

CSplashPopup::CSplashPopup(QWidget* parent)
    : QWidget(parent,
              Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_bitmap(Picture())
{
    // The frame stays the active window under it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("SplashPopup"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(m_bitmap.size());
    // The parent's geometry is taken as screen coordinates, which holds for a top-level window.
    // With the 1024 x 768 fallback the popup lands at (237, 196): centre (511, 383) less its own
    // centre (274, 187).
    const QRect area = parent ? parent->geometry()
                              : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                                  : QRect(0, 0, 1024, 768));
    move(area.center() - rect().center());
}

void CSplashPopup::Show(QWidget* parent, int ms)
{
    if (!g_enabled || g_instance)
        return;
    g_instance = new CSplashPopup(parent);
    g_instance->show();
    // Paints at once, as the event loop may not get to a paint event while start-up is busy.
    g_instance->repaint();
    if (!g_filter) {
        g_filter = new InputFilter(qApp);
        qApp->installEventFilter(g_filter);
    }
    // Start-up goes on meanwhile; the window never freezes for it.
    QTimer::singleShot(ms, g_instance, [] { Hide(); });
}

bool CSplashPopup::HideOnInput(QEvent* event)
{
    // The type first: while the popup is torn down its events still pass
    // here, and looking at the instance then would read it as a popup.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        if (!g_instance)
            return false;
        // The press is used up here and does not reach the widget it was aimed at.
        Hide();
        return true;
    default: return false;
    }
}

void CSplashPopup::Hide()
{
    if (g_instance)
        g_instance->close();
    // Closing deletes the popup later, from the event loop, so the pointer is cleared by hand to
    // let Instance report none right away.
    g_instance = nullptr;
    if (g_filter) {
        qApp->removeEventFilter(g_filter);
        delete g_filter.data();
    }
}

void CSplashPopup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_bitmap);
}

} // namespace tarkon
