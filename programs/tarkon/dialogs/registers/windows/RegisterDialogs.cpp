/*
 * Provides the register dialogs: editors that read and write data files, editors that hand a
 * register back to their caller, and views that only display one. The first two kinds put the
 * shared window work in a base class, DataFileRegisterDlg or HandBackRegisterDlg, and derived
 * classes add the model and the field headings. In both, an action goes to the model and Show()
 * then redraws from it, unless the action closes the dialog. Their content appears only after
 * Initialise(). The status and MES views are filled by their constructors, while the device status
 * view needs its own Initialise().
 */
#include "programs/tarkon/dialogs/registers/windows/RegisterDialogs.h"

#include <QApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "programs/tarkon/dialogs/windows/FormParts.h"
#include "widgets/BitGridCtrl.h"
#include "widgets/DialogButtons.h"
#include "widgets/FlatPopupMenu.h"
#include "widgets/QtText.h"
#include "widgets/WindowWalk.h"

namespace dialogwindows {

namespace {

// The register grids' font: the size the editors give it.
void RegisterLook(widgets::CBitGridCtrl* grid, int tenths)
{
    grid->SetFontSize(tenths, true);
}

// Shared by both base classes. It tests the button for null as well as for being visible and
// enabled, so a form without a usable write button gets no click.
void EnterWrites(const EditorRow& row, QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && row.write && row.write->isVisible() &&
        row.write->isEnabled()) {
        row.write->click();
        event->accept();
    }
}

QHBoxLayout* DeviceLine(QWidget* parent, widgets::CMultiColumnCombo* combo)
{
    auto* line = new QHBoxLayout;
    line->addWidget(Buddy(parent, "D&evice:", combo));
    line->addWidget(combo);
    line->addStretch(1);
    return line;
}

// Close is the default button, so Enter ends the view just as a click does.
QDialogButtonBox* CloseOnly(QDialog* dialog)
{
    const widgets::OkCancel row = widgets::MakeOkCancel(dialog, QString(), QStringLiteral("&Close"));
    row.cancel->setDefault(true);
    return row.box;
}

} // namespace

// ---- the data-file register editors ----

DataFileRegisterDlg::DataFileRegisterDlg(dialogs::DataFileRegisterModel& model, const char* name, const char* caption,
                                         const std::string& gridTitle, QWidget* parent,
                                         const RegisterFormVariant& variant)
    : QDialog(parent), m_model(model), m_caption(QString::fromLatin1(caption))
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(m_caption);
    auto* layout = new QVBoxLayout(this);
    m_panel = new RegisterPanel(this, "grid", gridTitle);
    layout->addWidget(m_panel);
    m_device = DeviceCombo(this, "device", model.form.device);
    layout->addLayout(DeviceLine(this, m_device));
    RowParts parts;
    parts.read = parts.browse = parts.defaults = true;
    // Without writeMenu the list stays empty, and the write button is then the only way to save
    // from this form.
    if (variant.writeMenu)
        parts.menu = {{kOverwrite, "&Overwrite"}, {kSaveAs, "&Save As..."}};
    m_row = MakeEditorRow(this, parts, [this](int c) { Menu(c); });
    layout->addWidget(m_row.box);
    choose = SystemFileChooser(this);

    ConnectWrite(this, m_row.write, [this] { return m_model.OnOK(); }, [this] { Show(); });
    ConnectFileButtons(this, m_row, &choose,
                       {[this] { m_model.OnRead(); }, [this] { m_model.OnDefault(); },
                        [this](const std::string& path) { m_model.OnBrowse(path); }, variant.browseFilter,
                        variant.browseTitle},
                       [this] { Show(); });
    connect(m_panel->Grid(), &widgets::CBitGridCtrl::cellClicked, this, [this](int column, int row) {
        m_model.OnCellClick(column, row);
        Show();
    });
}

// Show() asks the derived class for its Fields(), so this must be called on a finished object and
// not from a constructor.
void DataFileRegisterDlg::Initialise()
{
    m_model.OnInitDialog();
    Show();
    m_panel->Grid()->setFocus();
}

