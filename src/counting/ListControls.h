#pragma once

#include <QList>
#include <QPoint>
#include <QStringList>
#include <Qt>

class QTreeView;
class QTreeWidget;

// Report-style lists of the counting and allocation screens.

// Replaces the list's columns: full-row selection, column k captioned
// names[k], (viewport width - 13) x fractions[k] pixels wide, aligned by
// formats[k] (left when formats is empty).
void SetupListColumns(QTreeWidget* list, const QStringList& names, const QList<double>& fractions,
                      const QList<Qt::Alignment>& formats = {});
// The widths alone, for a list whose captions come from its model: names
// are the captions. A caption wider than its column's share widens it; the
// room comes from the first column.
void SizeListColumns(QTreeView* list, const QStringList& names, const QList<double>& fractions);

// A caption of column k of the list: left and right apart by at most gap
// blanks, fewer when the column is too narrow for them (at least one), so
// that the right text stays whole.
QString SpacedCaption(const QTreeView* list, int column, const QString& left, const QString& right,
                      int gap);

// Index of the first row of the visible page whose rectangle contains the
// global position (where the last mouse message happened); -1 when none.
int HitTestVisibleRow(const QTreeWidget* list, const QPoint& globalPos);
