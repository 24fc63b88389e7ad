/*
 * Sets up and sizes report-style tree lists. Each column gets a fraction of the usable width, and
 * a caption too wide for its share takes the room from column 0. SetupListColumns builds the
 * header item and then calls SizeListColumns. SpacedCaption measures against the widths currently
 * set, so it belongs after sizing. HitTestVisibleRow maps a global point to a row on the visible
 * page only.
 */
#include "counting/ListControls.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

namespace {

// What a header section needs beside its caption's text.
int CaptionMargins(const QHeaderView* head) {
    // The style's header margin on both sides plus 2 pixels.
    return 2 * head->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, head) + 2;
}

}  // namespace

void SetupListColumns(QTreeWidget* list, const QStringList& names, const QList<double>& fractions,
                      const QList<Qt::Alignment>& formats) {
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setRootIsDecorated(false);
    list->setColumnCount(int(names.size()));
    // setHeaderItem hands this item to the list, which then owns it.
    auto* header = new QTreeWidgetItem();
    for (int k = 0; k < names.size(); ++k) {
        header->setText(k, names[k]);
        // When formats is shorter than names, the remaining columns are left-aligned.
        const Qt::Alignment align = k < formats.size() ? formats[k] : Qt::Alignment(Qt::AlignLeft);
        header->setTextAlignment(k, align | Qt::AlignVCenter);
    }
    list->setHeaderItem(header);
    SizeListColumns(list, names, fractions);
}

void SizeListColumns(QTreeView* list, const QStringList& names, const QList<double>& fractions) {
    // Example: contents 240 wide gives 227 usable, so a fraction of 0.5 gives a column of 113
    // pixels.
    const int usable = list->contentsRect().width() - 13;
    for (int k = 0; k < names.size(); ++k) {
        const double fraction = k < fractions.size() ? fractions[k] : 0.0;
        list->setColumnWidth(k, std::max(0, int(usable * fraction)));
    }
    // Without this the last column would stretch and undo the computed widths.
    list->header()->setStretchLastSection(false);
    // A caption a translation words longer than its column's share ("Menge",
    // "Aantal") widens its column; the room comes from the first column,
    // whose texts are long anyway and end in "…" when cut.
    const QHeaderView* head = list->header();
    const int margins = CaptionMargins(head);
    const QFontMetrics metrics(head->font());
    int first = list->columnWidth(0);
    // Example: column 1 set to 50 whose caption needs 62 becomes 62 wide, and column 0 loses 12.
    // Column 0's own caption never widens it.
    for (int k = 1; k < names.size(); ++k) {
        const int needed = metrics.horizontalAdvance(names[k]) + margins;
        if (needed > list->columnWidth(k)) {
            first -= needed - list->columnWidth(k);
            list->setColumnWidth(k, needed);
        }
    }
    // Column 0 is clamped at 0 when the other captions claim more than it had.
    list->setColumnWidth(0, std::max(first, 0));
}

QString SpacedCaption(const QTreeView* list, int column, const QString& left, const QString& right,
                      int gap) {
    const QHeaderView* head = list->header();
    const int room = list->columnWidth(column) - CaptionMargins(head);
    const QFontMetrics metrics(head->font());
    QString caption = left + QString(gap, u' ') + right;
    // The gap shrinks one blank at a time and stops at one blank, even when the caption is still
    // too wide.
    while (gap > 1 && metrics.horizontalAdvance(caption) > room)
        caption = left + QString(--gap, u' ') + right;
    return caption;
}

int HitTestVisibleRow(const QTreeWidget* list, const QPoint& globalPos) {
    const QPoint at = list->viewport()->mapFromGlobal(globalPos);
    const int count = list->topLevelItemCount();
    // The item at viewport point (0, 0) is the topmost visible row; an empty list gives null.
    QTreeWidgetItem* top = list->itemAt(0, 0);
    const int first = top ? list->indexOfTopLevelItem(top) : 0;
    if (first < 0 || count == 0)
        return -1;
    // Every row is taken to be as tall as the first visible one. The floor of 1 prevents a
    // division by zero.
    const int rowHeight = std::max(1, list->visualItemRect(list->topLevelItem(first)).height());
    // The extra row covers a partly shown row at the bottom. A viewport 100 high with rows of 18
    // checks 6 rows.
    const int perPage = list->viewport()->height() / rowHeight + 1;
    const int last = std::min(count, first + perPage);
    for (int r = first; r < last; ++r) {
        // visualItemRect is in viewport coordinates, the same as the mapped point.
        if (list->visualItemRect(list->topLevelItem(r)).contains(at))
            return r;
    }
    return -1;
}
