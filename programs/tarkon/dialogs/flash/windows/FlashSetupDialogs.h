#pragma once

#include "programs/tarkon/dialogs/flash/FlashSettings.h"
#include "programs/tarkon/dialogs/deviceinfo/windows/DeviceInfoDialog.h"

class QCheckBox;
class QVBoxLayout;

namespace tarkon {
struct ShellContext;
}

namespace dialogwindows {

class ControlTable;

// "SPI Flash Device Setup": the flash behind an FPGA over its settings
// model. The rules say which names each handler knows (a program that
// reuses the form hands its own); the requests open the file and Select
// Device dialogs. The caller fills Model() (FlashSettings::Fill), runs
// exec() and reads it back after Accepted.
class CRovik2FlashDeviceInfoDlg : public CModelDialog {
    Q_OBJECT
public:
    CRovik2FlashDeviceInfoDlg(tarkon::ShellContext& context, dialogs::FlashSettingsRequests& requests,
                              const dialogs::FlashDialogRules& rules, QWidget* parent = nullptr);

    dialogs::FlashSettings& Model() { return m_model; }
    QWidget* Control(int id) const;

protected:
    void Open() override;
    void Repaint() override;
    // A click on a control of the table.
    virtual void Clicked(int id);
    // Where the dual-image form puts its groups: before the button row.
    void InsertGroup(QWidget* group);
    void Bind(int id, QWidget* widget);

private:
    dialogs::FlashSettings m_model;
    ControlTable* m_table = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QCheckBox* m_erase = nullptr;
};

// "SPI Flash Device Setup" of an FPGA booting from two images: the form
// above with the dual boot PROM's golden and primary bitstreams and
// "&Generate", and "Secure SPI Flash Device after Programming".
class CRovik2DualFlashDeviceInfoDlg : public CRovik2FlashDeviceInfoDlg {
    Q_OBJECT
public:
    CRovik2DualFlashDeviceInfoDlg(tarkon::ShellContext& context, dialogs::FlashSettingsRequests& requests,
                                  QWidget* parent = nullptr);

protected:
    void Clicked(int id) override;

private:
    QCheckBox* m_secure = nullptr;
};

// "SPI Serial Flash Device" (or "Parallel Flash Device"): which flash sits
// behind an FPGA-loader device, chosen by name or by "&Select...", with its
// size; the range is the whole device. The caller fills Model(), runs
// exec() and reads it back after Accepted.
class CSimpleFPGALoader_Flash : public CModelDialog {
    Q_OBJECT
public:
    CSimpleFPGALoader_Flash(tarkon::ShellContext& context, dialogs::FlashSettingsRequests& requests,
                            QWidget* parent = nullptr);

    dialogs::FlashSettings& Model() { return m_model; }

protected:
    void Open() override;
    void Repaint() override;

private:
    dialogs::FlashSettings m_model;
    ControlTable* m_table = nullptr;
};

} // namespace dialogwindows
