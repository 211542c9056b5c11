/*
 * Builds the cable setup dialog and the list from which one of several detected cables is picked.
 * The choices live in the CableSetupModel: a click goes through Apply, which changes the model and
 * then lets Refresh copy the model back to the widgets. OK and Auto Detect run on the DialogWorker
 * because they may take long, and while one of them is at work Working() makes the dialog refuse
 * clicks and closing. The constructor creates and connects the widgets, but the boxes are filled
 * by Start, which exec calls before the window is shown.
 */
#include "cable/windows/CableSetupDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

#include "cable/CableSetupHost.h"
#include "cable/windows/CableWindowParts.h"
#include "cable/windows/SignalTestDialog.h"
#include "widgets/Combos.h"
#include "widgets/Controls.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogWorker.h"
#include "widgets/QtText.h"

using cablelink::CableSetupModel;
using widgets::FromQt;
using widgets::ToQt;

namespace {

// The rows of the detected cable list: 18 pixels high, each cell framed by
// grid lines at its right and bottom.
class GridRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int RowHeight = 18;
    // The base class paints first, so that the lines lie on top of the cell's background and
    // selection. The right and bottom edges are enough, since the neighbours draw the other two.
    // The painter is shared by the cells, so its pen is put back.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(p, option, index);
        p->save();
        p->setPen(option.palette.color(QPalette::Mid));
        const QRect r = option.rect;
        p->drawLine(r.bottomLeft(), r.bottomRight());
        p->drawLine(r.topRight(), r.bottomRight());
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), RowHeight};
    }
};

QLabel* Note(QWidget* parent, const QStringList& lines)
{
    auto* label = new QLabel(lines.join(QLatin1Char('\n')), parent);
    // The notes are broken by hand. Wrapping would break the lines a second time at another place.
    label->setWordWrap(false);
    return label;
}

// The USB help link: a guide that is not installed is said, where a click
// would otherwise open nothing without a word.
class GuideLink : public widgets::CHyperLink {
public:
    GuideLink(cablelink::CableSetupHost& host, std::string guide, QWidget* parent)
        : widgets::CHyperLink(parent), m_host(host), m_guide(std::move(guide))
    {
        // The text has been moved out of the parameter by now, so the member is used.
        SetURL(m_guide);
    }

protected:
    void OpenURL() override
    {
        // With the error code the check does not throw. A path that cannot be examined counts as a
        // missing guide and gets the message.
        std::error_code error;
        if (!std::filesystem::is_regular_file(m_guide, error)) {
            m_host.Box("The guide " + m_guide + " cannot be found.\r\n");
            return;
        }
        widgets::CHyperLink::OpenURL();
    }

private:
    // Borrowed, not owned: the host must outlive the link.
    cablelink::CableSetupHost& m_host;
    std::string m_guide;
};

} // namespace

// The model exists before Build, which reads its variant to decide which widgets to make. It is
// not initialised here, so a caller may still add options or set a preset before Start.
CCableSetupDlg::CCableSetupDlg(cablelink::CableSetupHost& host, cablelink::CableSetupVariant variant, QWidget* parent)
    : QDialog(parent), m_host(host), m_model(host, variant)
{
    setObjectName(QStringLiteral("CableSetupDlg"));
    setWindowTitle(QStringLiteral("Cable and I/O Port Setup"));
    Build();
}

CCableSetupDlg::~CCableSetupDlg()
{
    // A running job works on m_model through this dialog, so it has to end before the model is
    // told and goes away.
    if (m_worker)
        m_worker->Wait();
    m_model.Destroyed();
}

// There is no worker until AddButtons has made one, near the end of Build; up to then nothing
// counts as running.
bool CCableSetupDlg::Working() const
{
    return m_worker && m_worker->Busy();
}

