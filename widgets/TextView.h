#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QColor>
#include <QCursor>
#include <QFont>
#include <QHash>

#include <optional>
#include <string>

#include "widgets/models/TextEditor.h"

class QPrinter;

namespace widgets {

class WidgetHost;

// The editor window of a text buffer: a fixed-pitch font, a 20-pixel margin
// for line marks, only the visible rows painted (from the editor's per-line
// caches), the selection inverted, the editor's key table, mouse selection
// with auto-scroll, text dragged out, the clipboard as Latin-1 text, find,
// go to, bookmarks and breakpoints, and printing. Its state and commands
// are the TextEditor's; this class measures, paints and forwards. The
// profile sections are the program's ("<prefix>\Find", "<prefix>\Replace",
// "<prefix>\PageSetup").
class CTextView : public QAbstractScrollArea, protected TextEditorPort {
    Q_OBJECT
public:
    static constexpr int kMargin = 20;

    CTextView(WidgetHost& host, const std::string& profilePrefix, QWidget* parent = nullptr);
    ~CTextView() override;

    TextEditor& Editor() { return m_editor; }
    const TextEditor& Editor() const { return m_editor; }
    WidgetHost& Host() { return m_host; }
    const std::string& ProfilePrefix() const { return m_prefix; }
    // Attaches the buffer (null: the view's own, FindOwnBuffer).
    void BindBuffer(CTextBuffer* buffer);
    void SetBaseFont(const QFont& font);
    QFont BaseFont() const { return m_font; }
    int LineHeight() const { return m_lineHeight; }
    // The marks' margin: kMargin pixels wide while shown, one pixel when not.
    bool MarginShown() const { return m_margin == kMargin; }
    int MarginWidth() const { return m_margin; }
    void ShowMargin(bool shown);
    int CharWidth() const { return m_charWidth; }

    // The view's commands (the editor's, the dialogs', printing); false
    // when the id is not the view's.
    virtual bool OnCommand(int id);
    virtual bool IsCommandEnabled(int id) const;
    bool IsCommandChecked(int id) const { return m_editor.CommandChecked(id); }
    // Whether the view handles the id at all.
    virtual bool HandlesCommand(int id) const;

    // The colour of an index of the view's table.
    static QColor ColorOf(int index);
    // The colour the view paints an index in: ColorOf, unless a program's
    // view has a table of its own.
    virtual QColor ColorOfIndex(int index) const { return ColorOf(index); }
    // Where a text position is drawn and the position under a point.
    QPoint PositionToPoint(TextPos p) const;
    TextPos PointToPosition(QPoint p) const;

    // Printing: every line of the buffer, wrapped at word boundaries, with
    // the page footer; the margins come from the profile.
    void Print(QPrinter& printer);
    int PrintedPageCount() const { return m_pageCount; }
    virtual std::string PageFooterText(int page) const;
    // How a program's view prints: its text at half the screen's size (or
    // in the screen's font), the footer's alignment, and the margins
    // (hundredths of a millimetre) when the profile gives none, from the
    // printable area's edge or (fullPage) from the paper's.
    struct PrintStyle {
        bool halfSize = true;
        bool fullPage = false;
        int footerAlignment = Qt::AlignHCenter;
        int defaultMargin = 1000;
    };
    virtual PrintStyle PrintLayout() const { return {}; }
    void PageSetup() { PageSetupDialog(m_host, m_prefix, this); }
    // The page margins of the profile's "<prefix>\PageSetup", edited.
    static void PageSetupDialog(WidgetHost& host, const std::string& prefix, QWidget* parent);
    void PrintWithDialog();
    void PrintPreview();

    // What the paints so far did: paint events, rows painted, characters
    // laid out for drawing, and the rectangle the last paint updated.
    struct PaintTally {
        long long paints = 0, rows = 0, charsLaidOut = 0;
        QRect lastRect;
    };
    const PaintTally& Tally() const { return m_tally; }

