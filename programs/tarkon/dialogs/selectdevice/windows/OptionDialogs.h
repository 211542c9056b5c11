#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "programs/tarkon/dialogs/selectdevice/OptionModels.h"
#include "widgets/BaseDialog.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class MDROption;

namespace tarkon {
struct ShellContext;
}

namespace widgets {
class CFontStatic;
class CMultiColumnCombo;
} // namespace widgets

namespace dialogwindows {

// "Device Support List": every family the database shows, its devices and
// their packages, read only; closed by its title bar or Esc.
class CDeviceSupportListDlg : public QDialog {
    Q_OBJECT
public:
    CDeviceSupportListDlg(tarkon::ShellContext& context, QWidget* parent = nullptr);
    QTreeWidget* Tree() const { return m_tree; }

private:
    QTreeWidget* m_tree = nullptr;
};

// "User FLASH Options": the PROM file of a device's user flash, its size
// and the block range.
class CUserFlashDlg : public QDialog {
    Q_OBJECT
public:
    CUserFlashDlg(tarkon::ShellContext& context, QWidget* parent = nullptr);
    dialogs::UserFlashModel& Model() { return m_model; }
    // The presets shown; call before exec().
    void Initialise();
    // The file chosen by "&Browse" (a test hands its own).
    std::function<std::string()> choose;

private:
    void Show();

    dialogs::UserFlashModel m_model;
    QLineEdit* m_file = nullptr;
    QLineEdit* m_size = nullptr;
    widgets::CMultiColumnCombo* m_start = nullptr;
    widgets::CMultiColumnCombo* m_end = nullptr;
};

// "Select GPIO Options": the Kelmix options' page of the PROGRAMN pin.
class CMDRSelectIOPinDlg : public QWidget {
    Q_OBJECT
public:
    CMDRSelectIOPinDlg(tarkon::ShellContext& context, QWidget* parent = nullptr);
    dialogs::MdrGpioPageModel& Model() { return m_model; }
    // False when the page ended itself (its message said why).
    bool Initialise();
    std::function<std::string()> choose;

signals:
    void applyEnabled(bool on);

private:
    void Show();

    dialogs::MdrGpioPageModel m_model;
    QLineEdit* m_bsdl = nullptr;
    QRadioButton* m_gpio = nullptr;
    QRadioButton* m_qoren = nullptr;
    widgets::CMultiColumnCombo* m_pin = nullptr;
    widgets::CMultiColumnCombo* m_state = nullptr;
    QLineEdit* m_delay = nullptr;
    QCheckBox* m_trst = nullptr;
    bool m_showing = false;
};

// The "Custom GPIO Editor" page of the Kelmix Options: the I/O vector
// editor's page, which the generators' windows make; the widget and the
// seam are one object, owned by the dialog.
struct GpioEditorPage {
    QWidget* widget = nullptr;
    dialogs::CustomGpioPage* seam = nullptr;
};
using GpioEditorMaker = std::function<GpioEditorPage(tarkon::ShellContext& context, QWidget* parent)>;

// "Kelmix Options": the modeless tree of option pages over a copy of a
// device's MDR option. The owner hears 1 after Apply and 2 when the user
// is done; it then takes Model().working.
class CBitstreamOptionsDlg : public widgets::CBaseDialog {
    Q_OBJECT
public:
    CBitstreamOptionsDlg(tarkon::ShellContext& context, std::unique_ptr<MDROption> option, int boundaryLength,
                         int packagePins, const GpioEditorMaker& makeEditor, QWidget* owner = nullptr);
    ~CBitstreamOptionsDlg() override;
    dialogs::BitstreamOptionsModel& Model() { return m_model; }
    CMDRSelectIOPinDlg* GpioPage() const { return m_gpio; }
    QTreeWidget* Tree() const { return m_tree; }
    QStackedWidget* Pages() const { return m_pages; }
    void SetVersionText(const std::string& text);
    QWidget* EditorPage() const { return m_editorPage; }

signals:
    void notified(int code);

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowPage(QTreeWidgetItem* item, QTreeWidgetItem* previous);
    void SetModified(bool on);

    dialogs::BitstreamOptionsModel m_model;
    QTreeWidget* m_tree = nullptr;
    QStackedWidget* m_pages = nullptr;
    widgets::CFontStatic* m_caption = nullptr;
    CMDRSelectIOPinDlg* m_gpio = nullptr;
    QWidget* m_editorPage = nullptr;
    QPushButton* m_apply = nullptr;
    bool m_moving = false;
    QWidget* m_owner = nullptr;
};

} // namespace dialogwindows
