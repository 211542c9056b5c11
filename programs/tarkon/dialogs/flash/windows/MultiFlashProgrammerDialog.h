#pragma once

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

#include "programs/tarkon/dialogs/flash/MultiFlashProgrammer.h"

class QMenu;
class QPushButton;
class XcfChainDev;

namespace widgets {
class CEditTreeCtrl;
}

namespace tarkon {
struct ShellContext;
}

// "The multiple Flash Programmer": the loading device and its flash chain
// set up in one tree over a copy of the chain device. OK ends with
// Accepted after the set-up was written into the copy, "< Back" with
// dialogs::kSheetBack, Cancel with Rejected.
class CMultiFlashProgrammerDlg : public QDialog, private dialogs::MultiFlashMenus {
    Q_OBJECT
public:
    CMultiFlashProgrammerDlg(tarkon::ShellContext& context, dialogs::FpgaLoaderRequests& requests,
                             dialogs::AddressRequests& addresses, XcfChainDev* chainDevice, QWidget* parent = nullptr);
    ~CMultiFlashProgrammerDlg() override;

    dialogs::MultiFlashProgrammer& Model() { return m_model; }
    widgets::CEditTreeCtrl* Tree() const { return m_treeFlash; }
    // The operations or default menu while it is open, for tests.
    QMenu* OpenMenu() const;

    void accept() override;

private:
    std::optional<int> PopupMenu(const std::string& caption, const std::vector<std::string>& items) override;
    void OnBack();

    widgets::CEditTreeCtrl* m_treeFlash = nullptr;
    dialogs::MultiFlashProgrammer m_model;
    QPushButton* m_back = nullptr;
    struct Popup;
    Popup* m_popup = nullptr;
};
