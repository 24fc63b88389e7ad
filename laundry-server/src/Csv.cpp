/*
 * Reads and writes CSV records. ParseCsv walks the text once with one position, reading a field
 * per inner turn and a record per outer turn. It counts physical lines, including breaks inside
 * quoted fields, so each record and each error carries the line it starts on. At the first
 * malformed spot it fills the error and returns the records before it.
 */
#include "Csv.h"

namespace laundry {

std::vector<CsvRecord> ParseCsv(std::string_view text, CsvError* error) {
    std::vector<CsvRecord> records;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    int line = 1;
    size_t pos = 0;
    // Returns the records gathered so far, so each error exit hands back everything before the bad
    // record.
    auto fail = [&](int atLine, int column, std::string message) {
        *error = {atLine, column, std::move(message)};
        return records;
    };
    while (pos < text.size()) {
        CsvRecord record{line, {}};
        bool quotedAny = false;
        for (;;) {  // one field per turn
            std::string field;
            const int column = static_cast<int>(record.fields.size()) + 1;
            if (pos < text.size() && text[pos] == '"') {
                quotedAny = true;
                // An unclosed quote is reported at the line where it opened, not at the end of the
                // text.
                const int opened = line;
                ++pos;
                for (;;) {
                    if (pos >= text.size()) {
                        return fail(opened, column, "a quoted field is not closed");
                    }
                    const char ch = text[pos++];
                    if (ch == '"') {
                        // A doubled quote inside quotes is one literal quote: "a""b" reads as a"b.
                        if (pos < text.size() && text[pos] == '"') {
                            field += '"';
                            ++pos;
                            continue;
                        }
                        break;
                    }
                    if (ch == '\n') {
                        ++line;
                    }
                    field += ch;
                }
                // Only a comma, a line end or the end of text may follow a closing quote: "ab"c is
                // an error.
                if (pos < text.size() && text[pos] != ',' && text[pos] != '\r' &&
                    text[pos] != '\n') {
                    return fail(line, column, "text after the closing quote of a field");
                }
            } else {
                while (pos < text.size() && text[pos] != ',' && text[pos] != '\r' &&
                       text[pos] != '\n') {
                    if (text[pos] == '"') {
                        return fail(line, column, "a quote inside a field that is not quoted");
                    }
                    field += text[pos++];
                }
            }
            record.fields.push_back(std::move(field));
            // A comma always starts another field, so a record ending in a comma gets an empty
            // last field: a, reads as a and an empty field.
            if (pos < text.size() && text[pos] == ',') {
                ++pos;
                continue;
            }
            break;
        }
        // A CR is accepted only as part of CRLF. A lone CR outside quotes is an error, reported at
        // the last field read.
        if (pos < text.size() && text[pos] == '\r') {
            if (pos + 1 >= text.size() || text[pos + 1] != '\n') {
                return fail(line, static_cast<int>(record.fields.size()),
                            "a carriage return that does not end a line");
            }
            ++pos;
        }
        if (pos < text.size()) {
            ++pos;  // the '\n'
            ++line;
        }
        // An empty line is no record (editors leave one at the end).
        if (record.fields.size() == 1 && record.fields[0].empty() && !quotedAny) {
            // A line holding just "" is kept as a record of one empty field, because quotedAny is
            // set.
            continue;
        }
        records.push_back(std::move(record));
    }
    return records;
}

std::string CsvLine(const std::vector<std::string>& fields) {
    std::string out;
    for (size_t k = 0; k < fields.size(); ++k) {
        if (k > 0) {
            out += ',';
        }
        const std::string& field = fields[k];
        // A field is quoted only when it holds a comma, quote, CR or LF, with inner quotes
        // doubled: say "hi" becomes "say ""hi""".
        if (field.find_first_of(",\"\r\n") == std::string::npos) {
            out += field;
            continue;
        }
        out += '"';
        for (char ch : field) {
            out += ch;
            if (ch == '"') {
                out += '"';
            }
        }
        out += '"';
    }
    out += "\r\n";
    return out;
}

}  // namespace laundry
