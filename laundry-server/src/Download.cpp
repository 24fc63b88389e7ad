/*
 * Builds the SOAP answer a handheld downloads: one plant's master data from customers through
 * days, routes, departments and consumption points down to products. The tree is written as a flat
 * run of multi-reference body elements, each with the id IDn for its position n. LoadPlantTree
 * reads the tree into memory without products, keeping only each point's product count. Block
 * counts a subtree's elements, so Writer can compute every href before the element it names is
 * written. Products come last, streamed from one reused statement in the order their arrays were
 * written. FileSink buffers the output to a file, and AccessStatus checks plant and PDA codes
 * against the master data.
 */
#include "Download.h"

#include "Schema.h"
#include "SoapText.h"
#include "Text.h"

#include <iostream>
#include <memory>
#include <vector>

namespace laundry {

void FileSink::Write(std::string_view text) {
    // Output collects in memory until it reaches 65536 bytes and then goes to the file in one
    // chunk. A failed write is kept in m_ok for the caller's Flush.
    m_buffer.append(text);
    if (m_buffer.size() >= (1u << 16)) {
        Flush();
    }
}

bool FileSink::Flush() {
    if (!m_buffer.empty()) {
        if (std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size()) {
            // A short write clears m_ok for good, so every later Flush still reports failure even
            // if those writes succeed.
            m_ok = false;
        }
        m_written += m_buffer.size();
        m_buffer.clear();
    }
    // Success also needs fflush to succeed, so data still held in stdio counts as unwritten.
    return m_ok && std::fflush(m_file) == 0;
}

// The checks run in order and stop at the first miss: an unknown plant gives 1 whatever the PDA
// code is.
int AccessStatus(Db& db, std::string_view plant, std::string_view pda) {
    Stmt plantQuery(db, "SELECT 1 FROM plants WHERE code = ?");
    if (!plantQuery.Bind(1, plant).Step()) {
        return 1;
    }
    Stmt pdaQuery(db, "SELECT application FROM pdas WHERE plant_code = ? AND code = ?");
    if (!pdaQuery.Bind(1, plant).Bind(2, pda).Step()) {
        return 2;
    }
    return pdaQuery.Text(0) == kAppName ? 0 : 3;
}

namespace {

// The master data of one plant as the device will visit it. A route that is
// delivered on several days is visited once per day; each visit gets its own
// elements, because the device reads the products front to back only once.
struct CpNode {
    // products is only the number of cp_products rows for this point; the rows themselves are read
    // while writing.
    std::int64_t id, nr;
    std::string name;
    std::int64_t products;
};
struct DeptNode {
    std::int64_t id, nr, occ;
    std::string name;
    std::vector<CpNode> cps;
};
struct RouteNode {
    std::int64_t id;
    std::string code, description;
    std::int64_t replType;
    std::vector<DeptNode> depts;
};
struct DayNode {
    std::int64_t id, nr;
    std::string description;
    // The pointers point into PlantTree::routes. Within one customer, every day that lists a route
    // shares the same node.
    std::vector<const RouteNode*> routes;
};
struct CustNode {
    std::int64_t id, nr;
    std::string name, occ, negStock;
    std::vector<DayNode> days;
};

struct PlantTree {
    std::vector<CustNode> customers;
    // unique_ptr keeps each node's address fixed while the vector grows, so the DayNode pointers
    // stay valid.
    std::vector<std::unique_ptr<RouteNode>> routes;  // owned here, shared by days
};

std::unique_ptr<RouteNode> LoadRoute(Db& db, std::int64_t id, std::string code,
                                     std::string description, std::int64_t replType) {
    auto route = std::make_unique<RouteNode>(
        RouteNode{id, std::move(code), std::move(description), replType, {}});
    Stmt depts(db,
               "SELECT id, nr, occ, name FROM departments WHERE route_id = ? ORDER BY sort, nr");
    Stmt cps(db,
             "SELECT c.id, c.nr, c.name, (SELECT count(*) FROM cp_products p WHERE p.cp_id = c.id) "
             "FROM cps c WHERE c.department_id = ? ORDER BY c.sort, c.nr");
    // One cps statement serves every department: it is bound per department and Reset before the
    // next Bind.
    depts.Bind(1, id);
    while (depts.Step()) {
        DeptNode dept{depts.Int(0), depts.Int(1), depts.Int(2), depts.Text(3), {}};
        cps.Bind(1, dept.id);
        while (cps.Step()) {
            dept.cps.push_back({cps.Int(0), cps.Int(1), cps.Text(2), cps.Int(3)});
        }
        cps.Reset();
        route->depts.push_back(std::move(dept));
    }
    return route;
}

PlantTree LoadPlantTree(Db& db, std::string_view plant, std::string_view pda) {
    PlantTree tree;
    std::vector<std::pair<std::int64_t, const RouteNode*>> loaded;
    // Looks up a route already loaded for the current customer by a linear search, returning null
    // when absent.
    auto routeById = [&](std::int64_t id) -> const RouteNode* {
        for (const auto& [rid, node] : loaded) {
            if (rid == id) {
                return node;
            }
        }
        return nullptr;
    };

    // A PDA with customers assigned downloads those; one without, all.
    Stmt customers(db,
                   "SELECT id, nr, name, occ_yn, neg_stock_yn FROM customers WHERE plant_code = ?1 "
                   "AND (id IN (SELECT customer_id FROM pda_customers "
                   "            WHERE plant_code = ?1 AND pda_code = ?2) "
                   "     OR NOT EXISTS (SELECT 1 FROM pda_customers "
                   "                    WHERE plant_code = ?1 AND pda_code = ?2)) "
                   "ORDER BY nr, id");
    Stmt days(db,
              "SELECT id, day_nr, description FROM days WHERE customer_id = ? ORDER BY day_nr, id");
    Stmt routes(db,
                "SELECT r.id, r.code, r.description, r.repl_type FROM route_days rd "
                "JOIN routes r ON r.id = rd.route_id "
                "WHERE rd.day_id = ? AND r.del_flag <> 'Y' ORDER BY r.code, r.id");
    customers.Bind(1, plant).Bind(2, pda);
    while (customers.Step()) {
        CustNode cust{customers.Int(0),  customers.Int(1),  customers.Text(2),
                      customers.Text(3), customers.Text(4), {}};
        // Routes are shared only inside one customer; a route reached from two customers is loaded
        // twice, as separate nodes.
        loaded.clear();  // route ids belong to one customer
        days.Bind(1, cust.id);
        while (days.Step()) {
            DayNode day{days.Int(0), days.Int(1), days.Text(2), {}};
            routes.Bind(1, day.id);
            while (routes.Step()) {
                const std::int64_t routeId = routes.Int(0);
                std::string code = routes.Text(1);
                // Such a route is left out with a message on stderr. A day left with no routes is
                // dropped, and so is a customer left with no days.
                if (!IsSafeFileNameText(code)) {
                    std::cerr << "laundry-server: route " << routeId << " of customer " << cust.nr
                              << " left out of the download: its code '" << code
                              << "' cannot be part of a device file name\n";
                    continue;
                }
                const RouteNode* node = routeById(routeId);
                if (!node) {
                    tree.routes.push_back(
                        LoadRoute(db, routeId, std::move(code), routes.Text(2), routes.Int(3)));
                    node = tree.routes.back().get();
                    loaded.emplace_back(routeId, node);
                }
                day.routes.push_back(node);
            }
            routes.Reset();
            if (!day.routes.empty()) {
                cust.days.push_back(std::move(day));
            }
        }
        days.Reset();
        if (!cust.days.empty()) {
            tree.customers.push_back(std::move(cust));
        }
    }
    return tree;
}

// Body elements that a subtree adds below its own item element: its child
// array, that array's items and their subtrees. Products are not counted;
// they all come after everything else.
std::int64_t Block(const CpNode&) {
    return 1;
}
std::int64_t Block(const DeptNode& d) {
    // A department with two points gives 1 ArrayOfCP + 2 CP items + 2 × 1 ArrayOfPrd = 5.
    std::int64_t n = 1 + static_cast<std::int64_t>(d.cps.size());
    for (const auto& cp : d.cps) {
        n += Block(cp);
    }
    return n;
}
std::int64_t Block(const RouteNode& r) {
    std::int64_t n = 1 + static_cast<std::int64_t>(r.depts.size());
    for (const auto& d : r.depts) {
        n += Block(d);
    }
    return n;
}
std::int64_t Block(const DayNode& d) {
    std::int64_t n = 1 + static_cast<std::int64_t>(d.routes.size());
    for (const auto* r : d.routes) {
        n += Block(*r);
    }
    return n;
}
std::int64_t Block(const CustNode& c) {
    std::int64_t n = 1 + static_cast<std::int64_t>(c.days.size());
    for (const auto& d : c.days) {
        n += Block(d);
    }
    return n;
}

class Writer {
public:
    Writer(Db& db, Sink& out)
        : m_out(out),
          m_products(db,
                     "SELECT p.id, p.code, p.description, p.size, p.finishing, s.order_item, "
                     "s.norm_level, s.server_qty FROM cp_products s "
                     "JOIN products p ON p.id = s.product_id WHERE s.cp_id = ? ORDER BY s.seq") {}

