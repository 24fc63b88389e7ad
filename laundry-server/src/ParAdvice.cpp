/*
 * Suggests PAR levels, the stock to hold per CP and product, from the history of counts and
 * deliveries. LoadIn gathers the customer's count items, each route's longest gap between
 * deliveries, and the count history. The history uses the latest upload per count that was not
 * rejected, up to a fixed upload id. SuggestPar turns one history into usage figures and a
 * suggestion. LoadParAdvice wraps LoadIn in its own transaction for display. AcceptParAdvice
 * recomputes with the same query and writes the suggestions into cp_products. The safety factor is
 * kept in the meta table as two-decimal text and checked again whenever it is read.
 */
#include "ParAdvice.h"

#include "OfficePages.h"
#include "Schema.h"
#include "Text.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace laundry {

namespace {

constexpr std::int64_t kMaxPar = 999999;  // what the master data allows

// "20260304" as days since 1970-01-01; nullopt for anything else.
std::optional<std::int64_t> DayOf(const std::string& countDate) {
    // Only an eight-character text that parses as a whole number is read. The year is n / 10000,
    // the month n / 100 % 100 and the day n % 100, and an impossible month or day gives nullopt.
    const auto number = countDate.size() == 8 ? ParseInt(countDate) : std::nullopt;
    if (!number) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year(static_cast<int>(*number / 10000)),
                                           std::chrono::month(*number / 100 % 100),
                                           std::chrono::day(*number % 100)};
    if (!date.ok()) {
        return std::nullopt;
    }
    return std::chrono::sys_days(date).time_since_epoch().count();
}

std::string CountDateOfDay(std::int64_t day) {
    // This is the inverse of DayOf, giving a day count back as an eight-digit YYYYMMDD text.
    const std::chrono::year_month_day date{std::chrono::sys_days(std::chrono::days(day))};
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::string Dashed(const std::string& countDate) {
    // An eight-character count date gets dashes after the year and month. Anything else, such as
    // the "" of no counts, comes back unchanged.
    return countDate.size() == 8
               ? countDate.substr(0, 4) + "-" + countDate.substr(4, 2) + "-" + countDate.substr(6)
               : countDate;
}

std::string FactorText(double factor) {
    char text[16];
    // Always two decimals, so 1.5 is written "1.50". The factor is stored and put into URLs in
    // this form.
    std::snprintf(text, sizeof text, "%.2f", factor);
    return text;
}

}  // namespace

// days are weekday numbers of a route's deliveries. Duplicates are dropped first so they don't
// produce a gap of 0.
int LongestDeliveryGap(std::vector<int> days) {
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    if (days.empty()) {
        return 0;
    }
    // The gap that wraps over the week's end is counted too. Delivery days {1, 3, 5} give a wrap
    // of 7 − 5 + 1 = 3 against inner gaps of 2, so the result is 3. A single day gives 7, and no
    // days give 0, which makes SuggestPar fall back to the median interval.
    int longest = 7 - days.back() + days.front();  // over the week's end
    for (std::size_t i = 1; i < days.size(); ++i) {
        longest = std::max(longest, days[i] - days[i - 1]);
    }
    return longest;
}

