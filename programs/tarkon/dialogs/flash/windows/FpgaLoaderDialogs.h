#pragma once

#include <QDialog>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "chain/XcfFPGADevice.h"
#include "programs/tarkon/dialogs/flash/FlashSettings.h"
#include "programs/tarkon/dialogs/flash/FpgaLoaderConfig.h"
#include "programs/tarkon/dialogs/flash/FpgaLoaderCpld.h"
#include "programs/tarkon/dialogs/flash/FpgaLoaderHardware.h"
#include "programs/tarkon/dialogs/flash/FpgaLoaderSheet.h"
#include "programs/tarkon/shell/windows/ListBoxEx.h"
#include "widgets/Lists.h"
#include "widgets/OptionSheet.h"

class QLineEdit;
class QLabel;
class QPushButton;
class QToolButton;
class XcfChainDev;

namespace tarkon {
struct ShellContext;
}

namespace widgets {
class CBitGridCtrl;
class CMultiColumnCombo;
}

namespace dialogwindows {

class ControlTable;

// "FPGA Configuration File Setup": one bitstream of the merge list, the
// FPGA it configures (read from the file's header when the database knows
// it) and its index in the JTAG chain.
class CFPGAConfigFileDlg : public QDialog {
    Q_OBJECT
public:
    CFPGAConfigFileDlg(tarkon::ShellContext& context, dialogs::FlashSettingsRequests& requests,
                       QWidget* parent = nullptr);
    std::string m_strBitstreamFile, m_strTargetDevice = "Unknown", m_strChainIndex = "N/A";
    void Initialise();
    int exec() override;

private:
    void OnUpdateFile();
    tarkon::ShellContext& m_context;
    dialogs::FlashSettingsRequests& m_requests;
    QLineEdit* m_file = nullptr;
    QLineEdit* m_device = nullptr;
    QLineEdit* m_index = nullptr;
    QPushButton* m_select = nullptr;
    bool m_initialised = false;
};

// The merge list of the configuration data page: each item's entry (the
// FPGA and its chain index) rides on the item, so moving or deleting items
// takes their entries along.
class CBitstreamListBox : public tarkon::CListBoxEx {
    Q_OBJECT
public:
    CBitstreamListBox(tarkon::ShellContext& context, dialogs::FlashSettingsRequests& requests,
                      QWidget* parent = nullptr);
    // The items with their entries, in list order.
    dialogs::BitstreamList Items() const;
    // Many bitstreams at once, one item each; none chosen: an empty item
    // to type a name into.
    void AddItem() override;

protected:
    void OnBrowse(int index) override;

private:
    tarkon::ShellContext& m_context;
    dialogs::FlashSettingsRequests& m_requests;
    std::map<std::uint32_t, CLocalFPGAChain> m_entries;
    std::uint32_t m_next = 1;
};

class CFpgaLoaderSheet;

// The four pages of the FPGA loader's sheet over their models.
class CFPGALoader_CPLD : public widgets::COptionPage {
    Q_OBJECT
public:
    CFPGALoader_CPLD(tarkon::ShellContext& context, dialogs::FpgaLoaderRequests& requests,
                     dialogs::FpgaLoaderState& state, std::unique_ptr<XcfChainDev>& record, QWidget* parent = nullptr);
    dialogs::CpldPageModel& Model() { return m_model; }
    bool OnSetActive() override;
    bool OnKillActive() override;
    void Repaint();

private:
    dialogs::CpldPageModel m_model;
    ControlTable* m_table = nullptr;
    bool m_opened = false;
};

class CFPGALoader_FPGA : public widgets::COptionPage {
    Q_OBJECT
public:
    CFPGALoader_FPGA(tarkon::ShellContext& context, dialogs::FpgaLoaderRequests& requests,
                     dialogs::FpgaLoaderState& state, std::unique_ptr<XcfFPGADevice>& record,
                     QWidget* parent = nullptr);
    dialogs::ConfigPageModel& Model() { return m_model; }
    CBitstreamListBox* List() const { return m_list; }
    bool OnSetActive() override;
    bool OnKillActive() override;
    // The model's merge list from the widget's items.
    void TakeList();
    void Repaint();

private:
    dialogs::ConfigPageModel m_model;
    ControlTable* m_table = nullptr;
    CBitstreamListBox* m_list = nullptr;
    QLabel* m_secondLabel = nullptr;
    bool m_opened = false;
};

class CFPGALoader_Flash : public widgets::COptionPage {
    Q_OBJECT
public:
    CFPGALoader_Flash(tarkon::ShellContext& context, dialogs::FlashSettingsRequests& requests,
                      dialogs::FpgaLoaderState& state, std::unique_ptr<XcfFlashDevice>& record,
                      QWidget* parent = nullptr);
    dialogs::FlashSettings& Model() { return m_model; }
    bool OnSetActive() override;
    bool OnKillActive() override;
    int SaveSetting(bool interactive);
    void Repaint();

private:
    dialogs::FlashSettings m_model;
    std::unique_ptr<XcfFlashDevice>& m_record;
    ControlTable* m_table = nullptr;
    bool m_opened = false;
};

class CFPGALoader_Hardware : public widgets::COptionPage {
    Q_OBJECT
public:
    CFPGALoader_Hardware(tarkon::ShellContext& context, dialogs::FpgaLoaderState& state,
                         dialogs::FpgaLoaderRecords& records, QWidget* parent = nullptr);
    dialogs::HardwarePageModel& Model() { return m_model; }
    bool OnSetActive() override;
    bool OnKillActive() override;

private:
    void Repaint();
    tarkon::ShellContext& m_context;
    dialogs::HardwarePageModel m_model;
    widgets::CMultiColumnCombo* m_cable = nullptr;
    widgets::CMultiColumnCombo* m_port = nullptr;
    widgets::CBitGridCtrl* m_grid = nullptr;
    widgets::CBitGridCtrl* m_grid2 = nullptr;
    QLabel* m_symbolLabel = nullptr;
    QLabel* m_symbol = nullptr;
    QToolButton* m_note = nullptr;
    bool m_opened = false;
};

// "FPGA Loader": the sheet of the loader's pages over the chain device it
// sets up; exec() gives Accepted, Rejected or COptionSheet::kBack.
class CFpgaLoaderSheet : public widgets::COptionSheet, public dialogs::FpgaLoaderPages {
    Q_OBJECT
public:
    CFpgaLoaderSheet(tarkon::ShellContext& context, dialogs::FpgaLoaderRequests& requests, XcfChainDev& device,
                     const std::string& rootTitle = "The FPGA Loader", QWidget* parent = nullptr);
    ~CFpgaLoaderSheet() override;

