/*
 * Drives the JTAG pins by hand and keeps a TAP state diagram in step with them. There are two ways
 * to a new state: a click on the diagram clocks the whole path through the cable, while a
 * hand-made rising TCK edge takes one step chosen by TMS. Both end in OnStateChange, which moves
 * the diagram and may open the shift or idle tool. The current state is held by the diagram alone.
 * Pin levels are read back from the pin image into m_pinLine, which feeds both the buttons and the
 * log, so UpdatePinDisplay has to come before AppendPinLine.
 */
#include "stepper/windows/ManualTapDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "platform/system/SettingsCheck.h"
#include "stepper/windows/RunTestIdleDialog.h"
#include "stepper/windows/SrlFunctionsDialog.h"
#include "stepper/windows/TapDiagramView.h"
#include "widgets/DescView.h"
#include "widgets/DialogParts.h"
#include "widgets/GuiCall.h"
#include "widgets/Pictures.h"
#include "widgets/QtText.h"
#include "widgets/models/WidgetHost.h"

namespace stepper {

namespace {

constexpr const char* kSection = "TAP Setting";
// The codes that SetPin passes on, one bit each. To read a pin back, PinHigh first turns its code
// into a mask for the cable in use.
constexpr unsigned char kTdi = 1, kTck = 2, kTms = 4, kQoren = 8, kTrst = 16;

// A pin's level as its button shows it: "1" or "0", and "H" or "L" for TDO.
QIcon PinIcon(char level)
{
    return widgets::PaintedIcon(20, 20, [level](QPainter& p) {
        const bool high = level == '1' || level == 'H';
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(16);
        p.setFont(font);
        p.setPen(high ? QColor(0, 128, 0) : QColor(96, 96, 96));
        p.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, QString(QLatin1Char(level)));
    });
}

// The button has no text, as its icon shows the level. The pin's name is kept as the accessible
// name, from which the constructor also makes the label above it.
QPushButton* PinButton(const char* text, const char* name)
{
    auto* b = new QPushButton;
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(QString::fromLatin1(text));
    b->setToolTip(QString::fromLatin1(text));
    b->setIconSize(QSize(20, 20));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Builds the window, restores the two check boxes and, if there is no cable yet, tries to bring
// one up before returning.
CManualTAPDlg::CManualTAPDlg(ManualTapSetup setup, QWidget* parent) : QDialog(parent), m_setup(std::move(setup))
{
    setWindowTitle(QStringLiteral("Manual TAP Operations"));
    setObjectName(QStringLiteral("ManualTapDialog"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    m_diagram = new CTapDiagramView(m_setup.firstId);
    m_diagram->setObjectName(QStringLiteral("diagram"));
    left->addWidget(m_diagram);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setAlignment(Qt::AlignCenter);
    left->addWidget(m_status);
    layout->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* done = new QPushButton(QStringLiteral("&DONE"));
    done->setObjectName(QStringLiteral("done"));
    done->setAccessibleName(QStringLiteral("DONE"));
    done->setDefault(true);
    right->addWidget(done);
    auto* pins = new QGroupBox(QStringLiteral("JTAG Signal Control"));
    auto* grid = new QGridLayout(pins);
    m_trst = PinButton("TRST", "trst");
    m_qoren = PinButton("QOREN", "qoren");
    m_tms = PinButton("TMS", "tms");
    m_tdi = PinButton("TDI", "tdi");
    m_tck = PinButton("TCK", "tck");
    // TDO comes from the board, so this button only shows a level and is connected to no slot.
    m_tdo = PinButton("TDO", "tdo");
    int column = 0;
    for (QPushButton* b : {m_trst, m_qoren, m_tms, m_tdi, m_tck, m_tdo}) {
        grid->addWidget(new QLabel(b->accessibleName()), 0, column, Qt::AlignHCenter);
        grid->addWidget(b, 1, column++, Qt::AlignHCenter);
    }
    right->addWidget(pins);
    m_toggleTck = new QCheckBox(QStringLiteral("&Toggle TCK 0-1-0 when click on TCK button "));
    m_toggleTck->setObjectName(QStringLiteral("toggleTck"));
    m_disableTools = new QCheckBox(QStringLiteral("Disable &Shift/Run Dialogs"));
    m_disableTools->setObjectName(QStringLiteral("disableTools"));
    right->addWidget(m_toggleTck);
    right->addWidget(m_disableTools);
    m_log = new widgets::CColorEdit;
    m_log->setObjectName(QStringLiteral("log"));
    m_log->setAccessibleName(QStringLiteral("Log"));
    m_log->setReadOnly(true);
    // The box shows the texts' copy: cleared, the next pin line starts it anew.
    m_log->clearText = [this] { m_texts.ClearLog(); };
    right->addWidget(m_log, 1);
    auto* cableRow = new QHBoxLayout;
    cableRow->addWidget(new QLabel(QStringLiteral("Cable Status")));
    m_led = new widgets::CLed;
    m_led->setObjectName(QStringLiteral("cableStatus"));
    m_led->setAccessibleName(QStringLiteral("Cable Status"));
    cableRow->addWidget(m_led);
    cableRow->addStretch();
    right->addLayout(cableRow);
    layout->addLayout(right);

    // Anything but "TRUE" counts as off, including a missing entry or no host.
    const auto setting = [this](const char* key) {
        return m_setup.host && m_setup.host->GetProfileString(kSection, key, "") == "TRUE";
    };
    m_toggleTck->setChecked(setting("Toggle TCK Options"));
    m_disableTools->setChecked(setting("Disabled Options"));
    const auto save = [this](const char* key, bool on) {
        if (!m_setup.host)
            return;
        // Made before the write and asked after it, so that its answer covers this write.
        const platform::SettingsCheck stored;
        m_setup.host->WriteProfileString(kSection, key, on ? "TRUE" : "FALSE");
        if (!stored.Stored())
            m_setup.host->ShowMessageBox(stored.Message() + "\r\n");
    };
    // The clicked signal is not sent by setChecked, so restoring the boxes above writes nothing
    // back.
    connect(m_toggleTck, &QCheckBox::clicked, this, [save](bool on) { save("Toggle TCK Options", on); });
    connect(m_disableTools, &QCheckBox::clicked, this, [save](bool on) { save("Disabled Options", on); });
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_diagram, &CTapDiagramView::moveAsked, this, &CManualTAPDlg::StateClicked);
    connect(m_trst, &QPushButton::clicked, this, [this] { TogglePin(kTrst); });
    connect(m_qoren, &QPushButton::clicked, this, [this] { TogglePin(kQoren); });
    connect(m_tms, &QPushButton::clicked, this, [this] { TogglePin(kTms); });
    connect(m_tdi, &QPushButton::clicked, this, [this] { TogglePin(kTdi); });
    connect(m_tck, &QPushButton::clicked, this, &CManualTAPDlg::OnTCK);

    if (Cable()) {
        m_led->SetState(16, 0, 0);
    } else {
        // The light keeps this state when there is no initCable or when it returns false.
        m_led->SetState(0, 0, 0); // red while the cable comes up
        if (m_setup.initCable && m_setup.initCable())
            m_led->SetState(16, 0, 0);
    }
    m_blink.setInterval(1000);
    connect(&m_blink, &QTimer::timeout, this, [this] { m_led->Flash(200); });
    m_blink.start();
}

CManualTAPDlg::~CManualTAPDlg() = default;

// With no known state the diagram starts at Test-Logic-Reset, while the texts are told that the
// state is not known. The texts are opened first because the status and the log box are read from
// them. The pins are shown but not logged.
void CManualTAPDlg::Open(const std::string& statement, const std::string& operation, TapState state, bool known)
{
    m_texts.Open(statement, operation, state, known);
    m_diagram->SetStart(known ? state : TapState::TestLogicReset);
    SetStatus(m_texts.Status());
    m_log->setPlainText(widgets::ToQt(m_texts.LogBox()));
    UpdatePinDisplay();
}

TapState CManualTAPDlg::State() const { return m_diagram->Current(); }

std::string CManualTAPDlg::Status() const { return widgets::FromQt(m_status->text()); }

void CManualTAPDlg::SetStatus(const std::string& text) { m_status->setText(widgets::ToQt(text)); }

// Each call makes a new driver and asks for the cable again, so a cable that has come up since is
// used. The driver's callback holds this dialog, so the driver must not outlive it.
std::unique_ptr<CTapBitDriver> CManualTAPDlg::Driver()
{
    // A shift's refusal is said on this thread, also from a shift's worker.
    return std::make_unique<CTapBitDriver>(Cable(), m_setup.padding, [this](const std::string& text) {
        widgets::CallOnGui(*this, [&] {
            if (m_setup.host)
                m_setup.host->ShowMessageBox(text);
        });
    });
}

void CManualTAPDlg::StateClicked(TapState target) { OnStateChange(target, true); }

// With driveCable the cable is clocked along the path to the target; without it the board has
// already made the step and only the diagram follows. The tool for the state reached is opened in
// both cases.
void CManualTAPDlg::OnStateChange(TapState target, bool driveCable)
{
    SetStatus("");
    const TapState current = m_diagram->Current();
    // A click on one of these states while already in it clocks nothing and moves nothing; it just
    // opens the tool again.
    const bool rests = target == TapState::RunTestIdle || target == TapState::ShiftDR || target == TapState::ShiftIR;
    if (!(rests && target == current && driveCable)) {
        if (driveCable) {
            const auto driver = Driver();
            // The path's TMS bits come one at a time, and each makes one clock with TMS at that
            // level.
            m_diagram->Diagram().ClockPath(current, target, [&](bool tms) {
                tms ? driver->ClockTMS1() : driver->ClockTMS0();
            });
        }
        m_diagram->MoveTo(target);
    }
    // Shows the pins as they are on arrival, before a modal tool opens. The second call below
    // picks up what the tool has changed.
    UpdatePinDisplay();
    // The check box holds back tools only for states reached with the TCK button; a click on a
    // state opens its tool in any case.
    const bool suppressed = m_disableTools->isChecked() && !driveCable;
    if (target == TapState::ShiftDR || target == TapState::ShiftIR)
        RunShiftTool(target, suppressed);
    else if (target == TapState::RunTestIdle)
        RunIdleTool(suppressed);
    UpdatePinDisplay();
}

// Result 0, which a cancelled dialog also gives, leaves the diagram alone. 1 stays in the current
// state, 2 goes to the Exit1 state of the same register, so Shift-DR gives Exit1-DR, and 3 goes to
// the end state the tool names. Only the diagram is moved here; nothing is clocked.
int CManualTAPDlg::RunShiftTool(TapState target, bool suppressed)
{
    if (suppressed)
        return 0;
    CSrlFunctionsDlg::Setup s;
    s.host = m_setup.host;
    // The tool gets a way to make drivers and not a finished one, so each is made for the cable
    // present at that time.
    s.driver = [this] { return Driver(); };
    s.continueOnError = m_setup.continueOnError;
    s.logText = m_setup.logText;
    s.viewLog = m_setup.viewLog;
    s.numberedLog = m_setup.numberedLog;
    CSrlFunctionsDlg tool(target, s, this);
    tool.SetPresetLine(m_texts.Operation());
    const int result = runTool(tool);
    const TapState current = m_diagram->Current();
    if (result == 1)
        m_diagram->MoveTo(current);
    else if (result == 2)
        m_diagram->MoveTo(current == TapState::ShiftDR ? TapState::Exit1DR : TapState::Exit1IR);
    else if (result == 3)
        m_diagram->MoveTo(tool.EndState());
    return result;
}

// Works like RunShiftTool, but the idle tool has no other end state, so a result of 1 keeps the
// diagram where it is.
int CManualTAPDlg::RunIdleTool(bool suppressed)
{
    if (suppressed)
        return 0;
    CRunTestIdleDlg tool(*m_setup.host, [this] { return Driver(); }, Cable() != nullptr, this);
    tool.SetPresetLine(m_texts.Operation());
    const int result = runTool(tool);
    if (result == 1)
        m_diagram->MoveTo(m_diagram->Current());
    return result;
}

// Without a cable the level goes to SetBit, so the pin buttons can be used with no hardware
// connected.
void CManualTAPDlg::SetPin(unsigned char pin, unsigned char level)
{
    if (CInterface* cable = Cable()) {
        cable->qor_setpin(pin, level);
        fnSetBufferAcess();
    } else {
        SetBit(pin, level);
    }
}

// In the open cable's layout, as the pin display reads it: with the pin
// codes as masks, a button would test another pin of a USB cable.
bool CManualTAPDlg::PinHigh(unsigned char pin) const
{
    // The level is read from the pin image on each call; the dialog keeps no copy of its own that
    // could differ from it.
    return (fnGetqorPin() & ManualTapTexts::PinMask(pin, fnGetUSBSupport())) != 0;
}

// Changes one pin and the display but adds no log line: only TCK edges are logged.
void CManualTAPDlg::TogglePin(unsigned char pin)
{
    SetPin(pin, PinHigh(pin) ? 0 : 1);
    SetStatus("");
    UpdatePinDisplay();
}

// The TAP follows the board on every rising TCK edge, with TMS as it stands.
void CManualTAPDlg::FollowEdge()
{
    // For example, from Run-Test/Idle TMS high leads to Select-DR-Scan, and TMS low stays in
    // Run-Test/Idle.
    const auto& node = m_diagram->Diagram().Node(m_diagram->Current());
    const TapState next = PinHigh(kTms) ? node.next1 : node.next0;
    // No click took place, so the state's button has to be checked from here.
    m_diagram->Button(next)->setChecked(true);
    // The board has already seen this edge; driving the cable as well would clock it a second
    // time.
    OnStateChange(next, false);
}

// With the box ticked a click makes a full pulse, otherwise a single edge. Each edge adds one log
// line: a pulse logs two lines when TCK starts low, and three when it starts high.
void CManualTAPDlg::OnTCK()
{
    const bool wasHigh = PinHigh(kTck);
    if (m_toggleTck->isChecked()) {
        SetStatus("");
        // A rising edge needs a low level before it, so a high TCK is brought down first and that
        // edge is logged too.
        if (wasHigh) {
            SetPin(kTck, 0);
            UpdatePinDisplay();
            AppendPinLine();
            SetStatus("");
        }
        SetPin(kTck, 1);
        // The diagram moves only if TCK really reads back high.
        if (PinHigh(kTck))
            FollowEdge();
        // FollowEdge may have opened a modal tool; the line is then added after it closes and
        // shows the pins as the tool left them.
        AppendPinLine();
        SetStatus("");
        SetPin(kTck, 0);
        UpdatePinDisplay();
        AppendPinLine();
        return;
    }
    SetPin(kTck, wasHigh ? 0 : 1);
    SetStatus("");
    // The TAP changes state on the rising edge, so a falling one only refreshes the display.
    if (PinHigh(kTck))
        FollowEdge();
    else
        UpdatePinDisplay();
    AppendPinLine();
}

// Reads the pins, builds the pin line and sets the six buttons from it, so the buttons and the
// next log line agree.
void CManualTAPDlg::UpdatePinDisplay()
{
    const uint32_t image = fnGetqorPin();
    const bool usb = fnGetUSBSupport();
    const bool tdo = GetTDOBit() == 1;
    m_pinLine = ManualTapTexts::PinLine(image, usb, tdo);
    // The order has to match the characters of the pin line: TRST is at index 2, after the CR-LF,
    // and TDO at index 7.
    QPushButton* buttons[] = {m_trst, m_qoren, m_tms, m_tdi, m_tck, m_tdo};
    // The pin line's characters after its CR-LF, one per button.
    for (int i = 0; i < 6; ++i) {
        const char level = m_pinLine[static_cast<std::size_t>(2 + i)];
        buttons[i]->setIcon(PinIcon(level));
        buttons[i]->setAccessibleDescription(QString(QLatin1Char(level)));
    }
}

// Logs the line as UpdatePinDisplay last built it and does not read the pins again.
void CManualTAPDlg::AppendPinLine() { AppendMessage(m_pinLine); }

void CManualTAPDlg::AppendMessage(const std::string& text)
{
    m_texts.Append(text);
    // The box is rewritten in full from the texts. That puts the cursor back at the start, so it
    // is moved to the end to keep the newest line in view.
    m_log->setPlainText(widgets::ToQt(m_texts.LogBox()));
    m_log->moveCursor(QTextCursor::End);
}

} // namespace stepper
