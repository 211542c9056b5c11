#pragma once

#include <functional>
#include <memory>
#include <string>

#include "widgets/Frames.h"

class QPlainTextEdit;
class QSplitter;
class QTreeWidget;

namespace tarkon {

class StatusPaneText;
class CChildFrame;
class CColumnTreeView;

// Makes the chain list of a chain window (the right upper pane); the chain
// window library hands one in. Null: an empty grid with the column titles.
using ChainViewFactory = std::function<QWidget*(CChildFrame& frame, const std::string& chainFile)>;

// A chain window: the device tree and the chain list side by side above
// the status pane, in two splitters.
class CChildFrame : public widgets::CMDIChildWndEx {
    Q_OBJECT
public:
    CChildFrame(widgets::WidgetHost& host, const std::string& chainFile, const std::vector<std::string>& columns,
                const ChainViewFactory& factory, QWidget* parent = nullptr);
    ~CChildFrame() override;

    QTreeWidget* GetTreeCtrl() const;
    CColumnTreeView* GetTreeView() const { return m_tree; }
    QPlainTextEdit* GetStatusEdit() const { return m_status; }
    const std::shared_ptr<StatusPaneText>& StatusPane() const { return m_pane; }
    QSplitter* OuterSplitter() const { return m_outer; }
    QSplitter* InnerSplitter() const { return m_inner; }
    const std::string& ChainFile() const { return m_chainFile; }
    // Hides or shows the device tree pane.
    void ShowTreePane(bool show);

private:
    std::string m_chainFile;
    QSplitter* m_outer;
    QSplitter* m_inner;
    CColumnTreeView* m_tree;
    QPlainTextEdit* m_status;
    std::shared_ptr<StatusPaneText> m_pane;
};

} // namespace tarkon
