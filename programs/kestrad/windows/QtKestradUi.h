#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "programs/kestrad/engine/HardwarePanel.h"
#include "programs/kestrad/engine/KestradUi.h"

class CHardwarePanel;

namespace dialogs {
struct BoardDiagnosticsVariant;
struct FlashDialogRules;
}

namespace tarkon {
struct KeyDialogLook;
struct ShellContext;
}

namespace kestrad {

// The Device Setup panel's dialogs in Qt: Select Device, the file dialogs,
// Repetitive Download, Project Settings, the key dialogs, SPI Flash Device
// Setup and Board Diagnostics, each Tarkon's window with Kestrad's
// differences. Made on the GUI thread; a call from a run's worker waits there
// until the dialog is answered on the GUI thread.
class QtKestradUi : public QObject, public KestradUi {
    Q_OBJECT
public:
    QtKestradUi(tarkon::ShellContext& context, QWidget* parent);
    ~QtKestradUi() override;

    std::optional<DeviceChoice> SelectDevice(const std::string& currentDevice) override;
    std::optional<DeviceChoice> SelectDeviceFrom(const DeviceList& selectable, const std::string& currentDevice) override;
    std::optional<std::string> ChooseFile(const FileRequest& request) override;
    std::optional<RunOptions> RepetitiveDownload(const RunOptions& current) override;
    std::optional<ProjectSettings> EditProjectSettings(const ProjectSettings& current) override;
    engine::KeyDialogs& KeyDialogs() override { return *m_keys; }
    engine::StepDialogs* StepDialogs() override;
    std::optional<FlashSetup> SpiFlashSetup(const std::string& family, const std::string& dataFile) override;
    void BoardDiagnostics(const XcfProject& expected, const XcfProject& scanned) override;

    // The SPI flash set-up form's rules in Kestrad: the FPGA's operations
    // whatever the flash, only the plain names of the checks and checksums,
    // and Load From File measuring any file.
    static const dialogs::FlashDialogRules& FlashRules();

    // Tarkon's key dialogs as Kestrad shows them: Kestrad's caption on
    // their boxes.
    static const tarkon::KeyDialogLook& KeyLook();

    // Board diagnostics as Kestrad shows them: no TRST column, no marks for
    // its level.
    static const dialogs::BoardDiagnosticsVariant& DiagnosticsVariant();

    // "A|*.a|B|*.b||" as a Qt file filter ("A (*.a);;B (*.b)").
    static QString QtFilter(const std::string& filter);

private:
    void OnGui(const std::function<void()>& f);

    tarkon::ShellContext& m_context;
    QPointer<QWidget> m_parent;
    std::unique_ptr<engine::KeyDialogs> m_keys;
    std::unique_ptr<engine::StepDialogs> m_steps;
};

// The Hardware Setting panel as the engine reaches it from a run's worker:
// each call done there (the window's panels stand read-only meanwhile),
// and the panel's window redrawn on the GUI thread after it.
class GuiHardwarePanel : public HardwarePanel {
public:
    GuiHardwarePanel(QObject& gui, CHardwarePanel& panel, std::function<void()> changed)
        : m_gui(gui), m_panel(panel), m_changed(std::move(changed))
    {
    }
    int InitCable(bool flag) override;
    void DetectProgrammer(const std::string& setting, bool switchSupply) override;
    void ReleaseProgrammer(const std::string& setting) override;
    void SwitchVcc(bool on) override;
    void SetStatusText(const std::string& text) override;
    void SetLamp(int row) override;
    std::string CableType() const override;
    std::string CurrentSetting() const override;
    void SelectCable(const std::string& cable) override;
    void SetPorts(const std::vector<std::string>& ports, const std::string& selected) override;

private:
    void Do(const std::function<void()>& f) const;

    QObject& m_gui;
    CHardwarePanel& m_panel;
    std::function<void()> m_changed;
};

} // namespace kestrad
