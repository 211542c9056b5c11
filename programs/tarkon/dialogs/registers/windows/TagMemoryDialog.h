#pragma once

#include "programs/tarkon/dialogs/registers/TagMemoryModel.h"
#include "programs/tarkon/dialogs/registers/windows/RegisterPanel.h"
#include "widgets/ToolBarDialog.h"

class QLabel;
class QLineEdit;

namespace tarkon {
struct ShellContext;
}

namespace widgets {
class CHexEditCtrl;
}

namespace dialogwindows {

// "TAG Memory Editor ": a device's TAG memory as bytes in the hex editor,
// with a tool bar of clipboard commands and a status bar of prompts.
class CTagMemoryDlg : public widgets::CToolBarDialog {
    Q_OBJECT
public:
    CTagMemoryDlg(tarkon::ShellContext& context, QWidget* parent = nullptr);
    ~CTagMemoryDlg() override;
    dialogs::CTagMemoryModel& Model() { return m_model; }
    void Initialise();
    widgets::CHexEditCtrl* Editor() const { return m_hex; }
    const EditorRow& Row() const { return m_row; }
    FileChooser choose;

    static constexpr std::uint32_t kCut = 1406, kCopy = 1407, kPaste = 1408, kSelectAll = 1409;

protected:
    void UpdateCommands() override;

private:
    void Show();
    void RunCommand(std::uint32_t id);

    widgets::CHexEditCtrl* m_hex;
    dialogs::CTagMemoryModel m_model;
    widgets::CMultiColumnCombo* m_device = nullptr;
    QLabel* m_startLabel = nullptr;
    QLineEdit* m_start = nullptr;
    QPushButton* m_apply = nullptr;
    EditorRow m_row;
};

} // namespace dialogwindows
