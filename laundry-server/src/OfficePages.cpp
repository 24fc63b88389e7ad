/*
 * Builds the office's HTML pages for received counts and the pick list. Each page has a loader and
 * a renderer. The loader reads the database between BeginSnapshot and COMMIT, and rolls back and
 * rethrows if a read fails. Its plain result struct is handed to the renderer, which escapes every
 * database or form value and wraps the body in OfficePage. Filters reach the loaders as YYYY-MM-DD
 * form dates, and CountDateOf turns them into the handheld's YYYYMMDD count dates before they are
 * bound.
 */
#include "OfficePages.h"

#include "CountsOut.h"
#include "Text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

namespace laundry {

namespace {

// YYYY-MM-DD as the count date the handheld writes, YYYYMMDD; "" if not.
std::string CountDateOf(const std::string& day) {
    // The date must pass ParseSince and be exactly ten characters. The result joins characters
    // 0–3, 5–6 and 8–9, so YYYY-MM-DD becomes YYYYMMDD.
    const auto since = ParseSince(day);
    return since && day.size() == 10 ? day.substr(0, 4) + day.substr(5, 2) + day.substr(8, 2) : "";
}

}  // namespace

// Every page gets the same navigation, including a logout form that posts. Only the title is
// escaped here, so callers must pass a body whose values are already escaped.
std::string OfficePage(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" +
           EscapeHtml(title) + "</title><style>" + PageStyle() + "</style></head><body>\n" +
           "<nav><a href=\"/\">Received counts</a> &middot; <a href=\"/picklist\">Pick list</a>"
           " &middot; <a href=\"/devices\">Devices</a>"
           " &middot; <a href=\"/par\">PAR advice</a>"
           "<form class=\"logout\" method=\"post\" action=\"/logout\"><button>Log out</button>"
           "</form></nav>\n" +
           body + "</body></html>\n";
}

std::string QueryValue(const std::string& text) {
    std::string out;
    for (unsigned char ch : text) {
        // Only the unreserved characters are kept as they are. Anything else, including each byte
        // of a multi-byte UTF-8 character, becomes %XX in upper-case hex, so a space gives "%20"
        // and "/" gives "%2F".
        if (std::isalnum(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            out += static_cast<char>(ch);
        } else {
            // The buffer holds "%XX" plus the terminating NUL.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", ch);
            out += hex;
        }
    }
    return out;
}

UploadFilter ParseUploadFilter(const std::map<std::string, std::string>& args, std::string* error) {
    UploadFilter filter;
    auto value = [&](const char* name) {
        const auto it = args.find(name);
        return it == args.end() ? std::string() : it->second;
    };
    filter.day = value("day");
    // A bad day only sets the error and is kept as typed. The loader would still match any date,
    // because CountDateOf gives "" for it.
    if (!filter.day.empty() && CountDateOf(filter.day).empty()) {
        *error = "day wants a date like 2026-03-04";
    }
    // customer and before share one check. An absent or empty value means 0, which is "any" or
    // "newest".
    for (const auto& [name, target] :
         {std::pair{"customer", &filter.customer}, std::pair{"before", &filter.before}}) {
        const std::string text = value(name);
        const auto number = text.empty() ? std::optional<std::int64_t>(0) : ParseInt(text);
        // A non-number or a negative value leaves the field at 0. Each problem overwrites *error,
        // so only the last one found is reported.
        if (!number || *number < 0) {
            *error = std::string(name) + " wants a number";
        } else {
            *target = *number;
        }
    }
    // The route code is taken as given. An unknown code simply matches no uploads.
    filter.route = value("route");
    return filter;
}

UploadPage LoadUploadPage(Db& db, const UploadFilter& filter) {
    UploadPage page;
    db.BeginSnapshot();
    try {
        // Each condition is switched off by its "any" value ('' or 0). before keeps only smaller
        // ids, which pages backwards through the ids in descending order.
        Stmt head(db, std::string(kUploadHeadSql) +
                          " WHERE (?1 = '' OR u.count_date = ?1) AND (?2 = 0 OR c.nr = ?2)"
                          " AND (?3 = '' OR r.code = ?3) AND (?4 = 0 OR u.id < ?4)"
                          " ORDER BY u.id DESC LIMIT ?5");
        head.Bind(1, CountDateOf(filter.day)).Bind(2, filter.customer).Bind(3, filter.route);
        // One row more than a page is asked for, so the loader can tell whether an older page
        // exists without counting the whole history.
        head.Bind(4, filter.before).Bind(5, static_cast<std::int64_t>(kUploadsPerPage + 1));
        UploadReader reader(db);
        while (head.Step()) {
            // On the extra row, older becomes the id of the last upload shown. The next page's
            // "u.id < before" then starts right after it. With 50 per page and 51 rows, rows 1–50
            // are shown and older is the 50th row's id.
            if (page.uploads.size() == kUploadsPerPage) {
                page.older = page.uploads.back().id;
                break;
            }
            page.uploads.push_back(reader.Read(head));
        }
    } catch (...) {
        // The snapshot is rolled back before the exception is passed on, so a failed read does not
        // leave it open.
        db.Rollback();
        throw;
    }
    db.Exec("COMMIT");
    return page;
}

std::string RenderPage(const UploadPage& page, const UploadFilter& filter) {
    std::string body =
        "<h1>Received counts</h1>\n<form class=\"filter\" method=\"get\" action=\"/\">"
        "<label>Count date <input type=\"date\" name=\"day\" value=\"" +
        EscapeHtml(filter.day) +
        "\"></label> <label>Customer <input type=\"number\" name=\"customer\" min=\"0\" "
        "value=\"" +
        (filter.customer ? std::to_string(filter.customer) : "") +
        "\"></label> <label>Route <input type=\"text\" name=\"route\" value=\"" +
        EscapeHtml(filter.route) + "\"></label> <button>Show</button></form>\n";
    body += "<p class=\"lead\">" +
            std::string(page.uploads.empty() ? "No counts received yet."
                                             : "Newest first; times are the server's local time.") +
            "</p>\n";
    for (const auto& u : page.uploads) {
        body += RenderUploadSection(u);
    }
    // The pager link repeats the current filter, so the older page keeps the same day, customer
    // and route.
    if (page.older) {
        body += "<p class=\"pager\"><a rel=\"next\" href=\"/?day=" + EncodeQueryValue(filter.day) +
                "&amp;customer=" + (filter.customer ? std::to_string(filter.customer) : "") +
                "&amp;route=" + EncodeQueryValue(filter.route) +
                "&amp;before=" + std::to_string(page.older) + "\">Older uploads</a></p>\n";
    }
    return OfficePage("Laundry server: received counts", body);
}

PickList LoadPickList(Db& db, const std::string& day, const std::string& route) {
    // Rows arrive grouped by customer number, then by upload, then in department and CP order. The
    // loop below relies on this order to start a new customer or department only when the group
    // changes.
    PickList list{day, route, {}, {}};
    // The latest upload of each customer's count that was not rejected;
    // only what is to be delivered (a positive order quantity).
    Stmt lines(db,
               "SELECT u.id, coalesce(c.nr, 0), coalesce(c.name, ''), u.confirmation, "
               "u.decision, coalesce(d.nr, 0), coalesce(d.name, ''), coalesce(p.code, ''), "
               "coalesce(p.description, ''), coalesce(p.size, ''), l.order_qty "
               "FROM uploads u JOIN routes r ON r.id = u.route_id "
               "LEFT JOIN customers c ON c.id = u.customer_id "
               "JOIN upload_lines l ON l.upload_id = u.id "
               "LEFT JOIN departments d ON d.id = l.department_id "
               "LEFT JOIN cps cp ON cp.id = l.cp_id "
               "LEFT JOIN products p ON p.id = l.product_id "
               "WHERE u.count_date = ?1 AND r.code = ?2 AND u.decision <> 'rejected' "
               "AND u.id = (SELECT max(v.id) FROM uploads v WHERE v.customer_id = u.customer_id "
               "  AND v.route_id = u.route_id AND v.count_date = u.count_date "
               "  AND v.decision <> 'rejected') "
               "AND l.order_qty > 0 "
               "ORDER BY coalesce(c.nr, 0), u.id, coalesce(d.sort, 0), coalesce(d.nr, 0), "
               "l.department_id, coalesce(cp.sort, 0), l.cp_id, l.seq");
    // An unparsable day binds "" as the count date, which no upload has, so the list comes out
    // empty.
    lines.Bind(1, CountDateOf(day)).Bind(2, route);
    std::map<std::pair<std::string, std::string>, PickLine> totals;
    db.BeginSnapshot();
    try {
        while (lines.Step()) {
            const std::int64_t upload = lines.Int(0);
            // A new customer entry starts whenever the upload id changes. It is to be confirmed
            // when its confirmation is "N" and no decision has been made yet.
            if (list.customers.empty() || list.customers.back().upload != upload) {
                list.customers.push_back({lines.Int(1),
                                          upload,
                                          lines.Text(2),
                                          lines.Text(3) == "N" && lines.Text(4).empty(),
                                          {}});
            }
            auto& departments = list.customers.back().departments;
            // A department is identified by both number and name. Missing departments come through
            // as 0 and "", and are grouped together.
            if (departments.empty() || departments.back().nr != lines.Int(5) ||
                departments.back().name != lines.Text(6)) {
                departments.push_back({lines.Int(5), lines.Text(6), {}});
            }
            // The same product on two CPs of a department is packed together.
            PickLine line{lines.Text(7), lines.Text(8), lines.Text(9), lines.Int(10)};
            auto& packed = departments.back().lines;
            // Lines are merged only when code, size and description all match. For example, 3 and
            // 2 of one product on two CPs give one line of 5.
            auto same = std::find_if(packed.begin(), packed.end(), [&](const PickLine& p) {
                return p.code == line.code && p.size == line.size &&
                       p.description == line.description;
            });
            if (same == packed.end()) {
                packed.push_back(line);
            } else {
                same->quantity += line.quantity;
            }
            // Totals are keyed by code and size only. The map's order therefore sorts them by
            // code, then size, and the description comes from the first line seen.
            auto& total = totals[{line.code, line.size}];
            if (total.code.empty()) {
                total = {line.code, line.description, line.size, 0};
            }
            total.quantity += line.quantity;
        }
    } catch (...) {
        db.Rollback();
        throw;
    }
    db.Exec("COMMIT");
    for (auto& [key, line] : totals) {
        list.totals.push_back(line);
    }
    return list;
}

// The filter form is shown above the list even when the list is empty, so another day or route can
// be picked.
std::string RenderPickList(const PickList& list) {
    std::string body =
        "<form class=\"filter\" method=\"get\" action=\"/picklist\"><label>Delivery day "
        "<input type=\"date\" name=\"day\" value=\"" +
        EscapeHtml(list.day) +
        "\"></label> <label>Route <input type=\"text\" name=\"route\" value=\"" +
        EscapeHtml(list.route) + "\"></label> <button>Show</button></form>\n";
    body += "<h1>Pick list &middot; route " + EscapeHtml(list.route) + " &middot; " +
            EscapeHtml(list.day) + "</h1>\n";
    if (list.customers.empty()) {
        body += "<p class=\"lead\">Nothing to pack: no counts for this day and route.</p>\n";
    }
    // Department lines and the totals share this table. The size follows the description after a
    // space when there is one.
    auto table = [](const std::vector<PickLine>& lines, const char* cls) {
        std::string html = std::string("<table class=\"") + cls +
                           "\"><thead><tr><th>Code</th><th>Product</th>"
                           "<th class=\"num\">Quantity</th></tr></thead><tbody>\n";
        for (const auto& l : lines) {
            html += "<tr data-code=\"" + EscapeHtml(l.code) + "\"><td>" + EscapeHtml(l.code) +
                    "</td><td>" + EscapeHtml(l.description + (l.size.empty() ? "" : " " + l.size)) +
                    "</td><td class=\"num qty\">" + std::to_string(l.quantity) + "</td></tr>\n";
        }
        return html + "</tbody></table>\n";
    };
    for (const auto& c : list.customers) {
        body += "<section class=\"customer\" data-customer=\"" + std::to_string(c.nr) + "\"><h2>" +
                EscapeHtml(c.name) + " (" + std::to_string(c.nr) + ")" +
                (c.toBeConfirmed ? " <span class=\"pending\">to be confirmed</span>" : "") +
                "</h2>\n";
        for (const auto& d : c.departments) {
            body += "<h3>" + EscapeHtml(d.name) + "</h3>\n" + table(d.lines, "pick");
        }
        body += "</section>\n";
    }
    if (!list.totals.empty()) {
        body += "<section class=\"totals\"><h2>Totals per product</h2>\n" +
                table(list.totals, "totals") + "</section>\n";
    }
    return OfficePage("Pick list " + list.route + " " + list.day, body);
}

}  // namespace laundry
