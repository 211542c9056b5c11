/*
 * Builds the station's form and keeps its display in step with the core. Clicks on the mode
 * buttons and board boxes are taken back at once and sent out as signals; the Show methods then
 * set what the core decided. Boards are numbered from 1 outside and stored from 0 in m_rows, which
 * MakeBoardGroup fills before anything may be shown. Two timers blink the lamps of the checked
 * boards together: one lights them, the other darkens them shortly after. SetEditable locks the
 * controls, and ShowChecked respects that lock.
 */
#include "programs/fleet/windows/FleetViewForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "programs/fleet/windows/FleetPictures.h"
#include "widgets/DialogParts.h"
#include "widgets/PaintedPictures.h"
#include "widgets/QtText.h"
#include "widgets/StatusControls.h"

namespace fleet {

namespace {

// The indicator's rows and states.
constexpr int kRed = 0, kGreen = 16, kYellow = 32;
// SetLed takes a colour from the line above and then one of these states: lit, dark for the pause
// of a blink, grey for a board not chosen.
constexpr int kLit = 0, kDark = 1, kGrey = 2;
// A checked board's lamp is lit for 200 ms of each 1000 ms. The lit time must stay below the
// period, or each tick would restart the dark timer before it fires and the lamps would stay lit.
constexpr int kBlinkMs = 1000, kLitMs = 200;

// A counter in its own colours, with leading zeros.
CDigitCounter* MakeCounter(int digits, const QColor& lit, const QColor& unlit, const QColor& face, QWidget* parent)
{
    constexpr int kDigitWidth = 11, kDigitHeight = 19;
    auto* counter = new CDigitCounter(parent);
    // The digit strip is drawn for the parent's pixel ratio at this moment, so that the digits are
    // sharp on a scaled screen.
    counter->SetBitmap(widgets::DigitStrip(kDigitWidth, kDigitHeight, parent->devicePixelRatioF(), lit, unlit, face),
                       digits);
    counter->SetLeadingZeros(true);
    return counter;
}

// Object names with the board's number, so that each row's widgets can be found: "led" and 3 give
// "led3".
QString Name(const char* stem, int k)
{
    return QString::fromLatin1(stem) + QString::number(k);
}

QIcon DetailsIcon()
{
    QIcon icon;
    icon.addPixmap(BoardPicture(BoardLook::Normal), QIcon::Normal, QIcon::Off);
    icon.addPixmap(BoardPicture(BoardLook::Pressed), QIcon::Active, QIcon::On);
    icon.addPixmap(BoardPicture(BoardLook::Disabled), QIcon::Disabled, QIcon::Off);
    return icon;
}

// The pressed picture while the button is down.
class DetailsButton : public QToolButton {
public:
    explicit DetailsButton(QWidget* parent) : QToolButton(parent)
    {
        setIcon(DetailsIcon());
        setIconSize(QSize(40, 28));
        setAutoRaise(false);
        // The icon ties its pressed picture to the On state, which a button that is not checkable
        // does not enter. So the whole icon is exchanged on press and put back on release.
        connect(this, &QToolButton::pressed, this, [this] { setIcon(QIcon(BoardPicture(BoardLook::Pressed))); });
        connect(this, &QToolButton::released, this, [this] { setIcon(DetailsIcon()); });
    }
};

} // namespace

CTarkon_FleetView::CTarkon_FleetView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FleetView"));
    auto* layout = new QVBoxLayout(this);

    // Mode, comment, lot number and the process counter.
    auto* top = new QHBoxLayout;
    auto* mode = new QGroupBox(QStringLiteral("Processing Mode"), this);
    auto* modeLayout = new QVBoxLayout(mode);
    m_serial = new QRadioButton(QStringLiteral("&Serial Programming Mode"), mode);
    m_parallel = new QRadioButton(QStringLiteral("P&arallel Programming Mode"), mode);
    m_serial->setObjectName(QStringLiteral("serialMode"));
    m_parallel->setObjectName(QStringLiteral("parallelMode"));
    m_serial->setAccessibleName(QStringLiteral("Serial Programming Mode"));
    m_parallel->setAccessibleName(QStringLiteral("Parallel Programming Mode"));
    m_serial->setChecked(true);
    modeLayout->addWidget(m_serial);
    modeLayout->addWidget(m_parallel);
    top->addWidget(mode);
    // The core flips both buttons: a click is a request, not a choice.
    for (QRadioButton* b : {m_serial, m_parallel}) {
        // With auto-exclusion Qt refuses to uncheck the checked button of a pair, and the click
        // could not be taken back. It would also switch the other button by itself.
        b->setAutoExclusive(false);
        connect(b, &QRadioButton::clicked, this, [this, b] {
            // Qt has already flipped the button when clicked arrives. With serial on, a click on
            // parallel turns it on, this turns it off again, and ShowSerialMode sets the pair once
            // the core has changed the mode. setChecked does not emit clicked, so there is no
            // loop.
            b->setChecked(!b->isChecked());
            emit modeClicked();
        });
    }

