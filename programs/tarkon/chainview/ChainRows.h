#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace chainview {

// Images of the grid rows and cells.
enum RowImage : int {
    kImageNone = -1,
    kImageDevice = 0,
    kImageChainMark = 1,
    kImagePass = 2,
    kImageFail = 3,
    kImageDone = 4,
    kImageFlashProgrammer = 5,
    kImageStatusReset = 6,
};

// The text of the chain-mark row in the "Device List" column.
inline constexpr const char* kChainMarkText = "CHAIN-MARK";

struct ChainRow {
    std::map<std::string, std::string> cells;
    std::map<std::string, int> cellImages;
    int image = kImageDevice;
    int chain = -1;
    int device = -1;
};

// One bracketed change of the grid, with copies of what it shows after
// the change, so that a window may apply it later on another thread.
struct RowsNotice {
    enum Kind { kCells, kInserted, kRemoved, kReset, kSelection };
    Kind kind = kReset;
    // The rows concerned (inclusive); for kSelection first is the selected
    // row (-1: none).
    int first = 0;
    int last = -1;
    // kCells: rows first..last; kInserted, kRemoved, kReset: every row.
    std::vector<ChainRow> rows;
    // kReset: the column titles.
    std::vector<std::string> columns;
};

// Told of every batch of changes of the grid, on the thread that made it,
// while the grid is locked: it copies, it never calls back.
class ChainRowsObserver {
public:
    virtual ~ChainRowsObserver() = default;
    virtual void OnRowsNotices(std::vector<RowsNotice> batch) = 0;
};

// The chain grid without a window: rows by index, cells by column title.
// Column 0 is "Index"; the others follow the program's column list. Each
// row also records which device it shows (chain index, device index; -1 for
// the chain-mark row), so that commands act on exactly that device.
// Locked, so that the engine's worker may write while a window reads;
// changes between BeginBatch and EndBatch reach the observer as one batch.
class ChainRows {
public:
    using Row = ChainRow;

    // Holds a batch open for its scope.
    class Batch {
    public:
        explicit Batch(ChainRows& rows) : m_rows(rows) { m_rows.BeginBatch(); }
        ~Batch() { m_rows.EndBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        ChainRows& m_rows;
    };

    void SetObserver(ChainRowsObserver* observer);
    void BeginBatch();
    void EndBatch();
    // Ends a batch as EndBatch does, but hands back what was to run after
    // it: a thread that must not wait for the window's thread gives that
    // work to it.
    [[nodiscard]] std::vector<std::function<void()>> EndBatchDeferred();
    // Runs f once this thread holds no batch: at once, or right after the
    // outermost batch has ended and let the rows go. What may wait for an
    // answer (a message box, the cable) goes here, so that no lock is held
    // while the other thread is needed to answer.
    void AfterBatch(std::function<void()> f);

    void SetColumns(std::vector<std::string> titles);
    std::vector<std::string> Columns() const;
    bool HasColumn(const std::string& title) const;

    int GetItemCount() const;
    void DeleteAllItems();
    // Inserts a row at index (clamped to the end) and returns its index.
    int InsertItem(int index, const std::string& indexText, int image, int chain, int device);
    void DeleteItem(int row);
    void SetItemText(int row, const std::string& column, const std::string& text);
    // The empty text for a row or column that does not exist.
    std::string GetItemText(int row, const std::string& column) const;
    void SetCellImage(int row, const std::string& column, int image);
    int GetCellImage(int row, const std::string& column) const;
    void SetRowImage(int row, int image);
    int GetRowImage(int row) const;
    // A copy of the row; none for a row that does not exist.
    std::optional<Row> GetRow(int row) const;
    bool IsChainMark(int row) const;
    // The rows and columns as they stand, copied under the lock.
    RowsNotice Snapshot() const;

    // Selection: one row selected and focused, or none.
    void SelectRow(int row);
    void ClearSelection();
    int GetSelected() const;

private:
    struct Change {
        RowsNotice::Kind kind;
        int first;
        int last;
    };
    void Record(RowsNotice::Kind kind, int first, int last);
    std::vector<RowsNotice> MakeBatch() const;
    bool Valid(int row) const { return row >= 0 && row < static_cast<int>(m_rows.size()); }

    mutable std::recursive_mutex m_lock;
    std::vector<std::string> m_columns;
    std::vector<Row> m_rows;
    int m_selected = -1;
    ChainRowsObserver* m_observer = nullptr;
    int m_depth = 0;
    std::vector<Change> m_pending;
    std::vector<std::function<void()>> m_after;
};

// The device tree pane without a window.
struct ChainTreeItem {
    std::string text;
    int image = 0;
    std::vector<ChainTreeItem> children;
};

// Told of every new tree, with a copy of it, on the thread that made it.
class ChainTreeObserver {
public:
    virtual ~ChainTreeObserver() = default;
    virtual void OnTreeChanged(std::vector<ChainTreeItem> roots) = 0;
};

// The device tree pane's items. A refresh builds the tree aside and sets
// it whole, so that a reader never sees half a tree.
class ChainTree {
public:
    void SetObserver(ChainTreeObserver* observer);
    // The pane exists (its window is created); without it nothing is built.
    void SetExists(bool exists);
    bool Exists() const;
    void SetRoots(std::vector<ChainTreeItem> roots);
    std::vector<ChainTreeItem> Roots() const;
    void DeleteAllItems() { SetRoots({}); }

private:
    mutable std::mutex m_lock;
    bool m_exists = false;
    std::vector<ChainTreeItem> m_roots;
    ChainTreeObserver* m_observer = nullptr;
};

// Told of a new title or modified flag of the document.
class ChainDocumentObserver {
public:
    virtual ~ChainDocumentObserver() = default;
    virtual void OnDocumentChanged(const std::string& title, bool modified) = 0;
};

// The document of a chain window: its title (the chain file's path, with a
// trailing "*" while modified), its path and its modified flag.
class ChainDocument {
public:
    void SetObserver(ChainDocumentObserver* observer);
    void SetTitle(std::string title);
    std::string GetTitle() const;
    void SetPathName(std::string path);
    std::string GetPathName() const;
    void SetModifiedFlag(bool modified);
    bool IsModified() const;

private:
    void Notify(std::unique_lock<std::mutex>& guard);

    mutable std::mutex m_lock;
    std::string m_title;
    std::string m_path;
    bool m_modified = false;
    ChainDocumentObserver* m_observer = nullptr;
};

} // namespace chainview
