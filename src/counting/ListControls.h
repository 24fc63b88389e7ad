#pragma once

#include <QList>
#include <QPoint>
#include <QStringList>
#include <Qt>

class QTreeWidget;

// Report-style lists of the counting and allocation screens.

// Replaces the list's columns: full-row selection, column k captioned
// names[k], (viewport width - 13) x fractions[k] pixels wide, aligned by
// formats[k] (left when formats is empty).
void SetupListColumns(QTreeWidget* list, const QStringList& names, const QList<double>& fractions,
                      const QList<Qt::Alignment>& formats = {});

// Index of the first row of the visible page whose rectangle contains the
// global position (where the last mouse message happened); -1 when none.
int HitTestVisibleRow(const QTreeWidget* list, const QPoint& globalPos);
