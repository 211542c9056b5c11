#include "programs/tarkon/dialogs/filetools/windows/FileToolDialogs.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "programs/tarkon/dialogs/filetools/FileToolSteps.h"
#include "programs/tarkon/dialogs/windows/FormKit.h"
#include "programs/tarkon/dialogs/windows/FormParts.h"
#include "programs/tarkon/dialogs/selectdevice/windows/SelectDeviceDialog.h"
#include "programs/tarkon/shell/support/CommandTable.h"
#include "programs/tarkon/shell/windows/UesInputEdit.h"
#include "programs/tarkon/shell/windows/WorkerRun.h"
#include "widgets/BitGridCtrl.h"
#include "widgets/CellEditList.h"
#include "widgets/Combos.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogParts.h"
#include "widgets/FormHelpers.h"
#include "widgets/QtText.h"

namespace dialogwindows {

namespace {

// A "Write" button whose arrow drops "&Overwrite" and "&Save As...".
widgets::CMenuButton* WriteButton(QWidget* parent, const std::function<void(bool saveAs)>& write)
{
    auto* button = new widgets::CMenuButton(parent);
    button->setObjectName(QStringLiteral("write"));
    button->setText(QStringLiteral("Write"));
    button->setAccessibleName(QStringLiteral("Write"));
    auto* menu = new QMenu(button);
    QAction* overwrite = menu->addAction(QStringLiteral("&Overwrite"));
    overwrite->setObjectName(QStringLiteral("overwrite"));
    QAction* saveAs = menu->addAction(QStringLiteral("&Save As..."));
    saveAs->setObjectName(QStringLiteral("saveAs"));
    button->SetMenu(menu);
    QObject::connect(button, &QToolButton::clicked, parent, [write] { write(false); });
    QObject::connect(overwrite, &QAction::triggered, parent, [write] { write(false); });
    QObject::connect(saveAs, &QAction::triggered, parent, [write] { write(true); });
    return button;
}

void ShowDevices(widgets::CMultiColumnCombo* combo, const std::vector<std::string>& devices, const std::string& text)
{
    int selected = -1;
    for (std::size_t i = 0; i < devices.size(); ++i)
        if (devices[i] == text)
            selected = static_cast<int>(i);
    FillEntries(combo, devices, selected);
}

} // namespace

bool ServesFileTool(std::uint32_t id)
{
    namespace cmd = tarkon::cmd;
    return id == cmd::kIscConverter || id == cmd::kJedecCompare || id == cmd::kDataFrameEditor ||
           id == cmd::kSecurityEditor || id == cmd::kUesEditor;
}

void OpenFileTool(tarkon::ShellContext& context, QWidget* parent, std::uint32_t id)
{
    namespace cmd = tarkon::cmd;
    switch (id) {
    case cmd::kIscConverter: {
        CISCDeviceInfoDlg dialog(context, parent);
        dialog.exec();
        return;
    }
    case cmd::kJedecCompare: {
        CJedecCompareDlg dialog(context, parent);
        dialog.exec();
        return;
    }
    case cmd::kDataFrameEditor: {
        CDataFrameEditorDlg dialog(context, parent);
        dialog.exec();
        return;
    }
    case cmd::kSecurityEditor: {
        CSecurityFieldsDlg dialog(context, parent);
        dialog.exec();
        return;
    }
    case cmd::kUesEditor: {
        CUESEditorDlg dialog(context, parent);
        dialog.exec();
        return;
    }
    default: return;
    }
}

// ---- ISC Data File Converter ----

CISCDeviceInfoDlg::CISCDeviceInfoDlg(tarkon::ShellContext& context, QWidget* parent, dialogs::FileToolTexts texts)
    : QDialog(parent), m_context(context), m_core(context, texts)
{
    setObjectName(QStringLiteral("ISCDeviceInfoDlg"));
    setWindowTitle(QStringLiteral("ISC Data File Converter"));
    auto* grid = new QGridLayout(this);
    m_device = NewEdit(this, "device");
    m_device->setReadOnly(true);
    auto* select = NamedButton(this, "&Select...", "select");
    m_entity = NewEdit(this, "entityName");
    m_dataFile = NewEdit(this, "dataFile");
    m_dataFile->setMinimumWidth(320);
    auto* browseData = NamedButton(this, "&Browse", "browseDataFile");
    m_iscFile = NewEdit(this, "iscFile");
    auto* browseIsc = NamedButton(this, "B&rowse", "browseIscFile");
    m_overwrite = NamedCheck(this, texts.overwriteUsercode, "overwriteUsercode");
    grid->addWidget(Buddy(this, "Devi&ce:", m_device), 0, 0, 1, 2);
    grid->addWidget(m_device, 1, 0);
    grid->addWidget(select, 1, 1);
    grid->addWidget(Buddy(this, "&Entity Name:", m_entity), 2, 0, 1, 2);
    grid->addWidget(m_entity, 3, 0);
    grid->addWidget(Buddy(this, "&Data File:", m_dataFile), 4, 0, 1, 2);
    grid->addWidget(m_dataFile, 5, 0);
    grid->addWidget(browseData, 5, 1);
    grid->addWidget(Buddy(this, texts.iscFileLabel, m_iscFile), 6, 0, 1, 2);
    grid->addWidget(m_iscFile, 7, 0);
    grid->addWidget(browseIsc, 7, 1);
    grid->addWidget(m_overwrite, 8, 0, 1, 2);
    widgets::OkCancel row = widgets::MakeOkCancel(this, QStringLiteral("OK"), QStringLiteral("Cancel"), false);
    QPushButton* view = widgets::AddDialogButton(row.box, QStringLiteral("&View..."), QStringLiteral("view"),
                                                 QDialogButtonBox::ActionRole);
    grid->addWidget(row.box, 9, 0, 1, 2);
    connect(row.box, &QDialogButtonBox::accepted, this, &CISCDeviceInfoDlg::OnConvert);
    connect(row.box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(select, &QPushButton::clicked, this, &CISCDeviceInfoDlg::OnSelect);
    connect(view, &QPushButton::clicked, this, [this] {
        Take();
        m_core.OnView();
    });
    connect(browseData, &QPushButton::clicked, this, [this] {
        const ::CISCDeviceInfoDlg::Browse b = m_core.DataFileBrowse();
        const std::string path = widgets::ChooseOpenFile(this, {b.title, b.filter, b.defaultExtension});
        if (path.empty())
            return;
        Take();
        m_core.OnDataFileChosen(path);
        Show();
    });
    connect(browseIsc, &QPushButton::clicked, this, [this] {
        const std::string path =
            widgets::ChooseSaveFile(this, {".ISC  File", "ISC (*.isc)|*.ISC|ALL (*.*)|*.*", "isc", true});
        if (!path.empty())
            Put(m_iscFile, path);
    });
    m_core.OnInitDialog();
    Show();
}

void CISCDeviceInfoDlg::Take()
{
    m_core.m_strDataFile = widgets::PathFromQt(m_dataFile->text());
    m_core.m_strIscFile = widgets::PathFromQt(m_iscFile->text());
    m_core.m_strEntityName = Get(m_entity);
    m_core.m_bOverwriteUsercode = m_overwrite->isChecked();
}

void CISCDeviceInfoDlg::Show()
{
    Put(m_device, m_core.m_strDeviceName);
    Put(m_entity, m_core.m_strEntityName);
    Put(m_dataFile, m_core.m_strDataFile);
    Put(m_iscFile, m_core.m_strIscFile);
    m_overwrite->setChecked(m_core.m_bOverwriteUsercode);
    m_overwrite->setEnabled(m_core.m_bOverwriteEnabled);
}

void CISCDeviceInfoDlg::OnSelect()
{
    CSelectDeviceCompactDlg select(m_context, this);
    dialogs::SelectDeviceModel& m = select.Model();
    m.m_strFamily = m_core.m_strFamily;
    m.m_strDevice = m_core.m_strDeviceName;
    m.m_strPackage = m_core.m_strPackage;
    m.m_strDescription = m_core.m_strPartNumber;
    if (select.exec() != QDialog::Accepted)
        return;
    Take();
    m_core.OnSelected(m.m_strFamily, m.m_strDevice, m.m_strPackage, m.m_strDescription);
    Show();
}

void CISCDeviceInfoDlg::OnConvert()
{
    Take();
    tarkon::RunUnderWaitWindow(this, "Generating ISC Data File...", [this] { return m_core.OnOK(); });
    Show();
}

// ---- Jedec Files Comparison ----

CJedecCompareDlg::CJedecCompareDlg(tarkon::ShellContext& context, QWidget* parent, dialogs::FileToolTexts texts)
    : QDialog(parent), m_core(context, texts)
{
    setObjectName(QStringLiteral("JedecCompareDlg"));
    setWindowTitle(QStringLiteral("Jedec Files Comparison"));
    auto* grid = new QGridLayout(this);
    m_first = NewEdit(this, "firstFile");
    m_first->setMinimumWidth(320);
    m_second = NewEdit(this, "secondFile");
    m_output = NewEdit(this, "outputFile");
    auto* browseFirst = NamedButton(this, "&Browse", "browseFirst");
    auto* browseSecond = NamedButton(this, "B&rowse", "browseSecond");
    auto* browseOutput = NamedButton(this, "Bro&wse", "browseOutput");
    grid->addWidget(Buddy(this, "&First JEDEC File:", m_first), 0, 0, 1, 2);
    grid->addWidget(m_first, 1, 0);
    grid->addWidget(browseFirst, 1, 1);
    grid->addWidget(Buddy(this, "&Second JEDEC File:", m_second), 2, 0, 1, 2);
    grid->addWidget(m_second, 3, 0);
    grid->addWidget(browseSecond, 3, 1);
    grid->addWidget(Buddy(this, "O&utput File Name:", m_output), 4, 0, 1, 2);
    grid->addWidget(m_output, 5, 0);
    grid->addWidget(browseOutput, 5, 1);
    widgets::OkCancel row = widgets::MakeOkCancel(this, QStringLiteral("OK"), QStringLiteral("Cancel"), false);
    m_view = widgets::AddDialogButton(row.box, QStringLiteral("&View"), QStringLiteral("view"),
                                      QDialogButtonBox::ActionRole);
    m_view->setEnabled(false);
    grid->addWidget(row.box, 6, 0, 1, 2);
    const widgets::FileQuestion jed{"Open  JED  File", "JED (*.jed)|*.jed|ALL (*.*)|*.*||", "JED"};
    connect(browseFirst, &QPushButton::clicked, this, [this, jed] {
        const std::string path = widgets::ChooseOpenFile(this, jed);
        if (path.empty())
            return;
        Take();
        m_core.OnFirstFileChosen(path);
        Put(m_first, m_core.m_strFirstFile);
        Put(m_output, m_core.m_strOutputFile);
        m_view->setEnabled(m_core.m_bViewEnabled);
    });
    connect(browseSecond, &QPushButton::clicked, this, [this, jed] {
        const std::string path = widgets::ChooseOpenFile(this, jed);
        if (path.empty())
            return;
        Put(m_second, path);
        m_view->setEnabled(false);
    });
    connect(browseOutput, &QPushButton::clicked, this, [this] {
        const std::string path = widgets::ChooseSaveFile(
            this, {"Open  OUTPUT  File", "OUT (*.out)|*.out|ALL (*.*)|*.*||", "out", false});
        if (path.empty())
            return;
        Put(m_output, path);
        m_view->setEnabled(false);
    });
    connect(row.box, &QDialogButtonBox::accepted, this, [this] {
        Take();
        tarkon::RunUnderWaitWindow(this, "Comparing JEDEC Files...", [this] { return m_core.OnOK(); });
        m_view->setEnabled(m_core.m_bViewEnabled);
    });
    connect(row.box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_view, &QPushButton::clicked, this, [this] {
        Take();
        m_core.OnView();
    });
}

void CJedecCompareDlg::Take()
{
    m_core.m_strFirstFile = widgets::PathFromQt(m_first->text());
    m_core.m_strSecondFile = widgets::PathFromQt(m_second->text());
    m_core.m_strOutputFile = widgets::PathFromQt(m_output->text());
}

// ---- Data Frame Editor ----

CDataFrameEditorDlg::CDataFrameEditorDlg(tarkon::ShellContext& context, QWidget* parent)
    : QDialog(parent), m_core(context)
{
    setObjectName(QStringLiteral("DataFrameEditorDlg"));
    auto* layout = new QVBoxLayout(this);
    m_list = new widgets::CCellEditListCtrl(this);
    m_list->setObjectName(QStringLiteral("positions"));
    m_list->setAccessibleName(QStringLiteral("Positions"));
    m_list->setColumnCount(3);
    m_list->setMinimumSize(420, 300);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_list);
    auto* row = new QHBoxLayout;
    m_device = NewCombo(this, "device");
    auto* browse = NamedButton(this, "&Browse", "browse");
    auto* read = NamedButton(this, "&Read", "read");
    m_write = WriteButton(this, [this](bool saveAs) { OnWrite(saveAs); });
    row->addWidget(Buddy(this, "De&vice:", m_device));
    row->addWidget(m_device, 1);
    row->addWidget(browse);
    row->addWidget(read);
    row->addWidget(m_write);
    widgets::OkCancel close = widgets::MakeOkCancel(this, QString(), QStringLiteral("&Close"));
    // Write is the default, a menu button Enter reaches through keyPressEvent;
    // Close keeps the default mark as the register editors' Close does, and
    // no button takes Enter for itself unless it has the focus.
    for (QPushButton* b : {browse, read, close.cancel})
        b->setAutoDefault(false);
    close.cancel->setDefault(true);
    row->addWidget(close.box);
    layout->addLayout(row);
    connect(browse, &QPushButton::clicked, this, [this] {
        const std::string path =
            widgets::ChooseOpenFile(this, {"Open  Data  File", "Data File (*.rbt;*.bit)|*.rbt;*.bit||", ""});
        if (path.empty())
            return;
        Take();
        m_core.OnBrowse(path);
        Show();
    });
    connect(read, &QPushButton::clicked, this, [this] {
        Take();
        m_core.OnRead();
        Show();
    });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("positionMenu"));
        QAction* insert = menu.addAction(QStringLiteral("&Insert"));
        QAction* remove = menu.addAction(QStringLiteral("&Delete"));
        const QModelIndexList selected = m_list->selectionModel()->selectedRows();
        remove->setEnabled(!selected.isEmpty());
        QAction* chosen = menu.exec(m_list->viewport()->mapToGlobal(at));
        Take();
        if (chosen == insert) {
            // In front of the selected row that has the focus; without one at the end.
            const int focused = m_list->currentRow();
            const bool focusSelected = focused >= 0 && m_list->selectionModel()->isRowSelected(focused, QModelIndex());
            m_core.OnInsert(focusSelected ? focused : -1);
        } else if (chosen == remove) {
            std::vector<int> rows;
            for (const QModelIndex& i : selected)
                rows.push_back(i.row());
            m_core.OnDelete(rows);
        }
        Show();
    });
    m_core.OnInitDialog();
    Show();
    m_list->setCurrentCell(0, 0);
    m_list->setFocus();
}

void CDataFrameEditorDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter writes, as the default button does; a button that has the keys
    // takes them instead.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
        if (button->isEnabled())
            button->click();
        return;
    }
    OnWrite(false);
}

void CDataFrameEditorDlg::Take()
{
    m_list->CommitCell();
    m_core.m_rows.clear();
    for (int r = 0; r < m_list->rowCount(); ++r) {
        const auto cell = [this, r](int c) {
            const QTableWidgetItem* item = m_list->item(r, c);
            return item ? widgets::FromQt(item->text()) : std::string();
        };
        m_core.m_rows.push_back({cell(0), cell(1), cell(2)});
    }
    m_core.m_strDevice = widgets::FromQt(m_device->currentText());
}

void CDataFrameEditorDlg::Show()
{
    setWindowTitle(widgets::PathToQt(m_core.m_strCaption));
    m_list->setHorizontalHeaderLabels(
        {widgets::ToQt(m_core.m_strRowTitle), widgets::ToQt(m_core.m_strColumnTitle), QStringLiteral("Value")});
    m_list->setColumnWidth(0, 170);
    // The column is widened once a Read names its range.
    m_list->setColumnWidth(1, m_core.m_strColumnTitle == "Column" ? 160 : 170);
    m_list->setColumnWidth(2, 60);
    m_list->setRowCount(static_cast<int>(m_core.m_rows.size()));
    for (int r = 0; r < m_list->rowCount(); ++r) {
        const ::CDataFrameEditorDlg::Row& row = m_core.m_rows[static_cast<std::size_t>(r)];
        const std::string cells[3] = {row.row, row.column, row.value};
        for (int c = 0; c < 3; ++c)
            m_list->setItem(r, c, new QTableWidgetItem(widgets::ToQt(cells[c])));
    }
    ShowDevices(m_device, m_core.m_devices, m_core.m_strDevice);
}

