#pragma once

#include <QDialog>

#include "programs/tarkon/dialogs/registers/EbrEditorModel.h"
#include "programs/tarkon/dialogs/registers/windows/RegisterPanel.h"

namespace tarkon {
struct ShellContext;
}

namespace dialogwindows {

// "EBR (Embedded Block RAM) Editor": a device's block RAM one block at a
// time in a grid that grows with the dialog; Esc does not close it.
class CEBREditorDlg : public QDialog {
    Q_OBJECT
public:
    CEBREditorDlg(tarkon::ShellContext& context, QWidget* parent = nullptr);
    dialogs::CEBREditorModel& Model() { return m_model; }
    void Initialise();
    widgets::CBitGridCtrl* Grid() const { return m_grid; }
    const EditorRow& Row() const { return m_row; }
    FileChooser choose;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Show();
    void Menu(int command);

    widgets::CBitGridCtrl* m_grid;
    dialogs::CEBREditorModel m_model;
    widgets::CMultiColumnCombo *m_device = nullptr, *m_blocks = nullptr;
    EditorRow m_row;
    bool m_showing = false;
};

} // namespace dialogwindows
