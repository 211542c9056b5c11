#pragma once

#include <memory>

#include "programs/tarkon/dialogs/diagnostics/ScanLinker.h"
#include "widgets/BaseDialog.h"

class QCheckBox;
class QComboBox;
class QListWidget;

namespace tarkon {
struct ShellContext;
}
namespace widgets {
class DialogWorker;
}

// "TAPLINK2 Configuration", modeless: the secondary scan ports to connect
// and the state they are left in; Configure, Reset Selected Ports and Reset
// All Ports each play an SVF file on the cable, on a worker, and list how it
// went. It deletes itself when closed.
class CScanLinkerConfigDlg : public widgets::CBaseDialog {
    Q_OBJECT
public:
    CScanLinkerConfigDlg(tarkon::ShellContext& context, int portCount, bool assetModel, QWidget* parent = nullptr);
    ~CScanLinkerConfigDlg() override;

    dialogs::ScanLinkerModel& Model() { return *m_model; }
    QListWidget* StatusList() const { return m_status; }
    bool Working() const;

    void accept() override; // Configure TAPLINK2
    void reject() override; // Exit

private:
    void Run(void (dialogs::ScanLinkerModel::*action)());
    void Refresh();
    void TakeTicks();

    std::unique_ptr<dialogs::ScanLinkerModel> m_model;
    QCheckBox* m_ports[17] = {};
    QComboBox* m_endState = nullptr;
    QListWidget* m_status = nullptr;
    widgets::DialogWorker* m_worker = nullptr;
};
