/*
 * Collects contact details, a problem description and report files, then mails them as one archive
 * or saves that archive to disk. The constructor fills the fields from the settings and decides
 * once whether an installed mail program or direct SMTP is used; the field checks, sending and
 * storing all follow that choice. The attachment list is the source for the files shown and for
 * the archive packed. Slow mail work runs on a worker thread while a nested event loop keeps the
 * window painting.
 */
#include "programs/tarkon/shell/windows/SupportDialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/system/SettingsCheck.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/output/SystemInfo.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/support/SmtpMailer.h"
#include "widgets/WindowWalk.h"
#include "programs/tarkon/shell/support/SupportReport.h"
#include "widgets/QtText.h"

namespace tarkon {
namespace {

constexpr const char* kSection = "Personal Information";
constexpr const char* kDefaultSubject = "Tarkon Report Files Regarding Case Number: ";
// The recipient of a profile that names none.
constexpr const char* kSupportMailbox = "support@brenvok.example";
// Each entry becomes a paragraph with its own label. Neighbouring literals without a comma between
// them join into one entry, so a comma added or dropped changes the paragraphs.
constexpr const char* kIntroduction[] = {
    "    You had a problem while using Tarkon System. ",
    "    NOTE: Before sending us the report files, please select the Enable Debug Mode option in the Device "
    "Information dialog, and process your chain (press GO). Debug Mode will add more detailed information to the "
    "log file.",
    "    We have created a report that can be sent to us via email. If you are not connected to the internet, you "
    "can save the reports in a Zip file on your hard drive, transfer it to a PC connected to the internet,  and "
    "email the Zip file to",
    "Brenvok technical support.",
    "    We will treat this report as confidential.",
    "    To help us diagnose the cause of this problem and improve this software, please enter your email address, "
    "case number (if already assigned), describe the problem(s), and send this report to us.",
};

std::string Text(const QLineEdit* e) { return widgets::FromQt(e->text()); }

} // namespace

// The order of construction matters: the form must exist before Field adds rows to it, and the
// files and description edits before ShowAttachments fills them.
COnLineAssistanceDlg::COnLineAssistanceDlg(ShellContext& context, const std::string& chainFile, QWidget* parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("SupportDialog"));
    setWindowTitle(QStringLiteral("On-line Assistance"));
    WriteSystemInfo(context);
    auto* layout = new QVBoxLayout(this);
    for (const char* text : kIntroduction) {
        auto* line = new QLabel(QString::fromLatin1(text), this);
        line->setWordWrap(true);
        layout->addWidget(line);
    }
    m_form = new QFormLayout;
    layout->addLayout(m_form);
    auto* hint =
        new QLabel(QStringLiteral("The mail server as an address (192.168.1.25) or a name (mail.example.com)"), this);
    hint->setObjectName(QStringLiteral("MailServerHint"));
    m_form->addRow(QString(), hint);
    m_useMailClient = HasMailClient();
    // With a mail program the server is not needed, so the field stays empty and disabled and the
    // stored server is not read.
    m_server = Field("MailServer", "Mail Server:", m_useMailClient ? nullptr : "SMTP Server");
    m_server->setEnabled(!m_useMailClient);
    m_name = Field("Name", "Name:", "Name");
    m_email = Field("Email", "Email:", "From E-mail Address");
    m_company = Field("Company", "Company:", "Company");
    m_phone = Field("Phone", "Phone:", "Phone");
    m_to = Field("To", "To:", "To E-mail Address");
    // The recipient comes from the first source that has one: the address kept from an earlier
    // use, then the one in the "Support" section, then the built-in mailbox.
    if (m_to->text().isEmpty()) {
        const std::string mailbox = ReadSetting(context, "Support", "E-mail Address");
        m_to->setText(widgets::ToQt(mailbox.empty() ? kSupportMailbox : mailbox));
    }
    m_subject = Field("Subject", "Subject:", "Case Numbers");
    if (m_subject->text().isEmpty())
        m_subject->setText(QString::fromLatin1(kDefaultSubject));
    auto* attach = new QPushButton(QStringLiteral("Attachments"), this);
    attach->setObjectName(QStringLiteral("Attachments"));
    // Enter in a field leaves the dialog as it is: no button is its default.
    attach->setAutoDefault(false);
    m_files = new QLineEdit(this);
    m_files->setObjectName(QStringLiteral("Files"));
    m_files->setReadOnly(true);
    m_files->setAccessibleName(QStringLiteral("Attachments"));
    m_form->addRow(attach, m_files);
    auto* describe = new QLabel(QStringLiteral("Describe the problem(s):"), this);
    layout->addWidget(describe);
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("Description"));
    describe->setBuddy(m_description);
    layout->addWidget(m_description);
    auto* buttons = new QHBoxLayout;
    auto* send = new QPushButton(QStringLiteral("&Send"), this);
    send->setObjectName(QStringLiteral("Send"));
    auto* saveAs = new QPushButton(QStringLiteral("Save &As"), this);
    saveAs->setObjectName(QStringLiteral("SaveAs"));
    auto* quit = new QPushButton(QStringLiteral("&Quit"), this);
    quit->setObjectName(QStringLiteral("Quit"));
    widgets::MarkNoDefault(this);
    buttons->addStretch();
    for (QPushButton* b : {send, saveAs, quit}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(send, &QPushButton::clicked, this, &COnLineAssistanceDlg::OnSend);
    connect(saveAs, &QPushButton::clicked, this, &COnLineAssistanceDlg::OnSaveAs);
    connect(quit, &QPushButton::clicked, this, &COnLineAssistanceDlg::OnQuit);
    connect(attach, &QPushButton::clicked, this, &COnLineAssistanceDlg::OnAttachments);

    // The two file choosers are function members, so the handlers depend on just a returned path.
    // An empty path means the user cancelled.
    chooseSaveFile = [this] {
        QFileDialog dialog(this, QStringLiteral("Save as Zip File"), QString(), QStringLiteral("Zip File (*.zip)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Save As asks itself, once it knows the file is not in use.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        // A name typed without one becomes an archive's name.
        dialog.setDefaultSuffix(QStringLiteral("zip"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::string();
        return widgets::PathFromQt(dialog.selectedFiles().front());
    };
    chooseAttachment = [this] {
        return widgets::PathFromQt(QFileDialog::getOpenFileName(this, QStringLiteral("Files"), QString(),
                                                                QStringLiteral("ALL (*)")));
    };
    m_attachments = ReportAttachments(context, chainFile);
    ShowAttachments();
    resize(620, 560);
}

// Adds one labelled row to the form and fills it from the personal settings; a null key leaves it
// empty. Rows appear in the order of the calls. The keys used here must match those OnSend and
// OnQuit write, or a kept value would not come back.
QLineEdit* COnLineAssistanceDlg::Field(const char* name, const char* label, const char* key)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(QString::fromLatin1(label));
    if (key)
        edit->setText(widgets::ToQt(ReadSetting(m_context, kSection, key)));
    m_form->addRow(QString::fromLatin1(label), edit);
    return edit;
}

void COnLineAssistanceDlg::ShowAttachments()
{
    std::string list, described = "\r\nAttached Files:\r\n";
    for (const std::string& f : m_attachments) {
        // Every path is followed by a semicolon: a.log and b.log show as "a.log;b.log;". With no
        // attachments the field is empty, which is how CheckFields and OnSaveAs tell that there is
        // nothing to pack.
        list += f + ";";
        described += f + "\r\n";
    }
    m_files->setText(widgets::ToQt(list));
    m_description->setPlainText(widgets::ToQt(described));
}

void COnLineAssistanceDlg::Message(const std::string& text)
{
    // A box shows the ordinary pointer; the wait comes back after it.
    const bool waiting = m_waiting;
    if (waiting)
        QApplication::restoreOverrideCursor();
    DisplayMessageBox(m_context, text);
    if (waiting)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void COnLineAssistanceDlg::OnAttachments()
{
    const std::string path = chooseAttachment ? chooseAttachment() : std::string();
    if (path.empty())
        return;
    m_attachments.push_back(path);
    ShowAttachments();
}

// Stops at the first field that fails, so the user sees one message at a time, in the order of the
// list. A field holding just blanks counts as empty. The server is required when mail goes out by
// SMTP.
bool COnLineAssistanceDlg::CheckFields()
{
    struct Check {
        QLineEdit* edit;
        const char* message;
    };
    for (const Check& c : {Check{m_name, "Please fill in the \"Name\" field."},
                           Check{m_email, "Please fill in the \"Email\" field."},
                           Check{m_company, "Please fill in the \"Company\" field."},
                           Check{m_phone, "Please fill in the \"Phone\" field."},
                           Check{m_to, "Please fill in the \"To\" field."},
                           Check{m_subject, "Please fill in the \"Subject\" field."},
                           Check{m_files, "Please select a report file to send."}}) {
        if (c.edit->text().trimmed().isEmpty()) {
            Message(c.message);
            return false;
        }
    }
    if (!m_useMailClient && m_server->text().trimmed().isEmpty()) {
        Message("Please fill server field.");
        return false;
    }
    return true;
}

// The mail goes out on a worker; the dialog waits disabled without freezing.
void COnLineAssistanceDlg::RunAside(const std::function<void()>& work)
{
    setEnabled(false);
    // Written by the worker and read by the GUI thread, hence atomic.
    std::atomic<bool> done{false};
    QEventLoop wait;
    std::thread worker([&] {
        work();
        done = true;
        // Queued, because a quit called before the loop starts would have no effect. If the worker
        // ends between the test of the flag and exec, the queued call waits and ends the loop as
        // soon as it runs.
        QMetaObject::invokeMethod(&wait, [&] { wait.quit(); }, Qt::QueuedConnection);
    });
    // Work that is already finished needs no loop.
    if (!done)
        wait.exec();
    // The worker refers to this function's locals, so it must end before they go. After the join
    // the caller can also read results the work stored by reference, such as the sent flag in
    // OnSend.
    worker.join();
    setEnabled(true);
}

void COnLineAssistanceDlg::OnSend()
{
    // Packing and mailing can take a while: the pointer says so until the end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Tells Message to lift the wait pointer while a box is open.
    m_waiting = true;
    // Runs on every way out of the function, including the early returns, so the override pointer
    // set above is always balanced.
    const auto restore = qScopeGuard([this] {
        m_waiting = false;
        QApplication::restoreOverrideCursor();
    });
    if (!CheckFields())
        return;
    // In mail-program mode the server field is empty, and writing it would wipe the stored server.
    if (!m_useMailClient)
        WriteSetting(m_context, kSection, "SMTP Server", Text(m_server));
    WriteSetting(m_context, kSection, "From E-mail Address", Text(m_email));
    WriteSetting(m_context, kSection, "To E-mail Address", Text(m_to));
    // The widgets are read here on the GUI thread; the worker later gets plain strings.
    const std::string body = ReportMailText(widgets::FromQt(m_description->toPlainText()), Text(m_name),
                                            Text(m_company), Text(m_phone));
    const std::string archive = m_context.g_strWorkingDir + "/TarkonReport.zip";
    std::vector<std::string> missing;
    std::string error;
    // A report that cannot be packed ends the attempt before any mail is started.
    if (!PackReport(m_attachments, archive, missing, error)) {
        Message(error);
        return;
    }
    if (m_useMailClient) {
        const std::string to = Text(m_to);
        const std::size_t semi = to.find(';');
        // Latin-1 turns each byte into one character and back, so the text between the trimmed
        // ends comes through unchanged.
        const std::string first = QString::fromLatin1(to.substr(0, semi).c_str()).trimmed().toLatin1().toStdString();
        const std::string rest = semi == std::string::npos
                                     ? std::string()
                                     : QString::fromLatin1(to.substr(semi + 1).c_str()).trimmed().toLatin1().toStdString();
        const std::string subject = Text(m_subject);
        bool sent = false;
        // Capturing by reference works because RunAside returns after the worker has been joined.
        RunAside([&] { sent = SendWithMailClient(first, rest, subject, body, archive); });
        // The mail program returns once its compose window is open: whether
        // the user then sends the mail is not known here.
        Message(sent ? "The mail and its report were handed to the mail program; send it from there.\r\n"
                     : "\r\nUnknown error.\r\n");
        return;
    }
    // The mailer and the mail are filled in completely before the worker starts; the worker then
    // does the network steps alone. Port 25 is the standard SMTP port.
    CSmtpMailer mailer;
    mailer.SetServer(Text(m_server), 25);
    CMimeMail mail;
    mail.m_strFrom = Text(m_email);
    mail.ParseRecipientList(Text(m_to));
    mail.m_strSubject = Text(m_subject);
    mail.m_strBody = body;
    mail.AddPart(archive, kMimeOctetStream, std::string(), 4, 1);
    bool sent = false;
    RunAside([&] {
        mailer.OpenConnection();
        sent = mailer.Deliver(mail);
        mailer.CloseConnection();
    });
    // The outcome is read after RunAside returns, when the worker no longer touches the mailer.
    Message(sent ? "E-Mail Successfully Sent" : mailer.GetErrorText());
}

// Writes the same kind of archive as OnSend, but to a path the user picks, and without asking for
// the contact fields. Each step can end the call with nothing written: no attachments, a cancelled
// chooser, a target in use, or a refusal to replace an existing file.
void COnLineAssistanceDlg::OnSaveAs()
{
    if (m_files->text().isEmpty()) {
        Message("Please Select a report file to save");
        return;
    }
    const std::string path = chooseSaveFile ? chooseSaveFile() : std::string();
    if (path.empty())
        return;
    // A file in use (the chain, a data file, the settings, a log) is refused
    // before the question and before a byte is written.
    if (const std::string refused = ReportTargetInUse(m_attachments, path); !refused.empty()) {
        Message(refused);
        return;
    }
    // The error_code form of exists reports a failed lookup through its argument instead of
    // throwing out of the click handler.
    std::error_code ec;
    if (std::filesystem::exists(path, ec) &&
        !DisplayYesNoBox(m_context, path + " already exists.\r\nDo you want to replace it?"))
        return;
    std::vector<std::string> missing;
    std::string error;
    Message(PackReport(m_attachments, path, missing, error) ? path + " Successfully Saved." : error);
}

// Keeps the typed details for the next time and then closes the dialog; if storing fails, the
// dialog stays open.
void COnLineAssistanceDlg::OnQuit()
{
    struct Keep {
        QLineEdit* edit;
        const char* key;
    };
    // Made before the writes and asked after them, so that its answer can cover them.
    const platform::SettingsCheck stored;
    // A null edit drops the server entry when a mail program is used. Empty fields are skipped
    // too, so a value stored earlier stays: with Phone left blank, the old number is still there
    // next time.
    for (const Keep& k : {Keep{m_useMailClient ? nullptr : m_server, "SMTP Server"},
                          Keep{m_email, "From E-mail Address"}, Keep{m_name, "Name"}, Keep{m_company, "Company"},
                          Keep{m_phone, "Phone"}, Keep{m_to, "To E-mail Address"}, Keep{m_subject, "Case Numbers"}})
        if (k.edit && !k.edit->text().isEmpty())
            WriteSetting(m_context, kSection, k.key, Text(k.edit));
    // The details typed stay in the dialog when they could not be kept.
    if (!stored.Stored()) {
        DisplayMessageBox(m_context, stored.Message() + "\r\n");
        return;
    }
    // Closes with result 0, the value of QDialog::Rejected.
    done(0);
}

} // namespace tarkon