    // The dialogs of the view.
    void FindDialog();
    void GoToDialog();

signals:
    // The cursor, the selection or the text changed: the frame updates its
    // panes and the enabling of its commands.
    void stateChanged();
    // The selection moved (with whether there is one now), and whether
    // Copy has anything to take, told when that turns.
    void selectionChanged(bool selected);
    void copyAvailable(bool available);

protected:
    virtual CTextBuffer* FindOwnBuffer() { return nullptr; }
    virtual bool IsEditingCommand(int id) const;
    virtual bool EditingEnabled() const { return false; }
    // The line's own colours: a breakpoint line is teal with white text.
    virtual bool LineColorsOf(int line, QColor& background, QColor& text) const;

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    // TextEditorPort
    void RepaintLines(int first, int last) override;
    void ScrollPositionChanged() override;
    void ScrollRangesChanged() override;
    void CaretChanged() override;
    void SelectionChanged() override;
    void Message(const std::string& text) override;
    std::optional<std::string> ClipboardText() override;
    bool SetClipboardText(const std::string& text) override;

    // Drag and drop into the view (the editing view accepts drops).
    int CommandOfKey(const QKeyEvent* event) const;
    void ShowDropCaret(QPoint point);
    void HideDropCaret();
    bool m_dropCaretShown = false;
    TextPos m_dropPos;

private:
    // A print to a file in use, refused in the door's words.
    void RefusePrint(const std::string& refused);
    void Measure();
    void UpdateScrollBars();
    void ScrollBarAction(Qt::Orientation orientation, int action);
    void PaintRow(QPainter& painter, int row, int line, const QRect& area);
    void PaintMargin(QPainter& painter, const QRect& rect, int line);
    void PaintSegment(QPainter& painter, int line, int from, int to, int column, int color, const QColor* ownText,
                      const QColor& back, const QRect& clip);
    void StartDrag();
    void MouseSelect(QPoint point, bool final);
    TextPos NudgedPosition(QPoint point) const;
    // The mouse cursor for a pointer at point: the margin's, the arrow over
    // selected text, the I-beam elsewhere.
    void ShowPointerShape(QPoint point);
    // Tells selectionChanged and copyAvailable of what changed since last told.
    void NoteSelection();

    WidgetHost& m_host;
    std::string m_prefix;
    TextEditor m_editor;
    QFont m_font;
    int m_lineHeight = 1, m_charWidth = 1;
    int m_margin = kMargin;
    bool m_syncing = false;
    bool m_hasFocus = false;
    bool m_caretOn = true;
    QBasicTimer m_caretTimer;
    QBasicTimer m_scrollTimer;
    // The mouse.
    bool m_selecting = false, m_wordMode = false, m_lineMode = false, m_dragPending = false;
    QPoint m_pressPoint;
    QCursor m_marginCursor;
    qreal m_marginCursorRatio = 0; // the pixel ratio it was painted for
    int m_pageCount = 0;
    PaintTally m_tally;
    QHash<int, int> m_keys; // key combination -> command
    TextPos m_toldFrom, m_toldTo; // the selection as last told
};

// The editing view: typing, Enter with auto-indent, Backspace, Delete,
// Tab and Shift+Tab (also on whole lines), overwrite, Cut, Paste, Undo,
// Redo, Replace, and text dropped on it. Nothing edits a read-only buffer.
class CEditView : public CTextView {
    Q_OBJECT
public:
    CEditView(WidgetHost& host, const std::string& profilePrefix, QWidget* parent = nullptr);

    bool OnCommand(int id) override;
    bool IsCommandEnabled(int id) const override;
    bool HandlesCommand(int id) const override;
    void ReplaceDialog();

protected:
    bool EditingEnabled() const override { return true; }
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// A view's text for the clipboard and back: CR LF becomes LF on the way out
// (as other programs read it), LF alone becomes CR LF on the way in.
std::string ToClipboardText(const std::string& text);
std::string FromClipboardText(const std::string& text);

} // namespace widgets
