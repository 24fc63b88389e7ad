#pragma once

#include "Db.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace laundry {

// One count of a product on a consumption point: the day (days since
// 1970-01-01), what was counted and what was delivered after it.
struct CountPoint {
    std::int64_t day = 0;
    std::int64_t count = 0;
    std::int64_t delivered = 0;
};

// The PAR level the counts history suggests. Usage between two counts is the
// stock after the first delivery (count plus delivered) minus the next count;
// the average daily usage is all usage over all days. The suggestion covers
// the longest gap between deliveries with the safety factor; the check is
// the 95th percentile (nearest rank) of the usage per interval.
struct ParStats {
    int intervals = 0;
    double dailyUsage = 0;
    int gapDays = 0;                // the days between deliveries it covers
    std::int64_t highUsage = 0;     // the 95th percentile of usage per interval
    std::int64_t suggested = 0;
    bool belowHighUsage = false;    // the suggestion would not cover it
};
// points in day order, one per day. gapDays 0: the median interval of the
// counts. Nullopt without an interval to learn from.
std::optional<ParStats> SuggestPar(const std::vector<CountPoint>& points, double factor,
                                   int gapDays);

// The longest gap in days between the delivery days of a week (1 Monday ..
// 7 Sunday); 0 for none.
int LongestDeliveryGap(std::vector<int> days);

// The safety factor, kept in the database (meta par_factor).
inline constexpr double kDefaultParFactor = 1.25;
double ParFactor(Db& db);
void SetParFactor(Db& db, double factor);
// "1.25": 1.00 to 3.00, at most two decimals; nullopt for anything else.
std::optional<double> ParseParFactor(const std::string& text);

// What /par is asked for. The history is the counts of one customer (on one
// route, or all of its routes) from the `days` before its latest count, up
// to upload `upto` (0: all), so that accepting recomputes exactly what the
// page showed.
struct ParQuery {
    std::int64_t customer = 0;  // customer number; 0: choose one
    std::string route;          // route code; empty: all routes
    int days = 91;
    std::optional<double> factor;  // nullopt: the stored one
    std::int64_t upto = 0;
    std::int64_t cp = 0, product = 0;  // accept one line; 0: all shown
};
ParQuery ParseParQuery(const std::map<std::string, std::string>& args, std::string* error);
// The page's own address for the query (without the line and upto).
std::string ParPath(const ParQuery& query);

struct ParLine {
    std::string route, department, cp, code, description, size;
    std::int64_t cpId = 0, cpNr = 0, productId = 0;
    std::int64_t current = 0;
    std::optional<ParStats> stats;
};
struct ParCustomer {
    std::int64_t nr = 0;
    std::string name;
};
struct ParAdvice {
    ParQuery query;   // with factor and upto filled in
    bool found = false;
    std::string customerName;
    std::string from, to;  // the count dates of the history, YYYY-MM-DD
    std::vector<ParLine> lines;
    bool more = false;  // more lines than a page shows
    std::int64_t added = 0, freed = 0;  // linen the suggestions would add and free
    std::vector<ParCustomer> customers;  // to choose from, when none is asked for
};
inline constexpr std::size_t kParLinesPerPage = 2000;

// Reads in one snapshot.
ParAdvice LoadParAdvice(Db& db, const ParQuery& query);
std::string RenderParAdvice(const ParAdvice& advice);

// Sets the suggested PAR levels (one line, or every line with a suggestion)
// and bumps the data revision, so the next download sends them. Runs inside
// the caller's write transaction. The number of lines changed; -1 when the
// line asked for has no suggestion.
int AcceptParAdvice(Db& db, const ParQuery& query);

}  // namespace laundry
