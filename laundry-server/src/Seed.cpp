/*
 * Fills the database with master data for trying the app or for benchmarks. SeedDemo and
 * SeedSynthetic follow the same course: bring the schema up to date, open a transaction, empty the
 * master-data tables, then insert through one Inserter and bump the data revision before
 * committing. The Inserter prepares each insert once and reuses it for every row. Callers choose
 * every id, so the links between rows (route to customer, department to route, shelf to
 * consumption point) are written out by hand in the demo and computed from counters in the
 * synthetic set.
 */
#include "Seed.h"

#include "MasterData.h"
#include "Schema.h"
#include "Text.h"

#include <array>
#include <stdexcept>
#include <vector>

namespace laundry {

namespace {

// One row of the products table. Two entries may share a code and differ only in id, as the demo's
// list shows.
struct ProductDef {
    std::int64_t id;
    const char* code;
    const char* description;
    const char* size;
    const char* finishing;
};

// One consumption point's shelf: product, order item, norm level, server quantity.
struct ShelfItem {
    // productId refers to a products row, and orderItem is stored as 'Y' or 'N'. Which ShelfItem
    // sits at which seq is decided by its place in the vector passed to Inserter::Shelf.
    std::int64_t productId;
    bool orderItem;
    int norm;
    int serverQty;
};

// Inserts master data with prepared statements; every text that becomes part
// of a device file name is checked here, where it enters the laundry.
class Inserter {
public:
    // Prepares the ten insert statements once, one per master-data table. Each method binds its
    // own statement and runs it, so the whole seed reuses the same ten statements.
    explicit Inserter(Db& db)
        : m_plant(db,
                  "INSERT INTO plants(code, number, name, address, city, state, zip) "
                  "VALUES(?, ?, ?, ?, ?, ?, ?)"),
          m_pda(db,
                "INSERT INTO pdas(plant_code, code, application, description) "
                "VALUES(?, ?, ?, ?)"),
          m_customer(db,
                     "INSERT INTO customers(id, plant_code, nr, name, occ_yn, neg_stock_yn) "
                     "VALUES(?, ?, ?, ?, ?, ?)"),
          m_day(db, "INSERT INTO days(id, customer_id, day_nr, description) VALUES(?, ?, ?, ?)"),
          m_route(db,
                  "INSERT INTO routes(id, customer_id, code, description, repl_type, del_flag) "
                  "VALUES(?, ?, ?, ?, ?, ?)"),
          m_routeDay(db, "INSERT INTO route_days(day_id, route_id) VALUES(?, ?)"),
          m_dept(db,
                 "INSERT INTO departments(id, route_id, nr, name, occ, sort) "
                 "VALUES(?, ?, ?, ?, ?, ?)"),
          m_cp(db, "INSERT INTO cps(id, department_id, nr, name, sort) VALUES(?, ?, ?, ?, ?)"),
          m_product(db,
                    "INSERT INTO products(id, code, description, size, finishing) "
                    "VALUES(?, ?, ?, ?, ?)"),
          m_shelf(db,
                  "INSERT INTO cp_products(cp_id, seq, product_id, order_item, norm_level, "
                  "server_qty) VALUES(?, ?, ?, ?, ?, ?)") {}

