/*
 * Checks a handheld's upload against the plant, the route and the master data, then stores it as
 * one uploads row, a row per department and a line per product, and returns the status code the
 * device is answered with. StoreUpload wraps StoreUploadInTransaction in a transaction of its own.
 * All checks run before the first insert, so a rejected upload writes nothing.
 * CheckAgainstMasterData reuses one prepared statement per kind of lookup and resets each after
 * its step so it can be bound again.
 */
#include "UploadStore.h"

#include "Download.h"
#include "Text.h"

namespace laundry {

namespace {

// What the laundry's master data says against the lines of an upload; empty
// when every line belongs where it claims to. Status 5 otherwise: lines the
// laundry cannot place would be stored with no norm and no order.
std::string CheckAgainstMasterData(Db& db, const Upload& up) {
    // A missing customer makes Step return false, which counts as no negative stock.
    Stmt customer(db, "SELECT neg_stock_yn FROM customers WHERE id = ?");
    const bool negativeStock = customer.Bind(1, up.custId).Step() && customer.Text(0) == "Y";
    Stmt dept(db, "SELECT 1 FROM departments WHERE id = ? AND route_id = ?");
    Stmt cp(db, "SELECT 1 FROM cps WHERE id = ? AND department_id = ?");
    Stmt shelf(db, "SELECT 1 FROM cp_products WHERE cp_id = ? AND product_id = ? LIMIT 1");
    // Checks run from the outside in: department against route, consumption point against
    // department, product against consumption point. The first mismatch is returned, and nothing
    // after it is looked at.
    for (const auto& d : up.depts) {
        const bool known = dept.Bind(1, d.deptId).Bind(2, up.routeId).Step();
        dept.Reset();
        if (!known) {
            return "department " + std::to_string(d.deptId) + " is not on route " +
                   std::to_string(up.routeId);
        }
        for (const auto& c : d.cps) {
            const bool onDept = cp.Bind(1, c.cpId).Bind(2, d.deptId).Step();
            cp.Reset();
            if (!onDept) {
                return "consumption point " + std::to_string(c.cpId) + " is not in department " +
                       std::to_string(d.deptId);
            }
            for (const auto& p : c.products) {
                const bool onShelf = shelf.Bind(1, c.cpId).Bind(2, p.productId).Step();
                shelf.Reset();
                if (!onShelf) {
                    return "product " + std::to_string(p.productId) +
                           " is not kept at consumption point " + std::to_string(c.cpId);
                }
                // The device lets a count go below zero only for a customer
                // that allows negative stock; an order item may be negative.
                if (p.orderItem == "N" && !negativeStock && !p.entered.empty() &&
                    ParseInt(p.entered).value_or(0) < 0) {
                    return "negative count " + p.entered + " of product " +
                           std::to_string(p.productId) + " for a customer without negative stock";
                }
            }
        }
    }
    return {};
}

}  // namespace

UploadOutcome StoreUpload(Db& db, const SoapCall& call, const std::string& receivedAt) {
    // Commit is reached only when the inner call returns; an exception skips it and leaves tx
    // uncommitted.
    Transaction tx(db);
    UploadOutcome outcome = StoreUploadInTransaction(db, call, receivedAt);
    tx.Commit();
    return outcome;
}

UploadOutcome StoreUploadInTransaction(Db& db, const SoapCall& call,
                                       const std::string& receivedAt) {
    UploadOutcome outcome;
    const Upload& up = call.upload;
    // The order of these checks decides the status when several apply: access (1 to 3) first, then
    // the request's own data error, the route, an empty upload (4), and the master data (5).
    outcome.status = AccessStatus(db, call.plant, call.pda);
    if (outcome.status != 0) {
        return outcome;
    }
    if (!call.dataError.empty()) {
        outcome.status = 5;
        outcome.problem = call.dataError;
        return outcome;
    }
    Stmt route(db,
               "SELECT 1 FROM routes r JOIN customers c ON c.id = r.customer_id "
               "WHERE r.id = ? AND c.id = ? AND c.plant_code = ?");
    // The route must belong to the customer, and the customer to the calling plant, so one plant
    // cannot store counts against another plant's route.
    if (!route.Bind(1, up.routeId).Bind(2, up.custId).Bind(3, call.plant).Step()) {
        outcome.status = 5;
        outcome.problem = "route " + std::to_string(up.routeId) + " of customer " +
                          std::to_string(up.custId) + " is not the plant's";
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
    outcome.problem = CheckAgainstMasterData(db, up);
    if (!outcome.problem.empty()) {
        outcome.status = 5;
        // Reset to 0 because no line of this upload is stored.
        outcome.lines = 0;
        return outcome;
    }

    // repeat_of IS NULL together with ORDER BY id picks the original upload for this customer,
    // route and count date. Every later repeat therefore points at the same first upload, not at
    // the repeat before it.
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
                "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id");
    insert.Bind(1, receivedAt).Bind(2, call.plant).Bind(3, call.pda).Bind(4, call.version);
    insert.Bind(5, up.custId).Bind(6, up.dayNr).Bind(7, up.routeId).Bind(8, up.countDate);
    insert.Bind(9, call.confirmation);
    // Parameter 10 is bound only for a repeat; for a first upload it stays unbound.
    if (outcome.repeatOf) {
        insert.Bind(10, outcome.repeatOf);
    }
    insert.Step();
    outcome.uploadId = insert.Int(0);
    insert.Reset();

    // When a department is listed twice in one upload, its occ is updated to the later value
    // instead of breaking the (upload_id, department_id) key.
    Stmt deptInsert(db,
                    "INSERT INTO upload_departments(upload_id, department_id, occ) "
                    "VALUES(?, ?, ?) ON CONFLICT(upload_id, department_id) "
                    "DO UPDATE SET occ = excluded.occ");
    Stmt norm(db, "SELECT norm_level FROM cp_products WHERE cp_id = ? AND product_id = ? LIMIT 1");
    Stmt line(db,
              "INSERT INTO upload_lines(upload_id, department_id, cp_id, seq, product_id, "
              "order_item, entered, count, norm_level, order_qty, fixed_order, allocated, "
              "sequence_changed) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const auto& dept : up.depts) {
        deptInsert.Bind(1, outcome.uploadId).Bind(2, dept.deptId).Bind(3, dept.occ).Run();
        for (const auto& cp : dept.cps) {
            // seq restarts at each consumption point, so its products get 1, 2, 3 in the order the
            // device sent them.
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
                    std::int64_t difference = 0;
                    // Example: a norm of 20 and a count of 12 give an order of 8; a count of 25
                    // gives -5, which is not clamped. If either value is missing, or the
                    // subtraction would overflow int64, order stays empty. An entry that does not
                    // parse leaves both count and order empty, while its raw text still goes into
                    // entered.
                    if (count && normLevel &&
                        !__builtin_sub_overflow(*normLevel, *count, &difference)) {
                        order = difference;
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
    // A repeat is stored in full and answered with 6 instead of 0.
    outcome.status = outcome.repeatOf ? 6 : 0;
    return outcome;
}

}  // namespace laundry
