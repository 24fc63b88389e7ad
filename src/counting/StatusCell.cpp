/*
 * Maps CP status codes to colours and paints status cells. SetStatusCell stores the text and the
 * fill colour on an item under FillRole, and StatusCellDelegate paints any cell carrying that role
 * as a filled box with StatusTextColor text. Cells without the role get the default painting.
 * StatusColor and StatusTextColor also colour the route review's heading status box.
 */
#include "counting/StatusCell.h"

#include "store/CCP.h"

#include <QApplication>
#include <QPainter>
#include <QTreeWidgetItem>

QColor StatusColor(int statusCode) {
    switch (statusCode) {
        case CCP::StatusDone:
            return QColor(55, 193, 138);
        case CCP::StatusInProgress:
            return QColor(255, 255, 0);
        // Any code that is neither Done nor In Progress, unknown ones included, is painted red
        // like To Do.
        default:
            return QColor(255, 0, 0);
    }
}

QColor StatusTextColor() {
    return QColor(0, 0, 0);
}

void SetStatusCell(QTreeWidgetItem* item, int column, int statusCode, const QString& text) {
    item->setText(column, text);
    item->setData(column, StatusCellDelegate::FillRole, StatusColor(statusCode));
    item->setForeground(column, StatusTextColor());
}

void StatusCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const QVariant fill = index.data(FillRole);
    if (!fill.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // The text is cleared so that the style paints only the background and the selection, and the
    // fill box goes over that.
    opt.text.clear();
    // The line's own background (the selection, when selected) first.
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    // The box is inset 1 pixel, and 2 on the right, so a thin edge of the row's own background or
    // selection frames it.
    const QRect cell = option.rect.adjusted(1, 1, -2, -1);
    painter->save();
    painter->fillRect(cell, fill.value<QColor>());
    painter->setPen(StatusTextColor());
    painter->setFont(opt.font);
    // The text sits 3 pixels in from the box's left and 2 from its right, and is elided at the
    // right to fit.
    const QRect textArea = cell.adjusted(3, 0, -2, 0);
    painter->drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(opt.font).elidedText(text, Qt::ElideRight, textArea.width()));
    painter->restore();
}
