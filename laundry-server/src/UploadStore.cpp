#include "UploadStore.h"

#include "Download.h"
#include "Text.h"

#include <iostream>

namespace laundry {

UploadOutcome StoreUpload(Db& db, const SoapCall& call, const std::string& receivedAt) {
    UploadOutcome outcome;
    const Upload& up = call.upload;
    // The write lock is taken before anything is decided, so of two uploads of
    // the same count arriving together one is first and the other its repeat.
    Transaction tx(db);
    outcome.status = AccessStatus(db, call.plant, call.pda);
    if (outcome.status != 0) {
        return outcome;
    }
    if (!call.dataError.empty()) {
        outcome.status = 5;
        return outcome;
    }
    Stmt route(db,
               "SELECT 1 FROM routes r JOIN customers c ON c.id = r.customer_id "
               "WHERE r.id = ? AND c.id = ? AND c.plant_code = ?");
    if (!route.Bind(1, up.routeId).Bind(2, up.custId).Bind(3, call.plant).Step()) {
        outcome.status = 5;
        return outcome;
    }
    for (const auto& dept : up.depts) {
        for (const auto& cp : dept.cps) {
            outcome.lines += static_cast<std::int64_t>(cp.products.size());
        }
    }
    if (outcome.lines == 0) {
        outcome.status = 4;
        return outcome;
    }

    Stmt first(db,
               "SELECT id FROM uploads WHERE plant_code = ? AND customer_id = ? AND route_id = ? "
               "AND count_date = ? AND repeat_of IS NULL ORDER BY id LIMIT 1");
    if (first.Bind(1, call.plant)
            .Bind(2, up.custId)
            .Bind(3, up.routeId)
            .Bind(4, up.countDate)
            .Step()) {
        outcome.repeatOf = first.Int(0);
    }

    Stmt insert(db,
                "INSERT INTO uploads(received_at, plant_code, pda_code, app_version, customer_id, "
                "day_nr, route_id, count_date, confirmation, repeat_of) "
                "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(1, receivedAt).Bind(2, call.plant).Bind(3, call.pda).Bind(4, call.version);
    insert.Bind(5, up.custId).Bind(6, up.dayNr).Bind(7, up.routeId).Bind(8, up.countDate);
    insert.Bind(9, call.confirmation);
    if (outcome.repeatOf) {
        insert.Bind(10, outcome.repeatOf);
    }
    insert.Run();
    outcome.uploadId = db.LastInsertId();

    Stmt deptInsert(db,
                    "INSERT OR REPLACE INTO upload_departments(upload_id, department_id, occ) "
                    "VALUES(?, ?, ?)");
    Stmt norm(db, "SELECT norm_level FROM cp_products WHERE cp_id = ? AND product_id = ? LIMIT 1");
    Stmt line(db,
              "INSERT INTO upload_lines(upload_id, department_id, cp_id, seq, product_id, "
              "order_item, entered, count, norm_level, order_qty, fixed_order, allocated, "
              "sequence_changed) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const auto& dept : up.depts) {
        deptInsert.Bind(1, outcome.uploadId).Bind(2, dept.deptId).Bind(3, dept.occ).Run();
        for (const auto& cp : dept.cps) {
            std::int64_t seq = 0;
            for (const auto& p : cp.products) {
                std::optional<std::int64_t> normLevel;
                if (norm.Bind(1, cp.cpId).Bind(2, p.productId).Step()) {
                    normLevel = norm.Int(0);
                }
                norm.Reset();
                // A count item's entry is the stock on the shelf and the
                // order fills it up to the norm level; an order item's entry
                // is the order itself.
                const auto entered = ParseInt(p.entered);
                std::optional<std::int64_t> count, order;
                if (p.orderItem == "Y") {
                    order = entered;
                } else {
                    count = entered;
                    if (count && normLevel) {
                        order = *normLevel - *count;
                    }
                }
                line.Bind(1, outcome.uploadId).Bind(2, dept.deptId).Bind(3, cp.cpId);
                line.Bind(4, ++seq).Bind(5, p.productId).Bind(6, p.orderItem).Bind(7, p.entered);
                line.Bind(8, count).Bind(9, normLevel).Bind(10, order).Bind(11, p.fixedOrder);
                line.Bind(12, p.allocated).Bind(13, p.moved);
                line.Run();
            }
        }
    }
    tx.Commit();
    outcome.status = outcome.repeatOf ? 6 : 0;
    return outcome;
}

}  // namespace laundry
