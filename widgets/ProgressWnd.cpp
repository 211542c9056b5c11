/*
 * Shows how far work on the GUI thread has come and lets the user cancel it. The caller moves the
 * bar through SetPos, directly or by OffsetPos and StepIt, and calls PeekAndPump between steps so
 * that waiting events run. The Cancel button's signal and the application-wide event filter,
 * installed only during a pump, both lead to OnCancel, which sets m_cancelled until Reset.
 * BeginModal disables an ancestor, and EndModal, reached from OnCancel or the destructor, enables
 * it again.
 */
#include "widgets/ProgressWnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "widgets/QtText.h"
#include "widgets/models/Progress.h"
#include "widgets/models/WidgetHost.h"

namespace widgets {

namespace {

constexpr std::size_t kMaxText = 511;

} // namespace

CProgressWnd::CProgressWnd(WidgetHost& host, QWidget* parent, const std::string& title)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_host(host), m_title(title), m_text(new QLabel(this)), m_bar(new QProgressBar(this)),
      m_cancel(new QPushButton(QStringLiteral(" Cancel "), this))
{
    setObjectName(QStringLiteral("ProgressWnd"));
    setWindowTitle(ToQt(title));
    setCursor(Qt::BusyCursor);
    m_text->setObjectName(QStringLiteral("progressText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setMinimumWidth(370);
    m_bar->setObjectName(QStringLiteral("progressBar"));
    m_bar->setAccessibleName(QStringLiteral("Progress"));
    m_bar->setTextVisible(false);
    m_bar->setRange(0, 100);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    connect(m_cancel, &QPushButton::clicked, this, &CProgressWnd::OnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(m_text);
    auto* row = new QHBoxLayout;
    row->addWidget(m_bar, 1);
    row->addSpacing(10);
    row->addWidget(m_cancel);
    layout->addLayout(row);
    // The layout must be complete by now, since RestorePosition sizes the window from it, and the
    // position has to be set before the window is shown.
    RestorePosition();
    Show();
}

CProgressWnd::~CProgressWnd()
{
    // m_pumping is still set when the window is destroyed inside PeekAndPump, which then can't
    // remove the filter itself.
    if (m_pumping)
        qApp->removeEventFilter(this);
    SavePosition();
    EndModal();
}

bool CProgressWnd::BeginModal()
{
    // Disable the owner chain as far as it is enabled.
    QWidget* last = nullptr;
    // Ends with the outermost enabled ancestor; disabling it disables the widgets below it too. A
    // second call finds the parent already disabled, so last stays null and m_reenable is kept.
    for (QWidget* w = parentWidget(); w && w->isEnabled(); w = w->parentWidget())
        last = w;
    if (last) {
        last->setEnabled(false);
        m_reenable = last;
    }
    // Disabling an ancestor reaches this window as well; without this line Cancel would take no
    // clicks.
    setEnabled(true);
    m_modal = true;
    return true;
}

void CProgressWnd::EndModal()
{
    if (!m_modal)
        return;
    m_modal = false;
    if (m_reenable)
        m_reenable->setEnabled(true);
}

void CProgressWnd::SetRange(int lower, int upper, int step)
{
    m_lower = lower;
    m_upper = upper;
    m_step = step;
    m_bar->setRange(lower, upper > lower ? upper : lower);
}

int CProgressWnd::SetPos(int pos)
{
    // This brings a hidden window back, so a caller has to ask IsCancelled before it steps on.
    Show();
    const int previous = m_previousPos;
    m_previousPos = pos;
    const int percent = ProgressPercent(pos, m_lower, m_upper);
    if (percent != m_percent) {
        m_percent = percent;
        setWindowTitle(ToQt(ProgressCaption(m_title, percent)));
    }
    // QProgressBar ignores a value outside its range, hence the clamp: in 0 to 100, position 120
    // fills the bar, while m_previousPos keeps 120 for the next OffsetPos.
    m_bar->setValue(std::clamp(pos, m_bar->minimum(), m_bar->maximum()));
    return previous;
}

int CProgressWnd::OffsetPos(int n)
{
    return SetPos(m_previousPos + n);
}

int CProgressWnd::StepIt()
{
    return OffsetPos(m_step);
}

int CProgressWnd::SetStep(int n)
{
    const int previous = m_step;
    m_step = n;
    return previous;
}

void CProgressWnd::SetText(const std::string& text)
{
    m_text->setText(ToQt(text.substr(0, kMaxText)));
}

void CProgressWnd::Reset()
{
    m_text->clear();
    m_cancelled = false;
    m_percent = -1; // the next position always shows its percent
    SetPos(0);
    m_previousPos = 0;
    repaint();
}

void CProgressWnd::Show()
{
    if (isVisible())
        return;
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    show();
    // The caller's work holds the GUI thread, so the window is painted now rather than at the next
    // pump.
    repaint();
}

void CProgressWnd::Hide()
{
    if (isVisible())
        hide();
}

bool CProgressWnd::PeekAndPump(bool cancelOnEsc)
{
    if (m_modal && !hasFocus())
        setFocus();
    // The window may go inside the pump; a guard tells afterwards.
    QPointer<CProgressWnd> alive(this);
    m_escCancels = cancelOnEsc;
    m_pumping = true;
    qApp->installEventFilter(this);
    if (!m_cancelled)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The window is destroyed, so no member may be touched; its destructor has removed the filter.
    if (!alive)
        return false;
    qApp->removeEventFilter(this);
    m_pumping = false;
    return true;
}

bool CProgressWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (m_cancelled)
        return QWidget::eventFilter(watched, event);
    if (m_escCancels && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        OnCancel();
        return true;
    }
    if (m_modal && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The release is compared with Cancel's rectangle on the screen, whichever object receives
        // it. Returning true keeps it from the button, so OnCancel doesn't run a second time.
        const QRect button(m_cancel->mapToGlobal(QPoint(0, 0)), m_cancel->size());
        if (button.contains(mouse->globalPosition().toPoint())) {
            OnCancel();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CProgressWnd::OnCancel()
{
    SavePosition();
    m_cancelled = true;
    Hide();
    if (m_modal)
        EndModal();
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr)
        main->activateWindow();
}

void CProgressWnd::closeEvent(QCloseEvent* event)
{
    SavePosition();
    QWidget::closeEvent(event);
}

void CProgressWnd::SavePosition()
{
    m_host.WriteProfileInt("Settings", "X", x());
    m_host.WriteProfileInt("Settings", "Y", y());
}

void CProgressWnd::RestorePosition()
{
    adjustSize();
    const int x = m_host.GetProfileInt("Settings", "X", -1);
    const int y = m_host.GetProfileInt("Settings", "Y", -1);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect s = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // The default -1 fails this test, as does a place off the primary screen, and the window is
    // centred on its owner. With an owner frame of 800x600 at (100, 100), a 400x80 window moves to
    // (499 - 199, 399 - 39) = (300, 360).
    if (x < 0 || x >= s.width() || y < 0 || y >= s.height()) {
        const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        const QRect over = owner ? owner->frameGeometry() : s;
        move(over.center() - rect().center());
        return;
    }
    move(x, y);
}

} // namespace widgets
