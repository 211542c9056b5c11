/*
 * Lets the user tick ports of a TAPLINK2 and configure or reset them, with ScanLinkerModel doing
 * the work and this window only showing its state. Each action takes the same path through Run:
 * the widgets are copied into the model, a worker plays the SVF, and Refresh copies the model back
 * into the widgets. While the worker is busy it has the model to itself, so a further action or an
 * attempt to leave is ignored.
 */
#include "programs/tarkon/dialogs/diagnostics/windows/ScanLinkerDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "programs/tarkon/svf/ProcessSVFFile.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogWorker.h"
#include "widgets/QtText.h"

CScanLinkerConfigDlg::CScanLinkerConfigDlg(tarkon::ShellContext& context, int portCount, bool assetModel,
                                           QWidget* parent)
    : widgets::CBaseDialog(parent)
{
    // The player is kept by the model and called long after this constructor has returned, so it
    // holds a pointer to the context, which must outlive the dialog.
    tarkon::ShellContext* ctx = &context;
    m_model = std::make_unique<dialogs::ScanLinkerModel>(context, portCount, assetModel, [ctx](const std::string& f) {
        return ProcessSVFFile(*ctx, f.c_str(), 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0, 1.0f, nullptr,
                              1, nullptr, "JTAG STANDARD", 1, 0, 0, 0, 0);
    });
    setObjectName(QStringLiteral("ScanLinkerConfigDlg"));
    setWindowTitle(widgets::ToQt(m_model->Title()));
    SetBackColor(QColor(192, 192, 192));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("MSPort Configuration"), this);
    auto* grid = new QGridLayout(group);
    // All 16 boxes are made whatever the model, and Refresh hides those it lacks. The index is the
    // port number, counted from 1.
    for (int port = 1; port <= 16; ++port) {
        auto* box = new QCheckBox(QStringLiteral("MSPort%1").arg(port), group);
        box->setObjectName(QStringLiteral("MSPort%1").arg(port));
        m_ports[port] = box;
        // Fills the grid by columns of four: MSPort6 lands in row 1, column 1, and MSPort16 in row
        // 3, column 3. Rows 4 and 5 are left for the end state and the buttons.
        grid->addWidget(box, (port - 1) % 4, (port - 1) / 4);
    }
    auto* endRow = new QHBoxLayout;
    m_endState = new QComboBox(group);
    m_endState->setObjectName(QStringLiteral("endState"));
    auto* endLabel = new QLabel(QStringLiteral("&Leave Selected Ports in:"), group);
    endLabel->setBuddy(m_endState);
    endRow->addWidget(endLabel);
    endRow->addWidget(m_endState);
    endRow->addStretch(1);
    grid->addLayout(endRow, 4, 0, 1, 4);
    auto* actions = new QHBoxLayout;
    auto* resetSelected = new QPushButton(QStringLiteral("Reset &Selected Ports"), group);
    resetSelected->setObjectName(QStringLiteral("resetSelected"));
    auto* configure = new QPushButton(QStringLiteral("&Configure TAPLINK2"), group);
    configure->setObjectName(QStringLiteral("ok"));
    configure->setDefault(true);
    auto* resetAll = new QPushButton(QStringLiteral("Reset &All Ports"), group);
    resetAll->setObjectName(QStringLiteral("resetAll"));
    actions->addWidget(resetSelected);
    actions->addWidget(configure);
    actions->addWidget(resetAll);
    grid->addLayout(actions, 5, 0, 1, 4);
    layout->addWidget(group);
    auto* statusLabel = new QLabel(QStringLiteral("Status"), this);
    m_status = new QListWidget(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setAccessibleName(QStringLiteral("Status"));
    statusLabel->setBuddy(m_status);
    layout->addWidget(statusLabel);
    layout->addWidget(m_status, 1);
    widgets::OkCancel row = widgets::MakeOkCancel(this, QString(), QStringLiteral("E&xit"), false);
    layout->addWidget(row.box);
    connect(row.box, &QDialogButtonBox::rejected, this, &CScanLinkerConfigDlg::reject);
    // Configure is the default button and leads to accept, which is overridden below to start the
    // action and leave the window open.
    connect(configure, &QPushButton::clicked, this, &CScanLinkerConfigDlg::accept);
    connect(resetSelected, &QPushButton::clicked, this, [this] { Run(&dialogs::ScanLinkerModel::ResetSelectedPorts); });
    connect(resetAll, &QPushButton::clicked, this, [this] { Run(&dialogs::ScanLinkerModel::ResetAllPorts); });
    m_worker = new widgets::DialogWorker(this);
    Refresh();
}

CScanLinkerConfigDlg::~CScanLinkerConfigDlg()
{
    // The worker may still be using m_model, which is destroyed with the members right after this
    // body, while the worker, a child object, is deleted later by the QObject base.
    if (m_worker)
        m_worker->Wait();
}

bool CScanLinkerConfigDlg::Working() const
{
    return m_worker && m_worker->Busy();
}

void CScanLinkerConfigDlg::TakeTicks()
{
    // Runs before the worker starts, since widgets may be read only on the GUI thread. Hidden
    // boxes are copied as well.
    for (int port = 1; port <= 16; ++port)
        m_model->ticked[port] = m_ports[port]->isChecked();
    // A combo box without a selection reports -1, which would be no index into endStates, so it
    // becomes 0.
    m_model->endState = m_endState->currentIndex() < 0 ? 0 : m_endState->currentIndex();
}

// Also brings the ticks back from the model, so boxes clear by themselves when an action has
// cleared the ticks.
void CScanLinkerConfigDlg::Refresh()
{
    for (int port = 1; port <= 16; ++port) {
        m_ports[port]->setVisible(m_model->PortShown(port));
        m_ports[port]->setChecked(m_model->ticked[port]);
    }
    // The entries are rebuilt only when their number differs, which in practice is the first call.
    // The index is set after that, because clear drops the selection.
    if (m_endState->count() != static_cast<int>(m_model->endStates.size())) {
        m_endState->clear();
        for (const std::string& s : m_model->endStates)
            m_endState->addItem(widgets::ToQt(s));
    }
    m_endState->setCurrentIndex(m_model->endState);
    m_status->clear();
    for (const std::string& line : m_model->Status())
        m_status->addItem(widgets::ToQt(line));
    // The newest six lines show.
    if (m_model->TopLine() < m_status->count())
        m_status->scrollToItem(m_status->item(m_model->TopLine()), QAbstractItemView::PositionAtTop);
}

// Takes a pointer to one of the model's methods, so that the three buttons share the busy check
// and the order of steps.
void CScanLinkerConfigDlg::Run(void (dialogs::ScanLinkerModel::*action)())
{
    if (Working())
        return;
    TakeTicks();
    // Refresh is handed over as a separate completion step and not called inside the action,
    // because the action runs on the worker and must not touch widgets.
    m_worker->Run([this, action] { ((*m_model).*action)(); }, [this] { Refresh(); });
}

void CScanLinkerConfigDlg::accept()
{
    Run(&dialogs::ScanLinkerModel::Configure);
}

void CScanLinkerConfigDlg::reject()
{
    // Leaving during an action would tear down the dialog under the worker, so the request is
    // dropped and the user has to ask again once it is done.
    if (Working())
        return;
    widgets::CBaseDialog::reject();
}
