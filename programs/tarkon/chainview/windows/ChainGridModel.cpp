/*
 * Shows the chain rows in a Qt table from a private copy, so painting does not read the shared
 * rows. The constructor fills the copy from a snapshot and registers the model as observer; later
 * changes arrive as batches of notices. Batches are applied on the model's own thread, directly or
 * through its event queue, and turned into the signals that Qt views expect.
 */
#include "programs/tarkon/chainview/windows/ChainGridModel.h"

#include <QColor>
#include <QIcon>
#include <QThread>

#include "programs/tarkon/chainview/windows/ChainIcons.h"
#include "widgets/QtText.h"

namespace chainwindows {
namespace {

// The seven pictures, 0 to 6, are loaded at the first call and kept, so painting a cell does not
// load them again. Another number gives an empty icon.
QIcon IconOf(int image)
{
    static std::vector<QIcon> icons;
    if (icons.empty())
        for (int i = 0; i <= 6; ++i)
            icons.emplace_back(GridPicture(i));
    return image >= 0 && image < static_cast<int>(icons.size()) ? icons[static_cast<std::size_t>(image)] : QIcon();
}

} // namespace

ChainGridModel::ChainGridModel(chainview::ChainRows& rows, QObject* parent) : QAbstractTableModel(parent), m_rows(rows)
{
    const chainview::RowsNotice now = m_rows.Snapshot();
    m_columns = now.columns;
    m_copy = now.rows;
    m_rows.SetObserver(this);
}

// Unregisters first, so the rows do not keep a pointer to a destroyed model.
ChainGridModel::~ChainGridModel() { m_rows.SetObserver(nullptr); }

QColor ChainGridModel::ColumnBackground(int column) { return column == 1 ? QColor(247, 247, 247) : QColor(Qt::white); }

int ChainGridModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_copy.size());
}

int ChainGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

// A row outside the copy or a column without a cell gives empty text, so callers need no check of
// their own.
std::string ChainGridModel::Text(int row, const std::string& column) const
{
    if (row < 0 || row >= static_cast<int>(m_copy.size()))
        return {};
    const auto& cells = m_copy[static_cast<std::size_t>(row)].cells;
    const auto it = cells.find(column);
    return it == cells.end() ? std::string() : it->second;
}

int ChainGridModel::CellImage(int row, const std::string& column) const
{
    if (row < 0 || row >= static_cast<int>(m_copy.size()))
        return chainview::kImageNone;
    const chainview::ChainRow& r = m_copy[static_cast<std::size_t>(row)];
    // The Index column shows the picture of the row itself; the other columns look theirs up by
    // name.
    if (column == "Index")
        return r.image;
    const auto it = r.cellImages.find(column);
    return it == r.cellImages.end() ? chainview::kImageNone : it->second;
}

QVariant ChainGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= static_cast<int>(m_columns.size()))
        return {};
    const std::string& column = m_columns[static_cast<std::size_t>(index.column())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return widgets::ToQt(Text(index.row(), column));
    case Qt::DecorationRole: {
        const int image = CellImage(index.row(), column);
        return image == chainview::kImageNone ? QVariant() : QVariant(IconOf(image));
    }
    case Qt::BackgroundRole:
        // Both colours are fixed, so the black text stays readable on the light cells whatever the
        // palette of the desktop.
        return ColumnBackground(index.column());
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    default:
        return {};
    }
}

QVariant ChainGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(m_columns.size()))
        return {};
    return widgets::ToQt(m_columns[static_cast<std::size_t>(section)]);
}

void ChainGridModel::OnRowsNotices(std::vector<chainview::RowsNotice> batch)
{
    // Applied at once only if no batch is waiting. If a worker's batch is still queued and one
    // comes from the model's own thread, the second is queued as well; otherwise it would overtake
    // the first and be applied to rows that do not match it.
    if (QThread::currentThread() == thread() && m_queued.load() == 0) {
        Apply(batch);
        return;
    }
    ++m_queued;
    QMetaObject::invokeMethod(
        this,
        [this, batch = std::move(batch)]() mutable {
            Apply(batch);
            // Counted down after the batch is applied, so one that arrives meanwhile is queued
            // behind it and not run in the middle of it.
            --m_queued;
        },
        Qt::QueuedConnection);
}

void ChainGridModel::Apply(std::vector<chainview::RowsNotice>& batch)
{
    for (chainview::RowsNotice& n : batch) {
        switch (n.kind) {
        case chainview::RowsNotice::kReset:
            beginResetModel();
            m_columns = std::move(n.columns);
            m_copy = std::move(n.rows);
            endResetModel();
            break;
        case chainview::RowsNotice::kInserted:
            // Qt requires the row count to change between the begin and end calls. The notice
            // brings the full new list, not just the inserted rows, so it has to be longer than
            // the copy by last - first + 1.
            beginInsertRows({}, n.first, n.last);
            m_copy = std::move(n.rows);
            endInsertRows();
            // The whole list was replaced, so rows outside the inserted range may differ too, and
            // all cells are announced as changed.
            if (!m_copy.empty())
                emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
            break;
        case chainview::RowsNotice::kRemoved:
            beginRemoveRows({}, n.first, n.last);
            m_copy = std::move(n.rows);
            endRemoveRows();
            if (!m_copy.empty())
                emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
            break;
        case chainview::RowsNotice::kCells:
            // Here the notice holds just the changed rows, counted from first: with first 3 and
            // last 4, row 4 comes from entry 1. Rows outside the table or without an entry are
            // skipped.
            for (int r = n.first; r <= n.last; ++r)
                if (r >= 0 && r < rowCount() && static_cast<std::size_t>(r - n.first) < n.rows.size())
                    m_copy[static_cast<std::size_t>(r)] = n.rows[static_cast<std::size_t>(r - n.first)];
            if (n.first >= 0 && n.first <= n.last && n.last < rowCount())
                emit dataChanged(index(n.first, 0), index(n.last, columnCount() - 1));
            break;
        case chainview::RowsNotice::kSelection:
            // Changes no data; first carries the row to select. Its place in the batch ensures
            // that the rows changed before it are already in the table.
            emit selectionNoticed(n.first);
            break;
        }
    }
}

} // namespace chainwindows