    // Takes the plant number as text, because the plants table stores it as TEXT.
    void Plant(const std::string& code, const char* number, const char* name, const char* address,
               const char* city, const char* state, const char* zip) {
        m_plant.Bind(1, code).Bind(2, number).Bind(3, name).Bind(4, address).Bind(5, city);
        m_plant.Bind(6, state).Bind(7, zip).Run();
    }
    void Pda(const std::string& plant, const std::string& code, const char* application,
             const char* description) {
        m_pda.Bind(1, plant).Bind(2, code).Bind(3, application).Bind(4, description).Run();
    }
    // Stores the two flags as 'Y' or 'N', which are the values the customers table defaults to.
    void Customer(std::int64_t id, const std::string& plant, std::int64_t nr,
                  const std::string& name, bool occupancy, bool negativeStock) {
        m_customer.Bind(1, id).Bind(2, plant).Bind(3, nr).Bind(4, name);
        m_customer.Bind(5, occupancy ? "Y" : "N").Bind(6, negativeStock ? "Y" : "N").Run();
    }
    // The description is not passed in: it comes from DayName(dayNr). The table's CHECK only
    // accepts a dayNr from 1 to 7.
    void Day(std::int64_t id, std::int64_t customer, int dayNr) {
        m_day.Bind(1, id).Bind(2, customer).Bind(3, dayNr).Bind(4, DayName(dayNr)).Run();
    }
    // The route code is the only text this class checks. If the code is unsafe, it throws before
    // the row is bound, so no route row is written. A retired route gets del_flag 'Y', everything
    // else 'N'.
    void Route(std::int64_t id, std::int64_t customer, const std::string& code,
               const std::string& description, int replType, bool retired = false) {
        if (!IsSafeFileNameText(code)) {
            throw std::invalid_argument("route code '" + code +
                                        "' cannot be part of a device file name");
        }
        m_route.Bind(1, id).Bind(2, customer).Bind(3, code).Bind(4, description);
        m_route.Bind(5, replType).Bind(6, retired ? "Y" : "N").Run();
    }
    void RouteDay(std::int64_t dayId, std::int64_t routeId) {
        m_routeDay.Bind(1, dayId).Bind(2, routeId).Run();
    }
    void Dept(std::int64_t id, std::int64_t route, int nr, const std::string& name, int occ,
              int sort) {
        m_dept.Bind(1, id).Bind(2, route).Bind(3, nr).Bind(4, name).Bind(5, occ).Bind(6, sort);
        m_dept.Run();
    }
    void Cp(std::int64_t id, std::int64_t dept, int nr, const std::string& name, int sort) {
        m_cp.Bind(1, id).Bind(2, dept).Bind(3, nr).Bind(4, name).Bind(5, sort).Run();
    }
    void Product(const ProductDef& p) {
        m_product.Bind(1, p.id).Bind(2, p.code).Bind(3, p.description).Bind(4, p.size);
        m_product.Bind(5, p.finishing).Run();
    }
    // Numbers the items 1, 2, 3 and so on in vector order, starting again for each call. Calling
    // it twice for the same consumption point would produce the same (cp_id, seq) keys a second
    // time, and the primary key refuses that.
    void Shelf(std::int64_t cp, const std::vector<ShelfItem>& items) {
        int seq = 0;
        for (const auto& item : items) {
            m_shelf.Bind(1, cp).Bind(2, ++seq).Bind(3, item.productId);
            m_shelf.Bind(4, item.orderItem ? "Y" : "N").Bind(5, item.norm);
            m_shelf.Bind(6, item.serverQty).Run();
        }
    }

private:
    // These are members, so they live exactly as long as the Inserter. Both seeds create the
    // Inserter after the transaction, so it is gone before the transaction is.
    Stmt m_plant, m_pda, m_customer, m_day, m_route, m_routeDay, m_dept, m_cp, m_product, m_shelf;
};

// The products a demo shelf can point to. The hundreds digit of the id groups them by customer
// section: 1xx and 2xx for the hospital's surgery, 3xx for maternity, 4xx for the care home, 5xx
// for the hotel. Codes such as BS-W appear twice, under different ids.
const std::vector<ProductDef> kDemoProducts = {
    {101, "BS-W", "Bed sheet white", "160x260", "Folded"},
    {102, "PC-W", "Pillow case", "60x80", "Folded"},
    {103, "DC-B", "Duvet cover blue", "140x200", "Folded"},
    {104, "BL-G", "Blanket grey", "150x220", "Folded"},
    {105, "TW-H", "Hand towel", "50x100", "Rolled"},
    {201, "SG-G", "Surgeon gown green", "L", "Folded"},
    {202, "SG-M", "Surgeon gown green", "M", "Folded"},
    {203, "DR-S", "Drape sterile", "120x150", "Packed"},
    {301, "BB-W", "Baby blanket", "75x100", "Folded"},
    {302, "BS-C", "Cot sheet", "70x120", "Folded"},
    {303, "BG-Y", "Baby gown yellow", "S", "Hung"},
    {401, "BS-W", "Bed sheet white", "160x260", "Folded"},
    {402, "TW-B", "Bath towel", "70x140", "Rolled"},
    {403, "CL-P", "Clothing protector", "ONE", "Folded"},
    {411, "PC-W", "Pillow case", "60x80", "Folded"},
    {412, "WC-W", "Wash cloth", "30x30", "Bagged"},
    {501, "KS-W", "King sheet", "280x300", "Folded"},
    {502, "BT-W", "Bath towel & mat set", "70x140", "Folded"},
    {503, "BR-W", "Bathrobe", "L", "Hung"},
    {511, "KS-W", "King sheet", "280x300", "Folded"},
    {512, "PC-O", "Oxford pillow case", "50x75", "Folded"},
};

}  // namespace

// Returns the plant and PDA a device should be configured with, here NSL and HH01.
SeedResult SeedDemo(Db& db) {
    // Runs before the transaction opens, because CreateSchema begins its own transaction when it
    // has migrations to apply.
    CreateSchema(db);
    Transaction tx(db);
    // Deletion and insertion share one transaction, and it is committed only at the end. Uploads
    // are untouched, so they keep their old ids even if the new master data no longer has rows for
    // them.
    ClearMasterData(db);
    Inserter in(db);
    const std::string plant = "NSL";
    in.Plant(plant, "12", "Northside Laundry & Linen", "14 Mill Lane", "Riverton", "OR", "97001");
    in.Pda(plant, "HH01", kAppName, "Linen room handheld");
    // The second PDA is set up for an application other than kAppName, so the demo also contains a
    // device the service does not serve.
    in.Pda(plant, "SC02", "Dispatch", "Dispatch scanner, not a linen-room device");
    // Products go in first, because every Shelf call below points at their ids.
    for (const auto& p : kDemoProducts) {
        in.Product(p);
    }

    // St. Mary's Hospital: occupancy per department, every day, route R7.
    in.Customer(501, plant, 1045, "St. Mary's Hospital", true, false);
    in.Route(801, 501, "R7", "Route 7 North", 0);
    in.Dept(3012, 801, 12, "Surgery & Theatre", 85, 1);
    in.Cp(40, 3012, 5, "Linen cupboard", 1);
    // Norm 40 and server quantity 38 mean the server expects two sheets short of the norm. The
    // blanket (104) is an order item, so its norm is 0.
    in.Shelf(40, {{101, false, 40, 38},
                  {102, false, 60, 55},
                  {103, false, 25, 20},
                  {104, true, 0, 6},
                  {105, false, 80, 70}});
    in.Cp(41, 3012, 6, "Theatre store", 2);
    in.Shelf(41, {{201, false, 30, 24}, {202, false, 30, 28}, {203, true, 0, 10}});
    in.Dept(3003, 801, 3, "Maternity", 70, 2);
    in.Cp(42, 3003, 1, "Store room", 1);
    in.Shelf(42, {{301, false, 20, 18}, {302, false, 24, 22}, {303, false, 15, 12}});
    // Each day id is the customer id times ten plus the weekday. For this customer that gives 5011
    // to 5017, and for the care home below 5021, 5023 and 5025, so the ids never collide.
    for (int day = 1; day <= 7; ++day) {
        in.Day(501 * 10 + day, 501, day);
        in.RouteDay(501 * 10 + day, 801);
    }

    // Harbour View Care Home: negative stock allowed, Mon/Wed/Fri, route C2.
    in.Customer(502, plant, 2210, "Harbour View Care Home", false, true);
    in.Route(802, 502, "C2", "Coastal route", 0);
    in.Dept(3101, 802, 1, "Residents' wing", 0, 1);
    in.Cp(50, 3101, 1, "Cupboard A", 1);
    in.Shelf(50, {{401, false, 30, 30}, {402, false, 45, 40}, {403, true, 0, 12}});
    in.Cp(51, 3101, 2, "Cupboard B", 2);
    in.Shelf(51, {{411, false, 35, 32}, {412, false, 90, 85}});
    for (int day : {1, 3, 5}) {
        in.Day(502 * 10 + day, 502, day);
        in.RouteDay(502 * 10 + day, 802);
    }

    // Grand Hotel Aurora: the past week's way of working, every day, route H1;
    // its old night run is retired and no longer sent to devices.
    in.Customer(503, plant, 3300, "Grand Hotel Aurora", false, true);
    in.Route(803, 503, "H1", "Hotel express", 1);
    // A retired route for the same customer, with department 3209 and its own shelf. It is stored
    // with del_flag 'Y'.
    in.Route(804, 503, "H9", "Night run (retired)", 1, true);
    in.Dept(3201, 803, 1, "Housekeeping", 0, 1);
    in.Cp(60, 3201, 1, "Floor 1", 1);
    in.Shelf(60, {{501, false, 50, 46}, {502, false, 60, 58}, {503, true, 0, 8}});
    in.Cp(61, 3201, 2, "Floor 2", 2);
    in.Shelf(61, {{511, false, 50, 44}, {512, false, 80, 76}});
    in.Dept(3209, 804, 1, "Night desk", 0, 1);
    in.Cp(69, 3209, 1, "Night cupboard", 1);
    in.Shelf(69, {{501, false, 10, 10}});
    // Each of the hotel's days is tied to both routes, including the retired one, so a day carries
    // a retired route as well.
    for (int day = 1; day <= 7; ++day) {
        in.Day(503 * 10 + day, 503, day);
        in.RouteDay(503 * 10 + day, 803);
        in.RouteDay(503 * 10 + day, 804);
    }

    // Runs inside the transaction, so the new revision commits together with the data it counts.
    BumpDataRevision(db);
    tx.Commit();
    return {plant, "HH01"};
}

// Plant SYN with PDA SYN01. If customers is zero or negative, the seed holds only the plant, the
// PDA and the 40 products.
SeedResult SeedSynthetic(Db& db, int customers) {
    static const std::array<const char*, 6> kKinds = {"Hospital", "Care Home", "Hotel",
                                                      "Clinic",   "Hostel",    "Spa"};
    static const std::array<const char*, 8> kPlaces = {"Riverside", "Hillcrest", "Oakwood",
                                                       "Seaview",   "Meadow",    "Kingsgate",
                                                       "Ashford",   "Brookfield"};
    static const std::array<const char*, 4> kDepts = {"Ward A", "Ward B", "Kitchen & Dining",
                                                      "Housekeeping"};
    static const std::array<const char*, 3> kCps = {"Linen cupboard", "Store room", "Trolley"};
    static const std::array<const char*, 10> kGoods = {
        "Bed sheet",  "Pillow case", "Duvet cover", "Blanket",  "Hand towel",
        "Bath towel", "Wash cloth",  "Gown",        "Bathrobe", "Table cloth"};
    static const std::array<const char*, 4> kSizes = {"S", "M", "L", "XL"};

    CreateSchema(db);
    Transaction tx(db);
    ClearMasterData(db);
    Inserter in(db);
    const std::string plant = "SYN";
    in.Plant(plant, "90", "Synthetic Laundry", "1 Bench Road", "Testing", "TX", "75001");
    in.Pda(plant, "SYN01", kAppName, "Benchmark handheld");

    // Product ids run from 9001 to 9040.
    constexpr int kProducts = 40;
    for (int p = 0; p < kProducts; ++p) {
        // Code built from the first two letters of the goods name plus the product number: for p =
        // 0 it is "Be-1", with size "S" and finishing "Rolled" because 0 % 3 == 0.
        const std::string code =
            std::string(kGoods[p % kGoods.size()]).substr(0, 2) + "-" + std::to_string(p + 1);
        const std::string description = kGoods[p % kGoods.size()];
        in.Product({9001 + p, code.c_str(), description.c_str(), kSizes[p % kSizes.size()],
                    p % 3 == 0 ? "Rolled" : "Folded"});
    }

    // Pre-incremented before use, so the first consumption point gets id 1,000,001 and every later
    // one the next number.
    std::int64_t cpId = 1'000'000;
    for (int c = 1; c <= customers; ++c) {
        const std::int64_t custId = 100'000 + c;
        // For c = 1 the name is "Hillcrest Care Home 1". It records occupancy only when c % 3 == 0
        // and allows negative stock only when c % 4 == 0.
        const std::string name = std::string(kPlaces[c % kPlaces.size()]) + " " +
                                 kKinds[c % kKinds.size()] + " " + std::to_string(c);
        in.Customer(custId, plant, 10'000 + c, name, c % 3 == 0, c % 4 == 0);
        const std::int64_t routeId = 200'000 + c;
        // Route code "S" plus the customer number, for example "S1". It passes through Route's
        // file-name check like any other route. Replenishment type 1 applies when c % 3 == 2.
        in.Route(routeId, custId, "S" + std::to_string(c), "Synthetic route " + std::to_string(c),
                 c % 3 == 2 ? 1 : 0);
        for (int d = 0; d < 4; ++d) {
            // Ten ids per customer, of which only four are used, so the ids stay unique. For c = 1
            // they run from 300,010 to 300,013. Occupancy is 50 + (c + d) % 50, which gives 51 for
            // the first of them.
            const std::int64_t deptId = 300'000 + c * 10LL + d;
            in.Dept(deptId, routeId, d + 1, kDepts[d], 50 + (c + d) % 50, d);
            for (int k = 0; k < 3; ++k) {
                in.Cp(++cpId, deptId, k + 1, kCps[k], k);
                std::vector<ShelfItem> shelf;
                for (int p = 0; p < 12; ++p) {
                    // Shifting by department, consumption point and slot gives each shelf a
                    // different window of the 40 products. For c = 1, d = 0, k = 0, p = 0 the
                    // product index is 1, so the id is 9002, and the norm is 10 + 7 % 90 = 17.
                    const int product = (c + d * 7 + k * 3 + p) % kProducts;
                    const int norm = 10 + (c * 7 + p * 13) % 90;
                    // Slot 11 is the order item: its norm level is stored as 0, but its server
                    // quantity is still norm − 11. For c = 1 that norm is 10 + 150 % 90 = 70, so
                    // the quantity is 59. The other slots get the norm less their slot number.
                    shelf.push_back({9001 + product, p == 11, p == 11 ? 0 : norm, norm - p});
                }
                in.Shelf(cpId, shelf);
            }
        }
        // Day ids are custId × 10 + weekday, so customer 100,001 has 1,000,011, 1,000,013 and
        // 1,000,015.
        for (int day : {1, 3, 5}) {
            in.Day(custId * 10 + day, custId, day);
            in.RouteDay(custId * 10 + day, routeId);
        }
    }
    BumpDataRevision(db);
    tx.Commit();
    return {plant, "SYN01"};
}

}  // namespace laundry
