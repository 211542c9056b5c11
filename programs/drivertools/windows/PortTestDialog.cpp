/*
 * Shows a port tester's state in a window and passes the user's actions to it. The group builders
 * create read-only fields and lamps and file them in two maps under the ids the tester knows, and
 * Refresh later fills every entry from the tester by id. Buttons that work the port go through
 * OnCable, which waits for the parallel lock on a helper thread while the window keeps handling
 * events, then runs the work, releases the lock and refreshes. Choosing a port or viewing the log
 * calls the tester directly, without that lock.
 */
#include "programs/drivertools/windows/PortTestDialog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QVBoxLayout>

#include <atomic>
#include <thread>

#include "cable/CableLink.h"
#include "cable/CableSetting.h"
#include "cable/Engine.h"
#include "cable/windows/CableWaitBox.h"
#include "programs/drivertools/PortTester.h"
#include "programs/drivertools/windows/DriverToolPictures.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogParts.h"
#include "widgets/QtText.h"

namespace drivertools {

namespace {

// A lamp state as the indicator's colour and state.
void ShowLamp(widgets::CLed& led, drivertools::Lamp lamp)
{
    // The second argument carries the state: 0 is lit, 1 dark and 2 grey. Lamp values without a
    // case of their own end up as grey green.
    constexpr int kRed = 0, kGreen = 16;
    switch (lamp) {
    case drivertools::Lamp::kGreenLit: led.SetLed(kGreen, 0, 0); break;
    case drivertools::Lamp::kGreenDark: led.SetLed(kGreen, 1, 0); break;
    case drivertools::Lamp::kRedLit: led.SetLed(kRed, 0, 0); break;
    case drivertools::Lamp::kRedDark: led.SetLed(kRed, 1, 0); break;
    case drivertools::Lamp::kRedGrey: led.SetLed(kRed, 2, 0); break;
    default: led.SetLed(kGreen, 2, 0); break;
    }
}

QPushButton* Button(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // The copy is needed because remove works in place. "Test &Port" gives the accessible name
    // "Test Port", without the shortcut mark.
    b->setAccessibleName(QString(text).remove(QLatin1Char('&')).trimmed());
    // Enter presses the button that has the focus; elsewhere it closes.
    b->setAutoDefault(true);
    return b;
}

// Ties a caption to its field, so the field also gets the caption, colon included, as its
// accessible name.
QLabel* Label(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    buddy->setAccessibleName(text);
    return label;
}

} // namespace

// The tester is held by reference and must outlive the dialog. The four group builders have to run
// before the port loops and Refresh below, because they create the radio buttons, the custom field
// and the map entries used there.
CPortTestDlg::CPortTestDlg(PortTester& tester, QWidget* parent) : QDialog(parent), m_tester(tester)
{
    m_waitBox = std::make_unique<cablelink::CableWaitBox>(*this);
    setWindowTitle(QStringLiteral("qorPORT"));
    setObjectName(QStringLiteral("PortTestDialog"));
    setWindowIcon(PortToolIcon());
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(PcSettings(), 1);
    top->addWidget(Registers());
    layout->addLayout(top);
    layout->addWidget(TestGroup());
    layout->addWidget(DetectGroup());

    const widgets::OkCancel buttons = widgets::MakeOkCancel(this, QString(), QStringLiteral("&Close"));
    QPushButton* viewLog =
        widgets::AddDialogButton(buttons.box, QStringLiteral("&View Log "), QStringLiteral("viewLog"),
                                 QDialogButtonBox::ActionRole);
    // Enter, with no other button focused, closes as Close does.
    buttons.cancel->setDefault(true);
    // Refresh follows so that a message the tester adds while opening the log is shown at once.
    connect(viewLog, &QPushButton::clicked, this, [this] {
        m_tester.OnViewLog();
        Refresh();
    });
    layout->addWidget(buttons.box);

    // The port the start-up chose; none when no port answered.
    for (int i = 0; i < 3; ++i)
        m_ports[i]->setEnabled(m_tester.Present(i));
    // The radio buttons share their index with kStandardPorts, so the two orders must agree. A
    // base address outside that table leaves all of them unchecked. Checking a button here emits
    // no clicked signal, so ChoosePort does not run and the tester's selection is left alone.
    for (int i = 0; i < 3 && !m_tester.NoPortFound(); ++i)
        if (kStandardPorts[i] == m_tester.BasePort())
            m_ports[i]->setChecked(true);
    m_custom->setEnabled(false);
    Refresh();
}

// The id is both the map key and what Refresh asks the tester for, so it must be one the tester
// knows and must be used once: a second field with the same id would replace the first in the map,
// and the first would no longer be updated. The layout that takes the field later moves it from
// the dialog to its group box.
QLineEdit* CPortTestDlg::Field(int id, int widthChars)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("field") + QString::number(id));
    edit->setReadOnly(true);
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * widthChars);
    m_fields[id] = edit;
    return edit;
}

