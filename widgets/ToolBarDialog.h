#pragma once

#include <QPixmap>

#include <cstdint>
#include <string>
#include <vector>

#include "widgets/BaseDialog.h"
#include "widgets/models/ToolBarPrompts.h"

class QAction;
class QLabel;
class QStatusBar;
class QToolBar;
class QVBoxLayout;

namespace widgets {

// A button of a dialog's tool bar: its command, its picture and the string
// of its prompt and tip ("prompt\ntip").
struct BarButton {
    std::uint32_t command = 0;
    QPixmap picture;
    std::string prompt;
};

// A dialog with a frame window's furniture: a tool bar docked at the top, a
// status bar at the bottom with its message pane and indicator panes, tool
// tips, and the prompt of the button or menu item under the mouse in the
// message pane (from the actions' status tips). Run modally or modelessly
// as a CBaseDialog. Subclasses put their controls into Body() and call
// CreateBars once.
class CToolBarDialog : public CBaseDialog {
    Q_OBJECT
public:
    explicit CToolBarDialog(QWidget* parent = nullptr);

    // The bars asked for, made once: true when every one was made. Null
    // indicators give the four default panes (message, CAP, NUM, SCRL).
    bool CreateBars(bool toolTips, bool statusBar, const std::vector<std::uint32_t>* indicators,
                    const std::vector<BarButton>& buttons);
    QVBoxLayout* Body() const { return m_body; }
    QToolBar* ToolBar() const { return m_toolBar; }
    QStatusBar* StatusBar() const { return m_statusBar; }
    // The message pane's text.
    QString MessageText() const;
    QAction* Command(std::uint32_t id) const;
    PromptStrings& Strings() { return m_strings; }
    // Shows the prompt of an id in the message pane (0 clears it).
    void SetMessageString(std::uint32_t id);

    // The view commands: the bar shows or hides and the dialog grows or
    // shrinks by its height.
    void ShowToolBar(bool show);
    void ShowStatusBar(bool show);

signals:
    // A tool-bar button was pressed.
    void command(std::uint32_t id);

protected:
    bool event(QEvent* event) override;
    // Each button's enabled state at idle time; the base enables them all.
    virtual void UpdateCommands() {}

private:
    void ShowPane();

    PromptStrings m_strings;
    PromptPane m_pane{m_strings};
    QVBoxLayout* m_body = nullptr;
    QToolBar* m_toolBar = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_message = nullptr;
    std::vector<QAction*> m_commands;
};

} // namespace widgets
