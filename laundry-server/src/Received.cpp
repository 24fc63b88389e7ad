/*
 * Loads every received upload with its departments and lines, and renders it two ways: as a
 * fixed-width text report and as HTML sections for the office pages. LoadReceived opens one
 * snapshot and steps a head query built on kUploadHeadSql. It hands each head row to one
 * UploadReader, whose two prepared statements are rebound for each upload and reset afterwards so
 * the next upload can reuse them. Department order totals are summed while the lines are read, so
 * the report and the bar chart need no further query. The HTML helpers escape every text taken
 * from the database and show stored UTC times in the server's local time.
 */
#include "Received.h"

#include "Text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>

namespace laundry {

// The LEFT JOINs keep uploads whose customer or route has since left the master data; coalesce
// then yields 0 or empty text, which CustomerLabel and RouteLabel turn into "customer id N" or
// "route id N". The column order must match the indexes UploadReader::Read uses.
const char* const kUploadHeadSql =
    "SELECT u.id, u.received_at, u.plant_code, u.pda_code, u.count_date, u.confirmation, "
    "u.customer_id, u.day_nr, u.route_id, coalesce(u.repeat_of, 0), "
    "coalesce(c.nr, 0), coalesce(c.name, ''), coalesce(r.code, ''), "
    "coalesce(r.description, ''), u.decision, u.decided_at "
    "FROM uploads u LEFT JOIN customers c ON c.id = u.customer_id "
    "LEFT JOIN routes r ON r.id = u.route_id";

// Each statement is prepared once per reader and takes the upload id as its only parameter.
// Departments sort by sort key, number, then id, with missing master data sorting as 0. Lines sort
// the same way and then by CP sort, CP number, CP id and seq.
UploadReader::UploadReader(Db& db)
    : m_depts(db,
              "SELECT ud.department_id, ud.occ, coalesce(d.name, '') FROM upload_departments ud "
              "LEFT JOIN departments d ON d.id = ud.department_id WHERE ud.upload_id = ? "
              "ORDER BY coalesce(d.sort, 0), coalesce(d.nr, 0), ud.department_id"),
      m_lines(db,
              "SELECT l.department_id, coalesce(d.name, ''), l.cp_id, coalesce(c.name, ''), "
              "l.product_id, coalesce(p.code, ''), coalesce(p.description, ''), "
              "coalesce(p.size, ''), l.order_item, l.entered, l.count, l.norm_level, "
              "l.order_qty, l.fixed_order, l.allocated, l.sequence_changed, "
              "coalesce(d.nr, 0), coalesce(c.nr, 0) "
              "FROM upload_lines l LEFT JOIN departments d ON d.id = l.department_id "
              "LEFT JOIN cps c ON c.id = l.cp_id LEFT JOIN products p ON p.id = l.product_id "
              "WHERE l.upload_id = ? "
              "ORDER BY coalesce(d.sort, 0), coalesce(d.nr, 0), l.department_id, "
              "coalesce(c.sort, 0), coalesce(c.nr, 0), l.cp_id, l.seq") {}

// Expects head to be already stepped onto a row of a statement built on kUploadHeadSql; Read never
// steps head itself, so the caller's loop controls which uploads are read.
ReceivedUpload UploadReader::Read(Stmt& head) {
    ReceivedUpload u;
    u.id = head.Int(0);
    u.receivedAt = head.Text(1);
    u.plant = head.Text(2);
    u.pda = head.Text(3);
    u.countDate = head.Text(4);
    u.confirmation = head.Text(5);
    u.customerId = head.Int(6);
    u.dayNr = head.Int(7);
    u.routeId = head.Int(8);
    u.repeatOf = head.Int(9);
    u.customerNr = head.Int(10);
    u.customerName = head.Text(11);
    u.routeCode = head.Text(12);
    u.routeDescription = head.Text(13);
    u.decision = head.Text(14);
    u.decidedAt = head.Text(15);

    // Departments must be read before the lines, because the line loop below adds each line's
    // order into its department's total.
    m_depts.Bind(1, u.id);
    while (m_depts.Step()) {
        ReceivedDept d;
        d.id = m_depts.Int(0);
        d.occ = m_depts.Int(1);
        d.name = m_depts.Text(2);
        u.depts.push_back(std::move(d));
    }
    // Resetting after the loop lets the next Read bind a new upload id to the same prepared
    // statement.
    m_depts.Reset();

    m_lines.Bind(1, u.id);
    while (m_lines.Step()) {
        ReceivedLine l;
        l.departmentId = m_lines.Int(0);
        l.department = m_lines.Text(1);
        l.cpId = m_lines.Int(2);
        l.cp = m_lines.Text(3);
        l.productId = m_lines.Int(4);
        l.productCode = m_lines.Text(5);
        l.productDescription = m_lines.Text(6);
        l.size = m_lines.Text(7);
        // Only the exact text "Y" marks an order item; any other value, empty included, makes a
        // count item.
        l.orderItem = m_lines.Text(8) == "Y";
        l.entered = m_lines.Text(9);
        l.count = m_lines.OptInt(10);
        l.normLevel = m_lines.OptInt(11);
        l.order = m_lines.OptInt(12);
        l.fixedOrder = m_lines.Text(13);
        l.allocated = m_lines.Int(14);
        l.sequenceChanged = m_lines.Text(15);
        l.departmentNr = m_lines.Int(16);
        l.cpNr = m_lines.Int(17);
        // A linear scan of the departments for each line; a line whose department is not in
        // upload_departments adds to no total. Only positive orders count, so orders 5, -2 and 3
        // in one department give a total of 8.
        for (auto& d : u.depts) {
            // Uploads are checked, but what an older server stored was
            // not: a total stops at the largest number instead of wrapping.
            if (d.id == l.departmentId && l.order && *l.order > 0 &&
                __builtin_add_overflow(d.orderTotal, *l.order, &d.orderTotal)) {
                d.orderTotal = INT64_MAX;
            }
        }
        u.lines.push_back(std::move(l));
    }
    m_lines.Reset();
    return u;
}

std::vector<ReceivedUpload> LoadReceived(Db& db) {
    std::vector<ReceivedUpload> uploads;
    db.BeginSnapshot();  // one snapshot for the uploads and their lines
    {
        // Uploads whose customer is unknown sort by their stored customer id in place of a number.
        // The upload id comes last, so repeats of one count date appear in arrival order.
        Stmt head(db, std::string(kUploadHeadSql) +
                          " ORDER BY coalesce(c.nr, u.customer_id), r.code, u.route_id, "
                          "u.count_date, u.id");
        UploadReader reader(db);
        while (head.Step()) {
            uploads.push_back(reader.Read(head));
        }
    }
    // head and the reader's statements belong to the inner block, so they are destroyed before
    // COMMIT ends the snapshot.
    db.Exec("COMMIT");
    return uploads;
}

// Only text of exactly eight ASCII digits is reformatted; "2026034" or "2026-03-04" is returned
// unchanged.
std::string FormatCountDate(const std::string& countDate) {
    if (countDate.size() == 8 && std::all_of(countDate.begin(), countDate.end(),
                                             [](char c) { return c >= '0' && c <= '9'; })) {
        return countDate.substr(0, 4) + "-" + countDate.substr(4, 2) + "-" + countDate.substr(6, 2);
    }
    return countDate;
}

namespace {

// An absent value becomes empty text, so a cell is left blank rather than showing 0.
std::string Opt(const std::optional<std::int64_t>& value) {
    return value ? std::to_string(*value) : std::string();
}

// An empty name means the join found no customer, so the id stored in the upload is shown instead
// of a number.
std::string CustomerLabel(const ReceivedUpload& u) {
    if (u.customerName.empty()) {
        return "customer id " + std::to_string(u.customerId) + " (not in the master data)";
    }
    return u.customerName + " (" + std::to_string(u.customerNr) + ")";
}

std::string RouteLabel(const ReceivedUpload& u) {
    return u.routeCode.empty() ? "route id " + std::to_string(u.routeId)
                               : u.routeCode + " " + u.routeDescription;
}

// Departments and CPs missing from the master data are shown as "#id", so a row always has a
// label.
std::string Named(const std::string& name, std::int64_t id) {
    return name.empty() ? "#" + std::to_string(id) : name;
}

}  // namespace

std::string RenderReport(const std::vector<ReceivedUpload>& uploads) {
    if (uploads.empty()) {
        return "No counts received yet.\n";
    }
    std::string out;
    // snprintf cuts any row longer than 511 characters. The %-Ns widths pad but never cut, so a
    // long product name widens its own row.
    char row[512];
    for (const auto& u : uploads) {
        out += "Upload " + std::to_string(u.id) + ": " + CustomerLabel(u) + ", route " +
               RouteLabel(u) + ", count date " + FormatCountDate(u.countDate) + ", day " +
               std::to_string(u.dayNr) + "\n";
        out += "  received " + u.receivedAt + " from PDA " + u.pda + " of plant " + u.plant +
               ", confirmation " + u.confirmation;
        if (u.repeatOf) {
            out += ", repeat of upload " + std::to_string(u.repeatOf);
        }
        out += "\n";
        for (const auto& d : u.depts) {
            out += "  department " + Named(d.name, d.id) + ": occupancy " + std::to_string(d.occ) +
                   "%, order total " + std::to_string(d.orderTotal) + "\n";
        }
        std::snprintf(row, sizeof row, "    %-22s %-8s %-28s %6s %6s %6s %5s %9s %5s\n", "CP",
                      "Code", "Product", "Count", "Norm", "Order", "Fixed", "Allocated", "Moved");
        out += row;
        for (const auto& l : u.lines) {
            const std::string product = l.productDescription.empty()
                                            ? "#" + std::to_string(l.productId)
                                            : l.productDescription + " " + l.size;
            // allocated is cast to long long to match %lld, since std::int64_t need not be long
            // long; its default of -1 is printed as -1.
            std::snprintf(row, sizeof row, "    %-22s %-8s %-28s %6s %6s %6s %5s %9lld %5s\n",
                          Named(l.cp, l.cpId).c_str(), l.productCode.c_str(), product.c_str(),
                          Opt(l.count).c_str(), Opt(l.normLevel).c_str(), Opt(l.order).c_str(),
                          l.fixedOrder.c_str(), static_cast<long long>(l.allocated),
                          l.sequenceChanged.c_str());
            out += row;
        }
        out += "\n";
    }
    return out;
}

namespace {

// A label that fits left of the bars; the full name stays in the tooltip.
std::string ShortLabel(const std::string& name) {
    // Sizes are in bytes, not characters. For a 30-byte name the cut starts at byte 23 and steps
    // back over UTF-8 continuation bytes (10xxxxxx) to the lead byte, so substr keeps only whole
    // characters before the ellipsis is added.
    constexpr size_t kMax = 24;
    if (name.size() <= kMax) {
        return name;
    }
    size_t cut = kMax - 1;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
        --cut;  // not inside a UTF-8 sequence
    }
    return name.substr(0, cut) + "\u2026";
}

// A horizontal bar per department, scaled to the largest total.
std::string OrderChart(const ReceivedUpload& u) {
    // The label column, bar column, row height and top margin in pixels; the svg width adds 60 so
    // the number after a full-length bar still fits.
    constexpr int kLabelWidth = 200, kBarWidth = 260, kRow = 24, kTop = 8;
    // largest starts at 1 so an upload whose totals are all 0 never divides by zero; its bars then
    // compute to width 0 and are drawn 1 pixel wide.
    std::int64_t largest = 1;
    for (const auto& d : u.depts) {
        largest = std::max(largest, d.orderTotal);
    }
    const int height = kTop * 2 + kRow * static_cast<int>(u.depts.size());
    std::string svg = "<svg class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      std::to_string(kLabelWidth + kBarWidth + 60) + "\" height=\"" +
                      std::to_string(height) +
                      "\" role=\"img\" aria-label=\"Order quantities per department\">";
    int y = kTop;
    for (const auto& d : u.depts) {
        // Bars scale linearly: with a largest total of 400, a total of 100 gives 260 * 100 / 400 =
        // 65 pixels. Working in double keeps totals up to INT64_MAX from overflowing when
        // multiplied by 260.
        const int width =
            static_cast<int>(static_cast<double>(kBarWidth) * static_cast<double>(d.orderTotal) /
                             static_cast<double>(largest));
        svg += "<g class=\"bar\" data-department=\"" + EscapeHtml(Named(d.name, d.id)) +
               "\" data-order=\"" + std::to_string(d.orderTotal) + "\"><title>" +
               EscapeHtml(Named(d.name, d.id)) + "</title>";
        svg += "<text x=\"" + std::to_string(kLabelWidth - 8) + "\" y=\"" + std::to_string(y + 16) +
               "\" text-anchor=\"end\">" + EscapeHtml(ShortLabel(Named(d.name, d.id))) + "</text>";
        svg += "<rect x=\"" + std::to_string(kLabelWidth) + "\" y=\"" + std::to_string(y + 3) +
               "\" width=\"" + std::to_string(std::max(width, 1)) +
               "\" height=\"16\" rx=\"2\"></rect>";
        // The number is placed 6 pixels after the end of the bar, using the same minimum width of
        // 1 as the rect so that it never overlaps it.
        svg += "<text x=\"" + std::to_string(kLabelWidth + std::max(width, 1) + 6) + "\" y=\"" +
               std::to_string(y + 16) + "\">" + std::to_string(d.orderTotal) + "</text></g>";
        y += kRow;
    }
    svg += "</svg>";
    return svg;
}

constexpr const char* kStyle = R"CSS(
body { font-family: "DejaVu Sans", Arial, sans-serif; margin: 24px; color: #1d2a33; background: #f6f8f9; }
h1 { font-size: 22px; margin: 0 0 4px; }
p.lead { margin: 0 0 20px; color: #51616b; }
section.upload { background: #fff; border: 1px solid #d5dde2; border-radius: 6px; padding: 14px 18px; margin-bottom: 18px; }
section.upload h2 { font-size: 17px; margin: 0 0 4px; }
.meta { color: #51616b; font-size: 13px; margin: 0 0 10px; }
.repeat { color: #a4452c; font-weight: bold; }
.pending { color: #8a5a00; font-weight: bold; }
.decide form { display: inline; margin-right: 8px; }
nav { font-size: 13px; margin-bottom: 12px; }
nav form.logout { display: inline; margin-left: 16px; }
p.problem { color: #a00; }
form.filter { margin: 0 0 14px; font-size: 13px; }
form.filter input { margin-right: 8px; }
p.pager { font-size: 15px; }
section.customer, section.totals { background: #fff; border: 1px solid #d5dde2; border-radius: 6px; padding: 10px 18px; margin-bottom: 14px; break-inside: avoid; }
section.customer h3 { font-size: 14px; margin: 10px 0 4px; }
@media print {
  body { background: #fff; margin: 0; }
  nav, form.filter, .decide, p.pager { display: none; }
  section.customer, section.totals, section.upload { border: none; padding: 0; }
  section.totals { break-before: page; }
  tr { break-inside: avoid; }
}
table { border-collapse: collapse; font-size: 13px; width: 100%; margin-top: 8px; }
th, td { padding: 4px 8px; border-bottom: 1px solid #e6ebee; text-align: left; }
td.num, th.num { text-align: right; font-variant-numeric: tabular-nums; }
tr.order-item td.entered { color: #b22a2a; }
p.chart-title { font-size: 13px; font-weight: bold; margin: 0; }
svg.chart rect { fill: #2f7fb5; }
svg.chart text { font-size: 12px; fill: #1d2a33; }
)CSS";

}  // namespace

const char* PageStyle() {
    return kStyle;
}

// Only a complete "YYYY-MM-DDTHH:MM:SSZ" with nothing after it is converted; a parse failure or
// trailing text returns the input unchanged. timegm reads the fields as UTC and localtime_r moves
// them into the server's zone, so at UTC+1 "2026-03-04T23:30:00Z" becomes "2026-03-05 00:30", with
// the seconds dropped.
std::string LocalTime(const std::string& utc) {
    std::tm tm{};
    const char* end = strptime(utc.c_str(), "%Y-%m-%dT%H:%M:%SZ", &tm);
    if (!end || *end != '\0') {
        return utc;
    }
    const std::time_t when = timegm(&tm);
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

std::string RenderUploadSection(const ReceivedUpload& u) {
    std::string html = "<section class=\"upload\" id=\"upload-" + std::to_string(u.id) +
                       "\" data-customer=\"" + std::to_string(u.customerNr) + "\" data-route=\"" +
                       EscapeHtml(u.routeCode) + "\" data-count-date=\"" + EscapeHtml(u.countDate) +
                       "\">\n<h2>" + EscapeHtml(CustomerLabel(u)) + " &middot; route " +
                       EscapeHtml(RouteLabel(u)) + " &middot; " +
                       EscapeHtml(FormatCountDate(u.countDate)) +
                       "</h2>\n<p class=\"meta\">Upload " + std::to_string(u.id) + ", received " +
                       EscapeHtml(LocalTime(u.receivedAt)) + " from PDA " + EscapeHtml(u.pda) +
                       (u.confirmation == "N" ? ", to be confirmed later" : ", confirmed");
    if (u.repeatOf) {
        html +=
            " <span class=\"repeat\">repeat of upload " + std::to_string(u.repeatOf) + "</span>";
    }
    if (u.confirmation == "N") {
        html += u.decision.empty() ? " <span class=\"pending\">not yet decided</span>"
                                   : " &middot; " + EscapeHtml(u.decision) + " " +
                                         EscapeHtml(LocalTime(u.decidedAt));
    }
    html += "</p>\n";
    // The Confirm and Reject forms appear only while an "N" upload has no stored decision; each
    // posts to /api/uploads/ID/confirm or /reject with page=1.
    if (u.confirmation == "N" && u.decision.empty()) {
        const std::string action = "/api/uploads/" + std::to_string(u.id) + "/";
        html += "<div class=\"decide\"><form method=\"post\" action=\"" + action +
                "confirm?page=1\"><button>Confirm</button></form><form method=\"post\" "
                "action=\"" +
                action + "reject?page=1\"><button>Reject</button></form></div>\n";
    }
    html += "<p class=\"chart-title\">Order quantity per department</p>\n" + OrderChart(u) +
            "\n<table><thead><tr><th>Department</th><th>CP</th><th>Code</th><th>Product</th>"
            "<th class=\"num\">Count</th><th class=\"num\">PAR level</th>"
            "<th class=\"num\">Order</th></tr></thead><tbody>\n";
    for (const auto& l : u.lines) {
        // An order item has no count and no PAR level: what was ordered is
        // its order.
        html += std::string("<tr class=\"") + (l.orderItem ? "order-item" : "count-item") +
                "\" data-product=\"" + std::to_string(l.productId) + "\" data-cp=\"" +
                std::to_string(l.cpId) + "\"><td>" +
                EscapeHtml(Named(l.department, l.departmentId)) + "</td><td>" +
                EscapeHtml(Named(l.cp, l.cpId)) + "</td><td>" + EscapeHtml(l.productCode) +
                "</td><td>" +
                EscapeHtml(l.productDescription + (l.size.empty() ? "" : " " + l.size)) +
                "</td><td class=\"num count\">" + (l.orderItem ? "ordered" : Opt(l.count)) +
                "</td><td class=\"num norm\">" + (l.orderItem ? "" : Opt(l.normLevel)) +
                "</td><td class=\"num order\">" + Opt(l.order) + "</td></tr>\n";
    }
    html += "</tbody></table>\n</section>\n";
    return html;
}

}  // namespace laundry
