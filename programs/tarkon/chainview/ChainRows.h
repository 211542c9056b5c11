#pragma once

#include <map>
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

// Told of every change of the grid; row -1 means all rows.
class ChainRowsObserver {
public:
    virtual ~ChainRowsObserver() = default;
    virtual void OnRowsChanged(int row) = 0;
};

// The chain grid without a window: rows by index, cells by column title.
// Column 0 is "Index"; the others follow the program's column list. Each
// row also records which device it shows (chain index, device index; -1 for
// the chain-mark row), so that commands act on exactly that device.
class ChainRows {
public:
    struct Row {
        std::map<std::string, std::string> cells;
        std::map<std::string, int> cellImages;
        int image = kImageDevice;
        int chain = -1;
        int device = -1;
        bool selected = false;
    };

    void SetObserver(ChainRowsObserver* observer) { m_observer = observer; }
    void SetColumns(std::vector<std::string> titles);
    const std::vector<std::string>& Columns() const { return m_columns; }
    bool HasColumn(const std::string& title) const;

    int GetItemCount() const { return static_cast<int>(m_rows.size()); }
    void DeleteAllItems();
    // Inserts a row at index (clamped to the end) and returns its index.
    int InsertItem(int index, const std::string& indexText, int image, int chain, int device);
    void SetItemText(int row, const std::string& column, const std::string& text);
    // The empty text for a row or column that does not exist.
    std::string GetItemText(int row, const std::string& column) const;
    void SetCellImage(int row, const std::string& column, int image);
    int GetCellImage(int row, const std::string& column) const;
    void SetRowImage(int row, int image);
    int GetRowImage(int row) const;
    const Row* GetRow(int row) const;
    bool IsChainMark(int row) const;

    // Selection: one row selected and focused, or none.
    void SelectRow(int row);
    void ClearSelection();
    int GetSelected() const;

private:
    void Notify(int row);

    std::vector<std::string> m_columns;
    std::vector<Row> m_rows;
    ChainRowsObserver* m_observer = nullptr;
};

// The device tree pane without a window.
struct ChainTreeItem {
    std::string text;
    int image = 0;
    std::vector<ChainTreeItem> children;
};

struct ChainTree {
    // The pane exists (its window is created); without it nothing is built.
    bool exists = false;
    std::vector<ChainTreeItem> roots;
    void DeleteAllItems() { roots.clear(); }
};

// The document of a chain window: its title (the chain file's path, with a
// trailing "*" while modified), its path and its modified flag.
class ChainDocument {
public:
    void SetTitle(std::string title) { m_title = std::move(title); }
    const std::string& GetTitle() const { return m_title; }
    void SetPathName(std::string path) { m_path = std::move(path); }
    const std::string& GetPathName() const { return m_path; }
    void SetModifiedFlag(bool modified) { m_modified = modified; }
    bool IsModified() const { return m_modified; }

private:
    std::string m_title;
    std::string m_path;
    bool m_modified = false;
};

} // namespace chainview