// Creates the widgets the two forms share and leaves placing them to BuildForm or
// BuildStepperForm. Connect comes last because it reaches into m_pins and m_levels, whose entries
// must all be set by then. A new pin or level needs a pinBox or levelRadio call here, as Connect
// and Refresh use the pointers without a check.
void CCableSetupDlg::Build()
{
    const cablelink::CableSetupVariant& v = m_model.Variant();
    m_cable = new widgets::CMultiColumnCombo(this);
    m_cable->setObjectName(QStringLiteral("cableType"));
    // A typed type is completed to the first it begins, and a key that
    // begins none is refused; a stored type the list does not offer is
    // still shown as it was stored. The CPU cable and the serial cable are
    // not in the list but are taken typed.
    std::vector<std::string> unlisted;
    if (v.cpuParallel)
        unlisted.push_back(cablelink::kTypeCpuParallel);
    if (!v.stepper)
        unlisted.push_back(cablelink::kTypeNarvSerial);
    m_cable->SetUnlistedTexts(std::move(unlisted));
    m_portSetting = new QRadioButton(QStringLiteral("Port &Setting:"), this);
    m_portSetting->setObjectName(QStringLiteral("portSetting"));
    m_port = new widgets::CMultiColumnCombo(this);
    m_port->setObjectName(QStringLiteral("port"));
    m_port->setAccessibleName(QStringLiteral("Port Setting"));
    m_customPort = new QRadioButton(QStringLiteral("Custo&m Port:"), this);
    m_customPort->setObjectName(QStringLiteral("customPort"));
    m_customAddress = new QLineEdit(this);
    m_customAddress->setObjectName(QStringLiteral("customAddress"));
    m_customAddress->setAccessibleName(QStringLiteral("Custom Port"));
    m_customAddress->setMaxLength(10);
    auto* group = new QButtonGroup(this);
    group->addButton(m_portSetting);
    group->addButton(m_customPort);
    m_autoDetect = new QPushButton(v.stepper ? QStringLiteral("&Auto-Detect") : QStringLiteral("&Auto Detect"), this);
    m_autoDetect->setObjectName(QStringLiteral("autoDetect"));
    m_debugMode = new QPushButton(QStringLiteral("&Debug Mode"), this);
    m_debugMode->setObjectName(QStringLiteral("debugMode"));
    const auto pinBox = [this](CableSetupModel::Pin pin, const QString& text, const char* name) {
        auto* box = new QCheckBox(text, this);
        box->setObjectName(QString::fromLatin1(name));
        m_pins[pin] = box;
        return box;
    };
    const auto levelRadio = [this](CableSetupModel::Level level, const QString& text, const char* name) {
        auto* radio = new QRadioButton(text, this);
        radio->setObjectName(QString::fromLatin1(name));
        // The model decides which level is set. Qt would otherwise switch off the siblings by
        // itself and would refuse to uncheck the last one, so Refresh could not show a pair with
        // neither High nor Low set.
        radio->setAutoExclusive(false);
        m_levels[level] = radio;
        return radio;
    };
    pinBox(CableSetupModel::kTrst, QStringLiteral("&TRST/Reset Pin Connected"), "trst");
    levelRadio(CableSetupModel::kTrstHigh, QStringLiteral("Set &High"), "trstHigh");
    levelRadio(CableSetupModel::kTrstLow, QStringLiteral("Set &Low"), "trstLow");
    pinBox(CableSetupModel::kQoren, QStringLiteral("&qorEN/BSCAN Pin Connected"), "qoren");
    levelRadio(CableSetupModel::kQorenHigh, QStringLiteral("Set H&igh"), "qorenHigh");
    levelRadio(CableSetupModel::kQorenLow, QStringLiteral("Set Lo&w"), "qorenLow");
    pinBox(CableSetupModel::kProg, v.stepper ? QStringLiteral("P&ROG Pin Connected") : QStringLiteral("&PROGRAMN Pin Connected"),
           "prog");
    pinBox(CableSetupModel::kDone, QStringLiteral("DO&NE Pin Connected"), "done");
    pinBox(CableSetupModel::kInit, QStringLiteral("INITN Pin Conn&ected"), "init");
    if (v.keyPort) {
        m_keyPort = new QCheckBox(QStringLiteral("&Key Attached to Parallel Port"), this);
        m_keyPort->setObjectName(QStringLiteral("keyPort"));
        connect(m_keyPort, &QCheckBox::clicked, this, [this] { Apply([this] { m_model.KeyPortClicked(); }); });
    }
    // Empty for now. Both forms place this layout, and AddOption fills it later, so added options
    // appear in the middle of the form and not below the buttons.
    m_options = new QVBoxLayout;
    m_options->setContentsMargins(0, 0, 0, 0);
    if (v.stepper)
        BuildStepperForm();
    else
        BuildForm();
    // The stepper form gives none of these widgets a place. A variant with that form has to switch
    // the flags off, or they would show unplaced in the corner of the dialog.
    m_customPort->setVisible(v.customPort);
    m_customAddress->setVisible(v.customPort);
    m_debugMode->setVisible(v.debugMode);
    m_pins[CableSetupModel::kInit]->setVisible(v.initPin);
    Connect();
}

