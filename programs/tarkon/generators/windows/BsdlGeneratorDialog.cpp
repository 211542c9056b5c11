/*
 * Shows the BSDL generator as a window over m_model, which holds the paths, the enabled states and
 * the pin option. User actions change the model, and Refresh() then copies it back into the
 * widgets where other fields may be affected. Start() initialises the model and paints it before
 * the modal loop; reject() hands over the last output text and closes the model.
 * RunBsdlGenerator() wraps this for callers, with an optional preset data file, and returns the
 * model's output choice.
 */
#include "programs/tarkon/generators/windows/BsdlGeneratorDialog.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "widgets/DialogButtons.h"
#include "widgets/QtText.h"

CBSDLGeneratorDlg::CBSDLGeneratorDlg(tarkon::ShellContext& context, QWidget* parent)
    : QDialog(parent), m_model(context)
{
    setObjectName(QStringLiteral("BSDLGeneratorDlg"));
    setWindowTitle(QStringLiteral("Application Specific BSDL File Generator"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // The three Browse buttons each answer to a letter of their own.
    const auto row = [&](int r, const char* label, const char* browseText, const char* browseName, const char* editName,
                         QLineEdit*& edit) {
        // The edit is passed as a reference to the member pointer, so this call sets m_data,
        // m_bsdl or m_output, while the button goes back as the result.
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(editName));
        auto* caption = new QLabel(QString::fromLatin1(label), this);
        caption->setBuddy(edit);
        // Drops the mnemonic mark, so "O&utput" is announced as "Output".
        edit->setAccessibleName(caption->text().remove(QLatin1Char('&')));
        auto* browse = new QPushButton(QString::fromLatin1(browseText), this);
        browse->setObjectName(QString::fromLatin1(browseName));
        // Push buttons in a QDialog are auto-default, so without this Enter could press a Browse
        // button instead of Generate.
        browse->setAutoDefault(false);
        grid->addWidget(caption, 2 * r, 0, 1, 2);
        grid->addWidget(browse, 2 * r + 1, 0);
        grid->addWidget(edit, 2 * r + 1, 1);
        return browse;
    };
    // This button stays a local, as Refresh() does not switch it on or off like the other two.
    QPushButton* dataBrowse =
        row(0, "Select &Data File (*.jed, *.isc, *.alt):", "&Browse", "browseData", "dataFile", m_data);
    m_bsdlBrowse = row(1, "Select Generic BSDL &File (*.bsm, *.bsd):", "B&rowse", "browseBsdl", "bsdlFile", m_bsdl);
    m_outputBrowse =
        row(2, "O&utput Application Specific BSDL File:", "Br&owse", "browseOutput", "outputFile", m_output);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* optionsLayout = new QVBoxLayout(options);
    m_keep = new QRadioButton(QStringLiteral("&All Bi-directional I/O's remain as Bi-directional."), options);
    m_keep->setObjectName(QStringLiteral("keepBidir"));
    m_convert = new QRadioButton(QStringLiteral("Co&nvert Bi-directional I/Os to Input and Outputs."), options);
    m_convert->setObjectName(QStringLiteral("convertBidir"));
    optionsLayout->addWidget(m_keep);
    optionsLayout->addWidget(m_convert);
    layout->addWidget(options);
    widgets::OkCancel buttons = widgets::MakeOkCancel(this, QStringLiteral("&Generate"), QStringLiteral("&Close"), false);
    m_generate = buttons.ok;
    m_generate->setObjectName(QStringLiteral("generate"));
    m_view = widgets::AddDialogButton(buttons.box, QStringLiteral("&View"), QStringLiteral("view"),
                                      QDialogButtonBox::ActionRole);
    buttons.cancel->setObjectName(QStringLiteral("close"));
    layout->addWidget(buttons.box);
    setMinimumWidth(520);

    // A replaceable function, so a caller can supply paths without a file dialog. The value of
    // which indexes both tables and must be 0, 1 or 2.
    chooseFile = [this](int which) {
        static const char* const titles[] = {"Open Data File", "Open BSDL File", "Select BSDL File"};
        static const char* const filters[] = {"Data File (*.jed *.isc *.alt)", "BSDL File (*.bsm *.bsd)",
                                              "BSDL File (*.bsm *.bsd)"};
        const QString title = QString::fromLatin1(titles[which]);
        const QString filter = QString::fromLatin1(filters[which]);
        // The output uses a save chooser that does not ask about overwriting. Cancel gives an
        // empty path in both branches.
        const QString path = which == 2 ? QFileDialog::getSaveFileName(this, title, QString(), filter, nullptr,
                                                                       QFileDialog::DontConfirmOverwrite)
                                        : QFileDialog::getOpenFileName(this, title, QString(), filter);
        return widgets::PathFromQt(path);
    };
    connect(dataBrowse, &QPushButton::clicked, this, [this] { Browse(0); });
    connect(m_bsdlBrowse, &QPushButton::clicked, this, [this] { Browse(1); });
    connect(m_outputBrowse, &QPushButton::clicked, this, [this] { Browse(2); });
    // A typed path is taken once the user leaves the field (or presses
    // Enter, before the default button sees the key).
    connect(m_data, &QLineEdit::editingFinished, this, [this] {
        const std::string text = widgets::PathFromQt(m_data->text());
        // The signal also comes when the field is merely left, so unchanged text is skipped and
        // does not run the model's data file handling again.
        if (text == m_model.dataEdit)
            return;
        m_model.DataFileTyped(text);
        Refresh();
    });
    connect(m_bsdl, &QLineEdit::editingFinished, this, [this] {
        const std::string text = widgets::PathFromQt(m_bsdl->text());
        // The textEdited handler below keeps bsdlEdit equal to the typed text, so comparing with
        // it alone would hide a change. If "a.bsm" is typed over an accepted "b.bsm",
        // m_strBsdlFile still differs and the new name is processed.
        if (text == m_model.m_strBsdlFile && text == m_model.bsdlEdit)
            return;
        m_model.BsdlFileTyped(text);
        Refresh();
    });
    connect(m_bsdl, &QLineEdit::textEdited, this, [this](const QString& t) { m_model.bsdlEdit = widgets::PathFromQt(t); });
    connect(m_output, &QLineEdit::textEdited, this,
            [this](const QString& t) { m_model.outputEdit = widgets::PathFromQt(t); });
    connect(m_keep, &QRadioButton::clicked, this, [this] { m_model.m_bConvertBidir = false; });
    connect(m_convert, &QRadioButton::clicked, this, [this] { m_model.m_bConvertBidir = true; });
    connect(buttons.box, &QDialogButtonBox::accepted, this, [this] {
        // The data edit has no textEdited handler, so its present text is read here. The BSDL and
        // output texts already follow each keystroke.
        m_model.dataEdit = widgets::PathFromQt(m_data->text());
        m_model.Generate();
        Refresh();
    });
    connect(m_view, &QPushButton::clicked, this, [this] {
        m_model.outputEdit = widgets::PathFromQt(m_output->text());
        m_model.View();
    });
    connect(buttons.box, &QDialogButtonBox::rejected, this, &CBSDLGeneratorDlg::reject);
}

// A preset must be in the model before this call, since Init() runs first and Refresh() shows what
// it leaves.
void CBSDLGeneratorDlg::Start()
{
    m_model.Init();
    Refresh();
}

int CBSDLGeneratorDlg::exec()
{
    Start();
    return QDialog::exec();
}

void CBSDLGeneratorDlg::Browse(int which)
{
    // Calling an empty std::function would throw, so a missing chooser counts as Cancel.
    const std::string path = chooseFile ? chooseFile(which) : std::string();
    if (path.empty())
        return;
    if (which == 0)
        m_model.BrowsedDataFile(path);
    else if (which == 1)
        m_model.BrowsedBsdlFile(path);
    else
        m_model.BrowsedOutputFile(path);
    Refresh();
}

void CBSDLGeneratorDlg::Refresh()
{
    // setText() emits textChanged even for changes made by code, so the three edits are silenced
    // until the method returns. The radio buttons need no blocker, because their handlers listen
    // to clicked, which setChecked() does not emit.
    const QSignalBlocker b1(m_data), b2(m_bsdl), b3(m_output);
    m_data->setText(widgets::PathToQt(m_model.dataEdit));
    m_bsdl->setText(widgets::PathToQt(m_model.bsdlEdit));
    m_output->setText(widgets::PathToQt(m_model.outputEdit));
    m_bsdl->setEnabled(m_model.bsdlEnabled);
    m_bsdlBrowse->setEnabled(m_model.bsdlEnabled);
    m_output->setEnabled(m_model.outputEnabled);
    m_outputBrowse->setEnabled(m_model.outputEnabled);
    m_generate->setEnabled(m_model.generateEnabled);
    m_view->setEnabled(m_model.viewEnabled);
    m_keep->setChecked(!m_model.m_bConvertBidir);
    m_convert->setChecked(m_model.m_bConvertBidir);
}

void CBSDLGeneratorDlg::reject()
{
    // The model gets the output text as it stands in the field before Close() runs, so both happen
    // before exec() returns.
    m_model.outputEdit = widgets::PathFromQt(m_output->text());
    m_model.Close();
    QDialog::reject();
}

namespace generatorwindows {

std::string RunBsdlGenerator(tarkon::ShellContext& context, QWidget* parent, const std::string& dataFile)
{
    CBSDLGeneratorDlg dialog(context, parent);
    if (!dataFile.empty()) {
        // The check comes before the dialog is shown, and a refused file returns an empty string
        // at once.
        if (!dialog.Model().CheckDataFile(dataFile))
            return {};
        // Set before exec(), whose Start() initialises the model with the file already in place.
        dialog.Model().m_strDataFile = dataFile;
    }
    dialog.exec();
    // Read after exec() has returned, when reject() has closed the model but the dialog object
    // still exists.
    return dialog.Model().m_strOutputChoice;
}

} // namespace generatorwindows