void DataFileRegisterDlg::Show()
{
    ApplyButtons(m_row, m_model.form.buttons);
    ShowDevice(m_device, m_model.form.device);
    // The model's caption replaces the title while it has one. m_caption keeps the original so
    // that the title can come back once the model's is empty.
    setWindowTitle(m_model.form.caption.empty() ? m_caption : widgets::PathToQt(m_model.form.caption));
    m_panel->SetFields(Fields());
    m_panel->Refresh();
}

void DataFileRegisterDlg::Menu(int command)
{
    if (command == kOverwrite) {
        // Overwrite presses the real button, so it takes the same route as a direct click, and it
        // does nothing while the button is disabled.
        m_row.write->click();
        return;
    }
    if (command != kSaveAs)
        return;
    const std::string path = choose("Save As  Data  File", m_model.SaveAsFilter(), true);
    if (path.empty())
        return;
    // A successful save closes the dialog as accepted. After a failed one it stays open and is
    // redrawn, so the user can try again.
    if (m_model.OnSaveAs(path))
        accept();
    else
        Show();
}

// Keys other than Enter go on to QDialog, which is what lets Esc close the form.
void DataFileRegisterDlg::keyPressEvent(QKeyEvent* event)
{
    EnterWrites(m_row, event);
    if (!event->isAccepted() || (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter))
        QDialog::keyPressEvent(event);
}

CControlRegister0Dlg::CControlRegister0Dlg(tarkon::ShellContext& context, QWidget* parent,
                                           const RegisterFormVariant& variant)
    : DataFileRegisterDlg(m_model, "ControlRegister0Dlg", "Control Register 0", "Register 0", parent, variant),
      m_model(context, Panel()->Grid()->Model())
{
    RegisterLook(Panel()->Grid(), 53);
    // Each label gets its position plus one as menu id, and the two rows above the labels get 0,
    // so the two kinds cannot be confused. Taking one off the result turns the id back into an
    // index: the third label has id 3 and is returned as 2, while an id of 0 becomes -1.
    chooseFrequency = [this](const std::vector<std::string>& labels, QPoint at) {
        widgets::CFlatPopupMenu menu;
        menu.Create();
        menu.AppendItem(2, "Frequency", 0, -1);
        menu.AppendItem(1, "", 0, -1);
        for (std::size_t i = 0; i < labels.size(); ++i)
            menu.AppendItem(0, labels[i], static_cast<int>(i) + 1, -1);
        return menu.Track(at, this) - 1;
    };
    // The model's hook looks up the dialog's chooseFrequency each time it is called, so assigning
    // another chooser to the dialog takes effect at once. It also adds the mouse position, which
    // the model does not need to know.
    m_model.chooseFrequency = [this](const std::vector<std::string>& labels) {
        return chooseFrequency(labels, QCursor::pos());
    };
}

// The headings follow the layout held by the model and are fetched on each Show(), so a change of
// layout appears with the next redraw.
std::vector<dialogs::FieldSpan> CControlRegister0Dlg::Fields() const
{
    return dialogs::ControlRegister0Fields(m_model.layout);
}

CControlRegister1Dlg::CControlRegister1Dlg(tarkon::ShellContext& context, QWidget* parent)
    : DataFileRegisterDlg(m_model, "ControlRegister1Dlg", "Control Register 1", "Register 1", parent),
      m_model(context, Panel()->Grid()->Model())
{
    RegisterLook(Panel()->Grid(), 53);
}

std::vector<dialogs::FieldSpan> CControlRegister1Dlg::Fields() const { return dialogs::ControlRegister1Fields(); }

// ---- registers handed in and back ----

HandBackRegisterDlg::HandBackRegisterDlg(const char* name, const char* caption, const std::string& gridTitle,
                                         bool withDefault, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(QString::fromLatin1(caption));
    auto* layout = new QVBoxLayout(this);
    m_panel = new RegisterPanel(this, "grid", gridTitle);
    layout->addWidget(m_panel);
    RowParts parts;
    parts.defaults = withDefault;
    parts.writeText = "Program";
    m_row = MakeEditorRow(this, parts, {});
    // Ok() decides whether the dialog may close. When it returns false the form stays open and is
    // redrawn from the model.
    connect(m_row.write, &QPushButton::clicked, this, [this] {
        if (Ok())
            accept();
        else
            Show();
    });
    // The defaults button is optional, depending on withDefault, so its pointer must be tested
    // before connecting.
    if (m_row.defaults)
        connect(m_row.defaults, &QPushButton::clicked, this, [this] {
            Default();
            Show();
        });
    connect(m_panel->Grid(), &widgets::CBitGridCtrl::cellClicked, this, [this](int column, int row) {
        Click(column, row);
        Show();
    });
}