void CCableSetupDlg::BuildForm()
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    auto* cableLabel = new QLabel(QStringLiteral("Cable T&ype:"), this);
    cableLabel->setBuddy(m_cable);
    top->addWidget(cableLabel, 0, 0);
    top->addWidget(m_cable, 0, 1, 1, 3);
    top->addWidget(m_portSetting, 1, 0);
    top->addWidget(m_port, 1, 1, 1, 3);
    top->addWidget(m_customPort, 2, 0);
    top->addWidget(new QLabel(QStringLiteral("0x"), this), 2, 1);
    top->addWidget(m_customAddress, 2, 2, 1, 2);
    layout->addLayout(top);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_autoDetect);
    buttons->addWidget(m_debugMode);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(Note(this, {QStringLiteral("NOTE: Auto Detect only works with the Brenvok"),
                                  QStringLiteral(" parallel port and USB cables.")}));

    auto* trst = new QGroupBox(this);
    auto* trstLayout = new QHBoxLayout(trst);
    // Adding the widgets to the group's layout moves them from the dialog to the group box as
    // children. The pointers in m_pins and m_levels stay good.
    trstLayout->addWidget(m_pins[CableSetupModel::kTrst]);
    trstLayout->addWidget(m_levels[CableSetupModel::kTrstHigh]);
    trstLayout->addWidget(m_levels[CableSetupModel::kTrstLow]);
    layout->addWidget(trst);
    auto* qoren = new QGroupBox(this);
    auto* qorenLayout = new QHBoxLayout(qoren);
    qorenLayout->addWidget(m_pins[CableSetupModel::kQoren]);
    qorenLayout->addWidget(m_levels[CableSetupModel::kQorenHigh]);
    qorenLayout->addWidget(m_levels[CableSetupModel::kQorenLow]);
    layout->addWidget(qoren);
    auto* side = new QHBoxLayout;
    side->addWidget(m_pins[CableSetupModel::kProg]);
    side->addWidget(m_pins[CableSetupModel::kDone]);
    side->addWidget(m_pins[CableSetupModel::kInit]);
    layout->addLayout(side);
    // The box exists only in variants with a key port.
    if (m_keyPort)
        layout->addWidget(m_keyPort);
    layout->addLayout(m_options);
    layout->addWidget(Note(this, {QStringLiteral("NOTE: Connecting the board's TRST pin to the cable's TRST pin is"),
                                  QStringLiteral("not recommended. Instead, connect the board's TRST to Vcc."),
                                  QStringLiteral("The parallel port on some PCs may not be able to hold a high during"),
                                  QStringLiteral("the programming, and may have glitches, interrupting programming.")}));
    layout->addWidget(
        Note(this, {QStringLiteral("NOTE: The order of the USB Port Address (ezUSB-0, ezUSB-1...ezUSB-N)"),
                    QStringLiteral("might change when the system is rebooted or when the USB cable is"),
                    QStringLiteral("repetitively connected and disconnected.")}));
    layout->addWidget(
        Note(this, {QStringLiteral("NOTE: If Tarkon does not recognize the USB cable even after installing the"),
                    QStringLiteral("BVK USB Port Drivers and rebooting, click here")}));
    // The link checks for the file when it is clicked, so a guide installed while the dialog is
    // open is found.
    m_usbHelp = new GuideLink(
        m_host, m_host.ProgramDirectory() + "/documents/application notes/Troubleshooting USB Driver Installation.pdf",
        this);
    m_usbHelp->setObjectName(QStringLiteral("usbHelp"));
    m_usbHelp->SetText("Troubleshooting the USB Driver Installation Guide.");
    m_usbHelp->SetTextColor(QColor(0, 0, 255));
    m_usbHelp->SetHoverColor(QColor(255, 0, 0));
    layout->addWidget(m_usbHelp);
    AddButtons(*layout);
}

