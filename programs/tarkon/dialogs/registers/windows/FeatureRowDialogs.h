#pragma once

#include <QDialog>

#include "programs/tarkon/dialogs/registers/FeatureRowModels.h"
#include "programs/tarkon/dialogs/registers/windows/RegisterPanel.h"

class QLineEdit;

namespace tarkon {
struct ShellContext;
}

namespace dialogwindows {

// "Feature Row Editor": the feature row of a Juvo2-type part in three
// grids, read from and written into JEDEC files (mode 0), or shown (mode 1).
class CFeatureRowDlg : public QDialog {
    Q_OBJECT
public:
    CFeatureRowDlg(tarkon::ShellContext& context, QWidget* parent = nullptr);
    dialogs::CFeatureRowModel& Model() { return m_model; }
    void Initialise();
    RegisterPanel* Panel(int grid) const { return grid == 1 ? m_row1 : grid == 2 ? m_row2 : m_row3; }
    FileChooser choose;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Show();
    void Menu(int command);

    RegisterPanel *m_row1, *m_row2, *m_row3;
    dialogs::CFeatureRowModel m_model;
    widgets::CMultiColumnCombo* m_device = nullptr;
    QLineEdit *m_customId = nullptr, *m_sernok = nullptr;
    QPushButton *m_applyId = nullptr, *m_applySernok = nullptr;
    EditorRow m_row;
};

// "Feature Bits": the feature register of a Juvo2-type part before the
// engine programs it.
class CFeatureBitsDlg : public QDialog {
    Q_OBJECT
public:
    CFeatureBitsDlg(tarkon::ShellContext& context, QWidget* parent = nullptr);
    dialogs::CFeatureBitsModel& Model() { return m_model; }
    void Initialise();
    RegisterPanel* Panel() const { return m_panel; }

private:
    void Show();
    RegisterPanel* m_panel;
    dialogs::CFeatureBitsModel m_model;
    widgets::CMultiColumnCombo* m_device = nullptr;
    EditorRow m_row;
};

// "Manufacturing Register" of the Juvo2-type parts: 128 bits in two grids.
class CMfgRegisterDlg : public QDialog {
    Q_OBJECT
public:
    CMfgRegisterDlg(tarkon::ShellContext& context, QWidget* parent = nullptr);
    dialogs::CMfgRegisterModel& Model() { return m_model; }
    void Initialise();
    RegisterPanel* Panel(int grid) const { return grid == 1 ? m_grid1 : m_grid2; }

private:
    void Show();
    RegisterPanel *m_grid1, *m_grid2;
    dialogs::CMfgRegisterModel m_model;
    widgets::CMultiColumnCombo* m_device = nullptr;
    EditorRow m_row;
};

} // namespace dialogwindows
