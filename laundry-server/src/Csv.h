#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace laundry {

// One record of a CSV file and the line it starts on (a quoted field may
// span lines, so record and line numbers differ).
struct CsvRecord {
    int line = 0;
    std::vector<std::string> fields;
};

struct CsvError {
    int line = 0;
    int column = 0;  // 1-based; 0 when the fault is not in one field
    std::string message;
};

// RFC 4180 with a comma: fields quoted with '"' may hold commas, quotes
// (doubled) and line breaks; records end with CRLF or LF; a UTF-8 byte
// order mark at the start is skipped. Stops at the first malformed record
// and reports it in *error (records before it are returned).
std::vector<CsvRecord> ParseCsv(std::string_view text, CsvError* error);

// One record as export writes it: quoted only where the field needs it,
// ended with CRLF.
std::string CsvLine(const std::vector<std::string>& fields);

}  // namespace laundry