void CDataFrameEditorDlg::OnWrite(bool saveAs)
{
    Take();
    if (!saveAs) {
        m_core.OnWrite();
        return;
    }
    const std::string path = widgets::ChooseSaveFile(
        this, {"Save As  Data  File", "Data File (*.rbt;*.bit)|*.rbt;*.bit||", "BIT", true});
    if (!path.empty())
        m_core.OnSaveAs(path);
}

// ---- Security and Persistent Fields Editor ----

CSecurityFieldsDlg::CSecurityFieldsDlg(tarkon::ShellContext& context, QWidget* parent)
    : QDialog(parent), m_core(context)
{
    setObjectName(QStringLiteral("SecurityFieldsDlg"));
    auto* layout = new QVBoxLayout(this);
    m_grid = new widgets::CBitGridCtrl(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setAccessibleName(QStringLiteral("Security"));
    m_grid->setMinimumSize(400, 80);
    m_grid->SetBackColor(QColor(192, 192, 192));
    layout->addWidget(m_grid);
    auto* row = new QHBoxLayout;
    m_device = NewCombo(this, "device");
    auto* browse = NamedButton(this, "&Browse", "browse");
    m_read = NamedButton(this, "&Read", "read");
    m_write = WriteButton(this, [this](bool saveAs) { OnWrite(saveAs); });
    row->addWidget(Buddy(this, "De&vice:", m_device));
    row->addWidget(m_device, 1);
    row->addWidget(browse);
    row->addWidget(m_read);
    row->addWidget(m_write);
    widgets::OkCancel close = widgets::MakeOkCancel(this, QString(), QStringLiteral("&Close"));
    row->addWidget(close.box);
    layout->addLayout(row);
    connect(browse, &QPushButton::clicked, this, [this] {
        const std::string path = widgets::ChooseOpenFile(
            this, {"Open  Data  File", "Data File (*.isc;*.rbt;*.bit;*.jed)|*.isc;*.rbt;*.bit;*.jed||", "ISC"});
        if (path.empty())
            return;
        m_core.OnBrowse(path);
        Show();
    });
    connect(m_read, &QPushButton::clicked, this, [this] {
        m_core.m_strDevice = widgets::FromQt(m_device->currentText());
        m_core.OnRead();
        Show();
    });
    connect(m_grid, &widgets::CBitGridCtrl::cellClicked, this, [this](int column, int) {
        m_core.m_strDevice = widgets::FromQt(m_device->currentText());
        m_core.OnGridClick(column);
        Show();
    });
    m_core.OnInitDialog();
    Show();
}

void CSecurityFieldsDlg::Show()
{
    setWindowTitle(widgets::PathToQt(m_core.m_strCaption));
    m_grid->SetAutoRedraw(false);
    m_grid->DeleteAll();
    m_grid->InsertRow("Status");
    for (const std::string& title : m_core.m_columns)
        m_grid->InsertColumn(title);
    for (std::size_t c = 0; c < m_core.m_cells.size(); ++c) {
        const ::CSecurityFieldsDlg::Cell& cell = m_core.m_cells[c];
        m_grid->SetCellText(static_cast<int>(c), 0, cell.text);
        const widgets::BitGridModel::Colour colours[] = {0xC0C0C0, 0x00FF00, 0x0000FF};
        m_grid->SetCellColor(static_cast<int>(c), 0, colours[cell.colour]);
    }
    m_grid->SetAutoRedraw(true);
    ShowDevices(m_device, m_core.m_devices, m_core.m_strDevice);
    m_read->setEnabled(m_core.m_bReadEnabled);
    m_write->setEnabled(m_core.m_bWriteEnabled);
}

void CSecurityFieldsDlg::OnWrite(bool saveAs)
{
    m_core.m_strDevice = widgets::FromQt(m_device->currentText());
    if (!saveAs) {
        m_core.OnWrite();
        return;
    }
    const std::string path = widgets::ChooseSaveFile(this, {"Save As  Data  File", m_core.SaveAsFilter(), "ISC", true});
    if (!path.empty())
        m_core.OnSaveAs(path);
    Show();
}

// ---- USERCODE/UES Editor ----

CUESEditorDlg::CUESEditorDlg(tarkon::ShellContext& context, QWidget* parent)
    : QDialog(parent), m_host(context), m_core(context)
{
    setObjectName(QStringLiteral("UESEditorDlg"));
    m_core.OnInitDialog();
    auto* grid = new QGridLayout(this);
    m_device = NewCombo(this, "device");
    auto* browse = NamedButton(this, "&Browse", "browse");
    auto* read = NamedButton(this, "&Read", "read");
    m_fieldLabel = new QLabel(this);
    m_fieldLabel->setObjectName(QStringLiteral("fieldLabel"));
    m_counter = NamedValue(this, "counter");
    m_position = new QLineEdit(this);
    m_position->setObjectName(QStringLiteral("position"));
    m_position->setReadOnly(true);
    m_position->setMaximumWidth(60);
    // The field takes the characters of the display form it opens in.
    m_value = new tarkon::CUESInputEdit(std::string(), m_core.m_nDisplayMode, m_host,
                                        [this](const std::string& at) { m_position->setText(widgets::ToQt(at)); }, this);
    m_value->setMinimumWidth(420);
    QFont courier(QStringLiteral("Courier"));
    courier.setStyleHint(QFont::Monospace);
    courier.setPointSize(11);
    m_value->setFont(courier);
    m_fieldLabel->setBuddy(m_value);
    grid->addWidget(Buddy(this, "De&vice", m_device), 0, 0);
    grid->addWidget(m_device, 0, 1, 1, 3);
    grid->addWidget(browse, 0, 4);
    grid->addWidget(m_fieldLabel, 1, 0, 1, 5);
    grid->addWidget(m_value, 2, 0, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("Max Bits/Digits:"), this), 3, 0);
    grid->addWidget(m_counter, 3, 1);
    grid->addWidget(Buddy(this, "Digit edit &position:", m_position), 3, 2);
    grid->addWidget(m_position, 3, 3);
    widgets::OkCancel row = widgets::MakeOkCancel(this, QStringLiteral("&Write"), QStringLiteral("&Close"), false);
    row.box->addButton(read, QDialogButtonBox::ActionRole);
    grid->addWidget(row.box, 4, 0, 1, 5);
    connect(row.box, &QDialogButtonBox::accepted, this, [this] {
        m_core.m_strDevice = widgets::FromQt(m_device->currentText());
        m_core.OnWrite(widgets::FromQt(m_value->text()));
        Show();
    });
    connect(row.box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, [this] {
        const std::string path = widgets::ChooseOpenFile(
            this, {"Open  Data  File", "Data File (*.jed;*.isc;*.rbt;*.bit)|*.jed;*.isc;*.rbt;*.bit||", "jed"});
        if (!path.empty())
            OnBrowsed(path);
    });
    connect(read, &QPushButton::clicked, this, [this] {
        m_core.m_strDevice = widgets::FromQt(m_device->currentText());
        if (m_core.OnRead() == 0) {
            m_value->setMaxLength(m_core.m_nLimit);
            m_value->setText(widgets::ToQt(m_core.m_strValue));
            Show();
            m_value->SetFocusToStart();
            return;
        }
        Show();
    });
    Show();
}

void CUESEditorDlg::OnBrowsed(const std::string& path)
{
    if (m_core.OnBrowse(path))
        m_value->clear();
    Show();
}

void CUESEditorDlg::Show()
{
    setWindowTitle(widgets::PathToQt(m_core.m_strCaption));
    m_fieldLabel->setText(widgets::ToQt(::CUESEditorDlg::FieldLabel(m_core.m_nDisplayMode)));
    Put(m_counter, m_core.m_strCounter);
    m_position->setText(widgets::ToQt(m_core.m_strPosition));
    m_position->setEnabled(m_core.m_bValueEnabled);
    m_value->setEnabled(m_core.m_bValueEnabled);
    ShowDevices(m_device, m_core.m_devices, m_core.m_strDevice);
}

} // namespace dialogwindows
