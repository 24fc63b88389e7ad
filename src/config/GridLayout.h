#pragma once

#include <QString>

// The department list's layout file, prefix + "\Linen_XML\Log\PropertyGrid.txt":
// the width of its first column as a fraction of the list, kept across runs.

// Replaces the file with text; false when not written.
bool WriteGridLayout(const QString& prefix, const QString& text);
// The file's whole text; empty when it does not open.
QString ReadGridLayout(const QString& prefix);
