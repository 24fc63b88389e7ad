#pragma once

#include <QString>

#include <functional>

// File routines over the device file system. Folders are device paths; a
// trailing backslash is optional.

// Reads the whole file, one character per byte; false (text emptied) when it cannot be read.
bool ReadTextFile(const QString& path, QString* text);
// Writes the text, one byte per character (low 8 bits), through a temporary
// file renamed over the target; false when nothing could be written.
bool WriteTextFile(const QString& path, const QString& text);
// As WriteTextFile, but a file that already holds exactly this text is not
// written again (a read costs far less than a write and its sync).
bool WriteTextFileIfChanged(const QString& path, const QString& text);
// Every file of fromDir: moved into toDir when move is set, otherwise copied
// (overwriting) unless its name contains "Download.xml". Copies are carried
// to the medium with one sync for all; progress(done, total) follows them.
void CopyFileSet(const QString& fromDir, const QString& toDir, bool move,
                 const std::function<void(int, int)>& progress = {});
// Removes what a save cut short left in dir: temporary files named
// "<name>.~XXXXXX" (and "<name>.xml.XXXXXX", ".txt", ".properties" of earlier
// versions). Answers how many.
int RemoveLeftoverTemporaries(const QString& dir);
// Every file of dir: deleted when all is set; otherwise deleted unless its
// name contains "Download.xml", and in any case when it contains "Old".
void DeleteFileSet(const QString& dir, bool all);
// Deletes the files of dir matching namePattern with ".xml" replaced by suffix + ".xml".
void DeleteMatching(const QString& dir, const QString& namePattern, const QString& suffix);
// The device path of the program's own executable.
QString GetModulePath();

// Whether text may be used as part of a file name: not empty, not "." or
// "..", and free of path separators, drive colons, wildcards and control
// characters. Every data file name is built from parts checked here.
bool IsSafeNamePart(const QString& text);
