/*
 * Builds three dialogs that show feature or manufacturing bits in RegisterPanel grids and let a
 * model do the work on them. Each model is given the data models of its dialog's grids, so what it
 * writes there is what the panels draw. User actions go to the model first, and Show() then brings
 * buttons, device, field headings and grids into line with it. The constructors only build and
 * connect; Initialise() loads the model and does the first Show().
 */
#include "programs/tarkon/dialogs/registers/windows/FeatureRowDialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "programs/tarkon/dialogs/windows/FormParts.h"
#include "widgets/BitGridCtrl.h"
#include "widgets/QtText.h"

namespace dialogwindows {

namespace {

QHBoxLayout* DeviceLine(QWidget* parent, widgets::CMultiColumnCombo* combo)
{
    auto* line = new QHBoxLayout;
    line->addWidget(Buddy(parent, "D&evice:", combo));
    line->addWidget(combo);
    line->addStretch(1);
    return line;
}

// The owner is the connection's context object, so Qt drops the connection when the dialog is
// destroyed and the handler cannot run on a dead one.
void Connect(QObject* owner, RegisterPanel* panel, const std::function<void(int, int)>& click)
{
    QObject::connect(panel->Grid(), &widgets::CBitGridCtrl::cellClicked, owner, click);
}

// The validator matches the whole text, so only hex digits can be typed, in either case. Its
// pattern also accepts an empty or short entry, so the Apply handlers can pass on fewer digits
// than the length allows.
QLineEdit* HexEntry(QWidget* parent, const char* name, int length)
{
    QLineEdit* edit = NewEdit(parent, name);
    edit->setMaxLength(length);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]*")), edit));
    return edit;
}

} // namespace

// ---- the feature row editor ----

