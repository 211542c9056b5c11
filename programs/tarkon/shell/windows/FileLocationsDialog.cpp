/*
 * Builds the dialog, gathers its controls into one set of values and puts that set in force.
 * Values() reads the widgets afresh each time, so Finish and the log's Browse judge what is on
 * screen, while the public members carry the outcome to the caller once the dialog is accepted.
 * Finish works in a fixed order: check, close the chain windows, apply, reload the database,
 * store. A failed check, a chain window kept open or a failed apply ends it there with the dialog
 * still up.
 */
#include "programs/tarkon/shell/windows/FileLocationsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/output/LogFile.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/support/FileLocations.h"
#include "widgets/ChooseDir.h"
#include "widgets/DialogButtons.h"
#include "widgets/QtText.h"

namespace tarkon {
namespace {

QLineEdit* Field(const char* name, const char* label, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // Accessible names carry no mnemonic or colon: "Log File Name:" is announced as "Log File
    // Name".
    edit->setAccessibleName(QString::fromLatin1(label).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    edit->setMinimumWidth(320);
    return edit;
}

QPushButton* Button(const char* name, const char* text, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter typed in a path
    // field could then press a Browse.
    b->setAutoDefault(false);
    return b;
}

} // namespace

CFileLocationsDlg::CFileLocationsDlg(ShellContext& context, widgets::WidgetHost& host,
                                     std::function<bool()> closeChainWindows, QWidget* parent)
    : QDialog(parent), m_context(context), m_host(host), m_closeChainWindows(std::move(closeChainWindows))
{
    setObjectName(QStringLiteral("FileLocations"));
    setWindowTitle(QStringLiteral("Files Locations"));
    // A replaceable member rather than a method, so that OnBrowseLogFile can be given an answer
    // without a box on screen.
    chooseLog = [this](const std::string& shown) {
        QFileDialog dialog(this, QStringLiteral(" .LOG File"), widgets::PathToQt(shown),
                           QStringLiteral("LOG (*.log);;ALL (*)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The Browse asks its own question, after the refusal of a file in use.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        // A name typed without an extension gets this one: "run1" comes back as "run1.LOG".
        dialog.setDefaultSuffix(QStringLiteral("LOG"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::string();
        return widgets::PathFromQt(dialog.selectedFiles().front().trimmed());
    };
    auto* grid = new QGridLayout(this);
    int row = 0;
    // Each call fills two grid rows, the caption across both columns and below it the field with
    // its button, and moves row on by two. After the three calls row is 6, where the log check box
    // goes.
    const auto addDir = [&](const char* name, const char* label, const char* browseName, const char* browse) {
        QLineEdit* edit = Field(name, label, this);
        auto* caption = new QLabel(QString::fromLatin1(label), this);
        caption->setBuddy(edit);
        QPushButton* b = Button(browseName, browse, this);
        grid->addWidget(caption, row, 0, 1, 2);
        grid->addWidget(edit, row + 1, 0);
        grid->addWidget(b, row + 1, 1);
        // The field is captured by value because the connection outlives this call; a reference to
        // the local pointer would dangle by the first click.
        connect(b, &QPushButton::clicked, this, [this, edit] { OnBrowseDir(edit); });
        row += 2;
        return edit;
    };
    m_database = addDir("DatabaseDir", "Device Database Location:", "BrowseDatabase", "&Browse");
    m_start = addDir("StartDir", "Start Directory:", "BrowseStart", "Browse");
    m_working = addDir("WorkingDir", "Working Directory:", "BrowseWorking", "Browse");

    m_writeLog = new QCheckBox(QStringLiteral("Write to the Log File"), this);
    m_writeLog->setObjectName(QStringLiteral("WriteLog"));
    grid->addWidget(m_writeLog, row++, 0, 1, 2);
    m_logFile = Field("LogFile", "Log File Name:", this);
    auto* logCaption = new QLabel(QStringLiteral("Log File Name:"), this);
    logCaption->setBuddy(m_logFile);
    QPushButton* browseLog = Button("BrowseLog", "Browse", this);
    grid->addWidget(logCaption, row++, 0, 1, 2);
    // Row stays put here so that the Browse button lands beside the field; adding the button then
    // moves it on.
    grid->addWidget(m_logFile, row, 0);
    grid->addWidget(browseLog, row++, 1);
    m_clearLog = new QCheckBox(QStringLiteral("Clear Log File Each Time Application Starts"), this);
    m_clearLog->setObjectName(QStringLiteral("ClearLog"));
    grid->addWidget(m_clearLog, row++, 0, 1, 2);

    // Save checks before it closes; Apply keeps the dialog open.
    const widgets::OkCancel buttons = widgets::MakeOkCancel(this, QStringLiteral("&Save"), QStringLiteral("&Cancel"), false);
    QPushButton* apply =
        widgets::AddDialogButton(buttons.box, QStringLiteral("&Apply"), QStringLiteral("apply"), QDialogButtonBox::ApplyRole);
    QPushButton* save = buttons.ok;
    QPushButton* cancel = buttons.cancel;
    grid->addWidget(buttons.box, row, 0, 1, 2);

    connect(browseLog, &QPushButton::clicked, this, &CFileLocationsDlg::OnBrowseLogFile);
    // The signal is clicked, not toggled: it comes from the user alone, so the setChecked calls
    // below do not run OnWriteLogFile, which would replace the stored log name with the default
    // one.
    connect(m_writeLog, &QCheckBox::clicked, this, &CFileLocationsDlg::OnWriteLogFile);
    connect(m_clearLog, &QCheckBox::clicked, this, [this](bool on) { m_bClearLogFile = on; });
    connect(apply, &QPushButton::clicked, this, [this] { Finish(false); });
    connect(save, &QPushButton::clicked, this, [this] { Finish(true); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    const FileLocationValues v = ReadFileLocations(context);
    m_database->setText(widgets::PathToQt(v.databaseDir));
    m_start->setText(widgets::PathToQt(v.startDir));
    m_working->setText(widgets::PathToQt(v.workingDir));
    m_bWriteLogFile = v.writeLog;
    m_bClearLogFile = v.clearLog;
    m_strLogFileName = v.logFile;
    m_writeLog->setChecked(v.writeLog);
    m_logFile->setText(widgets::PathToQt(v.logFile));
    // The name and the clear box mean something only while a log is written, so both follow the
    // write box here as in OnWriteLogFile.
    m_logFile->setEnabled(v.writeLog);
    m_clearLog->setChecked(v.clearLog);
    m_clearLog->setEnabled(v.writeLog);
    // Tab visits the fields and check boxes first. In order of creation a Browse button would come
    // between one field and the next.
    setTabOrder(m_database, m_start);
    setTabOrder(m_start, m_working);
    setTabOrder(m_working, m_writeLog);
    setTabOrder(m_writeLog, m_logFile);
    setTabOrder(m_logFile, m_clearLog);
}

void CFileLocationsDlg::SetClearLogText(const QString& text)
{
    m_clearLog->setText(text);
}

// Ticking the box proposes the default log name and turns clearing on; unticking empties the name
// and turns clearing off. A name typed earlier does not return when the box is ticked again.
void CFileLocationsDlg::OnWriteLogFile()
{
    m_bWriteLogFile = m_writeLog->isChecked();
    m_bClearLogFile = m_bWriteLogFile;
    // The log goes into the working directory the dialog shows.
    const std::string working = DirectoryField(widgets::PathFromQt(m_working->text()));
    m_logFile->setText(m_bWriteLogFile ? widgets::PathToQt(DefaultLogFile(m_context, working)) : QString());
    m_logFile->setEnabled(m_bWriteLogFile);
    m_clearLog->setChecked(m_bWriteLogFile);
    m_clearLog->setEnabled(m_bWriteLogFile);
}

void CFileLocationsDlg::OnBrowseDir(QLineEdit* field)
{
    // The chooser starts from the directory shown, and its choice changes the field's text alone;
    // nothing takes effect before Finish.
    widgets::CChooseDir chooser(m_host, widgets::PathFromQt(field->text()), this);
    if (chooser.exec() == QDialog::Accepted)
        field->setText(widgets::PathToQt(chooser.FolderName()));
}

void CFileLocationsDlg::OnBrowseLogFile()
{
    const std::string chosen = chooseLog(widgets::PathFromQt(m_logFile->text()));
    if (chosen.empty())
        return;
    // A file the log may not take is refused in the words OK would use,
    // before the question to replace it.
    FileLocationValues v = Values();
    // The field still shows the old name, so the chosen one is put into the copy and the clash
    // check sees the values as they would become.
    v.logFile = chosen;
    if (const std::string clash = LogClashWords(chosen, LogKeptFiles(m_context, v, m_inUse), LogProgram(m_context));
        !clash.empty()) {
        DisplayMessageBox(m_context, clash + ".\r\n");
        return;
    }
    // With an error code exists() does not throw; a path that cannot be examined counts as absent
    // and no question is asked.
    std::error_code ec;
    if (std::filesystem::exists(chosen, ec) &&
        !DisplayYesNoBox(m_context, chosen + " already exists.\r\nDo you want to replace it?"))
        return;
    m_strLogFileName = chosen;
    m_logFile->setText(widgets::PathToQt(m_strLogFileName));
}

// With the write box off the result has an empty log name and no clearing, whatever the other two
// controls hold, so later steps can take an empty name as "no log".
FileLocationValues CFileLocationsDlg::Values() const
{
    FileLocationValues v;
    v.databaseDir = DirectoryField(widgets::PathFromQt(m_database->text()));
    v.startDir = DirectoryField(widgets::PathFromQt(m_start->text()));
    v.workingDir = DirectoryField(widgets::PathFromQt(m_working->text()));
    v.writeLog = m_writeLog->isChecked();
    v.logFile = v.writeLog ? widgets::PathFromQt(m_logFile->text()) : std::string();
    v.clearLog = v.writeLog && m_clearLog->isChecked();
    return v;
}

void CFileLocationsDlg::Finish(bool store)
{
    // One snapshot serves every step below, so what was checked is exactly what is applied and
    // stored, even though message boxes and save questions may run in between.
    const FileLocationValues v = Values();
    // This comes before anything is closed or changed, so a bad value costs the user no open
    // window.
    if (const std::string failed = CheckFileLocations(v, LogKeptFiles(m_context, v, m_inUse), LogProgram(m_context));
        !failed.empty()) {
        DisplayMessageBox(m_context, failed + "\r\n");
        return;
    }
    // Without a loaded device database there is nothing to read again, so the chain windows are
    // left open and the reload is skipped.
    const bool reload = m_context.g_pDeviceList != nullptr;
    // The chain windows close first, through their save questions; one the
    // user keeps open keeps everything as it was.
    if (reload && m_closeChainWindows && !m_closeChainWindows())
        return;
    if (const std::string failed = ApplyFileLocations(m_context, v, store); !failed.empty()) {
        DisplayMessageBox(m_context, failed + "\r\n");
        return;
    }
    // The reload follows ApplyFileLocations because it has to read from the directories just put
    // in force.
    if (reload)
        ReloadDeviceDatabase(m_context); // a failed reload keeps the database in force
    m_bWriteLogFile = v.writeLog;
    m_bClearLogFile = v.clearLog;
    m_strLogFileName = v.logFile;
    // What could not be stored is said, and the dialog stays for another
    // try or Cancel; the values are in force meanwhile.
    if (const std::string notStored = store ? StoreFileLocations(m_context, v) : std::string(); !notStored.empty()) {
        // Reached by Save alone: with store false the message stays empty.
        DisplayMessageBox(m_context, notStored + "\r\n");
        return;
    }
    accept();
}

} // namespace tarkon