    auto* fields = new QGridLayout;
    auto* commentLabel = new QLabel(QStringLiteral("Co&mment"), this);
    m_comment = new QLineEdit(this);
    m_comment->setObjectName(QStringLiteral("comment"));
    m_comment->setAccessibleName(QStringLiteral("Comment"));
    commentLabel->setBuddy(m_comment);
    auto* lotLabel = new QLabel(QStringLiteral("&Lot Numbers"), this);
    m_lotNumber = new QLineEdit(this);
    m_lotNumber->setObjectName(QStringLiteral("lotNumber"));
    m_lotNumber->setAccessibleName(QStringLiteral("Lot Numbers"));
    lotLabel->setBuddy(m_lotNumber);
    fields->addWidget(commentLabel, 0, 0);
    fields->addWidget(m_comment, 0, 1);
    fields->addWidget(lotLabel, 1, 0);
    fields->addWidget(m_lotNumber, 1, 1);
    top->addLayout(fields, 1);
    // textEdited fires for the user's typing only, so a comment set by ShowComment is not reported
    // as a change of the job.
    connect(m_comment, &QLineEdit::textEdited, this, &CTarkon_FleetView::commentEdited);

    auto* counter = new QVBoxLayout;
    auto* counterLabel = new QLabel(QStringLiteral("Process Counter"), this);
    m_processCounter = MakeCounter(6, Qt::white, QColor(40, 40, 40), Qt::black, this);
    m_processCounter->setObjectName(QStringLiteral("processCounter"));
    m_processCounter->setAccessibleName(QStringLiteral("Process Counter"));
    counter->addWidget(counterLabel, 0, Qt::AlignHCenter);
    counter->addWidget(m_processCounter, 0, Qt::AlignHCenter);
    top->addLayout(counter);
    layout->addLayout(top);

    auto* boards = new QHBoxLayout;
    boards->addWidget(MakeBoardGroup(QStringLiteral("Board 1- 4 ( select and click the board to setup )"), 1));
    boards->addWidget(MakeBoardGroup(QStringLiteral("Board 5 - 8 ( select and click the board to setup )"), 5));
    layout->addLayout(boards);

    m_status = new QPlainTextEdit(this);
    m_status->setObjectName(QStringLiteral("statusWindow"));
    m_status->setAccessibleName(QStringLiteral("Status"));
    m_status->setReadOnly(true);
    m_status->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab stops at eight blanks, measured in the window's own font.
    m_status->setTabStopDistance(m_status->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 8);
    m_status->setMinimumHeight(m_status->fontMetrics().lineSpacing() * 8);
    layout->addWidget(m_status, 1);

    m_blink.setInterval(kBlinkMs);
    connect(&m_blink, &QTimer::timeout, this, &CTarkon_FleetView::Blink);
    // Fires once per blink tick, started by Blink. The lamp keeps its colour and only its state
    // changes; rows that are not checked are left alone.
    m_dark.setSingleShot(true);
    connect(&m_dark, &QTimer::timeout, this, [this] {
        for (Row& row : m_rows)
            if (row.check->isChecked())
                row.led->SetLed(row.led->m_nColour, kDark, 0);
    });
    // Gives each row its first text and lamp; the rows must exist by now. NotChecked does not
    // start the blinking.
    for (int k = 1; k <= kBoards; ++k)
        ShowBoard(k, BoardState::NotChecked);
}

