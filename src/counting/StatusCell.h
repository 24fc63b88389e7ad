#pragma once

#include <QColor>
#include <QStyledItemDelegate>

class QTreeWidgetItem;

// Draws a consumption point's status as a cell filled with the status colour
// and dark text, on a selected line too: yellow text on white, or white
// on the selection, cannot be read.
class StatusCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Item data role holding the cell's fill colour.
    static constexpr int FillRole = Qt::UserRole + 41;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// The colour of a CP status code: Done green, In Progress yellow, To Do red.
QColor StatusColor(int statusCode);
// Text colour on a status cell.
QColor StatusTextColor();
// Marks the item's column as a status cell of the status code.
void SetStatusCell(QTreeWidgetItem* item, int column, int statusCode, const QString& text);