CFeatureRowDlg::CFeatureRowDlg(tarkon::ShellContext& context, QWidget* parent)
    : QDialog(parent), m_row1(new RegisterPanel(this, "featureRow1", "Feature Row 1")),
      m_row2(new RegisterPanel(this, "featureRow2", "Feature Row 2")),
      m_row3(new RegisterPanel(this, "featureRow3", "Feature Row 3")),
      m_model(context, m_row1->Grid()->Model(), m_row2->Grid()->Model(), m_row3->Grid()->Model())
{
    // The three panels are declared ahead of m_model in the class, so their grids already exist
    // when the model is built on them. Keep that order.
    setObjectName(QStringLiteral("FeatureRowDlg"));
    setWindowTitle(QStringLiteral("Feature Row Editor"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_row1);
    auto* lower = new QHBoxLayout;
    lower->addWidget(m_row2);
    lower->addWidget(m_row3);
    lower->addStretch(1);
    layout->addLayout(lower);

    auto* entries = new QGridLayout;
    // Eight hex digits hold 32 bits, and the two of the entry below hold 8.
    m_customId = HexEntry(this, "customId", 8);
    m_sernok = HexEntry(this, "sernok", 2);
    m_applyId = new QPushButton(QStringLiteral("Appl&y"), this);
    m_applyId->setObjectName(QStringLiteral("applyCustomId"));
    m_applyId->setAccessibleName(QStringLiteral("Apply Custom ID"));
    m_applySernok = new QPushButton(QStringLiteral("A&pply"), this);
    m_applySernok->setObjectName(QStringLiteral("applySernok"));
    m_applySernok->setAccessibleName(QStringLiteral("Apply Sernok"));
    // Push buttons in a QDialog are auto-default unless told otherwise, which would let Enter
    // press Apply when one of them has the focus.
    for (QPushButton* b : {m_applyId, m_applySernok})
        b->setAutoDefault(false);
    entries->addWidget(new QLabel(QStringLiteral("Custom ID Code"), this), 0, 0);
    entries->addWidget(Buddy(this, "In &Hex :", m_customId), 0, 1);
    entries->addWidget(m_customId, 0, 2);
    entries->addWidget(m_applyId, 0, 3);
    entries->addWidget(new QLabel(QStringLiteral("Sernok"), this), 1, 0);
    entries->addWidget(Buddy(this, "In He&x :", m_sernok), 1, 1);
    entries->addWidget(m_sernok, 1, 2);
    entries->addWidget(m_applySernok, 1, 3);
    entries->setColumnStretch(4, 1);
    layout->addLayout(entries);

    m_device = DeviceCombo(this, "device", m_model.form.device);
    layout->addLayout(DeviceLine(this, m_device));
    RowParts parts;
    parts.read = parts.browse = parts.defaults = true;
    parts.menu = {{kOverwrite, "&Overwrite"}, {kSaveAs, "&Save As..."}};
    m_row = MakeEditorRow(this, parts, [this](int c) { Menu(c); });
    layout->addWidget(m_row.box);
    choose = SystemFileChooser(this);

    // A plain press of the write button and the menu's Overwrite entry share one path, so both run
    // under Waiting().
    connect(m_row.write, &QPushButton::clicked, this, [this] { Menu(kOverwrite); });
    ConnectFileButtons(this, m_row, &choose,
                       {[this] { m_model.OnRead(); }, [this] { m_model.OnDefault(); },
                        [this](const std::string& path) { m_model.OnBrowse(path); }, "Data File (*.jed)"},
                       [this] { Show(); });
    // The text is handed over as typed. Show() afterwards displays whatever the model made of it,
    // but it does not rewrite the two entries.
    connect(m_applyId, &QPushButton::clicked, this, [this] {
        m_model.OnApplyCustomId(widgets::FromQt(m_customId->text()));
        Show();
    });
    connect(m_applySernok, &QPushButton::clicked, this, [this] {
        m_model.OnApplySernok(widgets::FromQt(m_sernok->text()));
        Show();
    });
    // The grid number is captured by value. By reference, the handlers would outlive the loop
    // variable they read.
    for (int g = 1; g <= 3; ++g)
        Connect(this, Panel(g), [this, g](int column, int row) {
            m_model.OnCellClick(g, column, row);
            Show();
        });
}

void CFeatureRowDlg::Initialise()
{
    m_model.OnInitDialog();
    Show();
    m_row1->Grid()->setFocus();
}

void CFeatureRowDlg::Show()
{
    ApplyButtons(m_row, m_model.form.buttons);
    ShowDevice(m_device, m_model.form.device);
    // Both entries and their Apply buttons are switched together, so an entry is never open for
    // typing while its button is dead.
    for (QWidget* w : std::initializer_list<QWidget*>{m_customId, m_sernok, m_applyId, m_applySernok})
        w->setEnabled(m_model.entriesEnabled);
    setWindowTitle(m_model.form.caption.empty() ? QStringLiteral("Feature Row Editor")
                                                : widgets::PathToQt(m_model.form.caption));
    // Grids are numbered from 1 here, in Panel() and in the model's Fields(). Panel() treats a
    // number other than 1 or 2 as the third grid, so a wrong number does not fail visibly.
    for (int g = 1; g <= 3; ++g) {
        Panel(g)->SetFields(dialogs::CFeatureRowModel::Fields(g), m_model.picturesShown);
        Panel(g)->Refresh();
    }
}

// Overwrite and a completed Save As both end in Show(), and the dialog is not closed from here.
// Cancelling the file dialog returns at once, as nothing has changed that would need showing.
void CFeatureRowDlg::Menu(int command)
{
    if (command == kOverwrite) {
        Waiting([this] { m_model.OnOK(); });
    } else if (command == kSaveAs) {
        const std::string path = choose("Save As  Data  File", "Data File (*.jed)", true);
        if (path.empty())
            return;
        m_model.OnSaveAs(path);
    }
    Show();
}

// Enter presses the write button unless one of the two hex entries has the focus, so finishing an
// entry does not start a write. Enter is never passed to QDialog, where it could press a default
// button; other keys are, so Esc still closes the dialog.
void CFeatureRowDlg::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && m_row.write->isVisible() && m_row.write->isEnabled() && !m_customId->hasFocus() &&
        !m_sernok->hasFocus()) {
        m_row.write->click();
        return;
    }
    if (!enter)
        QDialog::keyPressEvent(event);
}