    CFPGALoader_CPLD* CpldPage() const { return m_cpld; }
    CFPGALoader_FPGA* ConfigPage() const { return m_config; }
    CFPGALoader_Flash* FlashPage() const { return m_flash; }
    CFPGALoader_Hardware* HardwarePage() const { return m_hardware; }

    // The sheet's pages as its flow drives them.
    void ShowPage(int index) override { SetActivePage(index); }
    int SaveCpld(bool interactive) override;
    int SaveConfig(bool interactive) override;
    int SaveFlash(bool interactive) override;

protected:
    void OnOK() override;
    void OnBack() override;
    void OnHelp() override;

private:
    // The sheet's own help page.
    std::string HelpPage() const;
    tarkon::ShellContext& m_context;
    dialogs::FpgaLoaderState m_state;
    dialogs::FpgaLoaderRecords m_records;
    dialogs::FpgaLoaderSheet m_flow;
    widgets::COptionListBox* m_list = nullptr;
    widgets::COptionPageStaticText* m_text = nullptr;
    CFPGALoader_CPLD* m_cpld = nullptr;
    CFPGALoader_FPGA* m_config = nullptr;
    CFPGALoader_Flash* m_flash = nullptr;
    CFPGALoader_Hardware* m_hardware = nullptr;
};

} // namespace dialogwindows
