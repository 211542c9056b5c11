#include "programs/tarkon/chainview/ChainRows.h"

#include <algorithm>

namespace chainview {

void ChainRows::SetColumns(std::vector<std::string> titles)
{
    m_columns = std::move(titles);
    Notify(-1);
}

bool ChainRows::HasColumn(const std::string& title) const
{
    return std::find(m_columns.begin(), m_columns.end(), title) != m_columns.end();
}

void ChainRows::DeleteAllItems()
{
    m_rows.clear();
    Notify(-1);
}

int ChainRows::InsertItem(int index, const std::string& indexText, int image, int chain, int device)
{
    index = std::clamp(index, 0, GetItemCount());
    Row row;
    row.cells["Index"] = indexText;
    row.image = image;
    row.chain = chain;
    row.device = device;
    m_rows.insert(m_rows.begin() + index, std::move(row));
    Notify(-1);
    return index;
}

void ChainRows::SetItemText(int row, const std::string& column, const std::string& text)
{
    if (row < 0 || row >= GetItemCount())
        return;
    m_rows[static_cast<std::size_t>(row)].cells[column] = text;
    Notify(row);
}

std::string ChainRows::GetItemText(int row, const std::string& column) const
{
    const Row* r = GetRow(row);
    if (!r)
        return {};
    auto it = r->cells.find(column);
    return it == r->cells.end() ? std::string() : it->second;
}

void ChainRows::SetCellImage(int row, const std::string& column, int image)
{
    if (row < 0 || row >= GetItemCount())
        return;
    m_rows[static_cast<std::size_t>(row)].cellImages[column] = image;
    Notify(row);
}

int ChainRows::GetCellImage(int row, const std::string& column) const
{
    const Row* r = GetRow(row);
    if (!r)
        return kImageNone;
    auto it = r->cellImages.find(column);
    return it == r->cellImages.end() ? kImageNone : it->second;
}

void ChainRows::SetRowImage(int row, int image)
{
    if (row < 0 || row >= GetItemCount())
        return;
    m_rows[static_cast<std::size_t>(row)].image = image;
    Notify(row);
}

int ChainRows::GetRowImage(int row) const
{
    const Row* r = GetRow(row);
    return r ? r->image : kImageNone;
}

const ChainRows::Row* ChainRows::GetRow(int row) const
{
    if (row < 0 || row >= GetItemCount())
        return nullptr;
    return &m_rows[static_cast<std::size_t>(row)];
}

bool ChainRows::IsChainMark(int row) const
{
    const Row* r = GetRow(row);
    return r && r->device < 0;
}

void ChainRows::SelectRow(int row)
{
    for (Row& r : m_rows)
        r.selected = false;
    if (row >= 0 && row < GetItemCount())
        m_rows[static_cast<std::size_t>(row)].selected = true;
    Notify(-1);
}

void ChainRows::ClearSelection() { SelectRow(-1); }

int ChainRows::GetSelected() const
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (m_rows[static_cast<std::size_t>(i)].selected)
            return i;
    return -1;
}

void ChainRows::Notify(int row)
{
    if (m_observer)
        m_observer->OnRowsChanged(row);
}

} // namespace chainview
