/*
 * Builds the characterization dialog, connects its cable controls to the setup object and runs the
 * test on a worker thread. Show copies the test's view and the setup's lists into the widgets;
 * during a test the wait callback has it run on the GUI thread. m_running marks a test in progress
 * and holds back the cable handlers and closing, while Esc or a close request raises m_escape,
 * which the test picks up through escapePressed. When the test returns, a queued call on the GUI
 * thread joins the worker, enables the controls and emits testEnded.
 */
#include "programs/kestrad/windows/HpTestDialog.h"

#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QFileDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <chrono>

#include "cable/CInterface.h"
#include "programs/kestrad/panels/HpCable.h"
#include "programs/kestrad/panels/HpTest.h"
#include "programs/kestrad/windows/KestradForms.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/ConverterRunner.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogParts.h"
#include "widgets/GuiCall.h"
#include "widgets/PaintedPictures.h"
#include "widgets/QtText.h"
#include "widgets/StatusControls.h"

namespace kestrad {

namespace {

QLineEdit* Field(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    return edit;
}

// Green picks colour 16 and the other values 0, and the next argument is 1 for an unlit lamp:
// kGreen gives (16, 0, 0), kUnlit (0, 1, 0). A lamp marked as flashing is left as it is, so that a
// redraw does not disturb it.
void Lamp(widgets::CLed* led, HpLamp lamp)
{
    if (!led->m_bFlashing)
        led->SetLed(lamp == HpLamp::kGreen ? 16 : 0, lamp == HpLamp::kUnlit ? 1 : 0, 0);
}

// The pattern index: eight glyphs of 12 x 15 with leading zeros, from 0.
widgets::CDigitDisplay* PatternIndexDisplay(QWidget* parent)
{
    constexpr int kGlyphWidth = 12, kGlyphHeight = 15, kDigits = 8;
    auto* display = new widgets::CDigitDisplay(parent);
    display->SetBitmap(widgets::DigitStrip(kGlyphWidth, kGlyphHeight, parent->devicePixelRatioF()), kDigits);
    display->SetLeadingZeros(true);
    display->SetValue(0);
    return display;
}

} // namespace

// Members are initialised in the order the class declares them, which is cable, handler, test,
// setup. Each takes references to those before it, so moving the declarations would pass on
// objects not yet made. Destruction runs the other way round, and the setup goes before the cable
// it refers to.
CHPCharacterizationDlg::CHPCharacterizationDlg(tarkon::ShellContext& context, CDeviceSetupPanel* panel,
                                               QWidget* parent)
    : QDialog(parent), m_context(context), m_cable(std::make_unique<CInterface>()),
      m_handler(std::make_unique<CableHpHandler>(*m_cable)),
      m_test(std::make_unique<HpCharacterization>(context, panel, *m_handler)),
      m_setup(std::make_unique<HpCableSetup>(context, *m_cable, *m_handler, m_test->View())),
      m_ports(new QComboBox(this)), m_cables(new QComboBox(this)),
      m_autoDetect(new QPushButton(QStringLiteral("Auto-&Detect"), this)), m_timer(new QTimer(this)),
      m_source(new QLineEdit(this)),
      m_edit(new QPushButton(QStringLiteral("&Edit"), this)),
      m_hp(Field(this, "hpState")), m_pc(Field(this, "pcState")), m_result(Field(this, "resultState")),
      m_hpLed(new widgets::CLed(this)), m_pcLed(new widgets::CLed(this)), m_resultLed(new widgets::CLed(this)),
      m_index(PatternIndexDisplay(this)), m_lastFile(Field(this, "lastFile")), m_currentFile(Field(this, "currentFile"))
{
    setObjectName(QStringLiteral("HPCharacterizationDlg"));
    setWindowTitle(QStringLiteral("HP Characterization Test"));
    m_source->setObjectName(QStringLiteral("sourceFile"));
    m_edit->setObjectName(QStringLiteral("editHpFile"));
    m_index->setObjectName(QStringLiteral("patternIndex"));
    auto* browse = new QPushButton(QStringLiteral("&Browse"), this);
    browse->setObjectName(QStringLiteral("browseHpFile"));

    auto* grid = new QGridLayout(this);
    auto* sourceLabel = new QLabel(QStringLiteral("&Source File (*.HP)"), this);
    sourceLabel->setBuddy(m_source);
    grid->addWidget(sourceLabel, 0, 0);
    grid->addWidget(m_source, 0, 1, 1, 2);
    grid->addWidget(browse, 0, 3);
    grid->addWidget(m_edit, 0, 4);
    m_ports->setObjectName(QStringLiteral("portSetting"));
    m_cables->setObjectName(QStringLiteral("cableType"));
    m_autoDetect->setObjectName(QStringLiteral("autoDetect"));
    auto* portLabel = new QLabel(QStringLiteral("&Port Setting:"), this);
    portLabel->setBuddy(m_ports);
    auto* cableLabel = new QLabel(QStringLiteral("Cable &Type:"), this);
    cableLabel->setBuddy(m_cables);
    auto* cableRow = new QHBoxLayout;
    cableRow->addWidget(m_ports, 1);
    cableRow->addWidget(cableLabel);
    cableRow->addWidget(m_cables, 1);
    grid->addWidget(portLabel, 1, 0, 1, 2);
    grid->addLayout(cableRow, 1, 2, 1, 2);
    grid->addWidget(m_autoDetect, 1, 4);
    int row = 2;
    // The three turns fill rows 2, 3 and 4; row goes up with the last widget of a turn, so lamp,
    // label and field share one line.
    for (auto [text, led, field, name] :
         {std::tuple{"HP", m_hpLed, m_hp, "hpLed"}, std::tuple{"PC", m_pcLed, m_pc, "pcLed"},
          std::tuple{"Status", m_resultLed, m_result, "statusLed"}}) {
        led->setObjectName(QString::fromLatin1(name));
        led->setAccessibleName(QString::fromLatin1(text) + QStringLiteral(" lamp"));
        auto* label = new QLabel(QString::fromLatin1(text), this);
        label->setBuddy(field);
        grid->addWidget(led, row, 0, Qt::AlignRight);
        grid->addWidget(label, row, 1);
        grid->addWidget(field, row++, 2, 1, 3);
    }
    auto* indexLabel = new QLabel(QStringLiteral("Pattern &Index :"), this);
    indexLabel->setBuddy(m_index);
    grid->addWidget(indexLabel, row, 0, 1, 2);
    grid->addWidget(m_index, row++, 2, 1, 3, Qt::AlignLeft);
    auto* lastLabel = new QLabel(QStringLiteral("&Last File:"), this);
    lastLabel->setBuddy(m_lastFile);
    grid->addWidget(lastLabel, row, 0, 1, 2);
    grid->addWidget(m_lastFile, row++, 2, 1, 3);
    auto* currentLabel = new QLabel(QStringLiteral("C&urrent File:"), this);
    currentLabel->setBuddy(m_currentFile);
    grid->addWidget(currentLabel, row, 0, 1, 2);
    grid->addWidget(m_currentFile, row++, 2, 1, 3);
    const widgets::OkCancel buttons = widgets::MakeOkCancel(this, QStringLiteral("&Run Test"), QStringLiteral("Close"), false);
    // m_run is not in the initialiser list and has no value before this line, so its connection
    // has to come later.
    m_run = buttons.ok;
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
    grid->addWidget(buttons.box, row, 0, 1, 5);
    grid->setColumnStretch(2, 1);

    // The source field starts empty and has sent no textChanged yet, so the first state is set by
    // hand.
    m_edit->setEnabled(false);
    // Looks for .HP anywhere in the upper-case text: "a.hp" and "a.hp.bak" both enable the button.
    // Whether the file can be read is left to Edit.
    connect(m_source, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_edit->setEnabled(text.trimmed().toUpper().contains(QStringLiteral(".HP")));
    });
    connect(browse, &QPushButton::clicked, this, &CHPCharacterizationDlg::Browse);
    connect(m_edit, &QPushButton::clicked, this, &CHPCharacterizationDlg::Edit);
    connect(m_run, &QPushButton::clicked, this, &CHPCharacterizationDlg::RunTest);
    connect(m_autoDetect, &QPushButton::clicked, this, [this] { Handle([this] { m_setup->OnAutoDetect(); }); });
    // Qt emits activated for a choice by the user and not when FillCombo sets the index.
    connect(m_ports, &QComboBox::activated, this, [this](int i) { Handle([&] { m_setup->OnSelChangePort(i); }); });
    connect(m_cables, &QComboBox::activated, this, [this](int i) {
        Handle([&] {
            m_setup->OnSelChangeCable(i);
            m_setup->OnSelEndOkCable(i);
        });
    });
    // While the cable is ready the Status lamp flashes once a second.
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &CHPCharacterizationDlg::Tick);
    // Runs as long as the dialog does; Tick does nothing while the view's flashing mark is off.
    m_timer->start();

    // The worker's test shows its state at every wait, while it waits for
    // this thread: the view is never read while the test changes it.
    m_test->escapePressed = [this] { return m_escape.exchange(false); };
    // Sleeps on the thread that calls it, which is the worker, so the GUI goes on serving events
    // in the meantime.
    m_test->wait = [this](int ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        widgets::CallOnGui(*this, [this] { Show(); });
    };
    m_test->prepareCable = [this] { m_setup->PrepareRun(); };
    m_test->releaseCable = [this] { m_setup->Release(); };
    // Comes before the first Show, which reads the port and cable lists from the setup.
    m_setup->OnInitDialog();
    Show();
}

