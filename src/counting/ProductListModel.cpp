/*
 * A two-column table model over a list of ProductRow. Each setter sends the matching Qt model
 * signal so attached views update in place. SetCaptions announces a header change, SetRows resets
 * the model, SetRow changes one row, and MoveRow sends a row move. Rows and captions are only read
 * back through data and headerData.
 */
#include "counting/ProductListModel.h"

#include <QBrush>

namespace {

// Also the size of m_captions, which header lookups rely on.
constexpr int kColumns = 2;

Qt::Alignment AlignmentOf(int column) {
    return (column == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
}

}  // namespace

void ProductListModel::SetCaptions(const QString& product, const QString& quantity) {
    m_captions[0] = product;
    m_captions[1] = quantity;
    // Both sections are announced, since both captions may have changed.
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

void ProductListModel::SetRows(QList<ProductRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void ProductListModel::SetRow(int index, ProductRow row) {
    // An index outside the rows is ignored and sends no signal.
    if (index < 0 || index >= m_rows.size())
        return;
    m_rows[index] = std::move(row);
    emit dataChanged(this->index(index, 0), this->index(index, kColumns - 1));
}

void ProductListModel::MoveRow(int from, int to) {
    const int count = int(m_rows.size());
    // Qt refuses a move onto the row itself, so equal or out-of-range indexes return before
    // beginMoveRows.
    if (from == to || from < 0 || to < 0 || from >= count || to >= count)
        return;
    // The destination is the row the moved one goes before, counted before the move.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    // QList::move takes the final position while beginMoveRows counts before the move: moving row
    // 1 to 3 passes 4 to Qt and 3 here.
    m_rows.move(from, to);
    endMoveRows();
}

int ProductListModel::rowCount(const QModelIndex& parent) const {
    // The model is flat: any valid parent has no rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ProductListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant ProductListModel::data(const QModelIndex& index, int role) const {
    // An invalid index, or a row past the end after a shrink, gives an empty variant.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ProductRow& row = m_rows[index.row()];
    switch (role) {
        case Qt::DisplayRole:
            return index.column() == 0 ? row.product : row.quantity;
        case Qt::ForegroundRole:
            // An invalid colour gives no foreground, so the view uses its own.
            return row.colour.isValid() ? QVariant(QBrush(row.colour)) : QVariant();
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(AlignmentOf(index.column()));
        default:
            return {};
    }
}

QVariant ProductListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The vertical header and sections outside the two columns are empty.
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns)
        return {};
    if (role == Qt::DisplayRole)
        return m_captions[section];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(AlignmentOf(section));
    return {};
}
