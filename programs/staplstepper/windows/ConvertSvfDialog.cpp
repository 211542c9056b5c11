/*
 * Collects the names for an SVF conversion and runs it on a worker thread, so the dialog keeps
 * painting meanwhile. Generate checks the input, locks the buttons and starts the worker. The
 * worker touches no widgets: it queues its result to the GUI thread, where Finished unlocks the
 * dialog, shows the message and emits conversionDone. m_running spans that whole time and blocks
 * both a second start and closing.
 */
#include "programs/staplstepper/windows/ConvertSvfDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "programs/staplstepper/shell/SvfConversion.h"
#include "widgets/DialogButtons.h"
#include "widgets/QtText.h"
#include "widgets/models/WidgetHost.h"

namespace staplstepper {

CConvertSVFtoSTAPLDlg::CConvertSVFtoSTAPLDlg(widgets::WidgetHost& host, std::string programDirectory, QWidget* parent)
    : QDialog(parent), m_host(host), m_programDirectory(std::move(programDirectory))
{
    setWindowTitle(QStringLiteral("Convert SVF to STAPL File"));
    setObjectName(QStringLiteral("ConvertSvfDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // Builds one line of the grid and returns its edit and button, which the caller stores or
    // connects.
    const auto row = [&](int r, const QString& label, const QString& name, const QString& browse,
                         const QString& browseName) {
        auto* edit = new QLineEdit;
        edit->setObjectName(name);
        edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 48);
        auto* text = new QLabel(label);
        text->setBuddy(edit);
        // The access key marker is taken out, so "&Output STAPL File:" is read out as "Output
        // STAPL File:".
        edit->setAccessibleName(QString(label).remove(QLatin1Char('&')));
        auto* button = new QPushButton(browse);
        button->setObjectName(browseName);
        button->setAccessibleName(QString(browse).remove(QLatin1Char('&')));
        grid->addWidget(text, r, 0);
        grid->addWidget(edit, r, 1);
        grid->addWidget(button, r, 2);
        return std::make_pair(edit, button);
    };
    const auto source =
        row(0, QStringLiteral("&Source File (*.svf):"), QStringLiteral("source"), QStringLiteral("&Browse"),
            QStringLiteral("browseSource"));
    // The access key is W here because the source's button already has B.
    const auto output = row(1, QStringLiteral("&Output STAPL File:"), QStringLiteral("output"),
                            QStringLiteral("Bro&wse"), QStringLiteral("browseOutput"));
    m_source = source.first;
    m_output = output.first;
    layout->addLayout(grid);
    auto* options = new QGroupBox(QStringLiteral("Options"));
    auto* optionsLayout = new QVBoxLayout(options);
    m_comments = new QCheckBox(QStringLiteral("&Turn ON Print Statements"));
    m_comments->setObjectName(QStringLiteral("comments"));
    m_comments->setAccessibleName(QStringLiteral("Turn ON Print Statements"));
    optionsLayout->addWidget(m_comments);
    layout->addWidget(options);
    const widgets::OkCancel buttons =
        widgets::MakeOkCancel(this, QStringLiteral("&Generate"), QStringLiteral("&Close"), false);
    m_generate = buttons.ok;
    m_close = buttons.cancel;
    layout->addWidget(buttons.box);
    connect(source.second, &QPushButton::clicked, this, &CConvertSVFtoSTAPLDlg::BrowseSource);
    connect(output.second, &QPushButton::clicked, this, &CConvertSVFtoSTAPLDlg::BrowseOutput);
    connect(buttons.box, &QDialogButtonBox::accepted, this, &CConvertSVFtoSTAPLDlg::Generate);
    connect(buttons.box, &QDialogButtonBox::rejected, this, &CConvertSVFtoSTAPLDlg::reject);
}

CConvertSVFtoSTAPLDlg::~CConvertSVFtoSTAPLDlg()
{
    // Destroying a std::thread that is still joinable ends the program, so this waits until the
    // conversion has returned.
    if (m_worker.joinable())
        m_worker.join();
}

std::string CConvertSVFtoSTAPLDlg::SourceName() const
{
    // Blanks around a typed or pasted name are dropped, here and in OutputName; those inside it
    // stay.
    return widgets::PathFromQt(m_source->text().trimmed());
}

std::string CConvertSVFtoSTAPLDlg::OutputName() const
{
    return widgets::PathFromQt(m_output->text().trimmed());
}

void CConvertSVFtoSTAPLDlg::BrowseSource()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open Data File"), m_source->text(),
                                                      QStringLiteral("FILE (*.svf)"));
    if (path.isEmpty())
        return;
    m_source->setText(path);
    // A newly picked source replaces the output name, even one typed by hand; a cancelled choice
    // changes neither.
    m_output->setText(widgets::PathToQt(ProposedStaplName(widgets::PathFromQt(path))));
}

void CConvertSVFtoSTAPLDlg::BrowseOutput()
{
    QFileDialog dialog(this, QStringLiteral("Open Data File"), m_output->text(), QStringLiteral("FILE (*.stp)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Generate checks the file chosen: one in use is refused there.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // A name typed without an extension gets one: "chain" becomes "chain.stp".
    dialog.setDefaultSuffix(QStringLiteral("stp"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_output->setText(dialog.selectedFiles().first());
}

void CConvertSVFtoSTAPLDlg::Generate()
{
    if (m_running)
        return;
    SvfConversion conversion;
    conversion.tool = FindSvfConverter(m_programDirectory);
    conversion.source = SourceName();
    conversion.output = OutputName();
    conversion.comments = m_comments->isChecked();
    // An empty string means the conversion may start; any other text is the reason it may not, and
    // nothing has been changed yet.
    const std::string problem = CheckSvfConversion(conversion);
    if (!problem.empty()) {
        m_host.ShowMessageBox(problem);
        return;
    }
    // The previous worker has already queued its result, so this wait is short. It must come
    // before the assignment below, as assigning to a joinable std::thread ends the program.
    if (m_worker.joinable())
        m_worker.join();
    m_running = true;
    m_generate->setEnabled(false);
    m_close->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Tested on the GUI thread when the queued call runs: it is null if the dialog has gone by
    // then, and Finished is skipped.
    const QPointer<CConvertSVFtoSTAPLDlg> self(this);
    // Names, option and folder are captured as copies, so the worker reads neither the widgets nor
    // the dialog's members.
    m_worker = std::thread([self, conversion, folder = m_programDirectory] {
        bool succeeded = false;
        const std::string message = RunSvfConversion(conversion, folder, &succeeded);
        // Queued to the application object, the call runs on the GUI thread, where widgets may be
        // used.
        QMetaObject::invokeMethod(
            qApp, [self, message, succeeded] {
                if (self)
                    self->Finished(message, succeeded);
            },
            Qt::QueuedConnection);
    });
}

void CConvertSVFtoSTAPLDlg::Finished(const std::string& message, bool succeeded)
{
    m_failed = !succeeded;
    // Cursor and buttons come back before the message is shown, and the signal goes out last, when
    // LastConversionFailed() already tells of this run.
    QApplication::restoreOverrideCursor();
    m_running = false;
    m_generate->setEnabled(true);
    m_close->setEnabled(true);
    m_host.ShowMessageBox(message);
    emit conversionDone();
}

// Escape and the title bar's close button come through here as well, so disabling the Close button
// alone would not keep the dialog open.
void CConvertSVFtoSTAPLDlg::reject()
{
    // The dialog cannot close under its own running conversion.
    if (m_running)
        return;
    QDialog::reject();
}

} // namespace staplstepper