// Derived constructors use this to build their models on the grid, which the base constructor has
// already created by then.
widgets::BitGridModel& HandBackRegisterDlg::GridModel() { return m_panel->Grid()->Model(); }

void HandBackRegisterDlg::Initialise()
{
    // The device line and the button box are added here and not in the constructor, because the
    // form belongs to a model that is built after the base class. The cast holds because the
    // constructor installed a QVBoxLayout. The test on m_device keeps a second call from adding
    // the rows again.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    if (!m_device) {
        m_device = DeviceCombo(this, "device", Form().device);
        layout->addLayout(DeviceLine(this, m_device));
        layout->addWidget(m_row.box);
    }
    Init();
    Show();
    m_panel->Grid()->setFocus();
}

void HandBackRegisterDlg::Show()
{
    ApplyButtons(m_row, Form().buttons);
    // A register the engine only shows ends by Close or Esc, not by Enter:
    // it has no answer for Enter to default to.
    if (m_row.close && !Form().buttons.writeShown) {
        m_row.close->setDefault(false);
        widgets::MarkStays(this);
    }
    ShowDevice(m_device, Form().device);
    m_panel->SetFields(Fields());
    m_panel->Refresh();
}

// While the write button is not shown, Enter is swallowed, so it neither writes nor closes.
// Otherwise it may press the write button. Other keys reach QDialog, so Esc works in both cases.
void HandBackRegisterDlg::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !Form().buttons.writeShown) {
        event->accept();
        return;
    }
    EnterWrites(m_row, event);
    if (!event->isAccepted() || !enter)
        QDialog::keyPressEvent(event);
}

CISCConfigRegisterDlg::CISCConfigRegisterDlg(tarkon::ShellContext& context, QWidget* parent)
    : HandBackRegisterDlg("ISCConfigRegisterDlg", "ISC CONFIG Register", "Config Register", false, parent),
      m_model(context, GridModel())
{
    RegisterLook(Panel()->Grid(), 53);
    auto* legend = new QLabel(QStringLiteral("Target Array\nSRAM : 000\nFLASH: 100\nUFM     : 111"), this);
    legend->setObjectName(QStringLiteral("legend"));
    // The legend lands between the grid and the device line, since Initialise() appends the device
    // line and the buttons only after this constructor has run.
    static_cast<QVBoxLayout*>(layout())->addWidget(legend);
}

std::vector<dialogs::FieldSpan> CISCConfigRegisterDlg::Fields() const
{
    // Both ends of a span are included: 1 to 3 covers three cells, one for each digit of the codes
    // in the legend. Together the spans cover cells 0 to 7 without a gap, and they must be kept in
    // step with the legend.
    return {{"Reserved", 0, 0}, {"Target Array", 1, 3}, {"Reserved", 4, 7}};
}

CMfgRegisterEditDlg::CMfgRegisterEditDlg(tarkon::ShellContext& context, QWidget* parent)
    : HandBackRegisterDlg("MfgRegisterEditDlg", "Manufacturing Register", "Manufacturing", true, parent),
      m_model(context, GridModel())
{
    RegisterLook(Panel()->Grid(), 53);
}

// ---- the views ----

CStatusRegisterDlg::CStatusRegisterDlg(const std::string& value, int picture, QWidget* parent) : QDialog(parent)
{
    // There is no model or Show() behind this view. The value is put into the grid once, here, and
    // picture only selects the set of field headings.
    setObjectName(QStringLiteral("StatusRegisterDlg"));
    setWindowTitle(QStringLiteral("Status Register"));
    auto* layout = new QVBoxLayout(this);
    m_panel = new RegisterPanel(this, "grid", "Status Register");
    layout->addWidget(m_panel);
    dialogs::ShowStatusRegister(m_panel->Grid()->Model(), value);
    RegisterLook(m_panel->Grid(), 32);
    m_panel->SetFields(dialogs::StatusRegisterFields(picture));
    m_panel->Refresh();
}

