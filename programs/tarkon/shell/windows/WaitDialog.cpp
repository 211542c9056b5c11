#include "programs/tarkon/shell/windows/WaitDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSemaphore>
#include <QThread>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

#include "programs/tarkon/shell/ShellUi.h"
#include "widgets/PaintedControls.h"
#include "widgets/QtText.h"
#include "widgets/WindowWalk.h"

namespace tarkon {
namespace {

constexpr int kElapsedTickMs = 200;
constexpr int kAddressTickMs = 50;
const QString kAbortQuestion = QStringLiteral("AbortQuestion");

// "Abort Operation?" over the window, answered later: the box is the
// window's child and runs no event loop of its own, so no call of the
// window is left on the stack to return into. The window's owner keeps the
// window until it is answered; a window deleted otherwise takes the box with
// it, unanswered. Yes runs stop; No clears the run's flag.
void AskAbort(QDialog& window, std::atomic<bool>& flag, std::function<void()> stop)
{
    auto* box = new QMessageBox(QMessageBox::Question, widgets::ToQt(kProgramTitle),
                                QStringLiteral("Abort Operation?"), QMessageBox::Yes | QMessageBox::No, &window);
    box->setObjectName(kAbortQuestion);
    box->setDefaultButton(QMessageBox::No);
    box->setWindowModality(Qt::ApplicationModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A click (Esc clicks No) answers; a box deleted with its window does not.
    QObject::connect(box, &QMessageBox::buttonClicked, &window, [box, &flag, stop](QAbstractButton* button) {
        if (box->standardButton(button) == QMessageBox::Yes)
            stop();
        else
            flag.store(false);
    });
    box->show();
}

// The window's "Abort Operation?" while it waits for the user.
QMessageBox* OpenQuestion(const QWidget* window)
{
    if (window == nullptr)
        return nullptr;
    for (QMessageBox* box : window->findChildren<QMessageBox*>(kAbortQuestion, Qt::FindDirectChildrenOnly))
        if (box->isVisible())
            return box;
    return nullptr;
}

// A stop confirmed elsewhere answers the open question: no box is left
// asking about a run that is stopping.
void EndQuestion(QWidget& window)
{
    if (QMessageBox* box = OpenQuestion(&window))
        box->done(QMessageBox::Yes);
}

QPushButton* AbortButton(QWidget* parent, bool enabled)
{
    auto* button = new QPushButton(QStringLiteral("&Abort"), parent);
    button->setObjectName(QStringLiteral("Abort"));
    button->setDefault(true);
    button->setEnabled(enabled);
    return button;
}

// The user's confirmed stop: the window says so, takes no second one and
// sets the run's flag. False while Abort is off.
bool ConfirmStop(QDialog& dialog, QPushButton& abort, std::atomic<bool>& flag)
{
    if (!abort.isEnabled())
        return false;
    dialog.setWindowTitle(QString::fromLatin1(kStoppingCaption));
    abort.setEnabled(false);
    dialog.repaint();
    flag.store(true);
    return true;
}

} // namespace

std::string ElapsedTimeText(long long seconds)
{
    if (seconds < 0)
        seconds = 0;
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
    return text;
}

std::string FlashAddressText(int address)
{
    char text[32];
    std::snprintf(text, sizeof text, "Address 0x%.6Xh", static_cast<unsigned>(address));
    return text;
}

cLoadDlg::cLoadDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("LoadWindow"));
    // The database load ends it, nothing else.
    widgets::MarkStays(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    auto* label = new QLabel(QStringLiteral("Loading Device Database... Please Wait..."), this);
    label->setObjectName(QStringLiteral("LoadText"));
    layout->addWidget(label);
}

cWaitDlg::cWaitDlg(const QString& text, std::atomic<bool>& abort, bool abortEnabled, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_abort(abort),
      m_abortButton(AbortButton(this, abortEnabled)), m_elapsed(new widgets::CTextProgressCtrl(this)),
      m_busy(new widgets::CBusyProgressCtrl(this))
{
    setObjectName(QStringLiteral("WaitDialog"));
    // Only the run's end closes it; Esc does nothing.
    widgets::MarkStays(this);
    setWindowTitle(QStringLiteral("Processing... Please Wait..."));
    auto* layout = new QVBoxLayout(this);
    if (!text.isEmpty()) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("WaitText"));
        layout->addWidget(label);
    }
    auto* row = new QHBoxLayout;
    m_elapsed->setObjectName(QStringLiteral("ElapsedTime"));
    m_elapsed->setAccessibleName(QStringLiteral("Elapsed time"));
    m_elapsed->SetEditable(false);
    m_elapsed->SetDigitCount(8);
    m_elapsed->setMinimumSize(140, 32);
    row->addWidget(m_elapsed, 1);
    row->addWidget(m_abortButton);
    layout->addLayout(row);
    m_busy->setObjectName(QStringLiteral("Busy"));
    m_busy->setAccessibleName(QStringLiteral("Working"));
    m_busy->SetInterval(250);
    m_busy->Segments().SetMode(widgets::BusySegments::Bounce);
    m_busy->Start();
    layout->addWidget(m_busy);
    connect(m_abortButton, &QPushButton::clicked, this, &cWaitDlg::OnAbort);