// The steppers' form: the two boxes beside their labels, Auto-Detect with
// its note, the key box, then the TRST group (with DONE) and the qorEN
// group (with PROG) side by side.
void CCableSetupDlg::BuildStepperForm()
{
    // This form has a plain label in place of the radio button. The button is hidden, not left
    // out, so that Connect and Refresh need no special case for it.
    m_portSetting->setVisible(false);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    auto* cableLabel = new QLabel(QStringLiteral("Cable T&ype:"), this);
    cableLabel->setBuddy(m_cable);
    auto* portLabel = new QLabel(QStringLiteral("&Port Setting:"), this);
    portLabel->setBuddy(m_port);
    top->addWidget(cableLabel, 0, 0);
    top->addWidget(m_cable, 0, 1);
    top->addWidget(m_autoDetect, 0, 2);
    top->addWidget(portLabel, 1, 0);
    top->addWidget(m_port, 1, 1);
    top->setColumnStretch(1, 1);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("Note: Use Auto-Detect for Brenvok Download Cable Only "), this));
    layout->addWidget(m_keyPort);
    layout->addLayout(m_options);

    // Puts a column of widgets into a group box of its own. The stretch at the end keeps the
    // columns aligned at the top when one is shorter.
    const auto frame = [this](std::initializer_list<QWidget*> column) {
        auto* box = new QGroupBox(this);
        auto* inner = new QVBoxLayout(box);
        for (QWidget* w : column)
            inner->addWidget(w);
        inner->addStretch(1);
        return box;
    };
    auto* groups = new QHBoxLayout;
    groups->addWidget(frame({m_pins[CableSetupModel::kTrst], m_levels[CableSetupModel::kTrstHigh],
                             m_levels[CableSetupModel::kTrstLow], m_pins[CableSetupModel::kDone]}));
    groups->addWidget(frame({m_pins[CableSetupModel::kQoren], m_levels[CableSetupModel::kQorenHigh],
                             m_levels[CableSetupModel::kQorenLow], m_pins[CableSetupModel::kProg]}));
    layout->addLayout(groups);
    layout->addStretch(1);
    AddButtons(*layout);
}

// Adds a check box whose handler is called at each change and again for the final state when OK
// succeeds. A box ticked once and then confirmed calls it with true twice, so the handler must
// bear repeated values. A box left alone is still reported, as false.
void CCableSetupDlg::AddOption(const QString& text, const char* name, std::function<void(bool)> toggled)
{
    auto* box = new QCheckBox(text, this);
    box->setObjectName(QString::fromLatin1(name));
    m_options->addWidget(box);
    // The connection takes its own copy of the handler. This has to come before the next line,
    // which moves the original away.
    connect(box, &QCheckBox::toggled, this, [toggled](bool on) { toggled(on); });
    m_extra.push_back({box, std::move(toggled)});
}

void CCableSetupDlg::AddButtons(QVBoxLayout& layout)
{
    widgets::OkCancel row = widgets::MakeOkCancel(this, QStringLiteral("&OK"), QStringLiteral("&Cancel"), false);
    m_ok = row.ok;
    layout.addWidget(row.box);
    connect(row.box, &QDialogButtonBox::accepted, this, &CCableSetupDlg::OnOk);
    connect(row.box, &QDialogButtonBox::rejected, this, &CCableSetupDlg::reject);
    // Both forms end here, so the worker is there before a button can be pressed. It is a child of
    // the dialog and is deleted with it.
    m_worker = new widgets::DialogWorker(this);
}