    std::int64_t Write(const PlantTree& tree, std::string_view plantCode, int status, Db& db) {
        m_out.Write(SoapEnvelopeStart());
        m_out.Write("<env:Body>\n");
        const auto customers = static_cast<std::int64_t>(tree.customers.size());
        // 3 counts MervoDownload, Download and ArrayOfCust, then one per customer item and each
        // customer's block. One customer → day → route → department → point with 3 products gives
        // Block 9 and total 13, so products take ID13..ID15 and Write returns 16.
        std::int64_t total = 3 + customers;
        for (const auto& c : tree.customers) {
            total += Block(c);
        }
        m_nextProduct = total;

        Open("ns0:MervoDownload", "ns0:MervoDownload");
        Field("statusCode", "xsd:int", std::to_string(status));
        // Positions 1 and 2 are the Download and ArrayOfCust written next; the whole layout relies
        // on this write order.
        Ref("download", 1);
        Ref("customers", 2);
        Close("ns0:MervoDownload");

        WritePlant(db, plantCode);

        OpenArray("ns0:ArrayOfCust", "ns0:Cust", customers);
        ArrayItems(tree.customers);
        Close("ns0:ArrayOfCust");
        Items(tree.customers);
        ArrayBlocks(tree.customers);

        for (const auto& cp : m_cpOrder) {
            WriteProducts(*cp);
        }
        m_out.Write("</env:Body>\n</env:Envelope>\n");
        return m_nextProduct;
    }

private:
    // Starts the next body element; its id is its position.
    void Open(std::string_view name, std::string_view type) {
        m_out.Write("<");
        m_out.Write(name);
        // Every opened element takes the next position; Close, Field and Ref take none.
        m_out.Write(" id=\"ID" + std::to_string(m_position++) + "\" xsi:type=\"");
        m_out.Write(type);
        m_out.Write("\">");
    }
    void OpenArray(std::string_view name, std::string_view itemType, std::int64_t count) {
        m_out.Write("<");
        m_out.Write(name);
        m_out.Write(" id=\"ID" + std::to_string(m_position++) +
                    "\" xsi:type=\"enc:Array\" enc:arrayType=\"");
        m_out.Write(itemType);
        m_out.Write("[" + std::to_string(count) + "]\">");
    }
    void Close(std::string_view name) {
        m_out.Write("</");
        m_out.Write(name);
        m_out.Write(">\n");
    }
    void Field(std::string_view name, std::string_view type, std::string_view value) {
        m_out.Write("<");
        m_out.Write(name);
        m_out.Write(" xsi:type=\"");
        m_out.Write(type);
        m_out.Write("\">");
        m_out.Write(value);
        m_out.Write("</");
        m_out.Write(name);
        m_out.Write(">");
    }
    void Text(std::string_view name, std::string_view value) {
        // Only Text escapes; Field writes its value as given, which Number fills with digits only.
        Field(name, "xsd:string", EscapeXml(value));
    }
    void Number(std::string_view name, std::string_view type, std::int64_t value) {
        Field(name, type, std::to_string(value));
    }
    void Ref(std::string_view name, std::int64_t position) {
        m_out.Write("<");
        m_out.Write(name);
        m_out.Write(" href=\"#ID" + std::to_string(position) + "\"/>");
    }