CHPCharacterizationDlg::~CHPCharacterizationDlg()
{
    if (m_worker.joinable())
        m_worker.join();
}

// Common path of the cable controls. A call is dropped while Show refills the combo boxes, and
// also during a test, when the cable is in use by the worker.
template <class F>
void CHPCharacterizationDlg::Handle(F&& handler)
{
    if (m_refreshing || m_running)
        return;
    handler();
    Show();
}

void CHPCharacterizationDlg::Tick()
{
    if (m_test->View().flashing)
        m_resultLed->Ping(200);
}

void CHPCharacterizationDlg::Show()
{
    const HpView& view = m_test->View();
    m_refreshing = true;
    FillCombo(m_ports, m_setup->PortList());
    FillCombo(m_cables, m_setup->CableList());
    m_refreshing = false;
    m_hp->setText(widgets::ToQt(view.handler));
    m_pc->setText(widgets::ToQt(view.program));
    m_result->setText(widgets::ToQt(view.result));
    Lamp(m_hpLed, view.hpLamp);
    Lamp(m_pcLed, view.pcLamp);
    Lamp(m_resultLed, view.statusLamp);
    // Show runs at each wait of a test, so an unchanged index is not set again.
    if (m_index->Value() != view.patternIndex)
        m_index->SetValue(view.patternIndex);
    m_lastFile->setText(widgets::PathToQt(view.lastFile));
    m_currentFile->setText(widgets::PathToQt(view.currentFile));
}

