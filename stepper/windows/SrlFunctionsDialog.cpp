/*
 * Shifts bits by hand through one JTAG register and shows what TDO returned. Start() fills the
 * buffer with ones, SetPresetLine may replace them, and the first showEvent applies the stored
 * settings. Execute takes the bits from the base class's buffer, runs the shift off the GUI
 * thread, then updates the read-back, the log and the exit state; unless the mode is "No Exit", it
 * also closes the dialog. Buffer and read-back share one display form, hex or binary, so ToHex and
 * ToBinary convert both together. The exit mode doubles as the dialog's result.
 */
#include "stepper/windows/SrlFunctionsDialog.h"

#include <algorithm>
#include <climits>

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "platform/system/SettingsCheck.h"
#include "stepper/ManualTapTools.h"
#include "stepper/TextConversion.h"
#include "stepper/windows/OffGuiWork.h"
#include "widgets/DialogButtons.h"
#include "widgets/QtText.h"
#include "widgets/models/WidgetHost.h"

namespace stepper {

namespace {

constexpr const char* kSection = "TAP SRL Setting";
// Limit for a count typed by hand; a preset may set a longer buffer.
constexpr int kMaxResize = 10000;
// The numbered records of one program run, across the dialog's openings.
int g_logEntries = 0;

std::string Trimmed(const std::string& s)
{
    // Strips blanks alone, no tabs or line ends. Text of nothing but blanks gives an empty string,
    // which also keeps the substr below from starting at npos.
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return std::string();
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

} // namespace

CSrlFunctionsDlg::CSrlFunctionsDlg(TapState registerMode, Setup setup, QWidget* parent)
    : CBitBufferDialog(parent), m_register(registerMode), m_mode(registerMode), m_setup(std::move(setup))
{
    setObjectName(QStringLiteral("SrlFunctionsDialog"));
    setWindowTitle(registerMode == TapState::ShiftIR   ? QStringLiteral("Instruction Register Shift Operations")
                   : registerMode == TapState::ShiftDR ? QStringLiteral("Data Register Shift Operations")
                                                       : QStringLiteral("SRL Shift Operations"));
    SetBufferCaption(QStringLiteral("Buffer"));
    QGridLayout* grid = Extra();
    auto* bitsLabel = new QLabel(QStringLiteral("&Number Of Bits :"));
    m_bits = new QLineEdit;
    m_bits->setObjectName(QStringLiteral("bits"));
    m_bits->setAccessibleName(QStringLiteral("Number Of Bits :"));
    // Lets digits or an empty field through; Resize and Execute deal with empty and oversized
    // numbers.
    m_bits->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_bits));
    bitsLabel->setBuddy(m_bits);
    grid->addWidget(bitsLabel, 0, 0);
    grid->addWidget(m_bits, 0, 1);
    // What TDO gave, over the bits that went to TDI.
    m_readWindow = AddRowAboveBuffer(QStringLiteral("Device Read Value:"), QStringLiteral("TDO ->"),
                                     QStringLiteral("readBack"));

    auto* exits = new QGroupBox(QStringLiteral("Exit Options"));
    auto* e = new QHBoxLayout(exits);
    m_ends = new QRadioButton(QStringLiteral("En&ds state"));
    m_ends->setObjectName(QStringLiteral("endsState"));
    m_exits = new QRadioButton(QStringLiteral("E&xits state"));
    m_exits->setObjectName(QStringLiteral("exitsState"));
    m_noExit = new QRadioButton(QStringLiteral("N&o Exit"));
    m_noExit->setObjectName(QStringLiteral("noExit"));
    e->addWidget(m_ends);
    e->addWidget(m_exits);
    e->addWidget(m_noExit);
    grid->addWidget(exits, 1, 0, 1, 3);
    m_writeLog = new QCheckBox(QStringLiteral("&Write to Log File"));
    m_writeLog->setObjectName(QStringLiteral("writeLog"));
    grid->addWidget(m_writeLog, 2, 0);

    auto* row = new QHBoxLayout;
    auto* execute = new QPushButton(QStringLiteral("&Execute"));
    execute->setObjectName(QStringLiteral("execute"));
    execute->setDefault(true);
    auto* view = new QPushButton(QStringLiteral("&View Log File"));
    view->setObjectName(QStringLiteral("viewLog"));
    view->setAutoDefault(false);
    row->addWidget(execute);
    row->addWidget(view);
    row->addStretch();
    grid->addLayout(row, 3, 0, 1, 3);

    // The numbers 3, 2 and 1 are also what done() returns, so callers depend on them.
    connect(m_ends, &QRadioButton::clicked, this, [this] { SetExitMode(3); });
    connect(m_exits, &QRadioButton::clicked, this, [this] { SetExitMode(2); });
    connect(m_noExit, &QRadioButton::clicked, this, [this] { SetExitMode(1); });
    // clicked, not toggled: the setChecked() in showEvent must not write the setting back.
    connect(m_writeLog, &QCheckBox::clicked, this,
            [this](bool on) { Save("WriteLogFile", on ? "TRUE" : "FALSE"); });
    connect(execute, &QPushButton::clicked, this, &CSrlFunctionsDlg::Execute);
    connect(view, &QPushButton::clicked, this, [this] {
        if (m_setup.viewLog)
            m_setup.viewLog();
    });
    connect(m_bits, &QLineEdit::editingFinished, this, &CSrlFunctionsDlg::Resize);
    // Last, because it writes to the widgets created above.
    Start();
}

