#pragma once

#include <QDialog>

#include <memory>
#include <string>

#include "programs/tarkon/generators/stapl/GenerateSTAPL.h"
#include "programs/tarkon/generators/stapl/StaplRunner.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace tarkon {
struct ShellContext;
}

namespace widgets {
class CExpandingDialog;
class CMultiColumnCombo;
} // namespace widgets

namespace generatorwindows {

// "Generate STAPL File": one device, the chain device after device, or the
// chain in turbo form, with the ACA, PRINT and skip-verify options under
// "Advanced >>"; Generate builds on a worker under the wait window and
// leaves the dialog open for Run (the STAPL Processor on the file) and
// Debug (the STAPL stepper).
class CGenerateSTAPLDlg : public QDialog {
    Q_OBJECT
public:
    CGenerateSTAPLDlg(tarkon::ShellContext& context, QWidget* parent = nullptr);
    ~CGenerateSTAPLDlg() override;

    ::CGenerateSTAPLDlg& Core() { return m_core; }
    // The opener's project (a copy is kept) and its chain file, before exec.
    void SetProject(const XcfProject* project, const std::string& chainFile);
    // What opening does (exec() does it when not done).
    void Initialise();
    int exec() override;

protected:
    void reject() override;

private:
    void Show();
    void OnGenerate();
    void OnRun();

    tarkon::ShellContext& m_context;
    ::CGenerateSTAPLDlg m_core;
    QRadioButton* m_single;
    QRadioButton* m_sequential;
    QRadioButton* m_turbo;
    QLineEdit* m_source;
    QLineEdit* m_number;
    QLabel* m_count;
    QLabel* m_name;
    QLabel* m_operation;
    QLabel* m_dataFile;
    QLineEdit* m_output;
    QPushButton* m_browseOutput;
    QPushButton* m_run;
    QPushButton* m_debug;
    QCheckBox* m_acaOff;
    QCheckBox* m_print;
    QCheckBox* m_skipVerify;
    widgets::CExpandingDialog* m_expanding = nullptr;
    bool m_initialised = false;
};

// "STAPL Processor": a STAPL file's action (or the players' own command for
// a chain of files) run by the outside player on the board or into SVF;
// the player's output and its exit code show in the dialog's pane.
class CStaplRunnerDlg : public QDialog {
    Q_OBJECT
public:
    CStaplRunnerDlg(tarkon::ShellContext& context, QWidget* parent = nullptr);

    ::CStaplRunnerDlg& Core() { return m_core; }
    // The STAPL file to show at once (the Generate dialog's Run).
    void SetStaplFile(const std::string& path);
    void Initialise();
    int exec() override;

private:
    void Show();
    void Take();
    void OnRun();

    tarkon::ShellContext& m_context;
    ::CStaplRunnerDlg m_core;
    QRadioButton* m_single;
    QRadioButton* m_chain;
    QLineEdit* m_command;
    QWidget* m_commandLabel;
    QWidget* m_example;
    QLineEdit* m_file;
    QPushButton* m_browseFile;
    widgets::CMultiColumnCombo* m_action;
    QCheckBox* m_svf;
    QLineEdit* m_svfFile;
    QPushButton* m_browseSvf;
    QPushButton* m_debug;
    QPlainTextEdit* m_pane;
    bool m_showing = false;
};

} // namespace generatorwindows
