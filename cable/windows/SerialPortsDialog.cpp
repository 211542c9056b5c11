/*
 * Shows a serial cable's port, type and baud rate in three combos and passes the user's choices to
 * the model by index. The model holds the state; Refresh copies it back into the combos after Init
 * and after a detection. Detection and OK run on the worker and only touch the model there, while
 * the widgets are updated in the finishing step. The model is closed only when no job is using it.
 */
#include "cable/windows/SerialPortsDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "cable/windows/CableWindowParts.h"
#include "widgets/Combos.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogWorker.h"

CSerialPortsDlg::CSerialPortsDlg(cablelink::CableSetupHost& host, QWidget* parent) : QDialog(parent), m_model(host)
{
    setObjectName(QStringLiteral("SerialPortsDlg"));
    setWindowTitle(QStringLiteral("Serial Ports Setting"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const auto combo = [this](const char* name) {
        auto* c = new widgets::CMultiColumnCombo(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(false);
        return c;
    };
    m_ports = combo("serialPorts");
    m_cable = combo("cableType");
    m_baud = combo("baudRate");
    form->addRow(QStringLiteral("&Serial Ports:"), m_ports);
    form->addRow(QStringLiteral("Cable T&ype:"), m_cable);
    form->addRow(QStringLiteral("&Baud Rate:"), m_baud);
    layout->addLayout(form);
    widgets::OkCancel row = widgets::MakeOkCancel(this, QStringLiteral("&OK"), QStringLiteral("&Cancel"), false);
    QPushButton* detect = widgets::AddDialogButton(row.box, QStringLiteral("&Auto Detect"), QStringLiteral("autoDetect"),
                                                   QDialogButtonBox::ActionRole);
    layout->addWidget(row.box);
    m_worker = new widgets::DialogWorker(this);

    connect(m_ports, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { m_model.PortChosen(i); });
    connect(m_baud, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { m_model.BaudRateChosen(i); });
    // A true result ends the dialog through the base reject, passing over the override here; the
    // destructor still closes the model.
    connect(m_cable, QOverload<int>::of(&QComboBox::activated), this, [this](int i) {
        if (m_model.CableTypeChosen(i))
            QDialog::reject();
    });
    connect(detect, &QPushButton::clicked, this,
            [this] { m_worker->Run([this] { m_model.AutoDetect(); }, [this] { Refresh(); }); });
    // The result is on the heap and owned by both lambdas, so it outlives this handler. When Ok
    // gives false the dialog stays open for another choice.
    connect(row.box, &QDialogButtonBox::accepted, this, [this] {
        auto done = std::make_shared<bool>(false);
        m_worker->Run([this, done] { *done = m_model.Ok(); },
                      [this, done] {
                          if (*done)
                              accept();
                      });
    });
    connect(row.box, &QDialogButtonBox::rejected, this, &CSerialPortsDlg::reject);
    // Init has to come first, because Refresh fills the combos from the model's boxes.
    m_model.Init();
    Refresh();
}

// The job uses m_model, and members are destroyed before QObject deletes the child worker, so the
// job must have ended before Close and before the members go.
CSerialPortsDlg::~CSerialPortsDlg()
{
    if (m_worker)
        m_worker->Wait();
    m_model.Close();
}

bool CSerialPortsDlg::Working() const
{
    return m_worker && m_worker->Busy();
}

void CSerialPortsDlg::Refresh()
{
    const QSignalBlocker b1(m_ports), b2(m_cable), b3(m_baud);
    cablewindows::ShowChoiceBox(*m_ports, m_model.portBox);
    cablewindows::ShowChoiceBox(*m_cable, m_model.cableBox);
    cablewindows::ShowChoiceBox(*m_baud, m_model.baudBox);
}

// Esc and the window's close button also arrive here, and are ignored while a job runs. The
// destructor calls Close again, so the model's Close must bear being called twice.
void CSerialPortsDlg::reject()
{
    if (Working())
        return;
    m_model.Close();
    QDialog::reject();
}
