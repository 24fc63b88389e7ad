#pragma once

#include "Csv.h"
#include "Db.h"

#include <array>
#include <string>
#include <vector>

namespace laundry {

// The laundry's master data as the office keeps it: one CSV file per kind,
// rows keyed by the laundry's own numbers and codes, never by database ids.
// The ids that devices see are given out on import and kept for every key
// that stays, so a device holding an older download can still upload.
enum class MasterKind {
    Plant,
    Customers,
    Routes,
    Departments,
    ConsumptionPoints,
    Products,
    ParLevels,
    Pdas,
};
inline constexpr int kMasterKinds = 8;

const char* MasterFileName(MasterKind kind);
const std::vector<std::string>& MasterColumns(MasterKind kind);

// Rows in file order, every field in its canonical text (numbers without
// leading zeros, days Mon..Sun, customer lists ascending).
struct MasterData {
    std::array<std::vector<CsvRecord>, kMasterKinds> rows;
    std::vector<CsvRecord>& operator[](MasterKind kind) { return rows[static_cast<int>(kind)]; }
    const std::vector<CsvRecord>& operator[](MasterKind kind) const {
        return rows[static_cast<int>(kind)];
    }
};

struct MasterProblem {
    std::string file;
    int line = 0;
    int column = 0;  // 0: the line or file as a whole
    std::string message;
    std::string Text() const;
};

// Reads and checks the folder's files: every field's form, every key unique,
// every reference to a row of another file. All problems are collected;
// the data is usable only when *problems stays empty.
MasterData ReadMasterDataDir(const std::string& dir, std::vector<MasterProblem>* problems);

// The database's master data in the same form. Throws DbError.
MasterData LoadMasterData(Db& db);

// Writes the files (each replaced whole) into dir, made when missing.
// Throws std::runtime_error with the file that could not be written.
void WriteMasterDataDir(const MasterData& data, const std::string& dir);

struct MasterChange {
    char what;  // '+' added, '~' changed, '-' removed, '^' order of rows changed
    std::string file;
    std::string key;
    std::string Text() const;
};
std::vector<MasterChange> DiffMasterData(const MasterData& before, const MasterData& after);

// Replaces the master data with data in one transaction and returns what
// changed; with dryRun nothing is written. Uploads are kept. Throws DbError.
std::vector<MasterChange> ImportMasterData(Db& db, const MasterData& data, bool dryRun);

// "Monday" .. "Sunday" for 1..7.
const char* DayName(int dayNr);

}  // namespace laundry