// Builds four rows from board `first` on and stores their widgets in m_rows. For first = 5 these
// are boards 5 to 8, in m_rows[4] to m_rows[7] and grid rows 0 to 3. The widgets belong to the
// group, so the pointers in a row do not own them.
QWidget* CTarkon_FleetView::MakeBoardGroup(const QString& title, int first)
{
    auto* group = new QGroupBox(title, this);
    auto* grid = new QGridLayout(group);
    grid->setColumnStretch(2, 1);
    for (int k = first; k < first + 4; ++k) {
        Row& row = m_rows[k - 1];
        const int r = k - first;
        // The ampersand stands before the number, which makes the digit the box's Alt key.
        row.check = new QCheckBox(QStringLiteral("Board&") + QString::number(k), group);
        row.check->setObjectName(Name("board", k));
        row.check->setAccessibleName(QStringLiteral("Board") + QString::number(k));
        // The core decides the box: a click asks it.
        connect(row.check, &QCheckBox::clicked, this, [this, k](bool) {
            // Puts the box back to what it showed before the click; ShowChecked sets it if the
            // core agrees.
            m_rows[k - 1].check->setChecked(!m_rows[k - 1].check->isChecked());
            emit boardClicked(k);
        });
        row.details = new DetailsButton(group);
        row.details->setObjectName(Name("details", k));
        row.details->setAccessibleName(QStringLiteral("Details of Board") + QString::number(k));
        row.details->setToolTip(QStringLiteral("Details"));
        // Boards start unchecked, and details are open only to checked ones; ShowChecked enables
        // the button.
        row.details->setEnabled(false);
        connect(row.details, &QToolButton::clicked, this, [this, k] { emit detailsClicked(k); });
        row.status = new QLabel(QStringLiteral("NA"), group);
        row.status->setObjectName(Name("status", k));
        // Wide enough for "FAIL" from the start, so the text changes during a run do not push the
        // columns about.
        row.status->setMinimumWidth(row.status->fontMetrics().horizontalAdvance(QStringLiteral("FAIL")) + 8);
        row.led = new widgets::CLed(group);
        row.led->setObjectName(Name("led", k));
        row.led->setAccessibleName(QStringLiteral("Lamp of Board") + QString::number(k));
        row.pass = MakeCounter(4, QColor(0, 230, 80), QColor(24, 48, 24), Qt::black, group);
        row.pass->setObjectName(Name("pass", k));
        row.pass->setAccessibleName(QStringLiteral("Pass counter of Board") + QString::number(k));
        row.fail = MakeCounter(4, QColor(255, 40, 40), QColor(56, 20, 20), Qt::black, group);
        row.fail->setObjectName(Name("fail", k));
        row.fail->setAccessibleName(QStringLiteral("Fail counter of Board") + QString::number(k));
        grid->addWidget(row.check, r, 0);
        grid->addWidget(row.details, r, 1);
        grid->addWidget(row.status, r, 2);
        grid->addWidget(row.led, r, 3);
        grid->addWidget(row.pass, r, 4);
        grid->addWidget(row.fail, r, 5);
    }
    return group;
}

// Sets lamp and spoken description from row.state, which the caller must have stored already. Idle
// and Started share the lit yellow lamp; the description and the status text tell them apart.
void CTarkon_FleetView::ShowLed(Row& row)
{
    // What the colour stands for, as a screen reader says it.
    const char* meaning = "";
    switch (row.state) {
    case BoardState::NotChecked:
        row.led->SetLed(kYellow, kGrey, 0);
        meaning = "Board not chosen";
        break;
    case BoardState::Idle:
        row.led->SetLed(kYellow, kLit, 0);
        meaning = "Board chosen, not run yet";
        break;
    case BoardState::Started:
        row.led->SetLed(kYellow, kLit, 0);
        meaning = "Board being programmed";
        break;
    case BoardState::Pass:
        row.led->SetLed(kGreen, kLit, 0);
        meaning = "Board passed";
        break;
    case BoardState::Fail:
        row.led->SetLed(kRed, kLit, 0);
        meaning = "Board failed";
        break;
    }
    row.led->setAccessibleDescription(QString::fromLatin1(meaning));
}