// ---- the feature bits ----

CFeatureBitsDlg::CFeatureBitsDlg(tarkon::ShellContext& context, QWidget* parent)
    : QDialog(parent), m_panel(new RegisterPanel(this, "grid", "Feature Bits")),
      m_model(context, m_panel->Grid()->Model())
{
    setObjectName(QStringLiteral("FeatureBitsDlg"));
    setWindowTitle(QStringLiteral("Feature Bits"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_panel);
    m_device = DeviceCombo(this, "device", m_model.form.device);
    layout->addLayout(DeviceLine(this, m_device));
    RowParts parts;
    parts.defaults = true;
    parts.writeText = "Program";
    // The row has no menu entries, so there is no command handler to give it.
    m_row = MakeEditorRow(this, parts, {});
    layout->addWidget(m_row.box);
    ConnectWrite(this, m_row.write, [this] { return m_model.OnOK(); }, [this] { Show(); });
    connect(m_row.defaults, &QPushButton::clicked, this, [this] {
        m_model.OnDefault();
        Show();
    });
    Connect(this, m_panel, [this](int column, int row) {
        m_model.OnCellClick(column, row);
        Show();
    });
}

void CFeatureBitsDlg::Initialise()
{
    m_model.OnInitDialog();
    Show();
}

void CFeatureBitsDlg::Show()
{
    ApplyButtons(m_row, m_model.form.buttons);
    ShowDevice(m_device, m_model.form.device);
    // Field group 2 is the one the feature row editor uses for its second grid, so a change to
    // that group shows in both dialogs.
    m_panel->SetFields(dialogs::CFeatureRowModel::Fields(2), m_model.pictureShown);
    m_panel->Refresh();
}

// ---- the Juvo2 manufacturing register ----

CMfgRegisterDlg::CMfgRegisterDlg(tarkon::ShellContext& context, QWidget* parent)
    : QDialog(parent), m_grid1(new RegisterPanel(this, "manufacturing1", "Manufacturing1")),
      m_grid2(new RegisterPanel(this, "manufacturing2", "Manufacturing2")),
      m_model(context, m_grid1->Grid()->Model(), m_grid2->Grid()->Model())
{
    setObjectName(QStringLiteral("MfgRegisterDlg"));
    setWindowTitle(QStringLiteral("Manufacturing Register"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid1);
    layout->addWidget(m_grid2);
    m_device = DeviceCombo(this, "device", m_model.form.device);
    layout->addLayout(DeviceLine(this, m_device));
    RowParts parts;
    parts.defaults = true;
    parts.writeText = "Program";
    m_row = MakeEditorRow(this, parts, {});
    layout->addWidget(m_row.box);
    ConnectWrite(this, m_row.write, [this] { return m_model.OnOK(); }, [this] { Show(); });
    connect(m_row.defaults, &QPushButton::clicked, this, [this] {
        m_model.OnDefault();
        Show();
    });
    // Both grids share one handler, and the captured number tells the model which of them was
    // clicked. For a click in the lower grid the model receives 2.
    for (int g = 1; g <= 2; ++g)
        Connect(this, Panel(g), [this, g](int column, int row) {
            m_model.OnCellClick(g, column, row);
            Show();
        });
}

void CMfgRegisterDlg::Initialise()
{
    m_model.OnInitDialog();
    Show();
}

// Nothing here sets the window title, so it stays as the constructor left it, unlike in the
// feature row editor.
void CMfgRegisterDlg::Show()
{
    ApplyButtons(m_row, m_model.form.buttons);
    ShowDevice(m_device, m_model.form.device);
    for (int g = 1; g <= 2; ++g) {
        Panel(g)->SetFields(dialogs::CMfgRegisterModel::Fields(g), m_model.picturesShown);
        Panel(g)->Refresh();
    }
}

} // namespace dialogwindows
