#include "programs/tarkon/chainview/ChainRows.h"

#include <algorithm>

namespace chainview {

using Guard = std::lock_guard<std::recursive_mutex>;

void ChainRows::SetObserver(ChainRowsObserver* observer)
{
    const Guard guard(m_lock);
    m_observer = observer;
}

void ChainRows::BeginBatch()
{
    m_lock.lock();
    ++m_depth;
}

void ChainRows::EndBatch()
{
    for (const std::function<void()>& f : EndBatchDeferred())
        f();
}

std::vector<std::function<void()>> ChainRows::EndBatchDeferred()
{
    std::vector<std::function<void()>> after;
    if (--m_depth == 0) {
        if (!m_pending.empty()) {
            std::vector<RowsNotice> batch = MakeBatch();
            m_pending.clear();
            // Under the lock, so that batches reach the observer in order.
            if (m_observer)
                m_observer->OnRowsNotices(std::move(batch));
        }
        after.swap(m_after);
    }
    m_lock.unlock();
    return after;
}

void ChainRows::AfterBatch(std::function<void()> f)
{
    {
        // The lock is this thread's only while its own batch is open.
        const Guard guard(m_lock);
        if (m_depth > 0) {
            m_after.push_back(std::move(f));
            return;
        }
    }
    f();
}

void ChainRows::Record(RowsNotice::Kind kind, int first, int last) { m_pending.push_back({kind, first, last}); }

// Cells alone: one range of rows with their copies. One insertion or
// removal, with or without cells: that change and every row. More than one
// change of the row count, or columns: a reset. The selection comes last.
std::vector<RowsNotice> ChainRows::MakeBatch() const
{
    int structural = 0;
    bool reset = false;
    bool selection = false;
    int first = static_cast<int>(m_rows.size());
    int last = -1;
    const Change* shape = nullptr;
    for (const Change& c : m_pending) {
        switch (c.kind) {
        case RowsNotice::kCells:
            first = std::min(first, c.first);
            last = std::max(last, c.last);
            break;
        case RowsNotice::kInserted:
        case RowsNotice::kRemoved:
            ++structural;
            shape = &c;
            break;
        case RowsNotice::kReset:
            reset = true;
            break;
        case RowsNotice::kSelection:
            selection = true;
            break;
        }
    }
    std::vector<RowsNotice> batch;
    if (reset || structural > 1) {
        batch.push_back(Snapshot());
    } else if (structural == 1) {
        RowsNotice n;
        n.kind = shape->kind;
        n.first = shape->first;
        n.last = shape->last;
        n.rows = m_rows;
        batch.push_back(std::move(n));
    } else if (last >= 0) {
        last = std::min(last, static_cast<int>(m_rows.size()) - 1);
        if (first <= last) {
            RowsNotice n;
            n.kind = RowsNotice::kCells;
            n.first = first;
            n.last = last;
            n.rows.assign(m_rows.begin() + first, m_rows.begin() + last + 1);
            batch.push_back(std::move(n));
        }
    }
    if (selection || reset || structural > 0) {
        RowsNotice n;
        n.kind = RowsNotice::kSelection;
        n.first = m_selected;
        batch.push_back(std::move(n));
    }
    return batch;
}

RowsNotice ChainRows::Snapshot() const
{
    const Guard guard(m_lock);
    RowsNotice n;
    n.kind = RowsNotice::kReset;
    n.first = 0;
    n.last = static_cast<int>(m_rows.size()) - 1;
    n.rows = m_rows;
    n.columns = m_columns;
    return n;
}

void ChainRows::SetColumns(std::vector<std::string> titles)
{
    const Batch batch(*this);
    m_columns = std::move(titles);
    Record(RowsNotice::kReset, 0, -1);
}

std::vector<std::string> ChainRows::Columns() const
{
    const Guard guard(m_lock);
    return m_columns;
}

bool ChainRows::HasColumn(const std::string& title) const
{
    const Guard guard(m_lock);
    return std::find(m_columns.begin(), m_columns.end(), title) != m_columns.end();
}

int ChainRows::GetItemCount() const
{
    const Guard guard(m_lock);
    return static_cast<int>(m_rows.size());
}

void ChainRows::DeleteAllItems()
{
    const Batch batch(*this);
    const int count = static_cast<int>(m_rows.size());
    m_rows.clear();
    m_selected = -1;
    Record(RowsNotice::kReset, 0, count - 1);
}

int ChainRows::InsertItem(int index, const std::string& indexText, int image, int chain, int device)
{
    const Batch batch(*this);
    index = std::clamp(index, 0, static_cast<int>(m_rows.size()));
    Row row;
    row.cells["Index"] = indexText;
    row.image = image;
    row.chain = chain;
    row.device = device;
    m_rows.insert(m_rows.begin() + index, std::move(row));
    if (m_selected >= index)
        ++m_selected;
    Record(RowsNotice::kInserted, index, index);
    return index;
}

void ChainRows::DeleteItem(int row)
{
    const Batch batch(*this);
    if (!Valid(row))
        return;
    m_rows.erase(m_rows.begin() + row);
    if (m_selected == row)
        m_selected = -1;
    else if (m_selected > row)
        --m_selected;
    Record(RowsNotice::kRemoved, row, row);
}

void ChainRows::SetItemText(int row, const std::string& column, const std::string& text)
{
    const Batch batch(*this);
    if (!Valid(row))
        return;
    m_rows[static_cast<std::size_t>(row)].cells[column] = text;
    Record(RowsNotice::kCells, row, row);
}

std::string ChainRows::GetItemText(int row, const std::string& column) const
{
    const Guard guard(m_lock);
    if (!Valid(row))
        return {};
    const auto& cells = m_rows[static_cast<std::size_t>(row)].cells;
    auto it = cells.find(column);
    return it == cells.end() ? std::string() : it->second;
}

void ChainRows::SetCellImage(int row, const std::string& column, int image)
{
    const Batch batch(*this);
    if (!Valid(row))
        return;
    m_rows[static_cast<std::size_t>(row)].cellImages[column] = image;
    Record(RowsNotice::kCells, row, row);
}

int ChainRows::GetCellImage(int row, const std::string& column) const
{
    const Guard guard(m_lock);
    if (!Valid(row))
        return kImageNone;
    const auto& images = m_rows[static_cast<std::size_t>(row)].cellImages;
    auto it = images.find(column);
    return it == images.end() ? kImageNone : it->second;
}

void ChainRows::SetRowImage(int row, int image)
{
    const Batch batch(*this);
    if (!Valid(row))
        return;
    m_rows[static_cast<std::size_t>(row)].image = image;
    Record(RowsNotice::kCells, row, row);
}

int ChainRows::GetRowImage(int row) const
{
    const Guard guard(m_lock);
    return Valid(row) ? m_rows[static_cast<std::size_t>(row)].image : kImageNone;
}

std::optional<ChainRows::Row> ChainRows::GetRow(int row) const
{
    const Guard guard(m_lock);
    if (!Valid(row))
        return std::nullopt;
    return m_rows[static_cast<std::size_t>(row)];
}

bool ChainRows::IsChainMark(int row) const
{
    const Guard guard(m_lock);
    return Valid(row) && m_rows[static_cast<std::size_t>(row)].device < 0;
}

void ChainRows::SelectRow(int row)
{
    const Batch batch(*this);
    const int selected = Valid(row) ? row : -1;
    if (selected == m_selected)
        return;
    m_selected = selected;
    Record(RowsNotice::kSelection, selected, selected);
}

void ChainRows::ClearSelection() { SelectRow(-1); }

int ChainRows::GetSelected() const
{
    const Guard guard(m_lock);
    return m_selected;
}

void ChainTree::SetObserver(ChainTreeObserver* observer)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_observer = observer;
}