// Follows the same id rule as Field, but in a map of its own, so fields and lamps do not clash
// with each other.
widgets::CLed* CPortTestDlg::Lamp(int id, const QString& name)
{
    auto* led = new widgets::CLed(this);
    led->setObjectName(QStringLiteral("lamp") + QString::number(id));
    led->setAccessibleName(name);
    m_lamps[id] = led;
    return led;
}

QWidget* CPortTestDlg::PcSettings()
{
    auto* group = new QGroupBox(QStringLiteral("PC Settings"), this);
    auto* grid = new QGridLayout(group);
    // Puts a caption in column 0 and its field in column 1. Column 2 is used only by the driver
    // lamp in row 1, which is why the ports box below spans three columns.
    const auto row = [&](int r, const QString& text, int id, int width) {
        QLineEdit* edit = Field(id, width);
        grid->addWidget(Label(text, edit, group), r, 0);
        grid->addWidget(edit, r, 1);
        return edit;
    };
    row(0, QStringLiteral("PC OS:"), 1046, 24);
    row(1, QStringLiteral("Parallel Port Driver Installed:"), 1031, 6);
    grid->addWidget(Lamp(1126, QStringLiteral("Parallel Port Driver Installed")), 1, 2);
    row(2, QStringLiteral("LPT Mode:"), 1072, 10);
    row(3, QStringLiteral("ECP Support:"), 1049, 6);
    row(4, QStringLiteral("Fast/FIFO:"), 1044, 6);
    row(5, QStringLiteral("FIFO Size:"), 1086, 6);

    auto* ports = new QGroupBox(QStringLiteral("Active Ports"), group);
    auto* portGrid = new QGridLayout(ports);
    const struct {
        int lamp;
        const char* text;
    } lamps[] = {{1113, "0x378"}, {1114, "0x278"}, {1125, "0x3BC"}, {1129, "None"}, {1135, "Custom"}};
    // Counts up twice per port, so lamps land in the even columns and their captions in the odd
    // ones: "0x278" has its lamp in column 2 and its text in column 3.
    int column = 0;
    for (const auto& l : lamps) {
        portGrid->addWidget(Lamp(l.lamp, QStringLiteral("Active Port ") + QString::fromLatin1(l.text)), 0, column++);
        portGrid->addWidget(new QLabel(QString::fromLatin1(l.text), ports), 0, column++);
    }
    grid->addWidget(ports, 6, 0, 1, 3);
    return group;
}

QWidget* CPortTestDlg::Registers()
{
    auto* group = new QGroupBox(QStringLiteral("Parallel Port Registers"), this);
    auto* grid = new QGridLayout(group);
    const struct {
        const char* text;
        int id;
    } rows[] = {{"Data:", 1022}, {"Status:", 1021}, {"Control:", 1020}, {"Ext Control:", 1017}};
    int r = 0;
    for (const auto& row : rows) {
        QLineEdit* edit = Field(row.id, 6);
        grid->addWidget(Label(QString::fromLatin1(row.text), edit, group), r, 0);
        grid->addWidget(edit, r++, 1);
    }
    // After four registers r is 4, an empty row that takes the spare height and keeps the fields
    // together at the top.
    grid->setRowStretch(r, 1);
    return group;
}