std::string CSrlFunctionsDlg::Setting(const char* key) const
{
    // Without a host each setting reads as empty, and showEvent then falls back to its defaults.
    return m_setup.host ? m_setup.host->GetProfileString(kSection, key, "") : std::string();
}

void CSrlFunctionsDlg::Save(const char* key, const char* value)
{
    if (!m_setup.host)
        return;
    // Created before the write and asked after it, so the check spans the write; keep that order.
    const platform::SettingsCheck stored;
    m_setup.host->WriteProfileString(kSection, key, value);
    if (!stored.Stored())
        m_setup.host->ShowMessageBox(stored.Message() + "\r\n");
}

void CSrlFunctionsDlg::Start()
{
    SetHexRadio(true);
    // An instruction register starts with eight bits, another register with one.
    const int bits = Instruction() ? 8 : 1;
    Buffer().SetBitCount(bits);
    m_bits->setText(QString::number(bits));
    // All ones, handed over in hex because the hex form was selected above.
    SetBitText(BitsToHex(std::string(bits, '1')));
    m_readBack.clear();
    // 32 blanks are exactly one window width, the same as an empty result between its two margins
    // of 16.
    m_readBackText = std::string(32, ' ');
    InitScrollBar();
    RefreshWindow();
    // Tells the next showEvent to load the stored settings.
    m_started = true;
}

void CSrlFunctionsDlg::SetPresetLine(const std::string& line)
{
    // Call this before the dialog is first shown: the data goes into the buffer unconverted, while
    // the form is still the hex one set by Start().
    m_preset = line;
    if (const auto preset = ParseShiftPreset(line, Instruction())) {
        if (preset->bits) {
            Buffer().SetBitCount(*preset->bits);
            m_bits->setText(QString::number(*preset->bits));
            // Data is taken over only together with a count. With a count alone, the buffer text
            // set earlier is not replaced here.
            if (!preset->data.empty()) {
                SetBitText(preset->data);
                InitScrollBar();
                Pattern()->setText(widgets::ToQt(preset->data));
                RefreshWindow();
            }
        }
        m_expectedTdo = preset->expectedTdo;
        m_expectedMask = preset->expectedMask;
    }
}

void CSrlFunctionsDlg::showEvent(QShowEvent* event)
{
    CBitBufferDialog::showEvent(event);
    if (!m_started)
        return;
    // Cleared at once, so hiding and showing the dialog again does not overwrite what the user has
    // chosen since.
    m_started = false;
    // The stored choices, each written back as it is applied.
    if (Setting("Display Options") == "BINARY")
        ToBinary();
    else {
        SetHexRadio(true); // the buffer is in hex already
        Save("Display Options", "HEX");
    }
    const std::string exit = Setting("Exit Options");
    // A missing or unknown text means 3, "Ends state".
    SetExitMode(exit == "NOEXIT" ? 1 : exit == "EXITED" ? 2 : 3);
    const std::string log = Setting("WriteLogFile");
    // continueOnError ticks the box even over a stored "FALSE"; the stored value itself is left
    // alone.
    m_writeLog->setChecked(log == "TRUE" || (log != "TRUE" && m_setup.continueOnError));
}

void CSrlFunctionsDlg::SetExitMode(int mode)
{
    // Used for both clicks and the stored choice. Checking a radio button from code emits no
    // clicked signal, so this does not call itself.
    m_exitMode = mode;
    (mode == 1 ? m_noExit : mode == 2 ? m_exits : m_ends)->setChecked(true);
    Save("Exit Options", mode == 1 ? "NOEXIT" : mode == 2 ? "EXITED" : "END_STATES");
}

void CSrlFunctionsDlg::ShowWindowAt(int position)
{
    CBitBufferDialog::ShowWindowAt(position);
    const std::string padded = m_readBackText.size() < 32 ? std::string(32, ' ') : m_readBackText;
    // The window slides over the read-back with its margins: for 8 characters the text is 16 + 8 +
    // 16 = 40 long, and position 8 shows 8 blanks, the 8 characters and 16 blanks. A position past
    // the end gives blanks, where substr would throw.
    std::string window = position < static_cast<int>(padded.size()) ? padded.substr(position, 32) : std::string();
    window.resize(32, ' ');
    m_readWindow->setText(widgets::ToQt(window));
}

