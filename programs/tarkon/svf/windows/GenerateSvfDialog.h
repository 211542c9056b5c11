#pragma once

#include <QDialog>

#include <string>

#include "programs/tarkon/svf/GenerateSvfModel.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class XcfProject;

namespace widgets {
class CExpandingDialog;
class CMultiColumnCombo;
} // namespace widgets

namespace svfwindows {

// "Generate SVF File": one device, the chain device after device, or the
// chain in turbo form, with the SVF options under "Advanced >>"; Generate
// builds on a worker under the wait window and leaves the dialog open for
// Debug (the SVF stepper on the file).
class CGenerateSVFDlg : public QDialog {
    Q_OBJECT
public:
    explicit CGenerateSVFDlg(tarkon::ShellContext& context, QWidget* parent = nullptr);
    ~CGenerateSVFDlg() override;

    CGenerateSVFModel& Model() { return m_model; }
    // The chain window's project copy and chain file, before exec.
    void SetProject(const XcfProject* project, const std::string& chainFile);
    // What opening does (exec() does it when not done).
    void Initialise();
    int exec() override;

protected:
    void reject() override;

private:
    void Show();
    void OnGenerate();

    CGenerateSVFModel m_model;
    QRadioButton* m_single;
    QRadioButton* m_sequential;
    QRadioButton* m_turbo;
    QLineEdit* m_number;
    QLabel* m_count;
    QLabel* m_name;
    QLabel* m_operation;
    QLineEdit* m_dataFile;
    QPushButton* m_browseData;
    QLineEdit* m_source;
    QPushButton* m_browseSource;
    QLineEdit* m_svfFile;
    QPushButton* m_debug;
    QCheckBox* m_revD;
    QCheckBox* m_revC;
    QCheckBox* m_skipVerify;
    QCheckBox* m_writeReset;
    QCheckBox* m_noComments;
    QCheckBox* m_setMaxSize;
    widgets::CMultiColumnCombo* m_maxSize;
    widgets::CExpandingDialog* m_expanding = nullptr;
    bool m_initialised = false;
};

} // namespace svfwindows
