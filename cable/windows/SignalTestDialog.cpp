/*
 * Lets the user tick cable signals in a grid and drive them once with Apply or repeatedly with
 * Loop, while an indicator shows the reported VCC state. Ticks live in the model, and the grid is
 * redrawn from it after each click. Jobs run on the worker with values read from the fields
 * beforehand, and report states through a sink that posts them to the GUI thread. Stopping is
 * cooperative: the GUI sets m_stop, which Loop is given, and a close asked for during Run's job is
 * put off to its finishing step.
 */
#include "cable/windows/SignalTestDialog.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QPointer>
#include <QVBoxLayout>

#include "cable/windows/CableWindowParts.h"
#include "widgets/BitGridCtrl.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogParts.h"
#include "widgets/DialogWorker.h"
#include "widgets/QtText.h"

using cablelink::SignalTestModel;

CCableSignalTestDlg::CCableSignalTestDlg(cablelink::CableSetupHost& host, const std::string& cableType,
                                         bool progConnected, bool doneConnected, bool initConnected, QWidget* parent)
    : QDialog(parent), m_model(host, cableType, progConnected, doneConnected, initConnected)
{
    setObjectName(QStringLiteral("CableSignalTestDlg"));
    setWindowTitle(QStringLiteral("Cable Signal Tests"));
    auto* layout = new QVBoxLayout(this);
    m_grid = new widgets::CBitGridCtrl(this);
    m_grid->setObjectName(QStringLiteral("signals"));
    m_grid->setAccessibleName(QStringLiteral("Signals"));
    m_grid->SetBackColor(palette().color(QPalette::Button));
    m_grid->setFrameShape(QFrame::StyledPanel);
    m_grid->setFrameShadow(QFrame::Sunken);
    layout->addWidget(m_grid, 1);

    auto* fields = new QGridLayout;
    m_delay = new QSpinBox(this);
    m_delay->setObjectName(QStringLiteral("toggleDelay"));
    m_delay->setRange(0, 1000);
    auto* delayLabel = new QLabel(QStringLiteral("Toggle &Delay"), this);
    delayLabel->setBuddy(m_delay);
    fields->addWidget(delayLabel, 0, 0);
    fields->addWidget(m_delay, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("ms"), this), 0, 2);
    m_clocks = new QSpinBox(this);
    m_clocks->setObjectName(QStringLiteral("clockCount"));
    m_clocks->setRange(0, 10000);
    m_clocks->setValue(0);
    auto* clockLabel = new QLabel(QStringLiteral("&Number of bytes"), this);
    clockLabel->setBuddy(m_clocks);
    fields->addWidget(clockLabel, 1, 0);
    fields->addWidget(m_clocks, 1, 1);
    m_led = new widgets::CLed(this);
    m_led->setObjectName(QStringLiteral("vcc"));
    m_led->setAccessibleName(QStringLiteral("VCC Status"));
    fields->addWidget(m_led, 0, 3);
    fields->addWidget(new QLabel(QStringLiteral("VCC Status"), this), 0, 4);
    fields->addWidget(new QLabel(QStringLiteral("(Press Esc to Stop)"), this), 1, 3, 1, 2);
    fields->setColumnStretch(5, 1);
    layout->addLayout(fields);

    // The row's OK button serves as Loop: accepted is connected to Run(true) and not to accept, so
    // pressing it leaves the dialog open.
    widgets::OkCancel row = widgets::MakeOkCancel(this, QStringLiteral("&Loop"), QStringLiteral("&Close"), false);
    m_loop = row.ok;
    m_loop->setObjectName(QStringLiteral("loop"));
    m_close = row.cancel;
    m_close->setObjectName(QStringLiteral("close"));
    QPushButton* apply =
        widgets::AddDialogButton(row.box, QStringLiteral("&Apply"), QStringLiteral("apply"), QDialogButtonBox::ApplyRole);
    QPushButton* power = widgets::AddDialogButton(row.box, QStringLiteral("&Power Check"), QStringLiteral("powerCheck"),
                                                  QDialogButtonBox::ActionRole);
    QPushButton* viewLog = widgets::AddDialogButton(row.box, QStringLiteral("&View Log"), QStringLiteral("viewLog"),
                                                    QDialogButtonBox::ActionRole);
    layout->addWidget(row.box);
    // Close stays usable while Loop runs: it stops the loop.
    m_worker = new widgets::DialogWorker(this, {row.box, m_close});

    connect(row.box, &QDialogButtonBox::accepted, this, [this] { Run(true); });
    connect(row.box, &QDialogButtonBox::rejected, this, &CCableSignalTestDlg::reject);
    connect(apply, &QPushButton::clicked, this, [this] { Run(false); });
    // The sink is made here on the GUI thread and moved into the job as a capture, so the job
    // never handles the indicator itself.
    connect(power, &QPushButton::clicked, this, [this] {
        if (!Working())
            m_worker->Run([this, led = LedSink()] { m_model.PowerCheck(led); });
    });
    // ViewLog runs directly on the GUI thread, so it is skipped while a job is using the same
    // model.
    connect(viewLog, &QPushButton::clicked, this, [this] {
        if (!Working())
            m_model.ViewLog();
    });
    // The model decides what a click changes; the grid is then redrawn from it. Clicks during a
    // job are dropped, so the ticks can't change under it.
    connect(m_grid, &widgets::CBitGridCtrl::cellClicked, this, [this](int column, int row) {
        if (Working())
            return;
        m_model.CellClicked(column, row);
        ShowCells();
    });
    // The picture is painted once and captured by value, so each corner repaint only draws the
    // stored pixmap.
    const QPixmap cable = cablewindows::CablePicture();
    connect(m_grid, &widgets::CBitGridCtrl::cornerPaint, this,
            [cable](QPainter* p, const QRect& corner) { p->drawPixmap(corner.topLeft() + QPoint(16, 13), cable); });
    // Every second the indicator shows its colour for 200 ms.
    connect(&m_flash, &QTimer::timeout, this, [this] { m_led->Ping(200); });
    FillGrid();
    SetIndicator(-1);
    m_flash.start(1000);
    resize(460, 360);
}

