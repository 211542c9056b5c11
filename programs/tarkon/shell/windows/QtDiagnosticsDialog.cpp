/*
 * Shows a diagnosed project beside the expected one in a modal tree, with a top item per chain and
 * a child row per device. The diagnosis drives both loops, while the project only supplies the
 * expected name at the same chain and device index. The constructor turns both into item text, so
 * the tree does not read the projects afterwards. BoardDiagnostics builds and runs the dialog
 * inside one CallOnGui callable.
 */
#include "programs/tarkon/shell/windows/QtDiagnosticsDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <string>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "widgets/DialogButtons.h"
#include "widgets/GuiCall.h"
#include "widgets/QtText.h"

namespace {

// Pins A and B in states 0 and 3 give "A=L, B=Z". A state outside 0 to 3 prints as the question
// mark that the dialog's note mentions.
std::string PinText(const XcfChainDev& device)
{
    static const char* const kLevels[] = {"L", "H", "X", "Z"};
    std::string text;
    for (int p = 0; p < device.GetPinCount(); ++p) {
        const int state = device.GetPinState(p);
        // Even a nameless pin adds "=" and a level, so the text is empty only before the first
        // pin.
        if (!text.empty())
            text += ", ";
        text += std::string(device.GetPinName(p) ? device.GetPinName(p) : "") + "=" +
                (state >= 0 && state < 4 ? kLevels[state] : "?");
    }
    return text;
}

std::string DeviceName(const XcfChain* chain, int index)
{
    // A null chain or an index past its end yields an empty name: with two expected devices and
    // three found, the third row's Expected cell stays blank.
    const XcfChainDev* device = chain && index < chain->GetDeviceCount() ? chain->GetDevice(index) : nullptr;
    return device && device->GetName() ? device->GetName() : "";
}

} // namespace

CBoardDiagnosticsDlg::CBoardDiagnosticsDlg(const XcfProject& project, const XcfProject& diagnosis, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("BoardDiagnosticsDlg"));
    setWindowTitle(QStringLiteral("Board Diagnostics"));
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("The diagnosis cannot pin-point the exact location of the problem. Check "
                                           "the devices and pins marked with a question mark."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    m_devices = new QTreeWidget(this);
    m_devices->setObjectName(QStringLiteral("devices"));
    m_devices->setHeaderLabels({QStringLiteral("Position"), QStringLiteral("Expected"), QStringLiteral("Diagnosis"),
                                QStringLiteral("Pins")});
    m_devices->setRootIsDecorated(diagnosis.GetChainCount() > 1);
    for (int c = 0; c < diagnosis.GetChainCount(); ++c) {
        const XcfChain* found = diagnosis.GetChain(c);
        const XcfChain* expected = c < project.GetChainCount() ? project.GetChain(c) : nullptr;
        auto* top = new QTreeWidgetItem(m_devices, {QStringLiteral("Chain %1").arg(c + 1)});
        for (int d = 0; d < found->GetDeviceCount(); ++d)
            new QTreeWidgetItem(top, {QString::number(d + 1), widgets::ToQt(DeviceName(expected, d)),
                                      widgets::ToQt(DeviceName(found, d)),
                                      widgets::ToQt(PinText(*found->GetDevice(d)))});
    }
    // With a single chain the root has no expand arrow, so its device rows are opened here.
    m_devices->expandAll();
    m_devices->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(m_devices, 1);
    QDialogButtonBox* buttons = widgets::MakeOkCancel(this, QString(), QString(), false).box;
    QPushButton* close =
        widgets::AddDialogButton(buttons, QStringLiteral("&Close"), QStringLiteral("close"), QDialogButtonBox::RejectRole);
    close->setDefault(true);
    // The Close button has the reject role, so clicking it emits rejected and ends exec.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, 300);
}

namespace tarkon {

void QtDiagnosticsDialogs::BoardDiagnostics(const XcfProject& project, const XcfProject& diagnosis)
{
    // The lambda captures by reference, so both projects must stay alive until it has run.
    widgets::CallOnGui(*this, [&] {
        CBoardDiagnosticsDlg dialog(project, diagnosis, m_parent);
        dialog.exec();
    });
}

std::unique_ptr<engine::DiagnosticsDialogs> MakeWindowDiagnosticsDialogs(QWidget* parent)
{
    return std::make_unique<QtDiagnosticsDialogs>(parent);
}

} // namespace tarkon
