/*
 * Puts the program's messages, questions, choosers and splash screen on the screen, and gives the
 * widgets their settings from the ini file. Each QtPromwrightUi method does its window work in a
 * lambda run through CallOnGui, which fills locals by reference; the method returns them
 * afterwards, so the call has to finish first. Boxes and SetBusy share m_busy and Qt's stack of
 * override cursors, which must be changed together. PromwrightWidgetHost sends the widgets' boxes
 * back through the same interface.
 */
#include "programs/promwright/windows/QtPromwrightUi.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

#include "programs/promwright/app/Inifile.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/windows/EncryptionKeyDialog.h"
#include "programs/promwright/windows/SplashScreen.h"
#include "widgets/FlatPopupMenu.h"
#include "widgets/GuiCall.h"
#include "widgets/QtText.h"

namespace promwright {

void QtPromwrightUi::Show(Kind kind, const std::string& text)
{
    widgets::CallOnGui(m_owner, [&] {
        // A status line leaves before the cursor is touched, so progress reports during a long job
        // keep the wait cursor. Without a sink the text is dropped.
        if (kind == Kind::Status) {
            if (statusSink)
                statusSink(text);
            return;
        }
        // A box never shows under the busy cursor.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        // Goes to zero with the emptied cursor stack. The SetBusy(false) that ends the interrupted
        // job then finds nothing to undo and does not pop a cursor it never pushed.
        m_busy = 0;
        const QString caption = QString::fromLatin1(PromwrightMainWindow::GetCaption());
        const QMessageBox::Icon icon = kind == Kind::Error     ? QMessageBox::Critical
                                       : kind == Kind::Warning ? QMessageBox::Warning
                                                               : QMessageBox::Information;
        QMessageBox box(icon, caption, widgets::ToQt(text), QMessageBox::Ok, m_parent);
        box.setObjectName(QStringLiteral("promwrightMessage"));
        box.exec();
    });
}

int QtPromwrightUi::AskYesNo(const std::string& text, bool withCancel)
{
    // The answer is 1 for Yes, 0 for No and 2 for anything else, such as Cancel or a box rejected
    // from code. When no Cancel was offered, 2 is turned into 0, so such callers see only yes or
    // no.
    int answer = 0;
    widgets::CallOnGui(m_owner, [&] {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        m_busy = 0;
        QMessageBox box(QMessageBox::Information, QString::fromLatin1(PromwrightMainWindow::GetCaption()),
                        widgets::ToQt(text), QMessageBox::NoButton, m_parent);
        box.setObjectName(QStringLiteral("promwrightQuestion"));
        QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        QPushButton* cancel = withCancel ? box.addButton(QStringLiteral("&Cancel"), QMessageBox::RejectRole) : nullptr;
        yes->setObjectName(QStringLiteral("yes"));
        no->setObjectName(QStringLiteral("no"));
        if (cancel)
            cancel->setObjectName(QStringLiteral("cancel"));
        // Pressing Enter answers Yes.
        box.setDefaultButton(yes);
        box.exec();
        answer = box.clickedButton() == yes ? 1 : box.clickedButton() == no ? 0 : 2;
        if (!withCancel && answer == 2)
            answer = 0;
    });
    return answer;
}

void QtPromwrightUi::SetBusy(bool busy)
{
    widgets::CallOnGui(m_owner, [&] {
        // Calls nest, one cursor pushed for each true and one popped for each false: after true,
        // true, false the count is 1 and the wait cursor still shows. A false at count 0 is
        // ignored.
        if (busy) {
            ++m_busy;
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else if (m_busy > 0) {
            --m_busy;
            QApplication::restoreOverrideCursor();
        }
    });
}

namespace {

// The file rules write a filter's patterns as "*.a; *.b", which the dialog
// would split at blanks only: "*.a;" matches no file, so every type but the
// last stayed hidden.
QString DialogFilter(const std::string& filter)
{
    // "Data (*.a; *.b)" becomes "Data (*.a *.b)": the semicolon turns into a blank and
    // simplified() joins the double blank that results. Only the last pair of brackets is
    // rewritten, so brackets in the description stay as they are.
    QString f = widgets::ToQt(filter);
    const qsizetype open = f.lastIndexOf(QLatin1Char('('));
    const qsizetype close = f.lastIndexOf(QLatin1Char(')'));
    // A filter without brackets, or with a closing one missing after the last opening one, goes to
    // the dialog unchanged.
    if (open < 0 || close < open)
        return f;
    QString patterns = f.mid(open + 1, close - open - 1);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    return f.left(open + 1) + patterns.simplified() + f.mid(close);
}

} // namespace

std::string QtPromwrightUi::ChooseFile(Chooser kind, const std::string& caption, const std::string& start,
                                       const std::string& filter)
{
    // Stays empty when the dialog is cancelled, which is how the caller learns that nothing was
    // chosen.
    std::string chosen;
    widgets::CallOnGui(m_owner, [&] {
        QFileDialog dialog(m_parent, widgets::ToQt(caption), widgets::PathToQt(start), DialogFilter(filter));
        dialog.setObjectName(QStringLiteral("promwrightFileDialog"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        if (kind == Chooser::Directory) {
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly);
        } else if (kind == Chooser::Save) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            // Overwriting is asked when the file is written.
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        } else
            dialog.setFileMode(QFileDialog::ExistingFile);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = widgets::PathFromQt(dialog.selectedFiles().front());
    });
    return chosen;
}

int QtPromwrightUi::PopupPick(const std::vector<std::string>& choices, const Groups& groups)
{
    // The result counts from 0 over all values in the order shown, across group borders. With
    // groups of two and one values the ids are 1, 2 and 3, and picking the last returns 2. Ids
    // start at 1, so a Track result of 0 comes out as -1, no pick. Groups are looked at only when
    // choices is empty.
    int pick = -1;
    widgets::CallOnGui(m_owner, [&] {
        widgets::CFlatPopupMenu menu;
        menu.Create();
        std::vector<std::unique_ptr<widgets::CFlatPopupMenu>> subs;
        int id = 1;
        if (!choices.empty()) {
            for (const std::string& c : choices) {
                if (id > 1)
                    menu.AppendItem(1, "", 0, -1);
                menu.AppendItem(0, c, id++, -1);
            }
        } else {
            for (const auto& [key, values] : groups) {
                if (!subs.empty())
                    menu.AppendItem(1, "", 0, -1);
                // The menu is given raw pointers to the submenus, so subs must own them until
                // Track returns. Holding them by unique_ptr keeps their addresses when the vector
                // grows.
                subs.push_back(std::make_unique<widgets::CFlatPopupMenu>());
                subs.back()->Create();
                for (size_t i = 0; i < values.size(); ++i) {
                    if (i > 0)
                        subs.back()->AppendItem(1, "", 0, -1);
                    subs.back()->AppendItem(0, values[i], id++, -1);
                }
                menu.AppendPopup(0, key, subs.back().get(), -1);
            }
        }
        pick = menu.Track(QCursor::pos(), m_parent) - 1;
    });
    return pick;
}

bool QtPromwrightUi::EditEncryptionKey(std::string& keyText, bool& hexForm, const std::string& part)
{
    // The dialog needs the main window object; without one the edit counts as not accepted.
    PromwrightMainWindow* w = PromwrightMainWindow::Instance();
    if (!w)
        return false;
    bool accepted = false;
    widgets::CallOnGui(m_owner, [&] {
        CEncryptionKeyDlg dialog(*w, hexForm, m_parent);
        dialog.Model().keyText = keyText;
        dialog.Model().partText = part;
        // Any result but 1 leaves keyText and hexForm as the caller passed them.
        if (dialog.Run() != 1)
            return;
        keyText = dialog.Model().keyText;
        // The dialog reports the form as ASCII or not, the opposite sense of hexForm.
        hexForm = !dialog.Model().asciiAfterOk;
        accepted = true;
    });
    return accepted;
}

void QtPromwrightUi::ShowSplash(bool show)
{
    widgets::CallOnGui(m_owner, [&] {
        // A second show while one is up does nothing. m_splash is a QPointer, so it becomes null
        // by itself if the window is destroyed some other way.
        if (show && !m_splash) {
            auto* splash = new CSplashScreen;
            splash->setAttribute(Qt::WA_DeleteOnClose);
            m_splash = splash;
            splash->show();
            // The caller goes on working without returning to an event loop, so the window gets
            // its first chance to paint here.
            QApplication::processEvents();
        } else if (!show && m_splash) {
            m_splash->close();
            // Delete-on-close destroys the window only later, from the event loop. Clearing the
            // pointer now lets a new splash be shown at once.
            m_splash = nullptr;
        }
    });
}

void QtPromwrightUi::SplashMessage(const std::string& text)
{
    widgets::CallOnGui(m_owner, [&] {
        // The cast of a null pointer is null, so messages without a splash screen are dropped.
        if (auto* splash = qobject_cast<CSplashScreen*>(m_splash.data()))
            splash->ShowMessage(text.c_str());
    });
}

std::string PromwrightWidgetHost::GetProfileString(const std::string& section, const std::string& entry,
                                                   const std::string& fallback)
{
    return m_ini.GetValue(section, entry, fallback);
}

int PromwrightWidgetHost::GetProfileInt(const std::string& section, const std::string& entry, int fallback)
{
    // A missing entry yields the fallback's own digits, which parse back to it. Text that does not
    // begin with a number, or a number too large for int, throws and gives the fallback too;
    // "12abc" reads as 12.
    try {
        return std::stoi(m_ini.GetValue(section, entry, std::to_string(fallback)));
    } catch (...) {
        return fallback;
    }
}

bool PromwrightWidgetHost::WriteProfileString(const std::string& section, const std::string& entry,
                                              const std::string& value)
{
    // The value is set in memory first, then the ini is written on every call; the result is that
    // of the write alone.
    m_ini.SetValue(section, entry, value);
    return m_ini.Write();
}

bool PromwrightWidgetHost::WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    return WriteProfileString(section, entry, std::to_string(value));
}

void PromwrightWidgetHost::ShowMessageBox(const std::string& text)
{
    m_ui.Show(PromwrightUi::Kind::Information, text);
}

bool PromwrightWidgetHost::AskYesNo(const std::string& question)
{
    // Only Yes is true; the box has no Cancel, so all else arrives as 0.
    return m_ui.AskYesNo(question, false) == 1;
}

void PromwrightWidgetHost::LogMessage(const std::string& text)
{
    StatusAndLog(text.c_str());
}

} // namespace promwright
