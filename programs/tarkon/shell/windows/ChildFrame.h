#pragma once

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "widgets/Frames.h"
#include "widgets/Menus.h"

class QPlainTextEdit;
class QTreeWidget;

namespace widgets {
class CBiSplitterWnd;
class CDescView;
} // namespace widgets

namespace tarkon {

class StatusPaneText;
class CChildFrame;
class CColumnTreeView;

// Makes the chain list of a chain window (the right upper pane); the chain
// window library hands one in. Null: an empty grid with the column titles.
using ChainViewFactory = std::function<QWidget*(CChildFrame& frame, const std::string& chainFile)>;
// The dialogs above the shell's windows that its commands open, handed in
// by the start-up like the chain view factory: one opener runs the dialog
// of each command it serves over the parent; a command it does not serve
// stays disabled.
struct ShellDialogOpeners {
    std::function<bool(std::uint32_t id)> serves;
    std::function<void(QWidget* parent, std::uint32_t id)> open;
    std::function<void(QWidget* parent)> deviceSupportList; // About > Devices List
    // Tools > TAPLINK2 ...: the modeless scan-linker dialog of a model.
    std::function<QWidget*(QWidget* parent, int ports, bool asset)> scanLinker;
    std::function<void(QWidget* parent)> bsdlGenerator; // Tools > Application Specific BSDL File Generator...
    // The own rule of a served command (rule::kOwnRule); null: none holds.
    std::function<bool(std::uint32_t id)> allows;
    bool Serves(std::uint32_t id) const { return serves && open && serves(id); }
};

// A chain window: the device tree under its "Device List" caption and the
// chain list side by side in a nested splitter, above the status pane. The
// two split positions are kept in the profile ("Position": "ViewWnd",
// "TreeWnd"); every resize puts the outer bar back at the kept one, or
// 100 pixels above the bottom when none is kept.
class CChildFrame : public widgets::CMDIChildWndEx {
    Q_OBJECT
public:
    CChildFrame(widgets::WidgetHost& host, const std::string& chainFile, const std::vector<std::string>& columns,
                const ChainViewFactory& factory, QWidget* parent = nullptr);
    ~CChildFrame() override;
    // The window's caption for its chain file; a window without one has its
    // own name.
    static QString TitleOf(const std::string& chainFile);

    QTreeWidget* GetTreeCtrl() const;
    CColumnTreeView* GetTreeView() const { return m_tree; }
    widgets::CDescView* GetDescView() const { return m_desc; }
    QPlainTextEdit* GetStatusEdit() const;
    const std::shared_ptr<StatusPaneText>& StatusPane() const { return m_pane; }
    widgets::CBiSplitterWnd* OuterSplitter() const { return m_wndSplitter; }
    widgets::CBiSplitterWnd* InnerSplitter() const { return m_nested; }
    // The chain list (the right upper pane).
    QWidget* ChainView() const { return m_view; }
    const std::string& ChainFile() const { return m_chainFile; }
    // Hides or shows the device tree pane.
    void ShowTreePane(bool show);
    bool TreePaneShown() const;
    // The chain list takes the focus.
    QWidget* ActivateChainView();
    // "Clear Status Window": the status pane empties.
    void OnClearStatusWindow();
    // The chain view's commands, which the main window's items mirror and
    // run while this window is the active one; null: none.
    void SetCommands(widgets::CommandActions* commands) { m_commands = commands; }
    widgets::CommandActions* Commands() const { return m_commands; }
    // The chain's files as the window holds them (the chain file, its data
    // files), which a log may not take; null: the chain file alone.
    std::function<std::vector<std::string>()> filesInUse;
    // The chain file a support report carries: the one the window holds
    // now (after a Save As too), empty without a chain; null: ChainFile().
    std::function<std::string()> reportChainFile;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SavePositions();
    void QueueTreeFit();
    void FitTreePane();

    widgets::WidgetHost& m_host;
    std::string m_chainFile;
    widgets::CBiSplitterWnd* m_wndSplitter;
    widgets::CBiSplitterWnd* m_nested;
    CColumnTreeView* m_tree;
    QWidget* m_view = nullptr;
    widgets::CDescView* m_desc;
    std::shared_ptr<StatusPaneText> m_pane;
    QPointer<widgets::CommandActions> m_commands;
    // The tree pane's width while it follows its rows; 0 once it keeps one.
    int m_fittedTreeWidth = 0;
    bool m_fitPending = false;
    bool m_bInitialized = false;
};

} // namespace tarkon
