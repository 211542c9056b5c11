#pragma once

#include <QAbstractTableModel>
#include <QPointer>

#include <atomic>
#include <string>
#include <vector>

#include "programs/tarkon/chainview/ChainRows.h"

namespace chainwindows {

// The chain grid's rows for a QTableView. It copies what ChainRows' notices
// tell it and applies them on the GUI thread: at once when the notice comes
// from that thread with none queued before it, else queued in order.
class ChainGridModel : public QAbstractTableModel, public chainview::ChainRowsObserver {
    Q_OBJECT
public:
    explicit ChainGridModel(chainview::ChainRows& rows, QObject* parent = nullptr);
    ~ChainGridModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void OnRowsNotices(std::vector<chainview::RowsNotice> batch) override;

    const std::vector<std::string>& Columns() const { return m_columns; }
    std::string Text(int row, const std::string& column) const;
    int CellImage(int row, const std::string& column) const;

    static QColor ColumnBackground(int column);

signals:
    // The selected row of the rows changed (-1: none).
    void selectionNoticed(int row);

private:
    // Takes the rows of the notices: a long chain's are not copied twice.
    void Apply(std::vector<chainview::RowsNotice>& batch);

    chainview::ChainRows& m_rows;
    std::vector<std::string> m_columns;
    std::vector<chainview::ChainRow> m_copy;
    std::atomic<int> m_queued{0};
};

} // namespace chainwindows