void ChainTree::SetExists(bool exists)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_exists = exists;
}

bool ChainTree::Exists() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_exists;
}

void ChainTree::SetRoots(std::vector<ChainTreeItem> roots)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_roots = std::move(roots);
    if (m_observer)
        m_observer->OnTreeChanged(m_roots);
}

std::vector<ChainTreeItem> ChainTree::Roots() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_roots;
}

void ChainDocument::SetObserver(ChainDocumentObserver* observer)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_observer = observer;
}

void ChainDocument::Notify(std::unique_lock<std::mutex>& guard)
{
    ChainDocumentObserver* observer = m_observer;
    const std::string title = m_title;
    const bool modified = m_modified;
    guard.unlock();
    if (observer)
        observer->OnDocumentChanged(title, modified);
}

void ChainDocument::SetTitle(std::string title)
{
    std::unique_lock<std::mutex> guard(m_lock);
    if (title == m_title)
        return;
    m_title = std::move(title);
    Notify(guard);
}

std::string ChainDocument::GetTitle() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_title;
}

void ChainDocument::SetPathName(std::string path)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_path = std::move(path);
}

std::string ChainDocument::GetPathName() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_path;
}

void ChainDocument::SetModifiedFlag(bool modified)
{
    std::unique_lock<std::mutex> guard(m_lock);
    if (modified == m_modified)
        return;
    m_modified = modified;
    Notify(guard);
}

bool ChainDocument::IsModified() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_modified;
}

} // namespace chainview
