#include "programs/tarkon/dialogs/selectdevice/windows/OptionDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "chain/XcfDevOption.h"
#include "programs/tarkon/dialogs/windows/FormParts.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "widgets/Balloon.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogParts.h"
#include "widgets/HelpKeys.h"
#include "widgets/WindowWalk.h"

namespace dialogwindows {

namespace {

void AddNodes(QTreeWidgetItem* parent, QTreeWidget* tree, const std::vector<dialogs::SupportNode>& nodes)
{
    for (const dialogs::SupportNode& n : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, widgets::ToQt(n.text));
        AddNodes(item, tree, n.children);
    }
}

} // namespace

CDeviceSupportListDlg::CDeviceSupportListDlg(tarkon::ShellContext& context, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DeviceSupportListDlg"));
    setWindowTitle(QStringLiteral("Device Support List"));
    auto* layout = new QVBoxLayout(this);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("devices"));
    m_tree->setAccessibleName(QStringLiteral("Device Support List"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setDragEnabled(false);
    m_tree->setUniformRowHeights(true);
    AddNodes(nullptr, m_tree, dialogs::DeviceSupportTree(context.g_pDeviceList.get()));
    m_tree->collapseAll();
    layout->addWidget(m_tree);
    resize(360, 420);
}

CUserFlashDlg::CUserFlashDlg(tarkon::ShellContext& context, QWidget* parent) : QDialog(parent), m_model(context)
{
    setObjectName(QStringLiteral("UserFlashDlg"));
    setWindowTitle(QStringLiteral("User FLASH Options"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    m_file = NewEdit(this, "promFile");
    m_file->setReadOnly(true);
    auto* browse = new QPushButton(QStringLiteral("&Browse"), this);
    browse->setObjectName(QStringLiteral("browse"));
    browse->setAutoDefault(false);
    m_start = NewCombo(this, "startEBR");
    m_end = NewCombo(this, "endEBR");
    m_size = NewEdit(this, "fileSize");
    m_size->setReadOnly(true);
    for (QWidget* w : std::initializer_list<QWidget*>{m_start, m_end, m_size})
        w->setEnabled(false);
    grid->addWidget(Buddy(this, "PROM File Name:", m_file), 0, 0);
    grid->addWidget(m_file, 0, 1, 1, 3);
    grid->addWidget(browse, 0, 4);
    grid->addWidget(Buddy(this, "Starting EBR Block:", m_start), 1, 0);
    grid->addWidget(m_start, 1, 1);
    grid->addWidget(Buddy(this, "Ending EBR Block:", m_end), 1, 2);
    grid->addWidget(m_end, 1, 3);
    grid->addWidget(Buddy(this, "File Size:", m_size), 2, 0);
    grid->addWidget(m_size, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Bytes"), this), 2, 2);
    auto* buttons = widgets::MakeOkCancel(this, QStringLiteral("OK"), QStringLiteral("Cancel"), false).box;
    layout->addWidget(buttons);
    choose = [this] {
        return widgets::PathFromQt(QFileDialog::getOpenFileName(this, QStringLiteral("Open  PROM  File"), QString(),
                                                                QStringLiteral("PROM file (*.mem *.txt *.bin)")));
    };
    connect(browse, &QPushButton::clicked, this, [this] {
        const std::string path = choose();
        if (path.empty())
            return;
        m_model.OnBrowse(path);
        Show();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (m_model.OnOK(m_start->GetCurSel(), m_end->GetCurSel()))
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CUserFlashDlg::Initialise()
{
    const std::vector<std::string> blocks = {"EBR0", "EBR1", "EBR2", "EBR3"};
    FillEntries(m_start, blocks, m_model.m_nStartEBR);
    FillEntries(m_end, blocks, m_model.m_nEndEBR);
    m_model.OnInitDialog();
    Show();
}

void CUserFlashDlg::Show()
{
    m_file->setText(widgets::PathToQt(m_model.shownFile));
    m_size->setText(QString::number(m_model.m_nFileSize));
}

CMDRSelectIOPinDlg::CMDRSelectIOPinDlg(tarkon::ShellContext& context, QWidget* parent)
    : QWidget(parent), m_model(context)
{
    setObjectName(QStringLiteral("MDRSelectIOPinDlg"));
    auto* layout = new QVBoxLayout(this);
    auto* bsdlRow = new QHBoxLayout;
    m_bsdl = NewEdit(this, "bsdlFile");
    m_bsdl->setReadOnly(true);
    auto* browse = new QPushButton(QStringLiteral("&Browse"), this);
    browse->setObjectName(QStringLiteral("browse"));
    browse->setAutoDefault(false);
    bsdlRow->addWidget(Buddy(this, "BSDL File Name:", m_bsdl));
    bsdlRow->addWidget(m_bsdl, 1);
    bsdlRow->addWidget(browse);
    layout->addLayout(bsdlRow);

    auto* group = new QGroupBox(QStringLiteral("Custom Boundary Scan GPIO Options"), this);
    auto* g = new QGridLayout(group);
    m_gpio = new QRadioButton(QStringLiteral("Use a &GPIO as PROGRAMN "), group);
    m_gpio->setObjectName(QStringLiteral("useGpio"));
    m_qoren = new QRadioButton(QStringLiteral("Use the &qorEN signal as PROGRAMN"), group);
    m_qoren->setObjectName(QStringLiteral("useQorEN"));
    m_pin = NewCombo(group, "pin");
    m_pin->setEditable(false);
    m_state = NewCombo(group, "ioState");
    m_state->setEditable(false);
    g->addWidget(m_gpio, 0, 0, 1, 2);
    g->addWidget(Buddy(group, "I/O &Pin Name:", m_pin), 1, 0);
    g->addWidget(m_pin, 1, 1);
    g->addWidget(m_qoren, 2, 0, 1, 2);
    g->addWidget(Buddy(group, "I/O &State:", m_state), 3, 0);
    g->addWidget(m_state, 3, 1);
    layout->addWidget(group);

    auto* delayGroup = new QGroupBox(QStringLiteral("Delay Option"), this);
    auto* d = new QHBoxLayout(delayGroup);
    m_delay = NewEdit(delayGroup, "delay");
    m_delay->setValidator(new QIntValidator(0, 2147483647, m_delay));
    d->addWidget(m_delay);
    d->addWidget(Buddy(delayGroup, "Milliseconds", m_delay));
    layout->addWidget(delayGroup);
    auto* exitGroup = new QGroupBox(QStringLiteral("Known State Exit Options"), this);
    auto* e = new QHBoxLayout(exitGroup);
    m_trst = new QCheckBox(QStringLiteral("Use &TRST to toggle GPIO"), exitGroup);
    m_trst->setObjectName(QStringLiteral("useTrst"));
    e->addWidget(m_trst);
    layout->addWidget(exitGroup);
    layout->addStretch(1);
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{m_gpio, m_qoren, m_trst})
        b->setAccessibleName(b->text().remove(QLatin1Char('&')).trimmed());

    choose = [this] { return ChooseBsdlFile(this); };
    connect(browse, &QPushButton::clicked, this, [this] {
        const std::string path = choose();
        if (!path.empty() && m_model.OnBrowse(path))
            Show();
    });
    connect(m_gpio, &QRadioButton::clicked, this, [this] { m_model.OnUseGpio(), Show(); });
    connect(m_qoren, &QRadioButton::clicked, this, [this] {
        m_model.OnUseQorEN();
        Show();
        if (!isVisible())
            return;
        widgets::CBalloonHelp::LaunchBalloon(
            "Cable qorEN signal connection recommendation",
            "1. Make sure to select PROGRAMN Pin Connected Option in the Cable and I/O Port Setup Dialog.\r\n"
            "2. Use Turbo Mode when performing the Kelmix operation for multiple devices in chain.\r\n"
            "3. The Custom I/O Editor Option will be disabled.\r\n",
            m_qoren->mapToGlobal(m_qoren->rect().center()), widgets::CBalloonHelp::kNoIcon, 8 | 32, this, "", 10000);
    });
    connect(m_pin, &QComboBox::activated, this, [this](int i) {
        if (!m_showing)
            m_model.OnSelectPin(i);
    });
    connect(m_state, &QComboBox::activated, this, [this](int i) {
        if (!m_showing)
            m_model.OnSelectIOState(i);
    });
    connect(m_trst, &QCheckBox::clicked, this, [this](bool on) { m_model.OnUseTrst(on); });
    connect(m_delay, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_model.OnChangeDelay(widgets::FromQt(text)))
            emit applyEnabled(true);
    });
}

bool CMDRSelectIOPinDlg::Initialise()
{
    const bool ok = m_model.OnInitDialog();
    Show();
    return ok;
}

void CMDRSelectIOPinDlg::Show()
{
    m_showing = true;
    m_bsdl->setText(widgets::PathToQt(m_model.m_strBsdlFile));
    m_pin->ResetContent(3);
    for (const dialogs::GpioPin& p : m_model.pins) {
        m_pin->AddItem(p.port, 0);
        m_pin->AddItem(p.pinName, 1);
        m_pin->AddItem(p.index, 2);
    }
    m_pin->SetCurSel(m_model.pinSelection);
    FillEntries(m_state, m_model.states, m_model.stateSelection);
    m_gpio->setChecked(m_model.m_bUseGpio);
    m_qoren->setChecked(!m_model.m_bUseGpio);
    m_pin->setEnabled(m_model.m_bUseGpio);
    m_state->setEnabled(m_model.m_bUseGpio);
    m_trst->setChecked(m_model.m_bUseTrst);
    if (m_delay->text() != widgets::ToQt(m_model.delayText))
        m_delay->setText(widgets::ToQt(m_model.delayText));
    m_showing = false;
}

CBitstreamOptionsDlg::CBitstreamOptionsDlg(tarkon::ShellContext& context, std::unique_ptr<MDROption> option,
                                           int boundaryLength, int packagePins, const GpioEditorMaker& makeEditor,
                                           QWidget* owner)
    // A window of its owner: the owner is the modal Device Information
    // dialog, which would otherwise keep all input from it.
    : widgets::CBaseDialog(owner), m_model(context), m_owner(owner)
{
    // Done ends it, Esc does not (keyPressEvent).
    widgets::MarkStays(this);
    setObjectName(QStringLiteral("BitstreamOptionsDlg"));
    setWindowTitle(QStringLiteral("Kelmix Options"));
    setSizeGripEnabled(true);
    m_model.working = std::move(option);
    m_model.notify = [this](int code) { emit notified(code); };

    auto* layout = new QVBoxLayout(this);
    auto* split = new QHBoxLayout;
    layout->addLayout(split, 1);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("pages"));
    m_tree->setAccessibleName(QStringLiteral("Option pages"));
    m_tree->setHeaderHidden(true);
    m_tree->setMaximumWidth(180);
    split->addWidget(m_tree);
    auto* right = new QVBoxLayout;
    split->addLayout(right, 1);
    m_caption = new widgets::CFontStatic(this);
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->SetFont("Verdana", 14, 700);
    m_caption->SetTextColor(palette().color(QPalette::Button));
    m_caption->setMinimumHeight(28);
    right->addWidget(m_caption);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pageArea"));
    right->addWidget(m_pages, 1);

    m_gpio = new CMDRSelectIOPinDlg(context, m_pages);
    if (m_model.working)
        m_gpio->Model().Preset(*m_model.working, boundaryLength, packagePins);
    m_model.gpioPage = &m_gpio->Model();
    m_gpio->Model().setModified = [this](bool on) { SetModified(on); };
    connect(m_gpio, &CMDRSelectIOPinDlg::applyEnabled, this, [this](bool on) { m_apply->setEnabled(on); });
    const GpioEditorPage page = makeEditor(context, m_pages);
    m_editorPage = page.widget;
    m_model.editorPage = page.seam;
    page.seam->onChange = [this] { SetModified(true); };
    m_pages->addWidget(m_gpio);
    m_pages->addWidget(m_editorPage);

    auto* root = new QTreeWidgetItem(m_tree, {QStringLiteral("All Options")});
    auto* gpio = new QTreeWidgetItem(root, {QStringLiteral("Select GPIO Options")});
    gpio->setData(0, Qt::UserRole, 1);
    auto* editor = new QTreeWidgetItem(root, {QStringLiteral("Custom GPIO Editor")});
    editor->setData(0, Qt::UserRole, 2);
    root->setData(0, Qt::UserRole, 0);
    m_tree->expandAll();
    // The page titles stay whole beside a wide page.
    m_tree->resizeColumnToContents(0);
    m_tree->setMinimumWidth(std::min(m_tree->maximumWidth(), m_tree->columnWidth(0) + 2 * m_tree->frameWidth() + 4));

    auto* buttons = widgets::MakeOkCancel(this, QString(), QString(), false).box;
    m_apply = widgets::AddDialogButton(buttons, QStringLiteral("&Apply"), QStringLiteral("apply"),
                                       QDialogButtonBox::ActionRole);
    m_apply->setDefault(true);
    QPushButton* done = widgets::AddDialogButton(buttons, QStringLiteral("&Done"), QStringLiteral("done"),
                                                 QDialogButtonBox::ActionRole);
    QPushButton* help =
        widgets::AddDialogButton(buttons, QStringLiteral("&Help"), QStringLiteral("help"), QDialogButtonBox::HelpRole);
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, [this] { widgets::ShowHelp(this); });
    layout->addWidget(buttons, 0, Qt::AlignLeft);
    connect(m_apply, &QPushButton::clicked, this, [this] {
        if (m_model.Apply())
            m_apply->setEnabled(false);
    });
    connect(done, &QPushButton::clicked, this, &CBitstreamOptionsDlg::reject);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CBitstreamOptionsDlg::ShowPage);
    if (!m_gpio->Initialise())
        m_gpio->setEnabled(false);
    m_tree->setCurrentItem(gpio);
    m_apply->setEnabled(false);
    resize(620, 400);
}

CBitstreamOptionsDlg::~CBitstreamOptionsDlg() = default;

void CBitstreamOptionsDlg::SetVersionText(const std::string& text)
{
    m_caption->SetCaption(text);
}

void CBitstreamOptionsDlg::SetModified(bool on)
{
    m_model.SetModified(on);
    m_apply->setEnabled(on);
}

void CBitstreamOptionsDlg::ShowPage(QTreeWidgetItem* item, QTreeWidgetItem* previous)
{
    if (!item || m_moving)
        return;
    const int page = item->data(0, Qt::UserRole).toInt();
    const int from = previous ? previous->data(0, Qt::UserRole).toInt() : -1;
    QTreeWidgetItem* gpio = m_tree->topLevelItem(0)->child(0);
    m_moving = true;
    if (page == 0 || (from == 1 && page != 1 && !m_model.LeaveGpioPage())) {
        // The root shows page 1; page 1 that refuses keeps the user on it.
        m_tree->setCurrentItem(gpio);
        m_pages->setCurrentWidget(m_gpio);
        m_caption->setText(QStringLiteral("Select GPIO Options"));
        m_moving = false;
        return;
    }
    m_pages->setCurrentWidget(page == 1 ? static_cast<QWidget*>(m_gpio) : m_editorPage);
    m_caption->setText(item->text(0));
    m_moving = false;
}

void CBitstreamOptionsDlg::reject()
{
    if (m_model.Done())
        widgets::CBaseDialog::reject();
}

void CBitstreamOptionsDlg::keyPressEvent(QKeyEvent* event)
{
    // Esc does not close the options.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    widgets::CBaseDialog::keyPressEvent(event);
}

} // namespace dialogwindows
