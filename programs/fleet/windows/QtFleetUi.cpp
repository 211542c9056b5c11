/*
 * Carries the core's calls to the form, the frame's callbacks and the dialogs on the GUI thread.
 * Updates go through Post and carry copies of their arguments; questions go through OnGui and
 * write the answer into locals of the waiting caller. Whether there is a form or a callback is
 * tested when the function runs, not when it is queued, since the window may come or go in
 * between.
 */
#include "programs/fleet/windows/QtFleetUi.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QThread>

#include "programs/fleet/windows/FleetViewForm.h"
#include "widgets/GuiCall.h"
#include "rules/ConverterRunner.h"
#include "widgets/QtText.h"

namespace fleet {

QtFleetUi::QtFleetUi(QObject* parent) : QObject(parent) {}

// Both are held as QPointers, which turn null when their widget is destroyed, so an update that
// runs later skips a form that is gone.
void QtFleetUi::SetWindow(QWidget* owner, CTarkon_FleetView* form)
{
    m_owner = owner;
    m_form = form;
}

void QtFleetUi::OnGui(const std::function<void()>& f)
{
    widgets::CallOnGui(*this, f);
}

void QtFleetUi::Post(std::function<void()> f)
{
    // On the GUI thread f runs at once, ahead of any worker's updates still in the queue.
    if (QThread::currentThread() == thread()) {
        f();
        return;
    }
    // Qt drops the queued call if this object is destroyed first, so the captured this is not used
    // after its end.
    QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

// Takes the buttons as an OR of QMessageBox values and returns the one chosen. The lambda may
// capture by reference because OnGui returns after it has run.
int QtFleetUi::Ask(const std::string& text, int buttons)
{
    int answer = QMessageBox::Ok;
    OnGui([&] {
        const QMessageBox::Icon icon = buttons == QMessageBox::Ok ? QMessageBox::Information : QMessageBox::Question;
        QMessageBox box(icon, QString::fromLatin1(kCaption), widgets::ToQt(text),
                        static_cast<QMessageBox::StandardButtons>(buttons), m_owner);
        box.setObjectName(QStringLiteral("FleetMessageBox"));
        if (buttons != QMessageBox::Ok)
            box.setDefaultButton(QMessageBox::Yes);
        answer = box.exec();
    });
    return answer;
}

void QtFleetUi::MessageBox(const std::string& text)
{
    Ask(text, QMessageBox::Ok);
}

bool QtFleetUi::YesNo(const std::string& text)
{
    // Any answer but Yes, closing the box included, counts as no.
    return Ask(text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// As the save box asked it: a warning whose Enter keeps the file.
bool QtFleetUi::AskReplace(const std::string& text)
{
    bool yes = false;
    OnGui([&] {
        QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kCaption), widgets::ToQt(text),
                        QMessageBox::Yes | QMessageBox::No, m_owner);
        box.setObjectName(QStringLiteral("FleetMessageBox"));
        box.setDefaultButton(QMessageBox::No);
        yes = box.exec() == QMessageBox::Yes;
    });
    return yes;
}

// Gives 1 for Yes, 0 for No and 2 for Cancel, so the result must not be read as a bool: 2 would
// pass for yes.
int QtFleetUi::YesNoCancel(const std::string& text)
{
    switch (Ask(text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes: return 1;
    case QMessageBox::No: return 0;
    default: return 2; // Cancel, Esc and the close box
    }
}

void QtFleetUi::AppendStatus(const std::string& text)
{
    // The text is copied because the caller's string may be gone when a queued call runs.
    Post([this, text] {
        if (m_form)
            m_form->AppendStatus(text);
    });
}

void QtFleetUi::ShowBoard(int board, BoardState state)
{
    Post([this, board, state] {
        if (m_form)
            m_form->ShowBoard(board, state);
    });
}

void QtFleetUi::ShowCounters(int board, int pass, int fail)
{
    Post([this, board, pass, fail] {
        if (m_form)
            m_form->ShowCounters(board, pass, fail);
    });
}

void QtFleetUi::ShowProcessCounter(int value)
{
    Post([this, value] {
        if (m_form)
            m_form->ShowProcessCounter(value);
    });
}

void QtFleetUi::ShowChecked(int board, bool checked)
{
    Post([this, board, checked] {
        if (m_form)
            m_form->ShowChecked(board, checked);
        // Comes after the form's row is updated, so the listener finds the new state there; it is
        // called without a form too.
        if (boardsChanged)
            boardsChanged();
    });
}

void QtFleetUi::ShowSerialMode(bool serial)
{
    Post([this, serial] {
        if (m_form)
            m_form->ShowSerialMode(serial);
    });
}

void QtFleetUi::ShowComment(const std::string& text)
{
    Post([this, text] {
        if (m_form)
            m_form->ShowComment(text);
    });
}

void QtFleetUi::ShowLotNumber(const std::string& text)
{
    Post([this, text] {
        if (m_form)
            m_form->ShowLotNumber(text);
    });
}

// Waits for the GUI thread, unlike the Show calls. Empty text means either an empty field or no
// form.
std::string QtFleetUi::CommentField()
{
    std::string text;
    OnGui([&] {
        if (m_form)
            text = m_form->Comment();
    });
    return text;
}

void QtFleetUi::SetTitle(const std::string& title)
{
    Post([this, title] {
        if (titleChanged)
            titleChanged(title);
    });
}

void QtFleetUi::SetStatusBar(const std::string& text)
{
    Post([this, text] {
        if (statusBarChanged)
            statusBarChanged(text);
    });
}

void QtFleetUi::SetWaitCursor(bool on)
{
    Post([this, on] {
        // Qt stacks override cursors, so on, on, off would leave one behind. This test makes that
        // one push and one pop. The flag is read and written in the posted function alone, hence
        // on the GUI thread.
        if (on == m_waitCursor)
            return;
        m_waitCursor = on;
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
}

bool QtFleetUi::AskSavePath(std::string& path)
{
    bool chosen = false;
    OnGui([&] {
        QFileDialog dialog(m_owner, QStringLiteral("Save As .JOB File"), QString(),
                           QStringLiteral("Environment Setup File (*.job)"));
        dialog.setObjectName(QStringLiteral("saveJobDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // A file in use is refused before any question: the station asks.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        // The caller's path is written on acceptance alone; a cancelled box leaves it as it was.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            path = widgets::PathFromQt(dialog.selectedFiles().first());
            chosen = true;
        }
    });
    return chosen;
}

bool QtFleetUi::FileOptions(std::string& logName)
{
    bool ok = false;
    OnGui([&] { ok = fileOptionsDialog && fileOptionsDialog(logName); });
    return ok;
}

bool QtFleetUi::EditBoardSetup(int board, BoardSetup& setup)
{
    bool ok = false;
    // With no dialog set, the answer is false, the same as a cancelled one.
    OnGui([&] { ok = boardSetupDialog && boardSetupDialog(board, setup); });
    return ok;
}

void QtFleetUi::AddRecentFile(const std::string& path)
{
    Post([this, path] {
        if (recentFileAdded)
            recentFileAdded(path);
    });
}

bool QtFleetUi::ViewFile(const std::string& path)
{
    return rules::StartProcess("xdg-open", {path}, std::string()) > 0;
}

} // namespace fleet
