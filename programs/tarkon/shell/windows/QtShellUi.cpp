#include "programs/tarkon/shell/windows/QtShellUi.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>

#include <utility>

#include "cable/windows/CableSetupDialog.h"
#include "cable/windows/SerialPortsDialog.h"
#include "programs/tarkon/cablescan/TarkonCableHost.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "widgets/GuiCall.h"
#include "programs/tarkon/shell/windows/MainFrame.h"
#include "programs/tarkon/shell/windows/StatusPane.h"
#include "programs/tarkon/shell/windows/WaitDialog.h"
#include "programs/tarkon/shell/windows/WorkerRun.h"
#include "widgets/QtText.h"

namespace tarkon {

QtShellUi::QtShellUi(QWidget* parent, std::function<void()> closeAll)
    : m_parent(parent), m_closeAll(std::move(closeAll)), m_wait(parent), m_flash(parent), m_load(parent)
{
}

QtShellUi::~QtShellUi()
{
    delete m_cableBox.data();
}

void QtShellUi::OnGui(const std::function<void()>& f)
{
    widgets::CallOnGui(*this, f);
}

void QtShellUi::PostGui(std::function<void()> f)
{
    if (QThread::currentThread() == thread()) {
        f();
        return;
    }
    QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

void QtShellUi::SetActivePane(std::shared_ptr<StatusPaneText> pane)
{
    const std::lock_guard<std::mutex> guard(m_panesLock);
    m_active = std::move(pane);
}

void QtShellUi::BindRun(std::shared_ptr<StatusPaneText> pane)
{
    const std::lock_guard<std::mutex> guard(m_panesLock);
    m_runs[std::this_thread::get_id()] = std::move(pane);
}

void QtShellUi::UnbindRun()
{
    const std::lock_guard<std::mutex> guard(m_panesLock);
    m_runs.erase(std::this_thread::get_id());
}

std::shared_ptr<StatusPaneText> QtShellUi::PaneForCaller()
{
    const std::lock_guard<std::mutex> guard(m_panesLock);
    const auto it = m_runs.find(std::this_thread::get_id());
    return it != m_runs.end() ? it->second : m_active;
}

namespace {

// A box stands over the window the user is in, the dialog open in front or
// else the frame (a job's please-wait window steps out of sight for it), so
// that it is placed over it and F1 on it opens that dialog's page. It lives
// on the heap: a parent taken away while it waits takes the box with it,
// and nothing is deleted twice.
QMessageBox::StandardButton RunBox(QWidget* frame, QMessageBox::Icon icon, const std::string& title,
                                   const std::string& text, QMessageBox::StandardButtons buttons,
                                   QMessageBox::StandardButton preset = QMessageBox::NoButton)
{
    const WaitWindowAside aside;
    QWidget* modal = QApplication::activeModalWidget();
    const QPointer<QWidget> over = modal ? modal : frame;
    QPointer<QMessageBox> box = new QMessageBox(icon, widgets::ToQt(title), widgets::ToQt(text), buttons, over);
    if (preset != QMessageBox::NoButton)
        box->setDefaultButton(preset);
    box->exec();
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    if (box)
        answer = box->standardButton(box->clickedButton());
    delete box.data();
    // The keyboard goes back to the window the box stood over, also where
    // no window manager hands it back.
    if (over && over->isVisible())
        over->activateWindow();
    return answer;
}

} // namespace

void QtShellUi::ShowMessageBox(const std::string& text)
{
    OnGui([&] { RunBox(m_parent, QMessageBox::Information, m_title, text, QMessageBox::Ok); });
}

bool QtShellUi::AskYesNo(const std::string& question)
{
    bool yes = false;
    OnGui([&] {
        yes = RunBox(m_parent, QMessageBox::Question, m_title, question, QMessageBox::Yes | QMessageBox::No,
                     QMessageBox::Yes) == QMessageBox::Yes;
    });
    return yes;
}

YesNoCancel QtShellUi::AskYesNoCancel(const std::string& question)
{
    YesNoCancel answer = kAnswerCancel;
    OnGui([&] {
        const auto b = RunBox(m_parent, QMessageBox::Question, m_title, question,
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        answer = b == QMessageBox::Yes ? kAnswerYes : b == QMessageBox::No ? kAnswerNo : kAnswerCancel;
    });
    return answer;
}

std::optional<std::size_t> QtShellUi::StatusPaneLength()
{
    const std::shared_ptr<StatusPaneText> pane = PaneForCaller();
    if (!pane)
        return std::nullopt;
    return pane->Length();
}

void QtShellUi::ReplaceStatusPaneText(std::size_t from, std::size_t to, const std::string& text)
{
    if (const std::shared_ptr<StatusPaneText> pane = PaneForCaller())
        pane->Replace(from, to, text);
}

void QtShellUi::CloseAllChainWindows()
{
    OnGui([&] {
        if (m_closeAll)
            m_closeAll();
    });
}

// The owners stop and start from the caller's thread: while the window's
// "Abort Operation?" is open a run waits there for the answer, and the GUI
// thread is free to serve the question.
void QtShellUi::StartWaitWindow(const std::string& text, std::atomic<bool>& abort)
{
    StopWaitWindow();
    ProgressWindowOwner* owner = nullptr;
    OnGui([&] {
        if (m_context && &abort == &m_context->g_bStopRequested) {
            m_flash.SetWork(abort, m_context->g_nProgressAddress, m_context->g_nProgressRange);
            owner = &m_flash;
        } else {
            m_wait.SetWork(text, abort);
            owner = &m_wait;
        }
        m_running = owner;
    });
    owner->Start();
}

void QtShellUi::StopWaitWindow()
{
    ProgressWindowOwner* running = nullptr;
    OnGui([&] { running = std::exchange(m_running, nullptr); });
    if (running)
        running->Stop();
}

void QtShellUi::StopRun()
{
    if (cWaitDlg* wait = WaitDialog())
        wait->StopRun();
    else if (CTestWaitDlg* flash = FlashProgressDialog())
        flash->StopRun();
    else if (m_context)
        m_context->g_bUserAbort = true;
}

void QtShellUi::AddRecentFile(const std::string& path)
{
    PostGui([parent = m_parent, path] {
        if (auto* frame = qobject_cast<CMainFrame*>(parent.data()))
            frame->AddRecentFile(path);
    });
}

void QtShellUi::SetStatusText(const std::string& text)
{
    PostGui([parent = m_parent, text] {
        if (auto* frame = qobject_cast<CMainFrame*>(parent.data()))
            frame->SetStatusText(text);
        else if (auto* window = qobject_cast<QMainWindow*>(parent.data()))
            window->statusBar()->showMessage(widgets::ToQt(text.substr(0, 255)));
    });
}

void QtShellUi::StartLoadWindow(std::atomic<bool>& abort)
{
    (void)abort; // the strip has no Abort
    OnGui([&] { m_load.Start(); });
}

void QtShellUi::StopLoadWindow()
{
    OnGui([&] { m_load.Stop(); });
}

void QtShellUi::StartCableWait(const std::string& text, const std::string& cable, std::atomic<bool>& cancel)
{
    std::atomic<bool>* flag = &cancel;
    const QString shown = widgets::ToQt(text + "\n\nCable: " + cable);
    OnGui([this, shown, flag] {
        delete m_cableBox.data();
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Warning"), shown,
                                    QMessageBox::Ok | QMessageBox::Cancel, m_parent);
        box->setObjectName(QStringLiteral("CableWaitBox"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setDefaultButton(QMessageBox::Ok);
        box->setEscapeButton(QMessageBox::Cancel);
        // Only the user's Cancel (or Esc) sets the flag: OK takes the box
        // away while the wait goes on, and StopCableWait closes it quietly.
        connect(box->button(QMessageBox::Cancel), &QPushButton::clicked, box, [flag] { flag->store(true); });
        m_cableBox = box;
        box->show();
    });
}

void QtShellUi::StopCableWait()
{
    PostGui([this] {
        if (m_cableBox)
            m_cableBox->done(0);
    });
}

bool QtShellUi::RequestText(const std::string& prompt, std::string& value, bool secret)
{
    bool ok = false;
    OnGui([&] {
        const WaitWindowAside aside;
        const QString text =
            QInputDialog::getText(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : m_parent.data(),
                                  widgets::ToQt(m_title), widgets::ToQt(prompt),
                                  secret ? QLineEdit::Password : QLineEdit::Normal, widgets::ToQt(value), &ok);
        if (ok && !text.isEmpty())
            value = widgets::FromQt(text);
        ok = ok && !text.isEmpty();
    });
    return ok;
}

void QtShellUi::RunGenerateStaplDialog(const XcfProject* project, const std::string& chainFile)
{
    OnGui([&] {
        if (m_staplDialog)
            m_staplDialog(project, chainFile);
    });
}

bool QtShellUi::RequestKey(const std::string& prompt, std::string& key)
{
    return RequestText(prompt, key, true);
}

bool QtShellUi::RequestRegisterValue(const std::string& prompt, std::string& value)
{
    return RequestText(prompt, value, false);
}

} // namespace tarkon

namespace tarkon {

int QtShellUi::RunCableSetupDialog(CableSetupChoice& choice)
{
    if (!m_context)
        return kDialogCancel;
    int result = kDialogCancel;
    OnGui([&] {
        dialogs::TarkonCableHost host(*m_context);
        CCableSetupDlg dialog(host, {}, m_parent);
        dialog.SetPresetCable(choice.cableType);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const cablelink::CableSetupModel& m = dialog.Model();
        choice.cableType = m.m_strCable;
        choice.trstConnected = m.m_bTRSTConnected;
        choice.qorenConnected = m.m_bQORENConnected;
        choice.progConnected = m.m_bPROGConnected;
        choice.doneConnected = m.m_bDONEConnected;
        choice.initConnected = m.m_bINITConnected;
        choice.trstHigh = m.m_bTRSTActiveHigh;
        choice.qorenHigh = m.m_bQORENActiveHigh;
        choice.usbPortName = m.m_strPort;
        choice.physicalPort = m.m_strPhysicalPort;
        result = kDialogOk;
    });
    return result;
}

int QtShellUi::RunSerialPortsDialog(std::string& cableType)
{
    if (!m_context)
        return kDialogCancel;
    int result = kDialogCancel;
    OnGui([&] {
        dialogs::TarkonCableHost host(*m_context);
        CSerialPortsDlg dialog(host, m_parent);
        result = dialog.exec() == QDialog::Accepted ? kDialogOk : kDialogCancel;
        cableType = result == kDialogOk ? std::string(cablelink::kTypeNarvSerial) : dialog.CableType();
    });
    return result;
}

} // namespace tarkon