    void WritePlant(Db& db, std::string_view plantCode) {
        Stmt plant(db,
                   "SELECT file_version, number, name, address, city, state, zip FROM plants "
                   "WHERE code = ?");
        // When the plant is not found, all seven fields are written empty; kFields[k] names result
        // column k.
        const bool found = plant.Bind(1, plantCode).Step();
        Open("ns0:Download", "ns0:Download");
        static const char* const kFields[] = {"fileVersion",  "plantNumber", "plantName",
                                              "plantAddress", "plantCity",   "plantState",
                                              "plantZip"};
        for (int k = 0; k < 7; ++k) {
            Text(kFields[k], found ? plant.Text(k) : std::string());
        }
        Close("ns0:Download");
    }

    // An array's items: one reference per item, to the consecutive
    // positions right after the array element.
    template <class Items>
    void ArrayItems(const Items& items) {
        // m_position is already past the array element, so the items about to be written take
        // first, first+1 and onward.
        std::int64_t first = m_position;
        for (size_t k = 0; k < items.size(); ++k) {
            Ref("item", first + static_cast<std::int64_t>(k));
        }
    }

    // The item elements themselves, each pointing at its child array; the
    // child arrays follow the items in item order.
    void Items(const std::vector<CustNode>& list) {
        // The first child array comes right after all the items, and each later one after the
        // previous item's whole block. With items of blocks 9 and 4 starting at 3, the refs are 5
        // and 14.
        std::int64_t child = m_position + static_cast<std::int64_t>(list.size());
        for (const auto& c : list) {
            Open("ns0:Cust", "ns0:Cust");
            Number("custID", "xsd:double", c.id);
            Text("custName", c.name);
            Number("custNr", "xsd:long", c.nr);
            Text("negStck", c.negStock);
            Text("occ", c.occ);
            Ref("days", child);
            Close("ns0:Cust");
            child += Block(c);
        }
    }
    void Items(const std::vector<DayNode>& list) {
        std::int64_t child = m_position + static_cast<std::int64_t>(list.size());
        for (const auto& d : list) {
            Open("ns0:DayW", "ns0:DayW");
            Number("dayID", "xsd:double", d.id);
            Number("dayNr", "xsd:short", d.nr);
            Text("dayDesc", d.description);
            Ref("routes", child);
            Close("ns0:DayW");
            child += Block(d);
        }
    }
    void Items(const std::vector<const RouteNode*>& list) {
        std::int64_t child = m_position + static_cast<std::int64_t>(list.size());
        for (const auto* r : list) {
            Open("ns0:RouteW", "ns0:RouteW");
            Number("routeID", "xsd:double", r->id);
            Text("routeC", r->code);
            Text("routeD", r->description);
            Number("replenishmentType", "xsd:int", r->replType);
            Ref("depts", child);
            Close("ns0:RouteW");
            child += Block(*r);
        }
    }
    void Items(const std::vector<DeptNode>& list) {
        std::int64_t child = m_position + static_cast<std::int64_t>(list.size());
        for (const auto& d : list) {
            Open("ns0:Dept", "ns0:Dept");
            Number("deptID", "xsd:double", d.id);
            Number("deptNr", "xsd:long", d.nr);
            Text("deptName", d.name);
            Number("occ", "xsd:int", d.occ);
            Ref("cps", child);
            Close("ns0:Dept");
            child += Block(d);
        }
    }
    void Items(const std::vector<CpNode>& list) {
        std::int64_t child = m_position + static_cast<std::int64_t>(list.size());
        for (const auto& cp : list) {
            Open("ns0:CP", "ns0:CP");
            Number("cpID", "xsd:double", cp.id);
            Number("cpNr", "xsd:long", cp.nr);
            Text("cpName", cp.name);
            Ref("prds", child);
            Close("ns0:CP");
            child += Block(cp);
        }
    }

