/*
 * Shows the block RAM editor's window and passes its button, list and grid events to m_model,
 * which holds the editor's state. Handlers for the buttons and the block list call the model and
 * then Show(), which copies the form, the block names and the caption back into the widgets. A
 * click on a grid cell changes the model and repaints the grid alone. The constructor only builds
 * and connects the widgets, so Initialise() has to run before the window has content.
 */
#include "programs/tarkon/dialogs/registers/windows/EbrEditorDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "programs/tarkon/dialogs/windows/FormParts.h"
#include "widgets/BitGridCtrl.h"
#include "widgets/QtText.h"
#include "widgets/WindowWalk.h"

namespace dialogwindows {

// m_grid must stay declared ahead of m_model: members are built in declaration order, and the
// model is handed the grid's own data model here.
CEBREditorDlg::CEBREditorDlg(tarkon::ShellContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_grid(new widgets::CBitGridCtrl(this)), m_model(context, m_grid->Model())
{
    setObjectName(QStringLiteral("EBREditorDlg"));
    // Close ends it, Esc does not (keyPressEvent).
    widgets::MarkStays(this);
    setWindowTitle(QStringLiteral("EBR (Embedded Block RAM) Editor"));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setAccessibleName(QStringLiteral("Embedded Block RAM"));
    m_grid->SetBackColor(QColor(192, 192, 192));
    m_grid->setMinimumSize(500, 300);
    layout->addWidget(m_grid, 1);

    auto* line = new QHBoxLayout;
    m_device = DeviceCombo(this, "device", m_model.form.device);
    m_blocks = NewCombo(this, "ebrName");
    m_blocks->setEditable(false);
    line->addWidget(Buddy(this, "D&evice", m_device));
    line->addWidget(m_device);
    line->addWidget(Buddy(this, "EBR &Name", m_blocks));
    line->addWidget(m_blocks);
    line->addStretch(1);
    layout->addLayout(line);

    RowParts parts;
    parts.read = parts.browse = parts.import = true;
    parts.menu = {{kOverwrite, "&Overwrite"}, {kSaveAs, "&Save As..."}, {kSaveEbrOnly, "Save &EBR Only..."}};
    m_row = MakeEditorRow(this, parts, [this](int c) { Menu(c); });
    m_row.box->setCenterButtons(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_row.box);
    bottom->addStretch(1);
    layout->addLayout(bottom);
    choose = SystemFileChooser(this);

    connect(m_row.write, &QPushButton::clicked, this, [this] { Menu(kOverwrite); });
    // The empty second action is the one for defaults, a button this row does not ask for in its
    // RowParts. The chooser goes in by address, and the other handlers read the member when they
    // run.
    ConnectFileButtons(this, m_row, &choose,
                       {[this] { m_model.OnRead(); }, {}, [this](const std::string& path) { m_model.OnBrowse(path); },
                        "Data File (*.isc *.rbt *.bit *.jed)"},
                       [this] { Show(); });
    // The model gets the file question as a callback, so it decides whether and when the user is
    // asked for a PROM file.
    connect(m_row.import, &QPushButton::clicked, this, [this] {
        m_model.OnImport([this] {
            return choose("Open  Data  File", "PROM file (*.mem *.txt *.bin *.hex *.mcs *.xtek *.exo)", false);
        });
        Show();
    });
    // Refilling the list in Show() also changes its index. m_showing keeps that from being taken
    // for a user's choice, which would call the model and Show() again from inside Show().
    // Choosing the block already selected does nothing.
    connect(m_blocks, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (m_showing || index == m_model.ebrNames.selected)
            return;
        m_model.OnSelchangeEbrName(index);
        Show();
    });
    connect(m_grid, &widgets::CBitGridCtrl::cellClicked, this, [this](int column, int row) {
        m_model.OnGridClick(column, row);
        m_grid->viewport()->update();
    });
}

void CEBREditorDlg::Initialise()
{
    m_model.OnInitDialog();
    Show();
}

void CEBREditorDlg::Show()
{
    m_showing = true;
    ApplyButtons(m_row, m_model.form.buttons);
    ShowDevice(m_device, m_model.form.device);
    FillEntries(m_blocks, m_model.ebrNames.items, m_model.ebrNames.selected);
    setWindowTitle(m_model.form.caption.empty() ? QStringLiteral("EBR (Embedded Block RAM) Editor")
                                                : widgets::PathToQt(m_model.form.caption));
    m_grid->Refresh();
    m_showing = false;
}

// Each restoreOverrideCursor() must match one setOverrideCursor(), as Qt keeps these cursors on a
// stack. Save As takes the wait cursor off while the file dialog is open and puts it back
// afterwards, so the final restore is right for each branch. A cancelled dialog gives an empty
// path and skips the save.
void CEBREditorDlg::Menu(int command)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (command == kOverwrite) {
        m_model.OnOK();
    } else if (command == kSaveAs) {
        QApplication::restoreOverrideCursor();
        const std::string path = choose("Save As  Data  File", m_model.SaveAsFilter(), true);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (!path.empty())
            m_model.OnSaveAs(path);
    } else if (command == kSaveEbrOnly) {
        // The callback leaves the cursor stack as deep as it found it, however often the model
        // calls it.
        m_model.SaveEbrOnly([this] {
            QApplication::restoreOverrideCursor();
            const std::string path =
                choose("Open  Data  File", "PROM file (*.mem *.txt *.bin *.hex *.mcs *.xtek)", true);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return path;
        });
    }
    QApplication::restoreOverrideCursor();
    Show();
}

void CEBREditorDlg::keyPressEvent(QKeyEvent* event)
{
    // Esc leaves the editor open; Close ends it.
    if (event->key() == Qt::Key_Escape)
        return;
    // Enter presses the write button, and so runs Menu(kOverwrite), only while that button can be
    // seen and used. Otherwise the key gets QDialog's usual handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_row.write->isVisible() &&
        m_row.write->isEnabled()) {
        m_row.write->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace dialogwindows
