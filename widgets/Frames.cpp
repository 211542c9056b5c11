/*
 * Carries window places between Qt and the stored placement record, and ties loading and saving to
 * the life of frames, child windows, text windows and dialogs. Each window class owns a
 * PlacementKeeper, which wraps the window in a short-lived QtPlacementWindow and lets
 * CWindowPosition read or apply the record through it. Created arms one restore, which the first
 * show or a RestorePosition call uses up; the dialog keeps its own flag instead. Saving happens on
 * closing, in the destructor or in both.
 */
#include "widgets/Frames.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

#include "widgets/models/WidgetHost.h"

namespace widgets {

namespace {

constexpr const char* kSection = "Position";

// Right and bottom lie one past the last pixel, unlike QRect::right(): a rectangle at 10 with
// width 100 gives 110, not 109. SetPlacement relies on this when it takes the width back.
PlacementRect FromQRect(const QRect& r)
{
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

} // namespace

bool QtPlacementWindow::GetPlacement(WindowPlacementRecord& record)
{
    if (!m_window)
        return false;
    const Qt::WindowStates state = m_window->windowState();
    QRect normal = m_window->normalGeometry();
    // Qt gives an empty normal geometry for a child widget such as an MDI sub window, so its
    // present geometry stands in.
    if (!normal.isValid())
        normal = m_window->geometry();
    record = {};
    record.length = WindowPlacementRecord::kSize;
    if (state & Qt::WindowMinimized) {
        record.showCmd = WindowPlacementRecord::Minimized;
        // A minimized window has only one showCmd, so the maximized state it returns to is kept in
        // the flags.
        record.flags = state & Qt::WindowMaximized ? WindowPlacementRecord::kRestoreToMaximized : 0;
    } else {
        record.showCmd = state & Qt::WindowMaximized ? WindowPlacementRecord::Maximized : WindowPlacementRecord::Normal;
    }
    record.normal = FromQRect(normal);
    return true;
}

bool QtPlacementWindow::SetPlacement(const WindowPlacementRecord& record)
{
    if (!m_window)
        return false;
    Qt::WindowStates state = Qt::WindowNoState;
    if (record.showCmd == WindowPlacementRecord::Maximized)
        state = Qt::WindowMaximized;
    else if (record.showCmd == WindowPlacementRecord::Minimized)
        state = Qt::WindowMinimized | (record.flags & WindowPlacementRecord::kRestoreToMaximized ? Qt::WindowMaximized
                                                                                                  : Qt::WindowNoState);
    // Window states are changed only where they differ: a sub window
    // returning to normal would take its old geometry back.
    if (m_window->windowState() != Qt::WindowNoState)
        m_window->setWindowState(Qt::WindowNoState);
    const PlacementRect& n = record.normal;
    // A record without extent leaves the geometry alone, but its window state is still applied.
    if (n.Width() > 0 && n.Height() > 0)
        m_window->setGeometry(n.left, n.top, static_cast<int>(n.Width()), static_cast<int>(n.Height()));
    // The state comes after the geometry, so that the rectangle set above is the one the window
    // returns to from maximized or minimized.
    if (state != Qt::WindowNoState)
        m_window->setWindowState(state);
    return true;
}

PlacementRect QtPlacementWindow::PrimaryScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? FromQRect(screen->geometry()) : PlacementRect{0, 0, 1024, 768};
}

std::vector<PlacementRect> QtPlacementWindow::Screens()
{
    std::vector<PlacementRect> out;
    for (const QScreen* screen : QGuiApplication::screens())
        out.push_back(FromQRect(screen->availableGeometry()));
    return out;
}

void PlacementKeeper::Shown()
{
    if (!m_pending)
        return;
    // Cleared before loading, so later shows leave the window where the user has moved it.
    m_pending = false;
    ReloadPosition();
}

// Draws on the same flag as Shown: whichever is called first restores, and the other then does
// nothing.
void PlacementKeeper::RestorePosition()
{
    if (!m_pending)
        return;
    m_pending = false;
    ReloadPosition();
}

void CentreWindowOnScreen(QWidget* window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!window || !screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame's borders, where the window system has given them already.
    const QSize borders = (window->frameGeometry().size() - window->size()).expandedTo(QSize(0, 0));
    // The frame has to fit, not just the contents: with a work area of 1024 by 768 and borders of
    // 2 by 30, the contents get at most 1022 by 738.
    window->resize(window->size().boundedTo(area.size() - borders));
    QRect place(QPoint(), window->frameGeometry().size().expandedTo(window->size()));
    place.moveCenter(area.center());
    // move places the frame's corner. Should the frame still be larger than the area, centring
    // would push its title bar off the screen, so the corner stops at the area's left and top.
    window->move(std::max(place.left(), area.left()), std::max(place.top(), area.top()));
}

void PlacementKeeper::ReloadPosition()
{
    QtPlacementWindow window(m_window);
    // The window is centred only when the load went through, nothing was restored and
    // CentreWhenNew was called; other windows stay where Qt put them.
    if (m_position.Load(window, m_host, m_name, kSection) && !m_position.Restored() && m_centreWhenNew)
        CentreWindowOnScreen(m_window);
}

bool PlacementKeeper::SavePosition()
{
    QtPlacementWindow window(m_window);
    return m_position.Save(window, m_host, m_name, kSection);
}

CFrameWndEx::CFrameWndEx(WidgetHost& host, const std::string& name, QWidget* parent)
    : QMainWindow(parent), m_keeper(this, host, name)
{
    m_keeper.Created();
    m_keeper.CentreWhenNew();
}

CFrameWndEx::~CFrameWndEx()
{
    // Covers a frame deleted without being closed. The QMainWindow part still exists in this body,
    // so its geometry can be read.
    m_keeper.SavePosition();
}

void CFrameWndEx::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous shows come from the window system, for instance when a minimized window returns,
    // and are not the program's first show.
    if (!event->spontaneous())
        m_keeper.Shown();
}

