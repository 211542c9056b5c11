/*
 * Lets the user choose the log file's name and whether it is cleared at each start. The form holds
 * the widgets: options go in through its constructor, Options reads them back, and Apply hands
 * them to ApplyLogFileOptions and shows the message if they are refused. The dialog wraps the form
 * with OK and Cancel, and closes on OK only when Apply succeeds. Browse fills in the name field
 * and stores nothing.
 */
#include "stepper/windows/LogFileOptionsDialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "stepper/StepperSettings.h"
#include "widgets/DialogButtons.h"
#include "widgets/QtText.h"
#include "widgets/models/WidgetHost.h"

namespace stepper {

CLogFileOptionsForm::CLogFileOptionsForm(const LogFileOptions& options, const QString& nameLabel, QWidget* parent)
    : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    // No margins of its own, so the form lines up with the other rows of the dialog that holds it.
    m_layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(nameLabel);
    m_edit = new QLineEdit(widgets::PathToQt(options.name));
    m_edit->setObjectName(QStringLiteral("fileName"));
    m_edit->setAccessibleName(QString(nameLabel).remove(QLatin1Char('&')));
    m_edit->setMinimumWidth(m_edit->fontMetrics().averageCharWidth() * 48);
    // As the label's buddy, the field gets the focus when the label's mnemonic is pressed.
    label->setBuddy(m_edit);
    auto* browse = new QPushButton(QStringLiteral("&Browse"));
    browse->setObjectName(QStringLiteral("browse"));
    browse->setAccessibleName(QStringLiteral("Browse"));
    row->addWidget(label);
    row->addWidget(m_edit, 1);
    row->addWidget(browse);
    m_layout->addLayout(row);
    m_clear = new QCheckBox(QStringLiteral("&Clear Log File Each Time Application Starts"));
    m_clear->setObjectName(QStringLiteral("clear"));
    m_clear->setAccessibleName(QStringLiteral("Clear Log File Each Time Application Starts"));
    m_clear->setChecked(options.clear);
    m_layout->addWidget(m_clear);
    connect(browse, &QPushButton::clicked, this, &CLogFileOptionsForm::Browse);
}

// Reads the widgets afresh on each call. Blanks around the name are cut, so a field of blanks
// gives an empty name; judging that is left to ApplyLogFileOptions.
LogFileOptions CLogFileOptionsForm::Options() const
{
    LogFileOptions options;
    options.name = widgets::PathFromQt(m_edit->text().trimmed());
    options.clear = m_clear->isChecked();
    return options;
}

void CLogFileOptionsForm::InsertRow(QLayout* row)
{
    // The box's index is looked up on each call, so rows keep the order in which they were added:
    // the first goes in at 1 and pushes the box to 2, the second goes in at 2. The layout takes
    // ownership of the row.
    m_layout->insertLayout(m_layout->indexOf(m_clear), row);
}

// On false the message has already been shown, so the caller only has to stay open.
bool CLogFileOptionsForm::Apply(StepperSettings& settings, widgets::WidgetHost& host, const bkit::LogKeptFiles& kept)
{
    std::string message;
    if (!ApplyLogFileOptions(settings, Options(), message, kept)) {
        host.ShowMessageBox(message);
        return false;
    }
    return true;
}

void CLogFileOptionsForm::Browse()
{
    QFileDialog dialog(this, QStringLiteral(" .LOG File"), m_edit->text(),
                       QStringLiteral("LOG (*.log);;ALL (*.*)"));
    // Save mode accepts the name of a file that does not exist yet.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A log is appended to, never replaced: no question for one that
    // exists; OK refuses a file in use.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // A name typed without an extension gets this one: "run" becomes "run.log".
    dialog.setDefaultSuffix(QStringLiteral("log"));
    dialog.setObjectName(QStringLiteral("browseDialog"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_edit->setText(dialog.selectedFiles().first().trimmed());
}

// The settings and the host are kept by reference and must outlive the dialog.
CLogFileOptionsDlg::CLogFileOptionsDlg(StepperSettings& settings, widgets::WidgetHost& host,
                                       const std::string& defaultLog, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_host(host)
{
    setWindowTitle(QStringLiteral("Log File Options"));
    setObjectName(QStringLiteral("LogFileOptionsDialog"));
    auto* layout = new QVBoxLayout(this);
    m_form = new CLogFileOptionsForm(ReadLogFileOptions(settings, defaultLog), QStringLiteral("&File Name:"));
    layout->addWidget(m_form);
    const widgets::OkCancel buttons = widgets::MakeOkCancel(this, QStringLiteral("OK"), QStringLiteral("Cancel"), false);
    layout->addWidget(buttons.box);
    // OK goes to the dialog's own slot and not straight to accept, so a refused file can keep it
    // open.
    connect(buttons.box, &QDialogButtonBox::accepted, this, &CLogFileOptionsDlg::Ok);
    connect(buttons.box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Uses the kept files as they are at this moment, so KeepFromLog has to be called before the user
// presses OK. FileName gives the new name only after a successful OK, and it is set before accept
// so that it is ready when exec returns.
void CLogFileOptionsDlg::Ok()
{
    if (!m_form->Apply(m_settings, m_host, m_kept))
        return;
    m_fileName = m_form->Options().name;
    accept();
}

} // namespace stepper