// The clicked and activated signals come from the user alone, so Refresh can set boxes and lists
// without setting off Apply again. The text signals also come when the program changes the text;
// for those Refresh blocks the widgets.
void CCableSetupDlg::Connect()
{
    connect(m_cable, QOverload<int>::of(&QComboBox::activated), this,
            [this](int i) { Apply([this, i] { m_model.CableTypeChosen(i); }); });
    // Typed text goes straight to the model without a Refresh, which would rewrite the box under
    // the user's hands.
    connect(m_cable, &QComboBox::editTextChanged, this,
            [this](const QString& t) { m_model.SetCableText(FromQt(t)); });
    // A type typed in full (completed) counts once the box is left, as one
    // picked from the list does.
    m_cable->installEventFilter(this);
    connect(m_port, QOverload<int>::of(&QComboBox::activated), this,
            [this](int i) { Apply([this, i] { m_model.PortChosen(i); }); });
    connect(m_port, &QComboBox::editTextChanged, this, [this](const QString& t) { m_model.SetPortText(FromQt(t)); });
    connect(m_portSetting, &QRadioButton::clicked, this, [this] { Apply([this] { m_model.PortSettingClicked(); }); });
    connect(m_customPort, &QRadioButton::clicked, this, [this] { Apply([this] { m_model.CustomPortClicked(); }); });
    connect(m_customAddress, &QLineEdit::textChanged, this, &CCableSetupDlg::OnCustomAddress);
    // The new state is written to the model first, because TrstClicked takes no argument and finds
    // it there. The same holds for the qorEN pin below.
    connect(m_pins[CableSetupModel::kTrst], &QCheckBox::clicked, this, [this](bool on) {
        Apply([this, on] {
            m_model.pins[CableSetupModel::kTrst].checked = on;
            m_model.TrstClicked();
        });
    });
    connect(m_pins[CableSetupModel::kQoren], &QCheckBox::clicked, this, [this](bool on) {
        Apply([this, on] {
            m_model.pins[CableSetupModel::kQoren].checked = on;
            m_model.QorenClicked();
        });
    });
    // These three pass no state on. The click is just reported, and the Refresh in Apply sets the
    // box to what the model then holds, whatever Qt had toggled it to.
    connect(m_pins[CableSetupModel::kProg], &QCheckBox::clicked, this, [this] { Apply([this] { m_model.ProgClicked(); }); });
    connect(m_pins[CableSetupModel::kDone], &QCheckBox::clicked, this, [this] { Apply([this] { m_model.DoneClicked(); }); });
    connect(m_pins[CableSetupModel::kInit], &QCheckBox::clicked, this, [this] { Apply([this] { m_model.InitClicked(); }); });
    // The level is captured by value, so each button keeps its own number after the loop has moved
    // on.
    for (int l = 0; l < CableSetupModel::kLevelCount; ++l)
        connect(m_levels[l], &QRadioButton::clicked, this,
                [this, l] { Apply([this, l] { m_model.LevelClicked(static_cast<CableSetupModel::Level>(l)); }); });
    connect(m_autoDetect, &QPushButton::clicked, this, &CCableSetupDlg::OnAutoDetect);
    connect(m_debugMode, &QPushButton::clicked, this, &CCableSetupDlg::OnDebugMode);
}

bool CCableSetupDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Its own list dropping down, or another window taking the keyboard,
    // does not leave the box.
    if (watched == m_cable && event->type() == QEvent::FocusOut) {
        // Leaving with Tab or by a click elsewhere in the dialog counts as done typing and calls
        // CableTextLeft. The cast holds because a FocusOut event is delivered as a QFocusEvent.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            Apply([this] { m_model.CableTextLeft(); });
    }
    // The event is passed on in any case, since the box itself must also learn that it lost the
    // focus.
    return QDialog::eventFilter(watched, event);
}

void CCableSetupDlg::Start()
{
    // A second call must not run Init again, as that would put the preset back over what the user
    // has chosen since.
    if (m_initialised)
        return;
    m_model.Init(m_preset);
    m_initialised = true;
    Refresh();
}

int CCableSetupDlg::exec()
{
    // Comes before the window is shown, so it opens with its boxes already filled.
    Start();
    return QDialog::exec();
}

// The way for a click to change the model. While a job runs the change is dropped, because the job
// uses the same model on another thread. A box that Qt has toggled in the meantime is set right by
// the Refresh at the end of the job.
void CCableSetupDlg::Apply(const std::function<void()>& change)
{
    if (Working())
        return;
    change();
    Refresh();
}

void CCableSetupDlg::Refresh()
{
    // Without the blockers, filling the boxes would send their text signals and write half-updated
    // texts back into the model.
    const QSignalBlocker b1(m_cable), b2(m_port), b3(m_customAddress);
    cablewindows::ShowChoiceBox(*m_cable, m_model.cableBox);
    cablewindows::ShowChoiceBox(*m_port, m_model.portBox);
    m_port->setEnabled(m_model.portBox.enabled);
    // The two buttons form an exclusive group, in which Qt ignores the unchecking of the checked
    // one. When the model goes from port setting to custom port, this line has no effect and the
    // next moves the mark.
    m_portSetting->setChecked(m_model.portSetting.checked);
    m_customPort->setChecked(m_model.customPort.checked);
    m_customPort->setEnabled(m_model.customPort.enabled);
    // Setting a text moves the cursor to its end, so a text that is already right is left alone.
    if (m_customAddress->text() != ToQt(m_model.customAddress))
        m_customAddress->setText(ToQt(m_model.customAddress));
    m_customAddress->setEnabled(m_model.customAddressEnabled);
    m_autoDetect->setEnabled(m_model.autoDetectEnabled);
    for (int p = 0; p < CableSetupModel::kPinCount; ++p) {
        m_pins[p]->setChecked(m_model.pins[p].checked);
        m_pins[p]->setEnabled(m_model.pins[p].enabled);
    }
    for (int l = 0; l < CableSetupModel::kLevelCount; ++l) {
        m_levels[l]->setChecked(m_model.levels[l].checked);
        m_levels[l]->setEnabled(m_model.levels[l].enabled);
    }
    if (m_keyPort)
        m_keyPort->setChecked(m_model.keyPort.checked);
}