std::optional<ParStats> SuggestPar(const std::vector<CountPoint>& points, double factor,
                                   int gapDays) {
    // At least two counts are needed to have one interval of usage.
    if (points.size() < 2) {
        return std::nullopt;
    }
    std::vector<std::int64_t> usages, intervals;
    std::int64_t usage = 0, days = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const auto& before = points[i - 1];
        const auto& after = points[i];
        // What was there after the delivery, less what is left at the next
        // count. A negative usage (linen came back) is kept: it makes up
        // for a count that was too high before it.
        usages.push_back(before.count + before.delivered - after.count);
        intervals.push_back(after.day - before.day);
        usage += usages.back();
        days += intervals.back();
    }
    // Points are one per day in date order, so days is normally positive. The check keeps the
    // division below from dividing by zero.
    if (days <= 0) {
        return std::nullopt;
    }
    ParStats stats;
    stats.intervals = static_cast<int>(usages.size());
    // This is total usage over total days, not a mean of the per-interval rates.
    stats.dailyUsage = static_cast<double>(usage) / static_cast<double>(days);
    if (gapDays <= 0) {
        std::sort(intervals.begin(), intervals.end());
        // The lower median of the count intervals stands in for the delivery gap when the route
        // has no delivery days.
        gapDays = static_cast<int>(intervals[(intervals.size() - 1) / 2]);
    }
    stats.gapDays = gapDays;
    std::sort(usages.begin(), usages.end());
    // The 95th percentile uses the nearest-rank rule, ceil(0.95 · n), with at least 1. With 2
    // intervals the rank is 2 and the largest usage is taken, and with 20 intervals it is the 19th
    // smallest.
    const auto rank = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(usages.size())));
    stats.highUsage = usages[std::max<std::size_t>(rank, 1) - 1];
    // Take points (day 0, count 40, delivered 20), (day 2, count 30, delivered 30) and (day 4,
    // count 20). The usages are 30 and 40 over 4 days, so daily usage is 17.5. With factor 1.25
    // and gap 3 that gives 65.625, rounded to 66 and clamped to 0–999999. Since 66 is not below
    // the high usage of 40, belowHighUsage is false.
    stats.suggested =
        std::clamp<std::int64_t>(std::llround(stats.dailyUsage * factor * gapDays), 0, kMaxPar);
    stats.belowHighUsage = stats.suggested < stats.highUsage;
    return stats;
}

double ParFactor(Db& db) {
    Stmt stmt(db, "SELECT value FROM meta WHERE key = 'par_factor'");
    if (stmt.Step()) {
        // A stored value is checked again with the same rules as input. A missing or invalid one
        // falls back to the default.
        if (const auto factor = ParseParFactor(stmt.Text(0))) {
            return *factor;
        }
    }
    return kDefaultParFactor;
}

