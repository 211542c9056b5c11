#include "stepper/windows/LogFileOptionsDialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "stepper/LogFileOptions.h"
#include "stepper/StepperSettings.h"
#include "widgets/DialogButtons.h"
#include "widgets/QtText.h"
#include "widgets/models/WidgetHost.h"

namespace stepper {

CLogFileOptionsDlg::CLogFileOptionsDlg(StepperSettings& settings, widgets::WidgetHost& host,
                                       const std::string& defaultLog, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_host(host)
{
    setWindowTitle(QStringLiteral("Log File Options"));
    setObjectName(QStringLiteral("LogFileOptionsDialog"));
    const LogFileOptions options = ReadLogFileOptions(settings, defaultLog);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("&File Name:"));
    m_edit = new QLineEdit(widgets::PathToQt(options.name));
    m_edit->setObjectName(QStringLiteral("fileName"));
    m_edit->setAccessibleName(QStringLiteral("File Name:"));
    m_edit->setMinimumWidth(m_edit->fontMetrics().averageCharWidth() * 48);
    label->setBuddy(m_edit);
    auto* browse = new QPushButton(QStringLiteral("&Browse"));
    browse->setObjectName(QStringLiteral("browse"));
    browse->setAccessibleName(QStringLiteral("Browse"));
    row->addWidget(label);
    row->addWidget(m_edit, 1);
    row->addWidget(browse);
    layout->addLayout(row);
    m_clear = new QCheckBox(QStringLiteral("&Clear Log File Each Time Application Starts"));
    m_clear->setObjectName(QStringLiteral("clear"));
    m_clear->setAccessibleName(QStringLiteral("Clear Log File Each Time Application Starts"));
    m_clear->setChecked(options.clear);
    layout->addWidget(m_clear);
    const widgets::OkCancel buttons = widgets::MakeOkCancel(this, QStringLiteral("OK"), QStringLiteral("Cancel"), false);
    layout->addWidget(buttons.box);
    connect(browse, &QPushButton::clicked, this, &CLogFileOptionsDlg::Browse);
    connect(buttons.box, &QDialogButtonBox::accepted, this, &CLogFileOptionsDlg::Ok);
    connect(buttons.box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CLogFileOptionsDlg::Browse()
{
    QFileDialog dialog(this, QStringLiteral(" .LOG File"), m_edit->text(),
                       QStringLiteral("LOG (*.log);;ALL (*.*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("log"));
    dialog.setObjectName(QStringLiteral("browseDialog"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_edit->setText(dialog.selectedFiles().first().trimmed());
}

void CLogFileOptionsDlg::Ok()
{
    LogFileOptions options;
    options.name = widgets::PathFromQt(m_edit->text().trimmed());
    options.clear = m_clear->isChecked();
    std::string message;
    if (!ApplyLogFileOptions(m_settings, options, message)) {
        m_host.ShowMessageBox(message);
        return;
    }
    m_fileName = options.name;
    accept();
}

} // namespace stepper
