#pragma once

#include <QString>

#include <functional>

// Where WriteLog learns whether the log is on (the document's DebugModeActive
// is not "N"); without a source every line is written.
void SetLogSwitch(std::function<bool()> logOn);

// Appends one line to prefix + "\Linen_XML\Log\Mervo.log": optional time
// stamp (short date, five spaces, time), 1 + min(max(indent,0),3) tabs, the
// text, a line feed. Nothing while the switch says off or when the file
// cannot be opened.
void WriteLog(const QString& prefix, const QString& text, bool timeStamp, int indent);

// A line about data that may be lost (a save that failed, a damaged file):
// written with a time stamp whatever DebugModeActive says, and echoed to
// the program's standard error, since support must be able to find it.
void WriteFailureLog(const QString& prefix, const QString& text);

// Whether the folder (ending in a backslash) holds a file matching "*_*_*_*_*.xml".
bool HasFiveFieldXmlFiles(const QString& folder);
// Whether the folder (ending in a backslash) holds a file matching "*.xml".
bool HasXmlFiles(const QString& folder);