void SetParFactor(Db& db, double factor) {
    // Inserts the key on first use and replaces the value afterwards, so meta holds one par_factor
    // row.
    Stmt stmt(db,
              "INSERT INTO meta(key, value) VALUES('par_factor', ?) "
              "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    stmt.Bind(1, FactorText(factor)).Run();
}

std::optional<double> ParseParFactor(const std::string& text) {
    const auto dot = text.find('.');
    // Only digits and dots are allowed, with at most two decimals after the first dot. This
    // rejects "-1" and "1.255", while "2" passes.
    if (text.empty() || (dot != std::string::npos && text.size() - dot - 1 > 2) ||
        text.find_first_not_of("0123456789.") != std::string::npos) {
        return std::nullopt;
    }
    const auto factor = ParseDouble(text);
    if (!factor || *factor < 1.0 || *factor > 3.0) {
        return std::nullopt;
    }
    // The factor must be from 1.00 to 3.00. It is rounded to hundredths so that binary fractions
    // match the two-decimal text.
    return std::round(*factor * 100) / 100;
}

ParQuery ParseParQuery(const std::map<std::string, std::string>& args, std::string* error) {
    ParQuery query;
    auto value = [&](const char* name) {
        const auto it = args.find(name);
        return it == args.end() ? std::string() : it->second;
    };
    // An absent or empty field keeps the query's default. A value out of range sets *error and
    // also keeps the default, and the last problem found wins.
    auto number = [&](const char* name, std::int64_t low, std::int64_t high, std::int64_t* out) {
        const std::string text = value(name);
        if (text.empty()) {
            return;
        }
        const auto parsed = ParseInt(text);
        if (!parsed || *parsed < low || *parsed > high) {
            *error = std::string(name) + " wants a number from " + std::to_string(low) + " to " +
                     std::to_string(high);
        } else {
            *out = *parsed;
        }
    };
    // days is read through an int64 so the shared check can be used. The range 7–730 fits an int.
    std::int64_t days = query.days;
    number("customer", 0, INT64_MAX, &query.customer);
    number("days", 7, 730, &days);
    number("upto", 0, INT64_MAX, &query.upto);
    number("cp", 0, INT64_MAX, &query.cp);
    number("product", 0, INT64_MAX, &query.product);
    query.days = static_cast<int>(days);
    query.route = value("route");
    // No factor leaves it as nullopt, which LoadIn later replaces with the stored factor.
    if (!value("factor").empty()) {
        query.factor = ParseParFactor(value("factor"));
        if (!query.factor) {
            *error = "factor wants a number from 1.00 to 3.00, like 1.25";
        }
    }
    return query;
}

std::string ParPath(const ParQuery& query) {
    // Used for the links in the customer list. The factor is added only when one was given, so
    // otherwise the stored factor applies.
    std::string path = "/par?customer=" + std::to_string(query.customer) +
                       "&route=" + QueryValue(query.route) + "&days=" + std::to_string(query.days);
    if (query.factor) {
        path += "&factor=" + FactorText(*query.factor);
    }
    return path;
}

namespace {

// The advice inside a transaction the caller holds.
ParAdvice LoadIn(Db& db, const ParQuery& query) {
    ParAdvice advice;
    advice.query = query;
    // Filling in the factor and upto here fixes both for the page. Because the rendered accept
    // action carries them back, an accept computes the same suggestions even if uploads arrive in
    // between.
    if (!advice.query.factor) {
        advice.query.factor = ParFactor(db);
    }
    const double factor = *advice.query.factor;
    if (!advice.query.upto) {
        Stmt last(db, "SELECT COALESCE(max(id), 0) FROM uploads");
        last.Step();
        advice.query.upto = last.Int(0);
    }
    const std::int64_t upto = advice.query.upto;
    // With no customer chosen, only the first kParLinesPerPage customers are listed for picking.
    if (!query.customer) {
        Stmt customers(db, "SELECT DISTINCT nr, name FROM customers ORDER BY nr LIMIT ?");
        customers.Bind(1, static_cast<std::int64_t>(kParLinesPerPage));
        while (customers.Step()) {
            advice.customers.push_back({customers.Int(0), customers.Text(1)});
        }
        return advice;
    }
    Stmt customer(db,
                  "SELECT id, plant_code, name FROM customers WHERE nr = ? "
                  "ORDER BY plant_code LIMIT 1");
    if (!customer.Bind(1, query.customer).Step()) {
        return advice;
    }
    advice.found = true;
    const std::int64_t customerId = customer.Int(0);
    const std::string plant = customer.Text(1);
    advice.customerName = customer.Text(2);

    // The count items of its routes still sent to the handhelds.
    Stmt rows(db,
              "SELECT r.id, r.code, d.name, cp.id, cp.nr, cp.name, p.id, p.code, p.description, "
              "p.size, s.norm_level FROM routes r "
              "JOIN departments d ON d.route_id = r.id JOIN cps cp ON cp.department_id = d.id "
              "JOIN cp_products s ON s.cp_id = cp.id JOIN products p ON p.id = s.product_id "
              "WHERE r.customer_id = ? AND (? = '' OR r.code = ?) AND r.del_flag <> 'Y' "
              "AND s.order_item = 'N' "
              "ORDER BY r.code, d.sort, d.nr, cp.sort, cp.nr, s.seq LIMIT ?");
    rows.Bind(1, customerId).Bind(2, query.route).Bind(3, query.route);
    // One row more than a page shows whether more lines exist, and more then suggests narrowing by
    // route.
    rows.Bind(4, static_cast<std::int64_t>(kParLinesPerPage + 1));
    std::vector<std::int64_t> routeIds;
    while (rows.Step()) {
        if (advice.lines.size() == kParLinesPerPage) {
            advice.more = true;
            break;
        }
        // routeIds is filled in step with advice.lines, so routeIds[i] is the route of line i when
        // the gaps are looked up below.
        routeIds.push_back(rows.Int(0));
        ParLine line;
        line.route = rows.Text(1);
        line.department = rows.Text(2);
        line.cpId = rows.Int(3);
        line.cpNr = rows.Int(4);
        line.cp = rows.Text(5);
        line.productId = rows.Int(6);
        line.code = rows.Text(7);
        line.description = rows.Text(8);
        line.size = rows.Text(9);
        line.current = rows.Int(10);
        advice.lines.push_back(line);
    }
    std::map<std::int64_t, int> gaps;  // per route id
    Stmt routeDays(db,
                   "SELECT d.day_nr FROM route_days rd JOIN days d ON d.id = rd.day_id "
                   "WHERE rd.route_id = ?");
    for (const std::int64_t route : routeIds) {
        // Many lines share a route, so each route's delivery days are read once.
        if (gaps.count(route)) {
            continue;
        }
        std::vector<int> days;
        routeDays.Bind(1, route);
        while (routeDays.Step()) {
            days.push_back(static_cast<int>(routeDays.Int(0)));
        }
        // Resetting the statement lets it be bound again for the next route.
        routeDays.Reset();
        gaps[route] = LongestDeliveryGap(days);
    }

    // Of each count (customer, route, count date) the latest upload that was
    // not rejected, as the pick list packs it: a repeat counts once.
    const char* const kCounted =
        " FROM uploads u WHERE u.plant_code = ? AND u.customer_id = ? AND u.id <= ? "
        "AND u.decision <> 'rejected' "
        "AND (? = '' OR u.route_id IN (SELECT id FROM routes WHERE customer_id = ? AND code = ?))";
    // Count dates are YYYYMMDD text, so the maximum as text is the latest date. "" means no
    // counts, and DayOf then gives nullopt.
    Stmt latest(db, std::string("SELECT COALESCE(max(u.count_date), '')") + kCounted);
    latest.Bind(1, plant).Bind(2, customerId).Bind(3, upto);
    latest.Bind(4, query.route).Bind(5, customerId).Bind(6, query.route);
    latest.Step();
    const auto lastDay = DayOf(latest.Text(0));
    std::map<std::pair<std::int64_t, std::int64_t>, std::vector<CountPoint>> history;
    if (lastDay) {
        // The window reaches query.days back from the latest count, not from today, so an old
        // history still yields advice.
        const std::string from = CountDateOfDay(*lastDay - query.days);
        Stmt lines(db,
                   std::string("SELECT u.count_date, l.cp_id, l.product_id, l.count, "
                               "COALESCE(l.order_qty, 0) FROM upload_lines l JOIN (SELECT u.id, "
                               "u.count_date") +
                       kCounted +
                       " AND u.count_date >= ? AND u.id = (SELECT max(v.id) FROM uploads v "
                       "WHERE v.plant_code = u.plant_code AND v.customer_id = u.customer_id "
                       "AND v.route_id = u.route_id AND v.count_date = u.count_date "
                       "AND v.decision <> 'rejected' AND v.id <= ?)) u ON l.upload_id = u.id "
                       "WHERE l.order_item = 'N' AND l.count IS NOT NULL "
                       "ORDER BY l.cp_id, l.product_id, u.count_date");
        lines.Bind(1, plant).Bind(2, customerId).Bind(3, upto);
        lines.Bind(4, query.route).Bind(5, customerId).Bind(6, query.route);
        // Parameters 1–6 are those of kCounted. 7 is the window's first count date, and 8 caps the
        // upload chosen per count at the same upto.
        lines.Bind(7, from).Bind(8, upto);
        std::string first = latest.Text(0);
        while (lines.Step()) {
            const auto day = DayOf(lines.Text(0));
            if (!day) {
                continue;
            }
            // from shows the earliest count date actually used. It starts at the latest one, so a
            // single count date shows from and to as the same day.
            first = std::min(first, lines.Text(0));
            auto& points = history[{lines.Int(1), lines.Int(2)}];
            // Delivered after the count: up to the PAR level, nothing when
            // over it.
            const CountPoint point{*day, lines.Int(3), std::max<std::int64_t>(lines.Int(4), 0)};
            if (!points.empty() && points.back().day == point.day) {
                // Rows of one CP and product arrive in date order. A second row on the same date
                // replaces the first, so the usage between two counts is never split across zero
                // days.
                points.back() = point;  // one count a day, whatever else came in
            } else {
                points.push_back(point);
            }
        }
        advice.from = Dashed(first);
        advice.to = Dashed(latest.Text(0));
    }
    for (std::size_t i = 0; i < advice.lines.size(); ++i) {
        auto& line = advice.lines[i];
        const auto found = history.find({line.cpId, line.productId});
        if (found == history.end()) {
            continue;
        }
        // gaps[] of a route without delivery days holds 0, which lets SuggestPar use the median
        // interval.
        line.stats = SuggestPar(found->second, factor, gaps[routeIds[i]]);
        if (line.stats) {
            const std::int64_t change = line.stats->suggested - line.current;
            (change > 0 ? advice.added : advice.freed) += std::abs(change);
        }
    }
    return advice;
}

}  // namespace

ParAdvice LoadParAdvice(Db& db, const ParQuery& query) {
    // The whole advice is read in one transaction. The transaction is ended both when LoadIn
    // returns and before an error is passed on.
    db.Exec("BEGIN");
    try {
        ParAdvice advice = LoadIn(db, query);
        db.Exec("COMMIT");
        return advice;
    } catch (...) {
        db.Exec("COMMIT");
        throw;
    }
}

int AcceptParAdvice(Db& db, const ParQuery& query) {
    // The caller holds the transaction, as LoadIn expects. The figures are recomputed from the
    // query's own factor and upto rather than taken from the page.
    const ParAdvice advice = LoadIn(db, query);
    Stmt set(db,
             "UPDATE cp_products SET norm_level = ? "
             "WHERE cp_id = ? AND product_id = ? AND order_item = 'N'");
    int changed = 0;
    bool asked = false;
    for (const auto& line : advice.lines) {
        // A cp in the query limits the accept to that one CP and product. Without it, every line
        // of the page is written.
        if (query.cp && (line.cpId != query.cp || line.productId != query.product)) {
            continue;
        }
        asked = asked || line.stats.has_value();
        if (line.stats && line.stats->suggested != line.current) {
            set.Bind(1, line.stats->suggested).Bind(2, line.cpId).Bind(3, line.productId).Run();
            ++changed;
        }
    }
    // -1 tells the caller that the single line asked for has no suggestion or is not on this page.
    if (query.cp && !asked) {
        return -1;
    }
    // The data revision is bumped only when a level actually changed.
    if (changed) {
        BumpDataRevision(db);
    }
    return changed;
}

std::string RenderParAdvice(const ParAdvice& advice) {
    const ParQuery& q = advice.query;
    // The page always shows a factor. LoadIn has normally filled it in already, and the default
    // covers a query that was never loaded.
    const std::string factor = FactorText(q.factor.value_or(kDefaultParFactor));
    std::string body =
        "<h1>PAR advice</h1>\n<form class=\"filter\" method=\"get\" action=\"/par\">"
        "<label>Customer <input type=\"number\" name=\"customer\" min=\"1\" value=\"" +
        (q.customer ? std::to_string(q.customer) : "") +
        "\"></label> <label>Route <input type=\"text\" name=\"route\" value=\"" +
        EscapeHtml(q.route) +
        "\"></label> <label>Days of counts <input type=\"number\" name=\"days\" min=\"7\" "
        "max=\"730\" value=\"" +
        std::to_string(q.days) +
        "\"></label> <label>Safety factor <input type=\"number\" name=\"factor\" min=\"1\" "
        "max=\"3\" step=\"0.01\" value=\"" +
        factor + "\"></label> <button>Show</button></form>\n";
    if (!q.customer) {
        body += "<p class=\"lead\">Choose a customer:</p>\n<ul class=\"customers\">\n";
        for (const auto& c : advice.customers) {
            ParQuery pick = q;
            pick.customer = c.nr;
            body += "<li><a href=\"" + EscapeHtml(ParPath(pick)) + "\">" + EscapeHtml(c.name) +
                    " (" + std::to_string(c.nr) + ")</a></li>\n";
        }
        return OfficePage("PAR advice", body + "</ul>\n");
    }
    if (!advice.found) {
        return OfficePage("PAR advice",
                          body + "<p class=\"lead\">There is no customer " +
                              std::to_string(q.customer) + ".</p>\n");
    }
    // The accept action carries upto and the factor in use. Accepting therefore writes exactly
    // what this page shows.
    const std::string action = "/par/accept?customer=" + std::to_string(q.customer) +
                               "&route=" + QueryValue(q.route) + "&days=" +
                               std::to_string(q.days) + "&factor=" + factor +
                               "&upto=" + std::to_string(q.upto);
    body += "<h2>" + EscapeHtml(advice.customerName) + " (" + std::to_string(q.customer) + ")" +
            (q.route.empty() ? "" : " &middot; route " + EscapeHtml(q.route)) + "</h2>\n";
    body += "<p class=\"lead\">" +
            (advice.from.empty()
                 ? std::string("No counts yet.")
                 : "Counts of " + EscapeHtml(advice.from) + " to " + EscapeHtml(advice.to) +
                       " (the latest upload of each count that was not rejected). Suggested PAR "
                       "= average daily usage &times; " +
                       factor + " &times; the longest gap between the route's deliveries.") +
            "</p>\n";
    // The route is percent-encoded and then HTML-escaped, since the URL is placed inside an
    // attribute.
    body +=
        "<form method=\"post\" action=\"/par/factor?factor=" + factor + "&amp;customer=" +
        std::to_string(q.customer) + "&amp;route=" + EscapeHtml(QueryValue(q.route)) +
        "&amp;days=" + std::to_string(q.days) + "\"><button>Keep " + factor +
        " as the safety factor</button></form>\n";
    body += "<table class=\"par\"><thead><tr><th>Route</th><th>Department</th><th>CP</th>"
            "<th>Code</th><th>Product</th><th class=\"num\">Intervals</th>"
            "<th class=\"num\">Daily usage</th><th class=\"num\">Days</th>"
            "<th class=\"num\">95% usage</th><th class=\"num\">PAR</th>"
            "<th class=\"num\">Suggested</th><th class=\"num\">Change</th><th></th></tr></thead>"
            "<tbody>\n";
    for (const auto& l : advice.lines) {
        body += "<tr data-cp=\"" + std::to_string(l.cpId) + "\" data-product=\"" +
                std::to_string(l.productId) + "\"" +
                (l.stats && l.stats->belowHighUsage ? " class=\"below\"" : "") + "><td>" +
                EscapeHtml(l.route) + "</td><td>" + EscapeHtml(l.department) + "</td><td>" +
                EscapeHtml(l.cp) + "</td><td>" + EscapeHtml(l.code) + "</td><td>" +
                EscapeHtml(l.description + (l.size.empty() ? "" : " " + l.size)) + "</td>";
        // A line with fewer than two counts, or none in the window, has no stats. It shows only
        // its current PAR and has no Accept button.
        if (!l.stats) {
            body += "<td class=\"num intervals\">0</td><td colspan=\"3\">not counted twice yet"
                    "</td><td class=\"num current\">" +
                    std::to_string(l.current) + "</td><td></td><td></td><td></td></tr>\n";
            continue;
        }
        const ParStats& s = *l.stats;
        char daily[32];
        std::snprintf(daily, sizeof daily, "%.1f", s.dailyUsage);
        const std::int64_t change = s.suggested - l.current;
        body += "<td class=\"num intervals\">" + std::to_string(s.intervals) +
                "</td><td class=\"num daily\">" + daily + "</td><td class=\"num gap\">" +
                std::to_string(s.gapDays) + "</td><td class=\"num high\">" +
                std::to_string(s.highUsage) +
                (s.belowHighUsage ? " <span class=\"pending\">above the suggestion</span>" : "") +
                "</td><td class=\"num current\">" + std::to_string(l.current) +
                "</td><td class=\"num suggested\">" + std::to_string(s.suggested) +
                "</td><td class=\"num change\">" +
                (change > 0 ? "add " + std::to_string(change)
                            : change < 0 ? "free " + std::to_string(-change) : "") +
                "</td><td>" +
                (change ? "<form method=\"post\" action=\"" +
                              EscapeHtml(action + "&cp=" + std::to_string(l.cpId) +
                                         "&product=" + std::to_string(l.productId)) +
                              "\"><button>Accept</button></form>"
                        : "") +
                "</td></tr>\n";
    }
    body += "</tbody></table>\n";
    if (advice.more) {
        body += "<p class=\"lead\">Only the first " + std::to_string(kParLinesPerPage) +
                " lines are shown; choose a route.</p>\n";
    }
    body += "<p class=\"totals\">The suggestions add <span class=\"added\">" +
            std::to_string(advice.added) + "</span> and free <span class=\"freed\">" +
            std::to_string(advice.freed) + "</span> pieces of linen (net " +
            std::to_string(advice.added - advice.freed) + ").</p>\n";
    // Accept all is offered only when some shown line would change. added and freed count only
    // lines of this page.
    if (advice.added || advice.freed) {
        body += "<form method=\"post\" action=\"" + EscapeHtml(action) +
                "\"><button>Accept all suggestions shown</button></form>\n";
    }
    return OfficePage("PAR advice " + advice.customerName, body);
}

}  // namespace laundry