void CSrlFunctionsDlg::ToBinary()
{
    // The read-back is converted before the base class call, while Buffer().Hex() still tells the
    // old form. The bit count is passed along because two hex digits alone do not say whether they
    // stand for 5 bits or 8.
    if (Buffer().Hex()) {
        m_readBack = m_readBack.empty() ? std::string() : HexToBitsWidth(m_readBack, Buffer().BitCount());
        m_readBackText = std::string(16, ' ') + m_readBack + std::string(16, ' ');
    }
    CBitBufferDialog::ToBinary();
    Save("Display Options", "BINARY");
}

void CSrlFunctionsDlg::ToHex()
{
    // Skipped when the buffer is in hex already, as converting twice would treat hex digits as
    // bits.
    if (!Buffer().Hex()) {
        m_readBack = BitsToHex(m_readBack);
        m_readBackText = std::string(16, ' ') + m_readBack + std::string(16, ' ');
    }
    CBitBufferDialog::ToHex();
    Save("Display Options", "HEX");
}

void CSrlFunctionsDlg::Resize()
{
    bool ok = false;
    const long long typed = m_bits->text().toLongLong(&ok);
    // An unchanged count keeps its buffer, also a stepped scan's longer one.
    if (ok && typed == Buffer().BitCount())
        return;
    // Typing 20000 gives 10000; an empty field or a number too large for long long gives 0.
    const int n = ok ? static_cast<int>(std::clamp<long long>(typed, 0, kMaxResize)) : 0;
    if (n == Buffer().BitCount())
        return;
    m_bits->setText(QString::number(n));
    Buffer().SetBitCount(n);
    // A new count discards the old contents and fills the buffer with ones again, in the form
    // being shown.
    SetBitText(Buffer().Hex() ? BitsToHex(std::string(n, '1')) : std::string(n, '1'));
    InitScrollBar();
    RefreshWindow();
}

void CSrlFunctionsDlg::Execute()
{
    bool ok = false;
    const long long count = m_bits->text().toLongLong(&ok);
    // An empty field, 0 or a count beyond int does nothing and leaves the dialog open.
    if (!ok || count <= 0 || count > INT_MAX)
        return;
    const int n = static_cast<int>(count);
    Buffer().SetBitCount(n);
    std::unique_ptr<CTapBitDriver> driver = m_setup.driver ? m_setup.driver() : nullptr;
    std::string result;
    if (driver) {
        // Tells the driver that the TAP already rests in this register's Shift state, where the
        // shift has to begin.
        driver->SetCurrentState(m_register);
        // Bits and mode are copied here so that the worker touches no widget. The driver takes
        // bits, hence the conversion from hex.
        std::string bits = GetBitText();
        if (Buffer().Hex())
            bits = HexToBits(bits);
        // A long register takes a while on a slow cable: the window waits
        // with the wait cursor while the bits go out.
        const int mode = m_exitMode;
        RunOffGuiThread(*this, [&] {
            result = mode == 3   ? driver->ShiftToEndState(n, bits)
                     : mode == 2 ? driver->ShiftAndExit(n, bits)
                                 : driver->ShiftNoExit(n, bits);
        });
        // A refused shift (an empty result) clocked nothing.
        if (mode != 1 && !result.empty())
            m_leftShiftState = true;
        if (Buffer().Hex())
            result = BitsToHex(result);
        // The end state is known to the driver alone; if it reports none, EndState() keeps its
        // former value.
        if (m_exitMode == 3 && driver->CurrentState())
            m_mode = *driver->CurrentState();
    }
    // Without a driver the result is empty, and this clears the previous read-back.
    m_readBack = result;
    m_readBackText = std::string(16, ' ') + result + std::string(16, ' ');
    if (m_exitMode == 1)
        InitScrollBar();
    RefreshWindow();
    if (m_writeLog->isChecked())
        WriteShiftLog();
    // Comes after the log record is written. reject() leads to done(), which returns the exit mode
    // rather than the usual rejected code.
    if (m_exitMode != 1)
        reject();
}

void CSrlFunctionsDlg::WriteShiftLog()
{
    if (!m_setup.logText)
        return;
    const bool hex = Buffer().Hex();
    // The log is in hex whatever the display form, so binary text is converted here and for the
    // value read back.
    const std::string tdi = hex ? GetBitText() : BitsToHex(GetBitText());
    const std::string actual = Trimmed(m_readBackText);
    // Raised before use, so the first record is number 1. The count carries on when the dialog is
    // opened again, and unnumbered records do not raise it.
    if (m_setup.numberedLog)
        m_setup.logText(ShiftLogHeading(++g_logEntries));
    m_setup.logText(ShiftLogRecord(Instruction(), Buffer().BitCount(), tdi, m_expectedTdo, m_expectedMask,
                                   hex ? actual : BitsToHex(actual)));
}

// Closed before any shift left the register, the TAP is still in its Shift
// state: "Exits state" must not make the diagram show Exit1. (Ends state
// already names the Shift state until a shift moves it.)
void CSrlFunctionsDlg::done(int) { QDialog::done(m_exitMode == 2 && !m_leftShiftState ? 1 : m_exitMode); }

} // namespace stepper
