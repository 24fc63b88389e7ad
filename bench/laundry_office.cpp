// The office pages over a long history: builds a laundry of N synthetic
// customers with W weeks of counts (three deliveries a week, every product
// counted), then times the uploads page (newest, an older page, filtered by
// customer, by count date, by route), the pick list of a day and route, the
// PAR advice of one customer and the devices page, each rendered whole,
// with the process's peak memory before and after.
//   bench_laundry_office [--customers 200] [--weeks 52] [--db FILE]
#include "Db.h"
#include "Devices.h"
#include "OfficePages.h"
#include "ParAdvice.h"
#include "Schema.h"
#include "Seed.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double Millis(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// The median of five runs, and the size of what the last one rendered.
void Measure(const char* what, const std::function<std::string()>& run) {
    std::vector<double> times;
    std::size_t bytes = 0;
    for (int k = 0; k < 5; ++k) {
        const auto start = Clock::now();
        bytes = run().size();
        times.push_back(Millis(start));
    }
    std::sort(times.begin(), times.end());
    std::printf("%-44s %8.1f ms  %8zu bytes\n", what, times[2], bytes);
}

}  // namespace

int main(int argc, char** argv) {
    int customers = 200, weeks = 52;
    std::string path =
        (std::filesystem::temp_directory_path() / "bench-laundry-office.db").string();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--customers")) {
            customers = std::atoi(argv[i + 1]);
        } else if (!std::strcmp(argv[i], "--weeks")) {
            weeks = std::atoi(argv[i + 1]);
        } else if (!std::strcmp(argv[i], "--db")) {
            path = argv[i + 1];
        }
    }
    std::filesystem::remove(path);
    std::filesystem::remove(path + "-wal");
    laundry::Db db(path, laundry::Db::Mode::Create);
    laundry::SeedSynthetic(db, customers);

    auto start = Clock::now();
    {
        // Every customer counted on each of its delivery days (Mon, Wed,
        // Fri), every product with a count and the order up to its level.
        laundry::Transaction tx(db);
        db.Exec("WITH RECURSIVE d(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM d WHERE k < " +
                std::to_string(weeks * 7 - 1) +
                ") INSERT INTO uploads(received_at, plant_code, pda_code, app_version, "
                "customer_id, day_nr, route_id, count_date, confirmation) "
                "SELECT strftime('%Y-%m-%dT06:00:00Z', '2025-01-06', '+' || k || ' days'), "
                "'SYN', 'SYN01', '7.03', c.id, (k % 7) + 1, r.id, "
                "strftime('%Y%m%d', '2025-01-06', '+' || k || ' days'), "
                "CASE WHEN c.id % 10 = 0 THEN 'N' ELSE 'Y' END "
                "FROM d JOIN customers c JOIN routes r ON r.customer_id = c.id "
                "WHERE (k % 7) IN (0, 2, 4) ORDER BY k, c.id");
        db.Exec(
            "INSERT INTO upload_lines SELECT u.id, dp.id, cp.id, s.seq, s.product_id, "
            "s.order_item, 'Y', CASE s.order_item WHEN 'Y' THEN NULL ELSE (u.id + s.seq) % "
            "(s.norm_level + 1) END, s.norm_level, CASE s.order_item WHEN 'Y' THEN 3 ELSE "
            "s.norm_level - (u.id + s.seq) % (s.norm_level + 1) END, 'N', -1, 'N' "
            "FROM uploads u JOIN departments dp ON dp.route_id = u.route_id "
            "JOIN cps cp ON cp.department_id = dp.id JOIN cp_products s ON s.cp_id = cp.id");
        db.Exec(
            "INSERT INTO upload_departments SELECT u.id, dp.id, dp.occ FROM uploads u "
            "JOIN departments dp ON dp.route_id = u.route_id");
        tx.Commit();
    }
    laundry::Stmt count(db,
                        "SELECT (SELECT count(*) FROM uploads), "
                        "(SELECT count(*) FROM upload_lines)");
    count.Step();
    std::printf("%d customers, %d weeks: %lld uploads, %lld lines, built in %.1f s, %.0f MB\n",
                customers, weeks, static_cast<long long>(count.Int(0)),
                static_cast<long long>(count.Int(1)), Millis(start) / 1000,
                static_cast<double>(std::filesystem::file_size(path)) / 1e6);
    count.Reset();

    const long before = PeakKiB();
    const std::int64_t middle = count.Step() ? count.Int(0) / 2 : 1;
    laundry::UploadFilter newest, older, customer, day, route;
    older.before = middle;
    customer.customer = 10000 + customers / 2;
    day.day = "2025-06-18";
    route.route = "S" + std::to_string(customers / 3);
    auto page = [&](const laundry::UploadFilter& filter) {
        return [&db, filter] {
            return laundry::RenderPage(laundry::LoadUploadPage(db, filter), filter);
        };
    };
    Measure("uploads page, newest", page(newest));
    Measure("uploads page, older (before the middle)", page(older));
    Measure("uploads page, one customer", page(customer));
    Measure("uploads page, one count date", page(day));
    Measure("uploads page, one route", page(route));
    Measure("pick list, one day and route",
            [&] { return laundry::RenderPickList(laundry::LoadPickList(db, "2025-06-18", "S1")); });
    laundry::ParQuery par;
    par.customer = customer.customer;
    Measure("PAR advice, one customer, 91 days", [&] {
        return laundry::RenderParAdvice(laundry::LoadParAdvice(db, par));
    });
    par.days = 365;
    Measure("PAR advice, one customer, 365 days", [&] {
        return laundry::RenderParAdvice(laundry::LoadParAdvice(db, par));
    });
    Measure("devices", [&] { return laundry::RenderDevices(laundry::LoadDevices(db)); });
    std::printf("peak memory: %ld KiB after building, %ld KiB after the pages\n", before,
                PeakKiB());
    return 0;
}