// The model answers with the text it accepts. If that differs from what was typed, the field is
// corrected at once.
void CCableSetupDlg::OnCustomAddress(const QString& text)
{
    const QString kept = ToQt(m_model.CustomAddressTyped(FromQt(text)));
    if (kept != text) {
        // Without this, setText would send textChanged and enter this function again.
        const QSignalBlocker quiet(m_customAddress);
        m_customAddress->setText(kept);
        m_customAddress->setCursorPosition(static_cast<int>(kept.size()));
    }
}

void CCableSetupDlg::OnOk()
{
    // OnOk returns while the job is still running, so the result cannot be a local variable. The
    // job and the function that follows it hold it together.
    auto ending = std::make_shared<CableSetupModel::Ending>(CableSetupModel::Ending::kStayOpen);
    m_worker->Run([this, ending] { *ending = m_model.Ok(); },
                  [this, ending] {
                      // The model may have changed even when the dialog stays open, so the widgets
                      // are brought up to date before the result is looked at.
                      Refresh();
                      if (*ending != CableSetupModel::Ending::kOk)
                          return;
                      // Options are handed over after the model's Ok has succeeded and before
                      // accept, so a caller finds them applied when exec returns.
                      for (const ExtraOption& option : m_extra)
                          option.toggled(option.box->isChecked());
                      accept();
                  });
}

void CCableSetupDlg::OnAutoDetect()
{
    // Several finds are offered in the list dialog, asked on the GUI thread.
    const CableSetupModel::Chooser choose = [this](const std::vector<CCableDetected>& cables, std::string& type,
                                                    std::string& port) {
        // Stays false when the list is closed without a choice; type and port are then left as
        // they came.
        bool chosen = false;
        // Windows may be used on the GUI thread only, while the chooser is called from the worker.
        // The blocking connection holds the worker until the list is closed, which also keeps the
        // locals captured by reference alive. Called on the GUI thread itself, it would wait for
        // itself for ever, so the chooser belongs to the job alone.
        QMetaObject::invokeMethod(
            this,
            [&] {
                CCableDetectedListDlg list(this);
                list.SetCableList(cables);
                if (list.exec() == QDialog::Accepted) {
                    type = list.m_strCableType;
                    port = list.m_strPortSetting;
                    chosen = true;
                }
            },
            Qt::BlockingQueuedConnection);
        return chosen;
    };
    // The job gets a copy of the chooser, because the local one is gone once this function
    // returns.
    m_worker->Run([this, choose] { m_model.AutoDetect(choose); }, [this] { Refresh(); });
}

void CCableSetupDlg::OnDebugMode()
{
    if (Working())
        return;
    // The test window gets the cable as the box shows it now and the pin connections as the model
    // holds them.
    CCableSignalTestDlg tests(m_host, FromQt(m_cable->currentText()), m_model.m_bPROGConnected != 0,
                              m_model.m_bDONEConnected != 0, m_model.m_bINITConnected != 0, nullptr);
    tests.exec();
}

// Cancel and the Escape key arrive here. While a job runs they do nothing, so the dialog cannot
// end under it.
void CCableSetupDlg::reject()
{
    if (Working())
        return;
    m_model.Cancel(false);
    QDialog::reject();
}

// The window's close button tells the model so by passing true, where Cancel passes false.
void CCableSetupDlg::closeEvent(QCloseEvent* event)
{
    if (Working()) {
        // An ignored close event leaves the window open.
        event->ignore();
        return;
    }
    m_model.Cancel(true);
    // The base class is called directly. The dialog's own reject would tell the model a second
    // time.
    QDialog::reject();
    event->accept();
}

