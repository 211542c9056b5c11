/*
 * Adds SvfStepper's own rows to the steppers' Options dialog and stores them behind the shared
 * values. The constructor fills the rows from the stored extras and puts them above the buttons,
 * and CompositeToggled ties the path row to the composite box. DataExchange runs the base class's
 * part first, then ApplySvfOptionExtras, then a test for emptied lengths; true comes back when all
 * three pass. A path gets into the dialog by typing or from chooseComposite, which the Browse
 * button calls.
 */
#include "programs/svfstepper/windows/SvfOptionsDialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

#include "programs/svfstepper/shell/SvfOptions.h"
#include "widgets/QtText.h"
#include "widgets/models/WidgetHost.h"

namespace svfstepper {

CSvfOptionsDlg::CSvfOptionsDlg(widgets::WidgetHost& host, QWidget* parent)
    : stepper::CStepperOptionsDlg(host, SvfOptionsKind(), QStringLiteral("SVF Options"), QStringLiteral("SVF &Vendor:"),
                                  parent),
      m_svfHost(host)
{
    setObjectName(QStringLiteral("SvfOptionsDialog"));
    const SvfOptionExtras e = ReadSvfOptionExtras(host);
    m_syntax = new QCheckBox(QStringLiteral("&Disable SVF Syntax Checker"));
    m_syntax->setObjectName(QStringLiteral("syntaxChecker"));
    m_syntax->setChecked(e.syntaxChecker);
    m_mixed = new QCheckBox(QStringLiteral("&Mixed Chain"));
    m_mixed->setObjectName(QStringLiteral("mixedChain"));
    m_mixed->setToolTip(QStringLiteral("Mixed Chain"));
    m_mixed->setChecked(e.mixedChain);
    m_composite = new QCheckBox(QStringLiteral("&Writing Composite File"));
    m_composite->setObjectName(QStringLiteral("writeComposite"));
    m_composite->setChecked(e.writeComposite);
    m_pathLabel = new QLabel(QStringLiteral("Save to Com&posite File (*.cmp):"));
    m_path = new QLineEdit(widgets::PathToQt(e.compositeFile));
    m_path->setObjectName(QStringLiteral("compositeFile"));
    m_path->setAccessibleName(QStringLiteral("Save to Composite File (*.cmp):"));
    m_pathLabel->setBuddy(m_path);
    m_browse = new QPushButton(QStringLiteral("&Browse"));
    m_browse->setObjectName(QStringLiteral("browse"));
    m_browse->setAutoDefault(false);

    auto* rows = new QVBoxLayout;
    rows->addWidget(m_syntax);
    rows->addWidget(m_mixed);
    rows->addWidget(m_composite);
    rows->addWidget(m_pathLabel);
    auto* path = new QHBoxLayout;
    path->addWidget(m_path, 1);
    path->addWidget(m_browse);
    rows->addLayout(path);
    // Above the button row.
    auto* box = qobject_cast<QVBoxLayout*>(layout());
    // The base class keeps its button row as the last item, so with 5 items the new rows go in at
    // index 4 and the buttons move to 5. This needs the dialog's top layout to be a QVBoxLayout.
    box->insertLayout(box->count() - 1, rows);
    // Called by hand because the signal is connected afterwards and fires on a change alone; a
    // dialog opened with the box off would otherwise show a usable path row.
    CompositeToggled(e.writeComposite);
    connect(m_composite, &QCheckBox::toggled, this, &CSvfOptionsDlg::CompositeToggled);

    chooseComposite = [this] {
        QFileDialog dialog(this, QStringLiteral("Save As .CMP File"), m_path->text(),
                           QStringLiteral("CMP (*.cmp);;ALL (*)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // OK asks before an existing file is overwritten, once it is known
        // to be no file in use.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        // A name typed without a suffix gets this one, so "run" comes back as "run.CMP".
        dialog.setDefaultSuffix(QStringLiteral("CMP"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::string();
        return widgets::PathFromQt(dialog.selectedFiles().front());
    };
    connect(m_browse, &QPushButton::clicked, this, [this] {
        if (!m_composite->isChecked())
            return;
        const std::string chosen = chooseComposite();
        // Empty means the choice was cancelled, and the path already in the field stays.
        if (!chosen.empty())
            m_path->setText(widgets::PathToQt(chosen));
    });
}

void CSvfOptionsDlg::CompositeToggled(bool on)
{
    // The path is dropped and not just greyed, so DataExchange passes an empty compositeFile while
    // the box is off.
    if (!on)
        m_path->clear();
    m_pathLabel->setEnabled(on);
    m_path->setEnabled(on);
    m_browse->setEnabled(on);
}

bool CSvfOptionsDlg::DataExchange()
{
    // A refusal here returns before the extras are read, so none of them is stored in that
    // attempt.
    if (!stepper::CStepperOptionsDlg::DataExchange())
        return false;
    SvfOptionExtras e;
    e.syntaxChecker = m_syntax->isChecked();
    e.mixedChain = m_mixed->isChecked();
    e.writeComposite = m_composite->isChecked();
    e.compositeFile = widgets::PathFromQt(m_path->text());
    // The error_code form of exists() gives false instead of throwing when a path cannot be
    // examined.
    const ExtrasResult result = ApplySvfOptionExtras(m_svfHost, e, [](const std::string& p) {
        std::error_code ec;
        return std::filesystem::exists(p, ec);
    });
    if (result.outcome == ExtrasResult::kRefused)
        m_svfHost.ShowMessageBox(result.message);
    if (result.outcome != ExtrasResult::kSaved)
        return false;
    // Everything is stored by now (an empty length as 0), but the dialog
    // closes only on four numbers; this box is not the log's.
    for (const char* name : {"hir", "tir", "hdr", "tdr"}) {
        // The four edits belong to the base class and are found by object name; a name that finds
        // nothing is passed over. The first blank one ends the loop: with tir and hdr empty, tir
        // alone gets the box and the focus.
        auto* edit = findChild<QLineEdit*>(QString::fromLatin1(name));
        if (edit && edit->text().trimmed().isEmpty()) {
            m_svfHost.ShowLoggedMessageBox("Please enter an integer.");
            edit->setFocus();
            return false;
        }
    }
    return true;
}

} // namespace svfstepper
