/*
 * Edits the log file options and the path of the Tarkon program in one dialog. The log part is a
 * reusable form from the stepper code, into which a row for the program path is inserted. OK
 * checks the log name, applies the log options, then stores the path, and closes only if each step
 * succeeds. RunFileOptions wraps this for callers and hands back the log name.
 */
#include "programs/fleet/windows/FileOptionsDialog.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/system/SettingsCheck.h"
#include "programs/fleet/FleetSettings.h"
#include "stepper/LogFileOptions.h"
#include "stepper/windows/LogFileOptionsDialog.h"
#include "widgets/DialogButtons.h"
#include "widgets/QtText.h"
#include "widgets/models/WidgetHost.h"

namespace fleet {

CFileOptionsDlg::CFileOptionsDlg(FleetSettings& settings, widgets::WidgetHost& host, const std::string& defaultLog,
                                 QWidget* parent)
    : QDialog(parent), m_settings(settings), m_host(host)
{
    setWindowTitle(QStringLiteral("File Options"));
    setObjectName(QStringLiteral("FileOptionsDialog"));
    auto* layout = new QVBoxLayout(this);
    m_form = new stepper::CLogFileOptionsForm(stepper::ReadLogFileOptions(settings, defaultLog),
                                              QStringLiteral("&Log File Name:"));
    auto* row = new QHBoxLayout;
    // The row's widgets are made without a parent; they get one when the row joins the form's
    // layout.
    auto* label = new QLabel(QStringLiteral("&Tarkon Directory:"));
    m_tarkon = new QLineEdit(widgets::PathToQt(settings.TarkonProgramShown()));
    m_tarkon->setObjectName(QStringLiteral("tarkonDirectory"));
    m_tarkon->setAccessibleName(QStringLiteral("Tarkon Directory:"));
    label->setBuddy(m_tarkon);
    auto* browse = new QPushButton(QStringLiteral("B&rowse"));
    browse->setObjectName(QStringLiteral("browseTarkon"));
    browse->setAccessibleName(QStringLiteral("Browse for Tarkon"));
    row->addWidget(label);
    row->addWidget(m_tarkon, 1);
    row->addWidget(browse);
    m_form->InsertRow(row);
    layout->addWidget(m_form);
    const widgets::OkCancel buttons = widgets::MakeOkCancel(this, QStringLiteral("OK"), QStringLiteral("Cancel"), false);
    layout->addWidget(buttons.box);
    connect(browse, &QPushButton::clicked, this, &CFileOptionsDlg::BrowseTarkon);
    connect(buttons.box, &QDialogButtonBox::accepted, this, &CFileOptionsDlg::Ok);
    connect(buttons.box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CFileOptionsDlg::BrowseTarkon()
{
    QFileDialog dialog(this, QStringLiteral(" .EXE File"), m_tarkon->text(), QStringLiteral("Tarkon (tarkon*)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setObjectName(QStringLiteral("browseTarkonDialog"));
    // The path only goes into the field here; nothing is stored until OK.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_tarkon->setText(dialog.selectedFiles().first().trimmed());
}

// The steps run in a fixed order, and each failure leaves the dialog open for another try. The
// clash check covers the log name against the settings and the kept files.
void CFileOptionsDlg::Ok()
{
    // Refused before the form's check makes the file.
    if (const std::string clash = LogClash(m_settings, m_form->Options().name, m_kept); !clash.empty()) {
        m_host.ShowMessageBox(clash + ".\r\n");
        return;
    }
    // A false result ends the attempt before the program path is touched.
    if (!m_form->Apply(m_settings, m_host, m_kept))
        return;
    // Created before the store so that it can tell whether that write succeeded. If it did not,
    // the log options have already been applied, and only the closing is held back.
    const platform::SettingsCheck stored;
    const std::string warning = m_settings.StoreTarkonProgram(widgets::PathFromQt(m_tarkon->text().trimmed()));
    if (!stored.Stored()) {
        m_host.ShowMessageBox(stored.Message() + "\r\n");
        return;
    }
    // A warning informs but does not refuse: the path is stored and the dialog still closes.
    if (!warning.empty())
        m_host.ShowMessageBox(warning);
    m_logFileName = m_form->Options().name;
    accept();
}

// The log name goes in as the default and is replaced only after OK; on cancel the caller's string
// is unchanged and the result is false.
bool RunFileOptions(FleetSettings& settings, widgets::WidgetHost& host, std::string& logName, QWidget* parent,
                    const std::string& job)
{
    CFileOptionsDlg dialog(settings, host, logName, parent);
    // Must come before exec, since the OK handler compares the log name with the job's files while
    // the dialog is running.
    dialog.KeepFromLog(LogKeptFiles(job));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    logName = dialog.LogFileName();
    return true;
}

} // namespace fleet