void CFrameWndEx::closeEvent(QCloseEvent* event)
{
    m_keeper.SavePosition();
    QMainWindow::closeEvent(event);
}

CMDIFrameWndEx::CMDIFrameWndEx(WidgetHost& host, const std::string& name, QWidget* parent)
    : QMainWindow(parent), m_keeper(this, host, name)
{
    // There is no showEvent here, so the armed restore waits until RestorePosition is called.
    m_keeper.Created();
    m_keeper.CentreWhenNew();
}

CMDIFrameWndEx::~CMDIFrameWndEx()
{
    m_keeper.SavePosition();
}

void CMDIFrameWndEx::closeEvent(QCloseEvent* event)
{
    m_keeper.SavePosition();
    QMainWindow::closeEvent(event);
}

CMDIChildWndEx::CMDIChildWndEx(WidgetHost& host, const std::string& name, QWidget* parent)
    : QMdiSubWindow(parent), m_keeper(this, host, name)
{
    m_keeper.Created();
}

CMDIChildWndEx::~CMDIChildWndEx()
{
    m_keeper.SavePosition();
}

void CMDIChildWndEx::showEvent(QShowEvent* event)
{
    // The queued call is dropped if the window is destroyed first, and Shown tests the flag again,
    // so two queued calls restore once.
    QMdiSubWindow::showEvent(event);
    // The MDI area places a window it shows after this handler; the stored
    // place is put back once that is done.
    if (!event->spontaneous() && m_keeper.Pending())
        QMetaObject::invokeMethod(this, [this] { m_keeper.Shown(); }, Qt::QueuedConnection);
}

void CMDIChildWndEx::closeEvent(QCloseEvent* event)
{
    m_keeper.SavePosition();
    QMdiSubWindow::closeEvent(event);
}

CEditEx::CEditEx(WidgetHost& host, const std::string& name, QWidget* parent)
    : QPlainTextEdit(parent), m_keeper(this, host, name)
{
    m_keeper.Created();
}

CEditEx::~CEditEx()
{
    m_keeper.SavePosition();
}

void CEditEx::showEvent(QShowEvent* event)
{
    QPlainTextEdit::showEvent(event);
    if (!event->spontaneous())
        m_keeper.Shown();
}

CPlacementDialog::CPlacementDialog(WidgetHost& host, const std::string& name, QWidget* parent)
    : QDialog(parent), m_keeper(this, host, name)
{
}

CPlacementDialog::~CPlacementDialog()
{
    // A dialog that was never shown has no place worth keeping; saving it would overwrite the
    // stored one.
    if (m_initialised)
        m_keeper.SavePosition();
}

void CPlacementDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_initialised) {
        m_initialised = true;
        m_keeper.ReloadPosition();
    }
}

void CPlacementDialog::done(int result)
{
    // Accepting, rejecting and closing the dialog all end here; the place is saved before QDialog
    // hides the window.
    m_keeper.SavePosition();
    QDialog::done(result);
}

} // namespace widgets