    m_started.start();
    Tick();
    connect(&m_timer, &QTimer::timeout, this, &cWaitDlg::Tick);
    m_timer.start(kElapsedTickMs);
}

std::string cWaitDlg::ElapsedText() const
{
    return m_elapsed->Text();
}

void cWaitDlg::Tick()
{
    m_elapsed->SetDisplayText(ElapsedTimeText(m_started.elapsed() / 1000));
}

void cWaitDlg::OnAbort()
{
    AskAbort(*this, m_abort, [this] { Stopping(); });
}

void cWaitDlg::StopRun()
{
    EndQuestion(*this);
    Stopping();
}

void cWaitDlg::Stopping()
{
    if (ConfirmStop(*this, *m_abortButton, m_abort))
        m_busy->Stop();
}

// Only the work ends the window; the frame's close button does nothing.
void cWaitDlg::closeEvent(QCloseEvent* event)
{
    if (event->spontaneous())
        event->ignore();
}

CTestWaitDlg::CTestWaitDlg(std::atomic<bool>& stop, std::atomic<int>& address, int range, bool abortEnabled,
                           QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_stop(stop), m_address(address),
      m_abortButton(AbortButton(this, abortEnabled)), m_bar(new widgets::CPercentProgressCtrl(this))
{
    setObjectName(QStringLiteral("FlashProgress"));
    widgets::MarkStays(this);
    setWindowTitle(QStringLiteral("Processing... (Abort to stop)"));
    auto* layout = new QHBoxLayout(this);
    m_bar->setObjectName(QStringLiteral("AddressBar"));
    m_bar->setAccessibleName(QStringLiteral("Flash address"));
    m_bar->setMinimumWidth(240);
    m_bar->ShowPercent(true);
    m_bar->SetRange(0, range);
    m_bar->SetPos(0);
    layout->addWidget(m_bar, 1);
    layout->addWidget(m_abortButton);
    connect(m_abortButton, &QPushButton::clicked, this, &CTestWaitDlg::OnAbort);
    Tick();
    connect(&m_timer, &QTimer::timeout, this, &CTestWaitDlg::Tick);
    m_timer.start(kAddressTickMs);
}

CTestWaitDlg::~CTestWaitDlg()
{
    m_address.store(0);
}

void CTestWaitDlg::Tick()
{
    const int address = m_address.load();
    m_bar->SetPos(address);
    m_bar->SetText(FlashAddressText(address));
}

void CTestWaitDlg::OnAbort()
{
    AskAbort(*this, m_stop, [this] { StopRun(); });
}

void CTestWaitDlg::StopRun()
{
    EndQuestion(*this);
    ConfirmStop(*this, *m_abortButton, m_stop);
}

void CTestWaitDlg::closeEvent(QCloseEvent* event)
{
    if (event->spontaneous())
        event->ignore();
}

ProgressWindowOwner::~ProgressWindowOwner()
{
    delete m_window.data();
}

void ProgressWindowOwner::WhenAnswered(const std::function<void()>& f)
{
    if (QThread::currentThread() == thread()) {
        while (QMessageBox* box = OpenQuestion(m_window)) {
            QEventLoop answered;
            connect(box, &QDialog::finished, &answered, &QEventLoop::quit);
            connect(box, &QObject::destroyed, &answered, &QEventLoop::quit);
            answered.exec();
        }
        f();
        return;
    }
    // The worker waits; the GUI thread goes on serving the question.
    for (;;) {
        std::shared_ptr<QSemaphore> answered;
        QMetaObject::invokeMethod(
            this,
            [&] {
                QMessageBox* box = OpenQuestion(m_window);
                if (box == nullptr) {
                    f();
                    return;
                }
                answered = std::make_shared<QSemaphore>();
                const auto release = [answered] { answered->release(); };
                connect(box, &QDialog::finished, this, release);
                connect(box, &QObject::destroyed, this, release);
            },
            Qt::BlockingQueuedConnection);
        if (!answered)
            return;
        answered->acquire();
    }
}

void ProgressWindowOwner::Start()
{
    WhenAnswered([this] {
        Close();
        m_window = Make(m_frame);
        m_window->show();
    });
}

void ProgressWindowOwner::Stop()
{
    WhenAnswered([this] {
        if (!m_window)
            return;
        Close();
        if (RaisesFrame() && m_frame) {
            m_frame->activateWindow();
            m_frame->raise();
            m_frame->repaint();
        }
    });
}

void ProgressWindowOwner::Close()
{
    // Deleted at once: the next Start must never find the old window.
    delete m_window.data();
    m_window = nullptr;
}

QDialog* cWaitDialog::Make(QWidget* frame)
{
    static std::atomic<bool> unused{false};
    return new cWaitDlg(widgets::ToQt(m_text), m_abort ? *m_abort : unused, m_bAbortEnabled, frame);
}

QDialog* CTestWaitDialog::Make(QWidget* frame)
{
    static std::atomic<bool> unusedStop{false};
    static std::atomic<int> unusedAddress{0};
    return new CTestWaitDlg(m_stop ? *m_stop : unusedStop, m_address ? *m_address : unusedAddress,
                            m_range ? m_range->load() : 0, m_bAbortEnabled, frame);
}

} // namespace tarkon
