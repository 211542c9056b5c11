#pragma once

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "programs/tarkon/dialogs/selectdevice/OptionModels.h"
#include "programs/tarkon/dialogs/selectdevice/windows/OptionDialogs.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/generators/bsdl/IoVectorModel.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class XcfProject;

namespace tarkon {
struct ShellContext;
}
namespace widgets {
class CBsdl;
}

namespace generatorwindows {

// A Save As chooser: the path and whether the SVF type was chosen; none for
// Cancel. The editors ask the system's file dialog unless a test sets one.
using SaveChooser = std::function<std::optional<std::pair<std::string, bool>>(bool pageTypes)>;
SaveChooser SystemSaveChooser(QWidget* parent);

} // namespace generatorwindows

// "I/O Vector Editor", modal: the device's pins by their states, from its
// BSDL file or an .iov file; Apply turns them into the vector (and writes
// the .iov or SVF file chosen), Save As chooses that file first. Callers set
// the model's fields before exec and read its results after OK.
class CIOVectorEditorDlg : public QDialog {
    Q_OBJECT
public:
    CIOVectorEditorDlg(tarkon::ShellContext& context, QWidget* parent = nullptr);
    ~CIOVectorEditorDlg() override;

    iovector::IoVectorModel& Model() { return m_model; }
    widgets::CBsdl* Grid() const { return m_grid; }
    // Hidden: applied at once after the start, never shown.
    bool m_bAutoApply = false;
    generatorwindows::SaveChooser chooseSave;

    // The grid from the files; false after a reported failure (exec does it).
    bool Start();
    int exec() override;
    void accept() override; // Apply

private:
    void SaveAs();
    bool m_started = false;
    bool m_startOk = false;

    iovector::IoVectorModel m_model;
    widgets::CBsdl* m_grid = nullptr;
    QLineEdit* m_total = nullptr;
    QLabel* m_legend = nullptr;
};

class CResizablePropertySheet;

// One device of the "Boundary Scan Register" sheet, or the bitstream
// options dialog's "Custom GPIO Editor": the editor as a page that stays
// open; applying it makes the pattern the device's Dynamic IO preload.
class CBSDLPage : public QWidget {
    Q_OBJECT
public:
    CBSDLPage(tarkon::ShellContext& context, const std::string& title, QWidget* parent = nullptr);
    ~CBSDLPage() override;

    iovector::IoVectorModel& Model() { return m_model; }
    widgets::CBsdl* Grid() const { return m_grid; }
    const std::string& Title() const { return m_title; }
    bool m_bInSheet = true;
    bool IsModified() const { return m_bModified; }
    generatorwindows::SaveChooser chooseSave;

    // The start, once, when the page is first shown; false when it failed.
    bool Start();
    bool Started() const { return m_started; }
    // Apply; false when it failed.
    bool OnApply();
    // Save As; false when the user kept an existing file.
    bool OnSaveAs();
    void SetModified(bool on);
    void SetSheet(CResizablePropertySheet* sheet) { m_sheet = sheet; }
    // The options dialog's change notice, when hosted there.
    std::function<void()> changed;

protected:
    void showEvent(QShowEvent* event) override;

private:
    iovector::IoVectorModel m_model;
    std::string m_title;
    widgets::CBsdl* m_grid = nullptr;
    QLabel* m_legend = nullptr;
    CResizablePropertySheet* m_sheet = nullptr;
    bool m_bModified = false;
    bool m_started = false;
    bool m_startOk = false;
};

// The bitstream options' "Custom GPIO Editor": the page over the device's
// BSDL file with the PROGRAMN pin held at the level asked for.
class CCustomGpioEditorPage : public CBSDLPage, public dialogs::CustomGpioPage {
public:
    CCustomGpioEditorPage(tarkon::ShellContext& context, QWidget* parent = nullptr);

    void Prime(const MDROption& option, int boundaryLength) override;
    bool Shown() const override { return Started(); }
    void Show() override { Start(); }
    bool Store(const std::string& level) override;
    std::string VectorText() const override { return m_vector; }
    std::string MaskText() const override { return m_mask; }
    std::string LvdsText() const override { return m_lvds; }

private:
    std::string m_vector, m_mask, m_lvds;
};

namespace generatorwindows {
// The Custom GPIO Editor page for the Kelmix Options dialog.
dialogwindows::GpioEditorPage MakeCustomGpioEditorPage(tarkon::ShellContext& context, QWidget* parent);
} // namespace generatorwindows

// A modal sheet of I/O vector pages that the user can resize: "Save &As"
// saves the active page, "&Close" asks about unapplied pages, "&Apply"
// applies the active one and copies its device's options into the project.
class CResizablePropertySheet : public QDialog {
    Q_OBJECT
public:
    CResizablePropertySheet(tarkon::ShellContext& context, const std::string& caption, QWidget* parent = nullptr);

    void AddPage(CBSDLPage* page);
    CBSDLPage* ActivePage() const;
    QTabWidget* Tabs() const { return m_tabs; }
    void EnableApply(bool on);
    bool IsApplyEnabled() const { return m_bApplyEnabled; }

    XcfProject* m_pProject = nullptr;
    int m_bApplied = 0;

    void accept() override; // Save As of the active page
    void reject() override; // Close

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnApplyNow();
    void CopyOptions(CBSDLPage& page);

    tarkon::ShellContext& m_context;
    QTabWidget* m_tabs = nullptr;
    QPushButton* m_apply = nullptr;
    int m_bApplyEnabled = 0;
    bool m_shown = false;
};

namespace generatorwindows {

// The chain window's boundary-scan sheet for its engine (SetCaptureDialogs);
// the engine's worker waits while it shows. Made on the GUI thread.
std::unique_ptr<engine::CaptureDialogs> MakeWindowCaptureDialogs(QWidget* parent, tarkon::ShellContext& context);

} // namespace generatorwindows