QWidget* CPortTestDlg::TestGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Select and Test Active Port"), this);
    auto* outer = new QHBoxLayout(group);

    // Grid columns: 0 holds the row captions, 1 to 3 the CB lamps, 4 the Vcc lamp, 5 and 6 the
    // caption and field of the value read.
    auto* test = new QGridLayout;
    QLineEdit* testing = Field(1024, 8);
    test->addWidget(Label(QStringLiteral("Testing Port:"), testing, group), 0, 0);
    test->addWidget(testing, 0, 1, 1, 3);
    QPushButton* testPort = Button(QStringLiteral("Test &Port"), "testPort", group);
    test->addWidget(testPort, 0, 4, 1, 2);
    test->addWidget(new QLabel(QStringLiteral("Cable ID Read Back"), group), 1, 0);
    const char* const columns[] = {"CB1", "CB2", "CB3"};
    for (int c = 0; c < 3; ++c)
        test->addWidget(new QLabel(QString::fromLatin1(columns[c]), group), 1, 1 + c, Qt::AlignHCenter);
    test->addWidget(new QLabel(QStringLiteral("Vcc"), group), 1, 4, Qt::AlignHCenter);
    const struct {
        const char* text;
        int lamps[3];
        const char* readText;
        int read;
    } rows[] = {{"Driven High:", {1101, 1119, 1121}, "Read:", 1116},
                {"Driven Low:", {1104, 1120, 1122}, "Read:", 1115},
                {"Detected:", {1096, 1097, 1095}, "Cable:", 1102}};
    int r = 2;
    for (const auto& row : rows) {
        test->addWidget(new QLabel(QString::fromLatin1(row.text), group), r, 0);
        // The accessible name joins column and row, for example "CB1 Driven High", since the lamp
        // itself carries no text.
        for (int c = 0; c < 3; ++c)
            test->addWidget(Lamp(row.lamps[c], QString::fromLatin1(columns[c]) + QLatin1Char(' ') +
                                                   QString::fromLatin1(row.text).remove(QLatin1Char(':'))),
                            r, 1 + c, Qt::AlignHCenter);
        QLineEdit* read = Field(row.read, 6);
        test->addWidget(Label(QString::fromLatin1(row.readText), read, group), r, 5);
        test->addWidget(read, r, 6);
        ++r;
    }
    test->addWidget(Lamp(1111, QStringLiteral("Vcc")), 2, 4, Qt::AlignHCenter);
    test->setRowStretch(r, 1);
    outer->addLayout(test, 1);

    auto* select = new QGroupBox(QStringLiteral("Select Parallel Port"), group);
    auto* selectLayout = new QGridLayout(select);
    const char* const names[] = {"port378", "port278", "port3BC", "portCustom"};
    const char* const texts[] = {"0x378", "0x278", "0x3BC", "Custom 0x"};
    // The index goes to ChoosePort as it is: 0 to 2 are the standard ports and 3 is the custom
    // one, whose entry field is placed beside it in row 3.
    for (int i = 0; i < 4; ++i) {
        m_ports[i] = new QRadioButton(QString::fromLatin1(texts[i]), select);
        m_ports[i]->setObjectName(QString::fromLatin1(names[i]));
        m_ports[i]->setAccessibleName(QString::fromLatin1(texts[i]));
        selectLayout->addWidget(m_ports[i], i, 0);
        connect(m_ports[i], &QRadioButton::clicked, this, [this, i] { ChoosePort(i); });
    }
    m_custom = new QLineEdit(select);
    m_custom->setObjectName(QStringLiteral("customPort"));
    m_custom->setAccessibleName(QStringLiteral("Custom port"));
    m_custom->setMaximumWidth(m_custom->fontMetrics().averageCharWidth() * 8);
    selectLayout->addWidget(m_custom, 3, 1);
    outer->addWidget(select, 0, Qt::AlignTop);

    auto* modes = new QGroupBox(QStringLiteral("Select LPT Mode"), group);
    auto* modeLayout = new QGridLayout(modes);
    modeLayout->addWidget(new QLabel(QStringLiteral("SPP Mode Recommend"), modes), 0, 0, 1, 2);
    const struct {
        const char* text;
        const char* name;
        int lamp;
        PortTester::PortMode mode;
    } buttons[] = {{"&SPP Mode", "sppMode", 1132, PortTester::PortMode::kSpp},
                   {"&BiDir Mode", "bidirMode", 1133, PortTester::PortMode::kBiDir},
                   {"&Fast Mode", "fastMode", 1134, PortTester::PortMode::kFast},
                   {"&ECP Mode", "ecpMode", 1136, PortTester::PortMode::kEcp}};
    r = 1;
    for (const auto& b : buttons) {
        QPushButton* button = Button(QString::fromLatin1(b.text), b.name, modes);
        modeLayout->addWidget(button, r, 0);
        modeLayout->addWidget(Lamp(b.lamp, button->text().remove(QLatin1Char('&'))), r++, 1);
        // A copy, as b refers to a table that is gone when the button is pressed. The outer lambda
        // runs on the click, the inner one only once OnCable holds the lock.
        const PortTester::PortMode mode = b.mode;
        connect(button, &QPushButton::clicked, this, [this, mode] {
            OnCable([this, mode] { m_tester.OnMode(mode); });
        });
    }
    outer->addWidget(modes);

    connect(testPort, &QPushButton::clicked, this, [this] {
        // Text typed after the custom port was chosen has not reached the tester yet, so it is
        // handed over on each press, whichever port is selected, and before the work that may read
        // it.
        m_tester.SetCustomEntry(widgets::FromQt(m_custom->text()));
        OnCable([this] { m_tester.OnTestPort(); });
    });
    return group;
}