    // The child array of every item, in item order, each followed at once by
    // its own items and their subtrees.
    void ArrayBlocks(const std::vector<CustNode>& list) {
        // Writes each item's array, that array's items, then their subtrees; this order is exactly
        // what Block counts, which keeps the Items refs correct.
        for (const auto& c : list) {
            OpenArray("ns0:ArrayOfDayW", "ns0:DayW", static_cast<std::int64_t>(c.days.size()));
            ArrayItems(c.days);
            Close("ns0:ArrayOfDayW");
            Items(c.days);
            ArrayBlocks(c.days);
        }
    }
    void ArrayBlocks(const std::vector<DayNode>& list) {
        for (const auto& d : list) {
            OpenArray("ns0:ArrayOfRouteW", "ns0:RouteW",
                      static_cast<std::int64_t>(d.routes.size()));
            ArrayItems(d.routes);
            Close("ns0:ArrayOfRouteW");
            Items(d.routes);
            ArrayBlocks(d.routes);
        }
    }
    void ArrayBlocks(const std::vector<const RouteNode*>& list) {
        for (const auto* r : list) {
            OpenArray("ns0:ArrayOfDept", "ns0:Dept", static_cast<std::int64_t>(r->depts.size()));
            ArrayItems(r->depts);
            Close("ns0:ArrayOfDept");
            Items(r->depts);
            ArrayBlocks(r->depts);
        }
    }
    void ArrayBlocks(const std::vector<DeptNode>& list) {
        for (const auto& d : list) {
            OpenArray("ns0:ArrayOfCP", "ns0:CP", static_cast<std::int64_t>(d.cps.size()));
            ArrayItems(d.cps);
            Close("ns0:ArrayOfCP");
            Items(d.cps);
            ArrayBlocks(d.cps);
        }
    }
    void ArrayBlocks(const std::vector<CpNode>& list) {
        for (const auto& cp : list) {
            OpenArray("ns0:ArrayOfPrd", "ns0:Prd", cp.products);
            for (std::int64_t k = 0; k < cp.products; ++k) {
                // Product positions come from m_nextProduct, which starts at the total of
                // non-product elements and grows with each point's count.
                Ref("item", m_nextProduct + k);
            }
            m_nextProduct += cp.products;
            Close("ns0:ArrayOfPrd");
            // m_cpOrder keeps the order in which product refs were handed out. WriteProducts
            // follows it so each product lands on its position; the pointers stay valid as long as
            // the tree passed to Write.
            m_cpOrder.push_back(&cp);
        }
    }

