#pragma once

#include <string>

namespace laundry {

// Copies the database at dbPath to outPath with SQLite's online backup,
// while the server may be writing to it: the copy is one consistent moment
// of the database (a single read transaction, which in WAL mode neither
// waits for the writer nor holds it up). The copy is written beside outPath
// and checked with integrity_check before it takes outPath's place, so
// outPath is either the old file or a complete, checked backup. False, with
// the reason in *error, on any failure.
bool BackupDatabase(const std::string& dbPath, const std::string& outPath, std::string* error);

// laundry-server backup --db FILE OUT
int RunBackup(int argc, char** argv);

}  // namespace laundry