// Shows a state without touching the check box, which is ShowChecked's part. Numbers outside 1 to
// 8 are ignored.
void CTarkon_FleetView::ShowBoard(int k, BoardState state)
{
    if (k < 1 || k > kBoards)
        return;
    Row& row = m_rows[k - 1];
    row.state = state;
    // The namespace must be named: the member StatusText(int) hides the free function of that name
    // inside the class.
    row.status->setText(QString::fromLatin1(fleet::StatusText(state)));
    ShowLed(row);
    // Blinking starts with the first checked board and goes on.
    if (state == BoardState::Idle && !m_blink.isActive())
        m_blink.start();
}

// Lights all checked lamps in one go and starts the one-shot timer that darkens them, so they
// blink in step. Each lamp's present colour is kept, so a passed board blinks green and a failed
// one red.
void CTarkon_FleetView::Blink()
{
    for (Row& row : m_rows)
        if (row.check->isChecked())
            row.led->SetLed(row.led->m_nColour, kLit, 0);
    m_dark.start(kLitMs);
}

void CTarkon_FleetView::ShowCounters(int k, int pass, int fail)
{
    if (k < 1 || k > kBoards)
        return;
    m_rows[k - 1].pass->SetValue(pass);
    m_rows[k - 1].fail->SetValue(fail);
}

void CTarkon_FleetView::ShowProcessCounter(int value)
{
    m_processCounter->SetValue(value);
}

// Called with the core's decision. Setting the box emits no clicked signal, so it does not come
// back as a new request.
void CTarkon_FleetView::ShowChecked(int k, bool checked)
{
    if (k < 1 || k > kBoards)
        return;
    m_rows[k - 1].check->setChecked(checked);
    // During a run m_editable is false and the button stays off even for a checked board;
    // SetEditable(true) opens it later from the box.
    m_rows[k - 1].details->setEnabled(checked && m_editable);
}

void CTarkon_FleetView::ShowSerialMode(bool serial)
{
    m_serial->setChecked(serial);
    m_parallel->setChecked(!serial);
}

void CTarkon_FleetView::ShowComment(const std::string& text)
{
    m_comment->setText(widgets::ToQt(text));
}

void CTarkon_FleetView::ShowLotNumber(const std::string& text)
{
    m_lotNumber->setText(widgets::ToQt(text));
}

std::string CTarkon_FleetView::Comment() const
{
    return widgets::FromQt(m_comment->text());
}

// Adds text as it comes, without a line end of its own, so a line may be built from several calls.
void CTarkon_FleetView::AppendStatus(const std::string& text)
{
    QString shown = widgets::ToQt(text);
    // Lines end at the line feed alone; carriage returns would only disturb the text.
    shown.remove(QLatin1Char('\r'));
    // Insertion happens at the cursor, which the user may have moved or used for a selection.
    // Moving it to the end first keeps old text from being split or replaced.
    m_status->moveCursor(QTextCursor::End);
    m_status->insertPlainText(shown);
    m_status->verticalScrollBar()->setValue(m_status->verticalScrollBar()->maximum());
}

// The state is remembered for ShowChecked calls that arrive during a run. On unlocking, a details
// button comes back only where its board is checked. The status window is not touched, so it can
// be scrolled and copied from throughout.
void CTarkon_FleetView::SetEditable(bool on)
{
    m_editable = on;
    for (Row& row : m_rows) {
        row.check->setEnabled(on);
        row.details->setEnabled(on && row.check->isChecked());
    }
    m_serial->setEnabled(on);
    m_parallel->setEnabled(on);
    m_comment->setEnabled(on);
    m_lotNumber->setEnabled(on);
}

// Here and in the two counter readers below, k must be 1 to 8: it indexes the rows directly,
// unlike in the Show methods, which ignore other numbers.
QString CTarkon_FleetView::StatusText(int k) const
{
    return m_rows[k - 1].status->text();
}

int CTarkon_FleetView::PassShown(int k) const
{
    return m_rows[k - 1].pass->Value();
}

int CTarkon_FleetView::FailShown(int k) const
{
    return m_rows[k - 1].fail->Value();
}

int CTarkon_FleetView::ProcessCounterShown() const
{
    return m_processCounter->Value();
}

QString CTarkon_FleetView::StatusWindowText() const
{
    return m_status->toPlainText();
}

} // namespace fleet
