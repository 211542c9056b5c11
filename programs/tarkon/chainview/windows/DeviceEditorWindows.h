#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "programs/tarkon/chainview/DeviceEditors.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoModel.h"
#include "programs/tarkon/dialogs/flash/FlashSettings.h"
#include "programs/tarkon/dialogs/flash/FpgaLoaderCpld.h"

namespace dialogs {
struct SelectDeviceVariant;
}

namespace engine {
class KeyDialogs;
}

namespace tarkon {
struct ShellContext;
}

namespace dialogwindows {
class CBitstreamOptionsDlg;
}

namespace chainwindows {

// The windows the device dialogs open, over a parent: the file dialogs, the
// Select Device, Advanced, key, user flash, Kelmix, Delay Option and SPI
// flash set-up dialogs (and the flash dialogs' own file and device
// choices); the dialogs this build lacks say so and answer Cancel. The dialog being
// shown lends its model (for the Kelmix sheet's closing) and its controls
// (for the balloons' anchors).
class WindowDeviceInfoRequests : public dialogs::DeviceInfoRequests, public dialogs::FpgaLoaderRequests {
public:
    WindowDeviceInfoRequests(tarkon::ShellContext& context, QWidget* parent);
    ~WindowDeviceInfoRequests() override;

    std::optional<std::string> ChooseFile(const dialogs::FileRequest& request) override;
    std::optional<dialogs::DevicePick> SelectDevice(const DeviceList& database,
                                                    const dialogs::DevicePick& preset) override;
    bool AdvancedDeviceInfo(dialogs::AdvancedDeviceFields& fields) override;
    bool EditIoVector(dialogs::IoVectorEdit& edit) override;
    tarkon::KeyDialogs& Keys() override;
    bool UserFlashOptions(dialogs::UserFlashFields& fields) override;
    void ShowKelmixOptions(dialogs::KelmixSheet& sheet) override;
    bool KelmixOptionsOpen() const override;
    void CloseKelmixOptions() override;
    bool DelayOption(unsigned long& milliseconds) override;
    bool FlashSetup(dialogs::FlashSetupKind kind, dialogs::FlashSetupFields& fields) override;
    std::optional<dialogs::FlashPick> SelectFlashDevice(const DeviceList& list, const dialogs::FlashPick& preset) override;
    // The file writer on a worker under the wait window; the window's
    // events go on meanwhile.
    rules::ProcessResult RunWriter(const std::string& program, const std::vector<std::string>& args,
                                   const std::string& workDir) override;
    std::optional<std::string> GenerateAppBsdl(const std::string& dataFile) override;
    int RunLong(const std::function<int()>& work) override;
    void ShowBalloon(const dialogs::BalloonHint& hint) override;
    bool OpenInTextEditor(const std::string& path) override;
    void WaitCursor(bool on) override;

    // What the dialog being shown lends.
    dialogs::DeviceInfoModel* model = nullptr;
    std::function<QWidget*(int id)> control;
    // How the flash Select Device dialog differs from Tarkon's.
    const dialogs::SelectDeviceVariant* flashSelect = nullptr;
    // A test's answer to the file dialogs (none: the real ones).
    std::function<std::optional<std::string>(const dialogs::FileRequest&)> choose;
    // The file dialogs' filter in Qt's form ("SVF (*.svf);;ALL (*)").
    static QString QtFilter(const std::string& filter);

private:
    tarkon::ShellContext& m_context;
    QPointer<QWidget> m_parent;
    std::unique_ptr<engine::KeyDialogs> m_keys;
    QPointer<dialogwindows::CBitstreamOptionsDlg> m_sheet;
    int m_waiting = 0;
};

// The chain window's device editors: the Device Information and the
// JTAG-ISC Device Information forms, the FPGA loader's sheet and the
// Multiple Flash Programmer over one set of window requests.
std::unique_ptr<chainview::DeviceEditors> MakeWindowDeviceEditors(tarkon::ShellContext& context, QWidget* parent);

} // namespace chainwindows