    void WriteProducts(const CpNode& cp) {
        m_products.Bind(1, cp.id);
        // Product rows are written in s.seq order and must match the count taken in LoadPlantTree,
        // or the positions after them shift.
        while (m_products.Step()) {
            Open("ns0:Prd", "ns0:Prd");
            Number("i", "xsd:double", m_products.Int(0));
            Text("c", m_products.Text(1));
            Text("d", m_products.Text(2));
            Text("s", m_products.Text(3));
            Text("f", m_products.Text(4));
            Text("o", m_products.Text(5));
            Number("n", "xsd:double", m_products.Int(6));
            Number("q", "xsd:double", m_products.Int(7));
            Close("ns0:Prd");
        }
        m_products.Reset();
    }

    Sink& m_out;
    Stmt m_products;
    std::int64_t m_position = 0;
    std::int64_t m_nextProduct = 0;
    std::vector<const CpNode*> m_cpOrder;
};

}  // namespace

std::int64_t WriteDownloadAnswer(Db& db, std::string_view plant, std::string_view pda, int status,
                                 Sink& out) {
    // One read transaction: the product counts in the arrays and the
    // products written at the end come from the same snapshot, even while
    // the laundry is being seeded again.
    db.BeginSnapshot();
    PlantTree tree;
    // A status other than 0 leaves the tree empty, so the answer holds the plant fields and an
    // empty ArrayOfCust, three body elements in all.
    if (status == 0) {
        tree = LoadPlantTree(db, plant, pda);
    }
    Writer writer(db, out);
    const std::int64_t elements = writer.Write(tree, plant, status, db);
    db.Exec("COMMIT");
    return elements;
}

}  // namespace laundry
