#pragma once

#include <vector>

#include <QDialog>

#include <string>

#include "programs/tarkon/generators/ate/AteAdvanced.h"
#include "programs/tarkon/generators/ate/AteSimulation.h"
#include "programs/tarkon/generators/ate/GenerateATE.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class XcfProject;

namespace widgets {
class CExpandingDialog;
class CMultiColumnCombo;
} // namespace widgets

namespace generatorwindows {

// "Generate ATE File": the tester type, the source, output and header
// files and the options; Generate renders the chain on a worker under the
// wait window, Simulate plays the result on the board, Advanced sets the
// split and the signals.
class CGenerateATEDlg : public QDialog {
    Q_OBJECT
public:
    CGenerateATEDlg(tarkon::ShellContext& context, QWidget* parent = nullptr);

    ::CGenerateATEDlg& Core() { return m_core; }
    void SetProject(const XcfProject* project, const std::string& chainFile);
    // What opening does (exec() does it when not done).
    void Initialise();
    int exec() override;

protected:
    void reject() override;

private:
    void Show();
    void Take();
    void OnGenerate();
    void OnAdvanced();
    void OnSimulate();

    tarkon::ShellContext& m_context;
    ::CGenerateATEDlg m_core;
    QRadioButton* m_testers[6];
    QLineEdit* m_source;
    QLineEdit* m_output;
    QLineEdit* m_header;
    QPushButton* m_browseHeader;
    QPushButton* m_simulate;
    QCheckBox* m_qorDcd;
    QCheckBox* m_skipVerify;
    widgets::CExpandingDialog* m_expanding = nullptr;
    bool m_initialised = false;
};

// "ATE Advanced Options": the split, the vector signal order and, for the
// HP testers, the node names and timing; More... shows that panel.
class CATEAdvancedOptionsDlg : public QDialog {
    Q_OBJECT
public:
    CATEAdvancedOptionsDlg(tarkon::ShellContext& context, QWidget* parent = nullptr);

    ::CATEAdvancedOptionsDlg& Core() { return m_core; }
    int exec() override;

private:
    void Show();
    // The typed values into the form, so that a redraw keeps them.
    void Take();
    void OnOk();

    ::CATEAdvancedOptionsDlg m_core;
    QCheckBox* m_split;
    QLineEdit* m_maxVectors;
    QWidget* m_maxVectorsLabel;
    QCheckBox* m_withoutInit;
    QListWidget* m_signals;
    QPushButton* m_delete;
    QLineEdit* m_nodes[7];
    QLineEdit* m_cycle;
    QLineEdit* m_delay;
    QRadioButton* m_high;
    QRadioButton* m_low;
    QPushButton* m_reset;
    std::vector<QWidget*> m_hpLabels; // greyed with their fields
    QWidget* m_hpPanel;
};

// "ATE Vector File Simulation": a tester file, or a numbered set of them,
// played on the board on a worker, its progress in the status pane.
class CATESimulationDlg : public QDialog {
    Q_OBJECT
public:
    CATESimulationDlg(tarkon::ShellContext& context, QWidget* parent = nullptr);

    ::CATESimulationDlg& Core() { return m_core; }
    int exec() override;

protected:
    void reject() override;

private:
    void OnSimulate();

    ::CATESimulationDlg m_core;
    widgets::CMultiColumnCombo* m_type;
    QLineEdit* m_file;
    QLineEdit* m_count;
    QPlainTextEdit* m_status;
};

} // namespace generatorwindows
