#pragma once

#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStatusBar>

#include <string>

#include "widgets/models/WindowPlacement.h"

namespace widgets {

class WidgetHost;

// The placement of one Qt window, read from and applied to it: the normal
// geometry and the window state (maximized, minimized and the maximize it
// returns to).
class QtPlacementWindow : public PlacementWindow {
public:
    explicit QtPlacementWindow(QWidget* window) : m_window(window) {}
    bool GetPlacement(WindowPlacementRecord& record) override;
    bool SetPlacement(const WindowPlacementRecord& record) override;
    PlacementRect PrimaryScreen() override;
    std::vector<PlacementRect> Screens() override;

private:
    QPointer<QWidget> m_window;
};

// Puts a top-level window in the middle of the primary screen's work area,
// never larger than that area.
void CentreWindowOnScreen(QWidget* window);

// What every frame of the family shares: the placement record under the
// window's name in profile section "Position", restored once at the first
// show (or on request) and saved when the window goes.
class PlacementKeeper {
public:
    PlacementKeeper(QWidget* window, WidgetHost& host, std::string name)
        : m_window(window), m_host(host), m_name(std::move(name))
    {
    }
    void Created() { m_pending = true; }
    // A main window with no record yet opens in the middle of the screen.
    void CentreWhenNew() { m_centreWhenNew = true; }
    // The first real show restores; a hide before it leaves it pending.
    void Shown();
    void RestorePosition();
    void ReloadPosition();
    bool SavePosition();
    CWindowPosition& Position() { return m_position; }
    const std::string& Name() const { return m_name; }
    bool Pending() const { return m_pending; }

private:
    QWidget* m_window;
    WidgetHost& m_host;
    std::string m_name;
    CWindowPosition m_position;
    bool m_pending = false;
    bool m_centreWhenNew = false;
};

// A frame window that keeps its place ("MainWnd" unless named).
class CFrameWndEx : public QMainWindow {
public:
    explicit CFrameWndEx(WidgetHost& host, const std::string& name = "MainWnd", QWidget* parent = nullptr);
    ~CFrameWndEx() override;
    PlacementKeeper& Placement() { return m_keeper; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    PlacementKeeper m_keeper;
};

// The MDI frame: restores only when asked (after start-up has loaded the
// database), reloads from the profile whatever was asked before.
class CMDIFrameWndEx : public QMainWindow {
public:
    explicit CMDIFrameWndEx(WidgetHost& host, const std::string& name = "MainWnd", QWidget* parent = nullptr);
    ~CMDIFrameWndEx() override;
    void RestorePosition() { m_keeper.RestorePosition(); }
    void ReloadPosition() { m_keeper.ReloadPosition(); }
    void SavePosition() { m_keeper.SavePosition(); }
    PlacementKeeper& Placement() { return m_keeper; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    PlacementKeeper m_keeper;
};

// A document window of the MDI frame ("ChildWnd": all share one place).
class CMDIChildWndEx : public QMdiSubWindow {
public:
    explicit CMDIChildWndEx(WidgetHost& host, const std::string& name = "ChildWnd", QWidget* parent = nullptr);
    ~CMDIChildWndEx() override;
    PlacementKeeper& Placement() { return m_keeper; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    PlacementKeeper m_keeper;
};

// A text window that keeps its place ("MessageWnd").
class CEditEx : public QPlainTextEdit {
public:
    explicit CEditEx(WidgetHost& host, const std::string& name = "MessageWnd", QWidget* parent = nullptr);
    ~CEditEx() override;
    void RestorePosition() { m_keeper.RestorePosition(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    PlacementKeeper m_keeper;
};

// A dialog that reopens where it was closed; the name is the caller's.
class CPlacementDialog : public QDialog {
public:
    CPlacementDialog(WidgetHost& host, const std::string& name, QWidget* parent = nullptr);
    ~CPlacementDialog() override;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    PlacementKeeper m_keeper;
    bool m_initialised = false;
};

// A sunken, centred pane on the right of a status bar per entry (anything
// with an id and a widthText that sizes it), each named "pane<id>" and kept
// in panes; the bar's own messages stand on the left.
template <typename Panes, typename Map>
void BuildIndicatorPanes(QStatusBar* bar, const Panes& entries, Map& panes)
{
    for (const auto& pane : entries) {
        auto* label = new QLabel;
        label->setObjectName(QStringLiteral("pane%1").arg(pane.id));
        label->setAlignment(Qt::AlignCenter);
        label->setFixedWidth(label->fontMetrics().horizontalAdvance(QString::fromLatin1(pane.widthText)) + 8);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        bar->addPermanentWidget(label);
        panes[pane.id] = label;
    }
}

// A frame's status bar: the message label stretching on the left, then the
// indicator panes of the entries. Returns the message label, which follows
// the bar's own messages.
template <typename Panes, typename Map>
QLabel* BuildStatusPanes(QStatusBar* bar, const Panes& entries, Map& panes)
{
    bar->setObjectName(QStringLiteral("statusbar"));
    auto* message = new QLabel;
    message->setObjectName(QStringLiteral("message"));
    bar->addWidget(message, 1);
    BuildIndicatorPanes(bar, entries, panes);
    QObject::connect(bar, &QStatusBar::messageChanged, message, &QLabel::setText);
    return message;
}

} // namespace widgets
