#pragma once

#include <QFont>
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <thread>

#include "widgets/Frames.h"

class PromwrightMainWindow;
class CSettings;
class CTextDoc;
class QComboBox;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMenu;
class QPlainTextEdit;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace widgets {
class CommandActions;
class WidgetHost;
} // namespace widgets

namespace promwright {

class CDocumentWindow;
class CFindDlg;
class QtPromwrightUi;

// Promwright's main window: the workspace of document windows, the file
// list that is also the settings tree, the status window, the output type
// and the commands. The program's state stays in PromwrightMainWindow;
// Generate runs on a worker with the tree and the files disabled. It opens
// where it was closed, or in the middle of the screen the first time.
class CPromwrightFrame : public widgets::CFrameWndEx {
    Q_OBJECT
public:
    // The commands of the one table.
    enum Command : std::uint32_t {
        kOpen = 1, kAddOutput, kSaveAs, kPrint, kExit, kCopy, kSelectAll, kFind, kFindNext, kRemoveFile,
        kClearStatus, kMoveUp, kMoveDown, kViewLog, kClearLog, kTreeView, kStatusWindow, kFileSettings, kGenerate,
        kCrc, kTile, kHelp, kAbout, kSave, kStandardBar, kViewBar
    };

    CPromwrightFrame(PromwrightMainWindow& core, QtPromwrightUi& ui, widgets::WidgetHost& host);
    ~CPromwrightFrame() override;

    QTreeWidget* FileList() const { return m_list; }
    QMdiArea* Workspace() const { return m_workspace; }
    QComboBox* OutputType() const { return m_type; }
    QComboBox* FontFamily() const { return m_fontFamily; }
    QComboBox* FontSize() const { return m_fontSize; }
    // The status bar's "Ln, Col" of the status window or a document.
    QLabel* PositionLabel() const { return m_position; }
    // The documents' font: the font tool bar's family and size.
    QFont CurrentFont() const;
    QPlainTextEdit* StatusWindow() const { return m_status; }
    widgets::CommandActions& Actions() { return *m_actions; }
    bool IsGenerating() const { return m_worker.joinable(); }
    // The list item of a settings item or document entry, null when absent.
    QTreeWidgetItem* ItemOf(const CSettings* setting) const;

    // The commands, as the menus, keys and tool bars run them.
    void OnCommand(std::uint32_t id);
    // The program's help page, and a page opened as Help > Help opens it.
    std::string HelpPage() const;
    void OpenHelp(const std::string& page);
    // The output type chosen in the box.
    void OnSelectFileType(int index);
    // The list's item acted on: double click or Enter, and the context menu.
    void OnActivate(QTreeWidgetItem* item);
    void OnContextMenu(QTreeWidgetItem* item);
    void AppendStatus(const std::string& text);
    // The list again from the generator (after files came another way).
    void Refresh();
    // The document's window alone in the workspace, its file read.
    void ViewDocument(CTextDoc* doc);

signals:
    void generated(int result);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildCommands();
    void BuildMenus();
    void BuildDocks();
    void BuildFontBar();
    // "  Ln %d, Col %d  " of a zero-based line and column, shown.
    void ShowPosition(int line, int column);
    // A font control's choice for the active document, stored in the ini.
    void FontChosen(const char* key, const QString& text);
    void RebuildTree();
    void AddItems(QTreeWidgetItem* parent, CSettings* setting);
    void UpdateCommands();
    CTextDoc* SelectedDocument() const;
    CSettings* SettingOf(QTreeWidgetItem* item) const;
    CDocumentWindow* WindowOf(CTextDoc* doc);
    CDocumentWindow* ActiveDocumentWindow() const;
    void RemoveFile(CTextDoc* doc);
    void Generate();
    void Finished(int result);
    void FillWindowMenu();
    // The find dialog's text searched in the document with its options.
    void FindInDocument(CDocumentWindow& window);

    PromwrightMainWindow& m_core;
    QtPromwrightUi& m_ui;
    widgets::WidgetHost& m_host;
    widgets::CommandActions* m_actions;
    CFindDlg* m_find;
    QMdiArea* m_workspace;
    QTreeWidget* m_list;
    QPlainTextEdit* m_status;
    QDockWidget* m_listDock;
    QDockWidget* m_statusDock;
    QComboBox* m_type;
    QComboBox* m_fontFamily = nullptr;
    QComboBox* m_fontSize = nullptr;
    QLabel* m_position = nullptr;
    QToolBar* m_standardBar = nullptr;
    QToolBar* m_viewBar = nullptr;
    QMenu* m_windowMenu = nullptr;
    QTreeWidgetItem* m_inputItem = nullptr;
    QTreeWidgetItem* m_outputItem = nullptr;
    QTreeWidgetItem* m_settingsItem = nullptr;
    bool m_filesShown = false;
    // The file list was used last, not a document or the status window:
    // only then do Delete and the moves act on its entry.
    bool m_listInFront = true;
    int m_currentType = 0;
    std::thread m_worker;
};

} // namespace promwright