QWidget* CPortTestDlg::DetectGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Detect Cable on all Active Ports"), this);
    auto* row = new QHBoxLayout(group);
    QLineEdit* cable = Field(1109, 12);
    // This field has no caption of its own, so Label does not name it and the name is set here.
    cable->setAccessibleName(QStringLiteral("Detected Cable"));
    row->addWidget(cable);
    QLineEdit* port = Field(1019, 8);
    row->addWidget(Label(QStringLiteral("cable connected to port:"), port, group));
    row->addWidget(port);
    row->addWidget(new QLabel(QStringLiteral("Vcc"), group));
    row->addWidget(Lamp(1098, QStringLiteral("Vcc of the detected cable")));
    row->addStretch(1);
    QPushButton* detect = Button(QStringLiteral("&Detect Cable"), "detectCable", group);
    row->addWidget(detect);
    connect(detect, &QPushButton::clicked, this, [this] {
        m_tester.SetCustomEntry(widgets::FromQt(m_custom->text()));
        OnCable([this] { m_tester.OnDetectCable(); });
    });
    return group;
}

// Handles a click on a port button. For the custom port the entry text is passed before the
// selection, so the tester has it when OnSelectCustomPort runs, and the field is enabled before it
// gets the focus, which a disabled widget cannot take.
void CPortTestDlg::ChoosePort(int index)
{
    if (index < 3) {
        m_custom->setEnabled(false);
        m_tester.OnSelectPort(index);
    } else {
        m_tester.SetCustomEntry(widgets::FromQt(m_custom->text()));
        m_custom->setEnabled(true);
        m_custom->setFocus();
        m_tester.OnSelectCustomPort();
    }
    Refresh();
}

// Defined here, where CableWaitBox is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
CPortTestDlg::~CPortTestDlg() = default;

void CPortTestDlg::OnCable(const std::function<void()>& work)
{
    if (m_waiting)
        return; // a button pressed while the window waits for the cable
    // Set before events are pumped below, because those events can include another button press
    // that enters this method again; that press is dropped, not queued.
    m_waiting = true;
    // The lock is waited for beside the window, which goes on answering
    // (the wait box's Cancel among the rest).
    std::atomic<bool> done{false};
    // A plain int is enough: the thread writes it before setting done, and this side reads it only
    // after the join.
    int result = kCableOk;
    std::thread wait([&] {
        result = cablelink::Current().TakeCableLock(cablelink::kParallelLock, cablelink::Engine::LockWait::AskAtOnce);
        done = true;
    });
    // Each pass handles events for up to about 5 ms and then sleeps 2 ms, so the window stays
    // responsive without keeping a processor busy.
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    // The thread refers to the locals above and must be joined before they go out of scope;
    // destroying a thread that is still joinable would end the program.
    wait.join();
    m_waiting = false;
    // Cancel and timeout both leave before the work, the release and the refresh, so the fields
    // and lamps keep their earlier values.
    if (result == kCableWaitCancelled) {
        QMessageBox box(QMessageBox::Warning, windowTitle(), QStringLiteral("Process aborted by user."),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("PortMessageBox"));
        box.exec();
        return;
    }
    if (result == kCableLockTimeout) {
        QMessageBox box(QMessageBox::Warning, windowTitle(), widgets::ToQt(cablelink::kTextCableHeld),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("PortMessageBox"));
        box.exec();
        return;
    }
    // The work runs on the window's own thread, so the window handles no input until it returns
    // unless the work itself pumps events. The lock is released before Refresh because Refresh can
    // sit in a message box, and other programs would wait for the port as long as that stayed
    // open.
    work();
    cablelink::Current().ReleaseCableLock(cablelink::kParallelLock);
    Refresh();
}

void CPortTestDlg::Refresh()
{
    // Every registered widget is rewritten on each call, so a new field or lamp needs no code here
    // beyond its id.
    for (const auto& [id, edit] : m_fields)
        edit->setText(widgets::ToQt(m_tester.Field(id)));
    for (const auto& [id, led] : m_lamps)
        ShowLamp(*led, m_tester.LampState(id));
    // m_messagesShown counts the messages already shown, so with two shown and three in the list
    // only index 2 gets a box. This relies on the tester's list only growing: after a clear, new
    // messages would be skipped until the list was longer than the count.
    const std::vector<std::string>& messages = m_tester.Messages();
    for (; m_messagesShown < messages.size(); ++m_messagesShown) {
        QMessageBox box(QMessageBox::Warning, windowTitle(), widgets::ToQt(messages[m_messagesShown]),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("PortMessageBox"));
        box.exec();
    }
}

} // namespace drivertools