// The stop flag must be set before Wait, or a running Loop would keep the destructor waiting with
// nothing to end it. The model is closed last, once no job can use it.
CCableSignalTestDlg::~CCableSignalTestDlg()
{
    m_stop = true;
    if (m_worker)
        m_worker->Wait();
    m_model.Close();
}

bool CCableSignalTestDlg::Working() const
{
    return m_worker && m_worker->Busy();
}

// Redrawing is off while the titles go in, so the grid isn't repainted for each one. Rows and
// columns must exist before ShowCells sets their bits.
void CCableSignalTestDlg::FillGrid()
{
    m_grid->SetAutoRedraw(false);
    for (const std::string& title : SignalTestModel::ColumnTitles())
        m_grid->InsertColumn(title, -1, false);
    for (const std::string& title : m_model.RowTitles())
        m_grid->InsertRow(title, -1, false);
    m_grid->SetAutoRedraw(true);
    ShowCells();
    // Every signal and action in sight, with the cable picture in the corner.
    const widgets::BitGridModel& m = m_grid->Model();
    // The frame takes space on both sides, so a frame width of 1 adds 2 pixels to each dimension
    // of the content.
    const int frame = 2 * m_grid->frameWidth();
    m_grid->setMinimumSize(m.ContentWidth() + frame, m.ContentHeight() + frame);
}

// Writes every cell afresh from the model. Selectable is tested before Ticked, so a cell that
// can't be selected gets the text mark whatever its tick; the others get the tick glyph or an
// empty cell.
void CCableSignalTestDlg::ShowCells()
{
    for (int r = 0; r < static_cast<int>(m_model.RowTitles().size()); ++r)
        for (int c = 0; c < SignalTestModel::kColumnCount; ++c)
            m_grid->SetCellBit(c, r,
                               !m_model.Selectable(c, r) ? widgets::BitGridModel::TextMark
                               : m_model.Ticked(c, r)    ? '\xFC'
                                                         : '\0');
    m_grid->viewport()->update();
}

// -1 grey (no check yet), else the state the cable start reports.
void CCableSignalTestDlg::SetIndicator(int state)
{
    // Yellow, disabled: grey until the first check; the flashes light it.
    if (state < 0)
        m_led->SetLed(32, 2, 0);
    else
        m_led->SetLed(state, 1, 0);
}

// Gives the model a callback it can call from the worker. Each state is queued to the dialog's
// thread, where widgets may be touched, and the pointer is tested again on delivery because the
// dialog may have gone by then.
cablelink::SignalTestModel::Led CCableSignalTestDlg::LedSink()
{
    QPointer<CCableSignalTestDlg> self(this);
    return [self](int state) {
        QMetaObject::invokeMethod(
            self, [self, state] { if (self) self->SetIndicator(state); }, Qt::QueuedConnection);
    };
}

void CCableSignalTestDlg::Run(bool loop)
{
    if (Working())
        return;
    // Cleared before the job starts; a stop left from an earlier Esc would otherwise end the new
    // Loop early.
    m_stop = false;
    // The fields are read here, on the GUI thread, and handed over as text: a delay of 50 becomes
    // "50". Edits made later don't reach the running job.
    const std::string delay = std::to_string(m_delay->value());
    const std::string clocks = std::to_string(m_clocks->value());
    m_worker->Run(
        [this, loop, delay, clocks, led = LedSink()] {
            // Only Loop receives the byte count and the stop flag, so Esc doesn't shorten an
            // Apply.
            if (loop)
                m_model.Loop(clocks, delay, m_stop, led);
            else
                m_model.Apply(delay, led);
        },
        [this] {
            // Runs after the job, when leaving is possible. The base reject skips the override,
            // and the destructor closes the model.
            if (m_closeAfterLoop)
                QDialog::reject();
        });
}

void CCableSignalTestDlg::keyPressEvent(QKeyEvent* event)
{
    // Esc stops a running Loop at its next cycle and leaves the dialog open.
    if (event->key() == Qt::Key_Escape && Working()) {
        // The key must not reach QDialog here: its Esc handling calls reject, which would set
        // m_closeAfterLoop and close the dialog after the loop.
        m_stop = true;
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CCableSignalTestDlg::reject()
{
    if (Working()) {
        // Close during Loop: the loop ends with its cycle, then the dialog.
        m_stop = true;
        m_closeAfterLoop = true;
        return;
    }
    // Reached only when idle, so no job is using the model as it closes.
    m_model.Close();
    QDialog::reject();
}

// Handles the window's own close button by the same rule as reject; ignoring the event keeps the
// dialog, and the members the job uses, alive.
void CCableSignalTestDlg::closeEvent(QCloseEvent* event)
{
    if (Working()) {
        m_stop = true;
        m_closeAfterLoop = true;
        event->ignore();
        return;
    }
    // QDialog::closeEvent calls reject on a visible dialog, and the destructor follows, so the
    // model's Close can run three times and must bear it.
    m_model.Close();
    QDialog::closeEvent(event);
}
