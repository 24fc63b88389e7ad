#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>

// One row of a product screen's list: the product, the screen's quantity,
// and the colour of both (invalid: the list's own).
struct ProductRow {
    QString product;
    QString quantity;
    QColor colour;
};

// The product screens' list: one row per product of the CP, in its order,
// the product left-aligned and the quantity right-aligned. A sequence move
// is one moved row, so the view keeps its selection and scroll position
// instead of being filled again.
class ProductListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetCaptions(const QString& product, const QString& quantity);
    void SetRows(QList<ProductRow> rows);
    void SetRow(int index, ProductRow row);
    // The row at from comes to stand at to; the rows between shift by one.
    void MoveRow(int from, int to);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<ProductRow> m_rows;
    QString m_captions[2];
};