void CHPCharacterizationDlg::RunTest()
{
    if (m_running)
        return;
    // Set before the thread starts, so that a close or a cable action handled from now on already
    // sees the test as running.
    m_running = true;
    // These are the controls that could start a second test or change the cable under the running
    // one.
    for (QWidget* w : std::initializer_list<QWidget*>{m_run, m_ports, m_cables, m_autoDetect})
        w->setEnabled(false);
    // Read here because widgets belong to the GUI thread. Text typed into the field later does not
    // reach the running test.
    m_test->hpFile = widgets::PathFromQt(m_source->text().trimmed());
    // Assigning to a std::thread that is still joinable ends the program. The queued call below
    // joins the old one before it clears m_running, and the check at the top relies on that.
    m_worker = std::thread([this] {
        m_test->RunTest();
        QMetaObject::invokeMethod(
            this,
            [this] {
                // A thread cannot join itself, so this runs on the GUI thread. RunTest has
                // returned by then, and the join waits just for the thread to finish.
                m_worker.join();
                m_running = false;
                for (QWidget* w : std::initializer_list<QWidget*>{m_run, m_ports, m_cables, m_autoDetect})
                    w->setEnabled(true);
                Show();
                // Emitted last, so that a waiter goes on with the fields final and the controls
                // enabled.
                emit testEnded();
            },
            Qt::QueuedConnection);
    });
}

void CHPCharacterizationDlg::WaitForTest()
{
    if (!m_running)
        return;
    // A nested event loop instead of a plain join, because the worker needs this thread for its
    // redraws and for the closing call. To be called on the GUI thread: m_running is cleared and
    // testEnded emitted there too, so the signal cannot slip in between the check and the connect.
    QEventLoop loop;
    connect(this, &CHPCharacterizationDlg::testEnded, &loop, &QEventLoop::quit);
    loop.exec();
}

void CHPCharacterizationDlg::keyPressEvent(QKeyEvent* event)
{
    // Esc during a test asks whether to abort it; the dialog stays.
    if (event->key() == Qt::Key_Escape && m_running) {
        // escapePressed swaps the flag back to false as it reads it, so one key press is reported
        // once.
        m_escape = true;
        return;
    }
    QDialog::keyPressEvent(event);
}

void CHPCharacterizationDlg::reject()
{
    if (m_running) {
        // Closing the window also arrives here by way of QDialog. During a test it counts as Esc
        // and the dialog stays open.
        m_escape = true;
        return;
    }
    // The cable Auto-Detect opened is not left held by a closed window.
    m_setup->CloseUsb();
    QDialog::reject();
}

void CHPCharacterizationDlg::Browse()
{
    QFileDialog dialog(this, QStringLiteral("Browse  HP  Files"), QString(), QStringLiteral("HP (*.hp);;ALL (*)"));
    dialog.setObjectName(QStringLiteral("browseHpDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Completes a name typed without a suffix: "map" becomes "map.hp".
    dialog.setDefaultSuffix(QStringLiteral("hp"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_source->setText(dialog.selectedFiles().first());
}

void CHPCharacterizationDlg::Edit()
{
    const std::string name = widgets::PathFromQt(m_source->text().trimmed());
    // Only a file that can be read is given to the editor.
    const QFileInfo file(widgets::PathToQt(name));
    // An empty name, a folder and a missing file fail isFile and end in the same message as an
    // unreadable one.
    if (!file.isFile() || !file.isReadable()) {
        DisplayMessageBox(m_context, "\r\nError opening HP file\r\n" + name + ".\r\nNo OPEN is done.\r\n");
        return;
    }
    // A result of 0 or below is taken as a failed start and reported both in a box and through
    // DisplayMessage.
    if (rules::StartProcess("xdg-open", {name}, std::string()) <= 0) {
        DisplayMessageBox(m_context, "Error launching external text editor to view file.\r\n");
        DisplayMessage(m_context, "Error launching external text editor to view file.\r\n");
    }
}

} // namespace kestrad