CMESFusesDlg::CMESFusesDlg(const std::string& value, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MESFusesDlg"));
    setWindowTitle(QStringLiteral("MES Fuses"));
    auto* layout = new QVBoxLayout(this);
    m_panel = new RegisterPanel(this, "grid", "MES Register");
    layout->addWidget(m_panel);
    layout->addWidget(CloseOnly(this));
    widgets::BitGridModel& grid = m_panel->Grid()->Model();
    grid.m_nSmallFontStyle = 1;
    grid.m_nRegisterStyle = 4;
    // The value goes straight into the panel's own grid model, so the view keeps no other copy of
    // it.
    dialogs::ShowMesFuses(grid, value);
    RegisterLook(m_panel->Grid(), 32);
    m_panel->SetFields(dialogs::MesFields());
    m_panel->Refresh();
}

CDeviceStatusDlg::CDeviceStatusDlg(tarkon::ShellContext& context, const std::string& device, const std::string& bits,
                                   QWidget* parent)
    : QDialog(parent), m_panel(new RegisterPanel(this, "grid", "Status")), m_model(context, m_panel->Grid()->Model())
{
    setObjectName(QStringLiteral("DeviceStatusDlg"));
    setWindowTitle(QStringLiteral("Device Programming Status"));
    // The name and the bits are stored before Initialise() runs the model's OnInitDialog(), so the
    // caller has nothing else to set between the two.
    m_model.m_strDeviceName = device;
    m_model.m_strStatusBits = bits;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_panel);
    widgets::CBitGridCtrl* grid = m_panel->Grid();
    grid->Model().m_nWideStyle = 1;
    grid->Model().m_nWideExtra = 30;
    grid->SetFontName("Arial", false);
    grid->SetTextFontName("Arial", false);
    grid->SetTextFontSize(100, false);
    // The status pins' picture in the corner, for the families that have it.
    connect(grid, &widgets::CBitGridCtrl::cornerPaint, this, [this](QPainter* p, const QRect& corner) {
        // The model is asked at each paint, so the picture can depend on what Initialise() loaded.
        // Corners under 6 pixels either way are left blank. The box keeps a pixel free on each
        // side and stops growing at 24 by 16: a corner 20 wide and 12 high gives a box of 18 by
        // 10.
        if (!m_model.CornerPicture() || corner.width() < 6 || corner.height() < 6)
            return;
        const QRect pin(corner.left() + 1, corner.top() + 1, std::min(corner.width() - 2, 24),
                        std::min(corner.height() - 2, 16));
        // The painter belongs to the grid's own paint run, so its pen and brush must be put back
        // for whatever the grid draws next.
        p->save();
        p->setPen(Qt::black);
        p->setBrush(QColor(0, 160, 0));
        p->drawRect(pin);
        p->drawLine(pin.left() + 4, pin.bottom(), pin.left() + 4, pin.bottom() - 4);
        p->drawLine(pin.right() - 4, pin.bottom(), pin.right() - 4, pin.bottom() - 4);
        p->restore();
    });
}

// Returns what OnInitDialog() reported; the widening below happens either way. It has to come
// after that call, since it measures the column titles the model then holds.
bool CDeviceStatusDlg::Initialise()
{
    const bool filled = m_model.OnInitDialog();
    m_panel->Refresh();
    // Each pin's name whole in its column.
    widgets::BitGridModel& grid = m_panel->Grid()->Model();
    QFont font(QStringLiteral("Arial"));
    // The grid keeps font sizes in tenths of a point, so 100 becomes 10.0 here. Family, size and
    // weight should agree with what the grid draws, or the measured widths will not fit the
    // titles.
    font.setPointSizeF(grid.ColumnTitleFont().size / 10.0);
    font.setBold(true);
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const std::string& title : grid.ColumnTitles())
        widest = std::max(widest, metrics.horizontalAdvance(widgets::ToQt(title)));
    // A column is CellSize() plus m_nWideExtra wide, and a title needs its own width plus 8
    // pixels. With a cell size of 20 and an extra of 30, a title of 60 needs 68, so the extra
    // becomes 48; a title of 42 needs exactly 50 and changes nothing. Columns are only ever
    // widened here, and the second Refresh() is needed because the first used the old width.
    if (widest + 8 > grid.CellSize() + grid.m_nWideExtra) {
        grid.m_nWideExtra = widest + 8 - grid.CellSize();
        m_panel->Refresh();
    }
    return filled;
}

} // namespace dialogwindows