CCableDetectedListDlg::CCableDetectedListDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CableDetectedListDlg"));
    setWindowTitle(QStringLiteral("BVK qorDOWNLOAD cable detected list"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Below is the list of all supported cables detected.\nPlease click "
                                                "to select the cable you want to use."),
                                 this));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("cables"));
    m_list->setAccessibleName(QStringLiteral("Detected cables"));
    m_list->setHeaderLabels({QStringLiteral("#"), QStringLiteral("Cable Type"), QStringLiteral("Port Setting"),
                             QStringLiteral("Descriptions")});
    m_list->setRootIsDecorated(false);
    // Several rows can be selected at once; Choose leaves it to ChosenCableRow to make one of
    // them.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setAllColumnsShowFocus(true);
    m_list->header()->setSectionsClickable(false);
    // A view does not own its delegate. As a child of the list it is deleted with the list.
    m_list->setItemDelegate(new GridRows(m_list));
    // The columns take 30 + 80 + 80 + 300 = 490 pixels, which fit the minimum width of 500. Cable
    // type and port must stay in columns 1 and 2, where Choose reads them.
    const int widths[] = {30, 80, 80, 300};
    for (int c = 0; c < 4; ++c)
        m_list->setColumnWidth(c, widths[c]);
    m_list->setMinimumWidth(500);
    layout->addWidget(m_list, 1);
    layout->addWidget(new QLabel(
        QStringLiteral("Cable Type Descriptions:\nBRENVOK : BVK Parallel Port qorDOWNLOAD Cable\nUSB        : BVK USB "
                       "qorDOWNLOAD Cable.\nUSB2      : Boards with the FTDI USB Host chip.\n\nPort Type "
                       "Descriptions:\n0x0378 / 0x0278 / 0x03BC : Parallel Port Addresses\nezUSB-0 : First BVK USB "
                       "qorDOWNLOAD Cable\nezUSB-1 : Second BVK USB qorDOWNLOAD Cable...etc...\nFTUSB-0 : First Board "
                       "with the FTDI USB Host chip\nFTUSB-1 : Second Board with the FTDI USB Host chip...etc..."),
        this));
    widgets::OkCancel row = widgets::MakeOkCancel(this, QStringLiteral("OK"), QStringLiteral("&Close"), false);
    layout->addWidget(row.box);
    connect(row.box, &QDialogButtonBox::accepted, this, &CCableDetectedListDlg::Choose);
    connect(row.box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { Choose(); });
}

// Just stores the cables. The rows are made from them in exec, so this has to be called first.
bool CCableDetectedListDlg::SetCableList(std::vector<CCableDetected> cables)
{
    m_cableList = std::move(cables);
    return true;
}

int CCableDetectedListDlg::exec()
{
    // The rows are built anew at each exec, so showing the dialog again does not list the cables
    // twice.
    m_list->clear();
    for (const cablelink::DetectedCableRow& row : cablelink::DetectedCableRows(m_cableList))
        new QTreeWidgetItem(m_list, {ToQt(row.number), ToQt(row.cableType), ToQt(row.portSetting),
                                     ToQt(row.description)});
    // No row is selected in advance, as the user is meant to pick one.
    m_list->clearSelection();
    m_list->setCurrentItem(nullptr);
    m_list->setFocus();
    return QDialog::exec();
}

// Both OK and a double click end here. The dialog closes if a row results; otherwise it stays open
// with the selection cleared.
void CCableDetectedListDlg::Choose()
{
    std::vector<bool> selected;
    // -1 stands for no current row. The current row can differ from the selected ones, so both are
    // passed on: with the second of three rows selected, the list is {false, true, false}.
    const int focused = m_list->currentItem() ? m_list->indexOfTopLevelItem(m_list->currentItem()) : -1;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        selected.push_back(m_list->topLevelItem(i)->isSelected());
    const int chosen = cablelink::ChosenCableRow(selected, focused);
    m_list->clearSelection();
    if (chosen < 0)
        return;
    // Both texts are set before accept, because the caller reads them from the dialog as soon as
    // exec returns Accepted.
    m_strCableType = FromQt(m_list->topLevelItem(chosen)->text(1));
    m_strPortSetting = FromQt(m_list->topLevelItem(chosen)->text(2));
    accept();
}
