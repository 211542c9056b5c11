#include "programs/tarkon/dialogs/registers/windows/TagMemoryDialog.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "programs/tarkon/dialogs/windows/FormParts.h"
#include "programs/tarkon/shell/support/CommandTable.h"
#include "widgets/HexEditCtrl.h"
#include "widgets/Pictures.h"
#include "widgets/QtText.h"

namespace dialogwindows {

namespace {

// Select All's picture: a page with every line marked.
QPixmap SelectAllPicture()
{
    return widgets::PaintPicture(16, 16, [](QPainter& p) {
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(2, 1, 11, 13);
        p.fillRect(4, 4, 8, 8, QColor(0, 0, 128));
    });
}

// The clipboard commands' pictures are the chain window's own.
QPixmap CommandGlyph(std::uint32_t command)
{
    const tarkon::ShellCommand* c = tarkon::FindShellCommand(command);
    return c ? widgets::GlyphPicture(c->picture, 16) : QPixmap();
}

} // namespace

CTagMemoryDlg::CTagMemoryDlg(tarkon::ShellContext& context, QWidget* parent)
    : CToolBarDialog(parent), m_hex(new widgets::CHexEditCtrl(this)), m_model(context, m_hex->Model())
{
    setObjectName(QStringLiteral("TagMemoryDlg"));
    setWindowTitle(QStringLiteral("TAG Memory Editor "));
    SetModeless(false);
    m_hex->setObjectName(QStringLiteral("data"));
    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Address:"), this), 0, 1);
    form->addWidget(Buddy(this, "&Data:", m_hex), 1, 0, Qt::AlignTop);
    form->addWidget(m_hex, 1, 1, 1, 4);
    m_device = NewCombo(this, "device");
    m_device->setEditable(false);
    connect(m_device, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { m_model.device.Select(i); });
    form->addWidget(Buddy(this, "D&evice:", m_device), 2, 0);
    form->addWidget(m_device, 2, 1, 1, 2);
    m_start = NewEdit(this, "tagStart");
    m_start->setMaxLength(8);
    m_startLabel = Buddy(this, "&TAG Starting Address (in Hex):", m_start);
    m_apply = new QPushButton(QStringLiteral("Appl&y"), this);
    m_apply->setObjectName(QStringLiteral("apply"));
    m_apply->setAutoDefault(false);
    form->addWidget(m_startLabel, 3, 0, 1, 2);
    form->addWidget(m_start, 3, 2);
    form->addWidget(m_apply, 3, 3);
    form->setColumnStretch(4, 1);
    Body()->addLayout(form, 1);

    RowParts parts;
    parts.read = parts.browse = parts.import = parts.saveAs = true;
    parts.writeText = "&Write";
    m_row = MakeEditorRow(this, parts, {});
    Body()->addWidget(m_row.box);
    choose = SystemFileChooser(this);

    const std::vector<widgets::BarButton> buttons = {
        {kCut, CommandGlyph(tarkon::cmd::kCut),
         "Cut the selection and put it on the Clipboard(Ctrl+X)\nCut(Ctrl+X)"},
        {kCopy, CommandGlyph(tarkon::cmd::kCopy),
         "Copy the selection and put it on the Clipboard(Ctrl+C)\nCopy(Ctrl+C)"},
        {kPaste, CommandGlyph(tarkon::cmd::kPaste), "Insert Clipboard contents(Ctrl+V)\nPaste(Ctrl+V)"},
        {kSelectAll, SelectAllPicture(), "Select All (Ctrl+A)\n Select All (Ctrl+A)"},
    };
    const std::vector<std::uint32_t> panes = {0, widgets::prompts::kIndicatorKana};
    CreateBars(true, true, &panes, buttons);
    connect(this, &CToolBarDialog::command, this, &CTagMemoryDlg::RunCommand);

    auto run = [this](const std::function<void()>& f) {
        Waiting(f);
        Show();
    };
    connect(m_row.browse, &QPushButton::clicked, this, [this, run] {
        const std::string path = choose("Open  Data  File", "Data File (*.jed)", false);
        if (!path.empty())
            run([&] { m_model.OnBrowse(path); });
    });
    connect(m_row.read, &QPushButton::clicked, this, [run, this] { run([this] { m_model.OnRead(); }); });
    connect(m_row.import, &QPushButton::clicked, this, [this, run] {
        const std::string path =
            choose("Open  Data  File", "Data File (*.jed *.txt *.mem *.hex *.mcs *.exo *.xtek)", false);
        if (!path.empty())
            run([&] { m_model.OnImport(path); });
    });
    connect(m_row.saveAs, &QPushButton::clicked, this, [this, run] {
        const std::string path = choose("Save As  Data  File", m_model.SaveAsFilter(), true);
        if (!path.empty())
            run([&] { m_model.OnSaveAs(path); });
    });
    connect(m_apply, &QPushButton::clicked, this, [this] {
        m_model.OnApply(widgets::FromQt(m_start->text().trimmed()));
        Show();
    });
    ConnectWrite(this, m_row.write, [this] { return m_model.OnOK(); }, [this] { Show(); });
}

CTagMemoryDlg::~CTagMemoryDlg() { m_model.OnDestroy(); }

void CTagMemoryDlg::Initialise()
{
    m_model.OnInitDialog();
    Show();
}

void CTagMemoryDlg::Show()
{
    ApplyButtons(m_row, m_model.buttons);
    FillEntries(m_device, m_model.device.items, m_model.device.selected);
    for (QWidget* w : std::initializer_list<QWidget*>{m_startLabel, m_start, m_apply})
        w->setVisible(m_model.startShown);
    if (m_model.startShown && m_start->text() != widgets::ToQt(m_model.startText))
        m_start->setText(widgets::ToQt(m_model.startText));
    if (!m_model.caption.empty())
        setWindowTitle(widgets::PathToQt(m_model.caption));
    m_hex->Refresh();
    m_hex->UpdateScrollBars();
    if (m_model.m_nTagStart > 0)
        m_hex->EnsureVisible(m_model.m_nTagStart);
    UpdateCommands();
}

void CTagMemoryDlg::RunCommand(std::uint32_t id)
{
    switch (id) {
    case kCut: m_hex->Cut(); break;
    case kCopy: m_hex->Copy(); break;
    case kPaste:
        m_hex->Paste();
        m_hex->UpdateScrollBars();
        break;
    case kSelectAll: m_hex->SelectAll(); break;
    default: break;
    }
}

void CTagMemoryDlg::UpdateCommands()
{
    const bool bytes = m_hex->GetDataLength() > 0;
    if (QAction* a = CToolBarDialog::Command(kCut))
        a->setEnabled(bytes && m_hex->IsSelection());
    if (QAction* a = CToolBarDialog::Command(kCopy))
        a->setEnabled(bytes && m_hex->IsSelection());
    if (QAction* a = CToolBarDialog::Command(kPaste))
        a->setEnabled(bytes && m_hex->CanPaste());
    if (QAction* a = CToolBarDialog::Command(kSelectAll))
        a->setEnabled(bytes);
}

} // namespace dialogwindows
