/*
 * Builds the SVF generation form and keeps its widgets in step with m_model, which holds the
 * form's state and does the generating. Control runs in a loop: a user action reaches a lambda,
 * the lambda calls the model, and Show() copies the model's state back into the widgets. The
 * constructor makes and connects the widgets but leaves them without state; Initialise() fills the
 * size list, lets the model set itself up and calls Show() for the first time. SetProject() has to
 * come before that. OnGenerate() hands the shown texts to the model once more and runs the build
 * under a wait window.
 */
#include "programs/tarkon/svf/windows/GenerateSvfDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "programs/tarkon/dialogs/windows/FormKit.h"
#include "programs/tarkon/dialogs/windows/FormParts.h"
#include "programs/tarkon/shell/windows/WorkerRun.h"
#include "widgets/Combos.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogParts.h"
#include "widgets/FormHelpers.h"
#include "widgets/QtText.h"

namespace svfwindows {

using dialogwindows::Buddy;
using dialogwindows::NamedButton;
using dialogwindows::NamedCheck;
using dialogwindows::NamedRadio;
using dialogwindows::NamedValue;
using dialogwindows::NewEdit;
using dialogwindows::Put;

CGenerateSVFDlg::CGenerateSVFDlg(tarkon::ShellContext& context, QWidget* parent) : QDialog(parent), m_model(context)
{
    const dialogwindows::GeneratorForm form = dialogwindows::StartGeneratorForm(this, "GenerateSVFDlg", "Generate SVF File");
    QVBoxLayout* outer = form.outer;
    QWidget* compact = form.compact;
    QGridLayout* grid = form.grid;

    auto* modes = new QGroupBox(QStringLiteral("Options"), compact);
    auto* modeRows = new QVBoxLayout(modes);
    // The last string names the widget, and the tests look widgets up by these names, so renaming
    // one breaks them. The three radios share the group box as parent, which is what makes Qt
    // treat them as one exclusive set.
    m_single = NamedRadio(modes, "Build SVF File for Single Dev&ice", "singleDevice");
    m_sequential = NamedRadio(modes, "Build Se&quential Chain SVF File", "sequentialChain");
    m_turbo = NamedRadio(modes, "Build T&urbo Chain SVF File", "turboChain");
    for (QRadioButton* r : {m_single, m_sequential, m_turbo})
        modeRows->addWidget(r);
    grid->addWidget(modes, 0, 0, 1, 3);

    auto* device = new QGroupBox(QStringLiteral("Single Device"), compact);
    auto* deviceGrid = new QGridLayout(device);
    m_number = dialogwindows::NumberEdit(device, "deviceNumber", 200);
    m_count = NamedValue(device, "deviceCount");
    m_name = NamedValue(device, "deviceName");
    m_operation = NamedValue(device, "deviceOperation");
    deviceGrid->addWidget(Buddy(device, "Device &Number:", m_number), 0, 0);
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(m_number);
    numberRow->addWidget(new QLabel(QStringLiteral("to"), device));
    numberRow->addWidget(m_count, 1);
    deviceGrid->addLayout(numberRow, 0, 1, 1, 2);
    deviceGrid->addWidget(new QLabel(QStringLiteral("Device Name:"), device), 1, 0);
    deviceGrid->addWidget(m_name, 1, 1, 1, 2);
    deviceGrid->addWidget(new QLabel(QStringLiteral("Device Operation:"), device), 2, 0);
    deviceGrid->addWidget(m_operation, 2, 1, 1, 2);
    m_dataFile = NewEdit(device, "dataFile");
    // The three browse buttons take W, B and R as their mnemonics, and the other captions written
    // here use different letters. A letter used twice in the window would make the Alt shortcut
    // ambiguous, and Qt would then only move the focus instead of clicking.
    m_browseData = NamedButton(device, "Bro&wse", "browseDataFile");
    deviceGrid->addWidget(Buddy(device, "&Data File:", m_dataFile), 3, 0);
    deviceGrid->addWidget(m_dataFile, 3, 1);
    deviceGrid->addWidget(m_browseData, 3, 2);
    deviceGrid->setColumnStretch(1, 1);
    grid->addWidget(device, 1, 0, 1, 3);

    m_source = NewEdit(compact, "sourceFile");
    m_browseSource = NamedButton(compact, "&Browse", "browseSource");
    grid->addWidget(Buddy(compact, "&Source File (*.xcf):", m_source), 2, 0, 1, 3);
    grid->addWidget(m_source, 3, 0, 1, 2);
    grid->addWidget(m_browseSource, 3, 2);
    m_svfFile = NewEdit(compact, "svfFile");
    m_svfFile->setMinimumWidth(320);
    auto* browseSvf = NamedButton(compact, "B&rowse", "browseSvfFile");
    grid->addWidget(Buddy(compact, "Save SVF &File as:", m_svfFile), 4, 0, 1, 3);
    grid->addWidget(m_svfFile, 5, 0, 1, 2);
    grid->addWidget(browseSvf, 5, 2);

    const dialogwindows::GeneratorButtons column =
        dialogwindows::AddGeneratorButtons(this, form, 6, {{"D&ebug", "debug"}}, "Advanced >>", "advanced");
    const widgets::OkCancel& row = column.row;
    // The list passed above has one entry, so own[0] is the Debug button. An entry put in front of
    // it would shift this index.
    m_debug = column.own[0];
    QPushButton* advanced = column.toggle;

    // This group belongs to the dialog and goes into the outer layout, not into the compact part,
    // so that it can be hidden and shown without touching the rows above it.
    auto* options = new QGroupBox(QStringLiteral("SVF Options"), this);
    auto* optionGrid = new QGridLayout(options);
    m_revD = NamedCheck(options, "Write Re&v D Standard SVF file", "revD");
    m_revC = NamedCheck(options, "Use RUNTEST format from SVF Rev C or ear&lier", "revCRuntest");
    m_skipVerify = NamedCheck(options, "When Erase, Program, and Verify, s&kip Verify", "skipVerify");
    m_writeReset = NamedCheck(options, "Write RESE&T in SVF file", "writeReset");
    m_noComments = NamedCheck(options, "Do N&ot Write Comments", "noComments");
    m_setMaxSize = NamedCheck(options, "Set &Maximum Data Size per Row", "setMaxDataSize");
    m_maxSize = dialogwindows::NewCombo(options, "maxDataSize");
    m_maxSize->setEditable(true);
    m_maxSize->setAccessibleName(QStringLiteral("Maximum Data Size per Row"));
    // The five plain boxes take rows 0 to 4 across both columns; r is then 5, the row that the
    // size box and its list share.
    int r = 0;
    for (QCheckBox* b : {m_revD, m_revC, m_skipVerify, m_writeReset, m_noComments})
        optionGrid->addWidget(b, r++, 0, 1, 2);
    optionGrid->addWidget(m_setMaxSize, r, 0);
    optionGrid->addWidget(m_maxSize, r, 1);
    outer->addWidget(options);
    m_expanding = widgets::AttachExpanding(this, compact, options, advanced, QStringLiteral("Advanced >>"),
                                           QStringLiteral("Advanced <<"));

    connect(row.box, &QDialogButtonBox::accepted, this, &CGenerateSVFDlg::OnGenerate);
    connect(row.box, &QDialogButtonBox::rejected, this, &CGenerateSVFDlg::reject);
    // The path is taken from the field first, so the model debugs the file the user sees named
    // there.
    connect(m_debug, &QPushButton::clicked, this, [this] {
        m_model.OnUpdateSvfFile(widgets::PathFromQt(m_svfFile->text()));
        m_model.OnDebug();
    });
    // Qt emits clicked for user actions but not for setChecked(), so the Show() that follows
    // cannot set these handlers off again. The same holds for the check boxes below.
    connect(m_single, &QRadioButton::clicked, this, [this] { m_model.OnSingleDevice(), Show(); });
    connect(m_sequential, &QRadioButton::clicked, this, [this] { m_model.OnSequentialChain(), Show(); });
    connect(m_turbo, &QRadioButton::clicked, this, [this] { m_model.OnTurboChain(), Show(); });
    const std::pair<QCheckBox*, void (CGenerateSVFModel::*)()> boxes[] = {
        {m_revD, &CGenerateSVFModel::OnRevD},           {m_revC, &CGenerateSVFModel::OnRevCRuntest},
        {m_skipVerify, &CGenerateSVFModel::OnSkipVerify}, {m_writeReset, &CGenerateSVFModel::OnWriteReset},
        {m_noComments, &CGenerateSVFModel::OnNoComments}, {m_setMaxSize, &CGenerateSVFModel::OnSetMaxDataSize}};
    // The init-capture copies the member pointer, because C++17 does not let a lambda capture a
    // structured binding by its plain name. The copy also outlives the local array, which is gone
    // when the constructor returns.
    for (auto [box, handler] : boxes)
        connect(box, &QCheckBox::clicked, this, [this, handler = handler] { (m_model.*handler)(), Show(); });
    // Unlike textEdited, this signal also fires when code changes the text, so a change made while
    // Initialise() fills the list reaches the model too.
    connect(m_maxSize, &QComboBox::currentTextChanged, this,
            [this](const QString& t) { m_model.m_strMaxDataSizeText = widgets::FromQt(t); });
    connect(m_number, &QLineEdit::textEdited, this, [this](const QString& t) {
        // toInt() gives 0 for an empty field or for text that is no number, so clearing the field
        // reports device 0 to the model.
        m_model.OnUpdateDeviceNumber(t.trimmed().toInt());
        Show();
    });
    connect(m_dataFile, &QLineEdit::textEdited, this,
            [this](const QString& t) { m_model.OnUpdateDataFile(widgets::PathFromQt(t)); });
    connect(m_svfFile, &QLineEdit::textEdited, this,
            [this](const QString& t) { m_model.OnUpdateSvfFile(widgets::PathFromQt(t)); });
    connect(m_source, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_model.OnUpdateXcfFile(widgets::PathFromQt(t));
        Show();
    });
    // The model picks the title, filter and extension for the number now in the field. An empty
    // path leaves the data file as it was, and the form is refreshed either way.
    connect(m_browseData, &QPushButton::clicked, this, [this] {
        const CGenerateSVFModel::BrowseRequest r = m_model.DataFileBrowse(m_number->text().trimmed().toInt());
        const std::string path = widgets::ChooseOpenFile(this, {r.title, r.filter, r.defaultExtension});
        if (!path.empty())
            m_model.OnDataFileChosen(path);
        Show();
    });
    connect(m_browseSource, &QPushButton::clicked, this, [this] {
        const std::string path = widgets::ChooseOpenFile(
            this, {"Browse  Source *.XCF file", "XCF (*.xcf)|*.xcf|ALL (*.*)|*.*||", "XCF"});
        if (!path.empty())
            m_model.OnXcfFileChosen(path);
        Show();
    });
    connect(browseSvf, &QPushButton::clicked, this, [this] {
        const std::string path =
            widgets::ChooseSaveFile(this, {"Browse  SVF  Files", "SVF (*.svf)|*.svf|ALL (*.*)|*.*||", "SVF", true});
        if (!path.empty())
            m_model.OnSvfFileChosen(path);
        Show();
    });
}

