#pragma once

#include <QWidget>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "programs/kestrad/engine/OptionPanel.h"
#include "programs/kestrad/engine/PanelView.h"

class CDeviceSetupPanel;
class CHardwarePanel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace widgets {
class CLed;
}

namespace tarkon {
class CFileLocationsDlg;
}

namespace kestrad {

class KestradUi;

// A combo box shows a list: its entries and its selection.
void FillCombo(QComboBox* combo, const ListState& list);

// The shared File Locations dialog in Kestrad's words.
void UseKestradWords(tarkon::CFileLocationsDlg& dialog);

// Runs a panel handler, which may drive the cable, where the window says
// (off its thread while it waits); false: it did not run.
using HandlerRunner = std::function<bool(const std::function<void()>&)>;

// The "Device Setup" panel over the engine's panel view: each control is
// found by its object name and bound to its control id; an edit goes into
// the view, its handler runs, and the whole panel is drawn again from the
// view.
class CDeviceSetupForm : public QWidget {
    Q_OBJECT
public:
    CDeviceSetupForm(CDeviceSetupPanel& panel, KestradUi& dialogs, QWidget* parent = nullptr);

    // Draws the panel from the view (also after the engine changed it).
    void Refresh();
    // The control of an id (null: none).
    QWidget* Control(int id) const;
    void SetEditable(bool editable);
    // Where the handlers run (none: at once, here).
    void SetRunner(HandlerRunner runner) { m_runner = std::move(runner); }

signals:
    // The view changed by an edit (the frame follows the title and commands).
    void changed();

private:
    void Bind(QWidget* widget, int id, const char* name);
    template <class F>
    void Handle(F&& handler);
    void RefreshLater();
    void FillActionTree();
    void Browse(int edit, const char* title, const char* filter, void (CDeviceSetupForm::*after)(),
                const std::function<void()>& chosen = {});
    void AfterBsdl();
    void AfterIsc();
    void AfterIscOutput();

    CDeviceSetupPanel& m_panel;
    KestradUi& m_dialogs;
    std::map<int, QWidget*> m_controls;
    QComboBox* m_adapters = nullptr;
    QComboBox* m_access = nullptr;
    QComboBox* m_operations = nullptr;
    QTreeWidget* m_actions = nullptr;
    std::vector<ActionItem> m_shownActions;
    std::string m_shownAction;
    bool m_refreshing = false;
    HandlerRunner m_runner;
};

// "Additional Device Setup Option": the read-back and mask file names of an
// FPGA device, typed or chosen with their Browse buttons (through dialogs;
// none: the buttons are hidden). The engine may read them from a run's
// worker: the names are kept apart from the fields under a lock.
class CAdditionalSetupPane : public QWidget, public OptionPanel {
    Q_OBJECT
public:
    explicit CAdditionalSetupPane(KestradUi* dialogs = nullptr, QWidget* parent = nullptr);

    void Show(bool shown) override;
    std::string ReadBackFile() const override;
    std::string MaskFile() const override;
    void ShowFileNames(const std::string& readBack, const std::string& mask) override;
    void ClearFileNames() override;

signals:
    void showRequested(bool shown);

private:
    void Take();
    void Browse(QLineEdit* edit, const char* title, const char* filter);
    KestradUi* m_dialogs;
    QLineEdit* m_readBack;
    QLineEdit* m_mask;
    mutable std::mutex m_lock;
    std::string m_readBackName;
    std::string m_maskName;
};

// "Hardware Setting": cable and port lists, Auto-Detect, the seven lamps,
// the voltage buttons over the voltage lamps and the status field, drawn
// from the panel.
class CHardwareForm : public QWidget {
    Q_OBJECT
public:
    CHardwareForm(CHardwarePanel& panel, QWidget* parent = nullptr);

    void Refresh();
    // SVF and STAPL devices choose their voltage with the buttons.
    void ShowVoltageButtons(bool shown);
    void SetEditable(bool editable);
    void Flash();
    void SetRunner(HandlerRunner runner) { m_runner = std::move(runner); }

signals:
    void changed();

private:
    template <class F>
    void Handle(F&& handler);

    CHardwarePanel& m_panel;
    QComboBox* m_cables;
    QComboBox* m_ports;
    QPushButton* m_autoDetect;
    QLineEdit* m_status;
    widgets::CLed* m_leds[7];
    QPushButton* m_voltage[4];
    QLabel* m_voltageLabel[4];
    bool m_buttons = false;
    bool m_refreshing = false;
    HandlerRunner m_runner;
};

// "Status": the read-only message window.
class CStatusPanel : public QWidget {
    Q_OBJECT
public:
    explicit CStatusPanel(QWidget* parent = nullptr);
    QPlainTextEdit* Edit() const { return m_edit; }

private:
    QPlainTextEdit* m_edit;
};

} // namespace kestrad
