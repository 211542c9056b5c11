#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

#include "cable/CableSetupModel.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QVBoxLayout;

namespace widgets {
class CHyperLink;
class CMultiColumnCombo;
class DialogWorker;
} // namespace widgets

// "Cable and I/O Port Setup": the download cable type, its port and the
// cable pins wired to the board, over CableSetupModel. OK configures the
// cable engine and stores the choice; it and "&Auto Detect" run on a
// worker, the dialog painted meanwhile. The variant leaves out what a
// program's dialog lacks.
class CCableSetupDlg : public QDialog {
    Q_OBJECT
public:
    CCableSetupDlg(cablelink::CableSetupHost& host, cablelink::CableSetupVariant variant = {},
                   QWidget* parent = nullptr);
    ~CCableSetupDlg() override;

    // The cable type a caller wants preselected (before exec).
    void SetPresetCable(const std::string& cable) { m_preset = cable; }
    cablelink::CableSetupModel& Model() { return m_model; }
    bool Working() const;

    // The settings into the controls (exec does it when not done yet).
    void Start();

    // One more check box below the key box (before exec): unchecked at
    // every opening, `toggled` told at every click and again at OK.
    void AddOption(const QString& text, const char* name, std::function<void(bool)> toggled);

    int exec() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void BuildForm();
    void BuildStepperForm();
    void AddButtons(QVBoxLayout& layout);
    void Connect();
    void Refresh();
    void Apply(const std::function<void()>& change);
    void OnOk();
    void OnAutoDetect();
    void OnDebugMode();
    void OnCustomAddress(const QString& text);

    cablelink::CableSetupHost& m_host;
    cablelink::CableSetupModel m_model;
    std::string m_preset;
    bool m_initialised = false;
    widgets::CMultiColumnCombo* m_cable = nullptr;
    widgets::CMultiColumnCombo* m_port = nullptr;
    QRadioButton* m_portSetting = nullptr;
    QRadioButton* m_customPort = nullptr;
    QLineEdit* m_customAddress = nullptr;
    QPushButton* m_autoDetect = nullptr;
    QPushButton* m_debugMode = nullptr;
    QCheckBox* m_pins[cablelink::CableSetupModel::kPinCount] = {};
    QRadioButton* m_levels[cablelink::CableSetupModel::kLevelCount] = {};
    QCheckBox* m_keyPort = nullptr;
    widgets::CHyperLink* m_usbHelp = nullptr;
    QPushButton* m_ok = nullptr;
    widgets::DialogWorker* m_worker = nullptr;
    QVBoxLayout* m_options = nullptr;
    struct ExtraOption {
        QCheckBox* box;
        std::function<void(bool)> toggled;
    };
    std::vector<ExtraOption> m_extra;
};

// "BVK qorDOWNLOAD cable detected list": the cables found, one chosen by a
// double click or OK with a row selected.
class CCableDetectedListDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCableDetectedListDlg(QWidget* parent = nullptr);
    bool SetCableList(std::vector<CCableDetected> cables);
    QTreeWidget* List() const { return m_list; }
    int exec() override;

    std::string m_strCableType;
    std::string m_strPortSetting;

private:
    void Choose();
    QTreeWidget* m_list = nullptr;
    std::vector<CCableDetected> m_cableList;
};