CGenerateSVFDlg::~CGenerateSVFDlg() = default;

// The file name is stored even when project is null; the model then keeps whatever project it had.
// Nothing is refreshed here, so a call after Initialise() would not appear until the next Show().
void CGenerateSVFDlg::SetProject(const XcfProject* project, const std::string& chainFile)
{
    m_model.m_strXcfFile = chainFile;
    if (project != nullptr)
        m_model.SetProject(const_cast<XcfProject*>(project));
}

// Runs its body once, so a caller may initialise the form without exec(), as the tests do, and a
// later exec() does not reset what was entered.
void CGenerateSVFDlg::Initialise()
{
    if (!m_initialised) {
        m_initialised = true;
        dialogwindows::FillEntries(m_maxSize, CGenerateSVFModel::MaxDataSizes(), 0);
        m_model.OnInitDialog();
        Show();
    }
}

int CGenerateSVFDlg::exec()
{
    Initialise();
    return QDialog::exec();
}

// Copies one way, from model to widgets, and is unrelated to Qt's show(). One action can change
// several fields in the model, so everything is refreshed together.
void CGenerateSVFDlg::Show()
{
    const int radio = m_model.m_nRadio;
    // Qt ignores setChecked(false) on the checked button of an exclusive set. Going from single to
    // sequential, the first line therefore does nothing, and the second checks m_sequential, which
    // clears m_single.
    m_single->setChecked(radio == CGenerateSVFModel::kSingleDevice);
    m_sequential->setChecked(radio == CGenerateSVFModel::kSequentialChain);
    m_turbo->setChecked(radio == CGenerateSVFModel::kTurboChain);
    m_sequential->setEnabled(m_model.m_bSequentialEnabled);
    m_turbo->setEnabled(m_model.m_bTurboEnabled);
    m_number->setEnabled(m_model.m_bDeviceEnabled);
    dialogwindows::PutNumber(m_number, m_model.m_nDeviceNumber);
    Put(m_count, m_model.m_strDeviceCount);
    Put(m_name, m_model.m_strDeviceName);
    Put(m_operation, m_model.m_strDeviceOperation);
    Put(m_dataFile, m_model.m_strDataFile);
    m_dataFile->setEnabled(m_model.m_bDataFileEnabled);
    m_browseData->setEnabled(m_model.m_bDataBrowseEnabled);
    Put(m_source, m_model.m_strXcfFile);
    m_source->setEnabled(m_model.m_bXcfEnabled);
    m_browseSource->setEnabled(m_model.m_bXcfEnabled);
    Put(m_svfFile, m_model.m_strSvfFile);
    m_debug->setEnabled(m_model.m_bDebugEnabled);
    m_revD->setChecked(m_model.m_boxRevD);
    m_revC->setChecked(m_model.m_boxRevCRuntest);
    m_revD->setEnabled(m_model.m_bRevBoxesEnabled);
    m_revC->setEnabled(m_model.m_bRevBoxesEnabled);
    m_skipVerify->setChecked(m_model.m_boxSkipVerify);
    m_writeReset->setChecked(m_model.m_boxWriteReset);
    m_noComments->setChecked(m_model.m_boxNoComments);
    m_setMaxSize->setChecked(m_model.m_boxSetMaxDataSize);
    // Only the enabled state follows the model; the list's text is never written back here, so the
    // combo keeps its own text.
    m_maxSize->setEnabled(m_model.m_boxSetMaxDataSize);
}

// All widget texts are read before the run starts, because the build goes on a worker and Qt
// widgets belong to the GUI thread. The closing Show() picks up what the build changed, such as
// whether Debug is available.
void CGenerateSVFDlg::OnGenerate()
{
    m_model.OnUpdateSvfFile(widgets::PathFromQt(m_svfFile->text()));
    m_model.OnUpdateDataFile(widgets::PathFromQt(m_dataFile->text()));
    m_model.m_strMaxDataSizeText = widgets::FromQt(m_maxSize->currentText());
    tarkon::RunUnderWaitWindow(this, "Building SVF File...", [this] { return m_model.OnOK(); });
    Show();
}

// The Cancel button, Escape and the window's close button all end here, so the model hears of the
// closing by each route, before the dialog ends.
void CGenerateSVFDlg::reject()
{
    m_model.OnClose();
    QDialog::reject();
}

} // namespace svfwindows
