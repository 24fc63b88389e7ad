// The download answer as the handheld reads it: type attributes stripped,
// the head parsed as a DOM, references resolved by body position, every
// consumption point's products cut from the tail in visiting order.
#include "Download.h"
#include "LaundryTestSupport.h"
#include "Schema.h"

#include <pugixml.hpp>

#include <map>

namespace laundry::test {
namespace {

// The eleven type attributes the device removes wherever they occur.
std::string StripTypes(std::string text) {
    // Each type is removed only as the exact text xsi:type="..." with one space-free value, so a
    // type written with another prefix, value or quoting stays in place, and the tail check in
    // Walk reports it when it lies in the product part.
    static const char* const kTypes[] = {"xsd:string", "xsd:int",  "xsd:long",   "enc:Array",
                                         "ns0:DayW",   "ns0:Cust", "ns0:RouteW", "ns0:Dept",
                                         "xsd:double", "ns0:Prd",  "xsd:short"};
    for (const char* type : kTypes) {
        const std::string attribute = std::string("xsi:type=\"") + type + "\"";
        // The search resumes at the same offset rather than after it, because erasing moves the
        // following text into that place; two attributes written back to back at offset 10 are
        // both removed this way.
        for (size_t at = text.find(attribute); at != std::string::npos;
             at = text.find(attribute, at)) {
            text.erase(at, attribute.size());
        }
    }
    return text;
}

// Each field holds the text of the child element of the same name, or an empty string when that
// child is absent.
struct Prd {
    std::string i, c, d, s, f, o, n, q;
};
// These structs nest in the order Walk follows the references: customer, day, route, department,
// CP, product.
struct Cp {
    std::string id, nr, name;
    std::vector<Prd> prds;
};
struct Dept {
    std::string id, nr, name, occ;
    std::vector<Cp> cps;
};
struct Route {
    std::string id, code, description, replType;
    std::vector<Dept> depts;
};
struct Day {
    std::string id, nr, description;
    std::vector<Route> routes;
};
struct Cust {
    std::string id, nr, name, negStock, occ;
    std::vector<Day> days;
};
// A status of -1 remains when the head fails to parse or has no statusCode. bodyElements counts
// the body's top-level children in the full answer, products included.
struct Walked {
    int status = -1;
    std::string plantName, fileVersion;
    std::vector<Cust> customers;
    size_t bodyElements = 0;
};

// An absent child gives a null node, and its text reads as an empty string, so a missing field
// never stops the walk.
std::string Text(const pugi::xml_node& node, const char* name) {
    return node.child(name).text().get();
}

// Two parses are kept. The head document supplies the nodes that references lead to, and the full
// document gives every element's position. m_nextProduct is a cursor that Products moves through
// the tail. m_body and m_headBody are only appended to, so each Walker should be walked once.
class Walker {
public:
    explicit Walker(const std::string& answer) : m_stripped(StripTypes(answer)) {}

    Walked Walk() {
        Walked out;
        const std::string marker = "<ns0:Prd id=\"";
        // npos when the answer holds no product; substr then keeps the whole answer.
        const size_t productStart = m_stripped.find(marker);
        // The part the device parses as a DOM: what precedes the first
        // product, closed again; the whole answer when there is no product.
        std::string head = m_stripped.substr(0, productStart);
        // Drops the XML declaration, up to and including its "?>".
        head.erase(0, head.find("?>") + 2);
        if (productStart != std::string::npos) {
            // Cutting before the first product leaves Body and Envelope open; closing them lets
            // the head parse as a document of its own.
            head += "</env:Body></env:Envelope>";
        }
        if (!m_head.load_string(head.c_str())) {
            ADD_FAILURE() << "the head of the answer does not parse";
            return out;
        }
        // The whole answer, to check every element's position and the tail.
        if (!m_full.load_string(m_stripped.c_str())) {
            ADD_FAILURE() << "the answer does not parse";
            return out;
        }
        // The device cuts products out by plain text, so after stripping no type attribute may
        // remain anywhere in the tail.
        if (productStart != std::string::npos) {
            const std::string tail = m_stripped.substr(productStart);
            EXPECT_EQ(tail.find("xsi:type"), std::string::npos)
                << "a type attribute is left in the product part";
        }

        // Body children must carry ids ID0, ID1, … in document order, so that an href "#IDn" names
        // position n in m_body.
        for (auto child : m_full.document_element().child("env:Body").children()) {
            const std::string id = child.attribute("id").value();
            EXPECT_EQ(id, "ID" + std::to_string(m_body.size())) << child.name();
            m_body.push_back(child);
        }
        out.bodyElements = m_body.size();
        // firstPrd starts at the body size, which means no product. Any non-product found after a
        // product fails, so products must form one unbroken tail. For example, [Download, Array,
        // Cust, Prd, Prd] gives firstPrd = 3.
        size_t firstPrd = m_body.size();
        for (size_t k = 0; k < m_body.size(); ++k) {
            if (std::string(m_body[k].name()) == "ns0:Prd") {
                firstPrd = std::min(firstPrd, k);
            } else {
                EXPECT_EQ(firstPrd, m_body.size()) << "element " << k << " follows a product";
            }
        }
        // Each CP's run of products must begin exactly at this cursor, which Products advances.
        m_nextProduct = firstPrd;

        for (auto child : m_head.document_element().child("env:Body").children()) {
            m_headBody.push_back(child);
        }
        // The head must hold exactly the elements that come before the first product, so positions
        // below firstPrd mean the same node in both documents.
        EXPECT_EQ(m_headBody.size(), firstPrd);
        const auto body = m_head.document_element().child("env:Body");
        // as_int(-1) keeps -1 when the status element is missing or not a number.
        out.status = body.child("ns0:MervoDownload").child("statusCode").text().as_int(-1);
        out.plantName = Text(body.child("ns0:Download"), "plantName");
        out.fileVersion = Text(body.child("ns0:Download"), "fileVersion");
        // Each level is reached through references: a child such as days holds an href that
        // Resolve turns into the array node, and Items then lists the array's members.
        for (auto cust : Items(body.child("ns0:ArrayOfCust"))) {
            Cust c{Text(cust, "custID"),  Text(cust, "custNr"), Text(cust, "custName"),
                   Text(cust, "negStck"), Text(cust, "occ"),    {}};
            for (auto day : Items(Resolve(cust.child("days")))) {
                Day d{Text(day, "dayID"), Text(day, "dayNr"), Text(day, "dayDesc"), {}};
                for (auto route : Items(Resolve(day.child("routes")))) {
                    Route r{Text(route, "routeID"),
                            Text(route, "routeC"),
                            Text(route, "routeD"),
                            Text(route, "replenishmentType"),
                            {}};
                    for (auto dept : Items(Resolve(route.child("depts")))) {
                        Dept dp{Text(dept, "deptID"),
                                Text(dept, "deptNr"),
                                Text(dept, "deptName"),
                                Text(dept, "occ"),
                                {}};
                        for (auto cp : Items(Resolve(dept.child("cps")))) {
                            Cp p{Text(cp, "cpID"), Text(cp, "cpNr"), Text(cp, "cpName"), {}};
                            p.prds = Products(Resolve(cp.child("prds")));
                            dp.cps.push_back(std::move(p));
                        }
                        r.depts.push_back(std::move(dp));
                    }
                    d.routes.push_back(std::move(r));
                }
                c.days.push_back(std::move(d));
            }
            out.customers.push_back(std::move(c));
        }
        // Once all CPs have been walked, the cursor must stand at the end of the body; any product
        // left over was never referred to.
        EXPECT_EQ(m_nextProduct, m_body.size()) << "products that no CP refers to";
        return out;
    }

private:
    // The href must start with "#ID", and the digits after it are read by atoi; "#ID12" gives 12.
    // The position must lie inside the body.
    int Position(const pugi::xml_node& ref) {
        const std::string href = ref.attribute("href").value();
        EXPECT_EQ(href.rfind("#ID", 0), 0u) << href;
        const int n = std::atoi(href.c_str() + 3);
        EXPECT_LT(static_cast<size_t>(n), m_body.size()) << href;
        return n;
    }

    pugi::xml_node Resolve(const pugi::xml_node& ref) {
        const int n = Position(ref);
        // A position at or past the head's end (a product, or a bad reference) gives a null node.
        // Its children and texts are empty, so the walk goes on without crashing, while the
        // expectations record the failure.
        return n < static_cast<int>(m_headBody.size()) ? m_headBody[n] : pugi::xml_node();
    }

    // An array's items as the device takes them: the first reference gives
    // the start, the number of children the count; check that the other
    // references say the same.
    std::vector<pugi::xml_node> Items(const pugi::xml_node& array) {
        std::vector<pugi::xml_node> items;
        // -1 until the first reference is read; after that each reference must be the previous one
        // plus one.
        int expected = -1;
        for (auto ref : array.children()) {
            const int n = Position(ref);
            if (expected >= 0) {
                EXPECT_EQ(n, expected)
                    << "array " << array.attribute("id").value() << " is not contiguous";
            }
            expected = n + 1;
            // Members that fall beyond the head become null nodes, as in Resolve.
            items.push_back(n < static_cast<int>(m_headBody.size()) ? m_headBody[n]
                                                                    : pugi::xml_node());
        }
        return items;
    }

    // A CP's products: ids from the first reference on, which must be the
    // next products of the tail, cut out by their markers as the device does.
    std::vector<Prd> Products(const pugi::xml_node& array) {
        std::vector<Prd> prds;
        // References must count up from the first one; for example 50, 51, 52 give first = 50 and
        // count = 3.
        int count = 0, first = -1;
        for (auto ref : array.children()) {
            const int n = Position(ref);
            if (first < 0) {
                first = n;
            }
            EXPECT_EQ(n, first + count);
            ++count;
        }
        if (count == 0) {
            // An empty array returns without moving the cursor, so a CP with no products passes
            // wherever it comes in visiting order.
            return prds;
        }
        EXPECT_EQ(static_cast<size_t>(first), m_nextProduct) << "products out of visiting order";
        // The cursor moves past this CP's run, so the next CP's products must follow directly.
        m_nextProduct += static_cast<size_t>(count);
        const std::string startMarker = "<ns0:Prd id=\"ID" + std::to_string(first) + "\"";
        const std::string endMarker = "<ns0:Prd id=\"ID" + std::to_string(first + count - 1) + "\"";
        const size_t start = m_stripped.find(startMarker);
        // The end is the closing tag that follows the start of the last product in the run, so the
        // cut ends at that product.
        const size_t end = m_stripped.find("</ns0:Prd>", m_stripped.find(endMarker, start));
        EXPECT_NE(end, std::string::npos);
        // end + 10 includes "</ns0:Prd>", which is ten characters long. The wrapper declares the
        // ns0 prefix so the fragment parses on its own.
        const std::string file = "<Prds xmlns:ns0=\"urn:Orvik\">" +
                                 m_stripped.substr(start, end + 10 - start) + "</Prds>";
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_string(file.c_str())) << file;
        for (auto p : doc.document_element().children("ns0:Prd")) {
            prds.push_back({Text(p, "i"), Text(p, "c"), Text(p, "d"), Text(p, "s"), Text(p, "f"),
                            Text(p, "o"), Text(p, "n"), Text(p, "q")});
        }
        // Cutting by markers must yield exactly count products; any other number means the tail's
        // text does not match the references.
        EXPECT_EQ(prds.size(), static_cast<size_t>(count));
        return prds;
    }

    // The xml documents must outlive m_body and m_headBody, because pugixml nodes point into the
    // document that owns them.
    std::string m_stripped;
    pugi::xml_document m_head, m_full;
    // Both vectors are indexed by body position: m_body holds nodes from the full answer, and
    // m_headBody holds nodes from the head, up to firstPrd.
    std::vector<pugi::xml_node> m_body, m_headBody;
    size_t m_nextProduct = 0;
};

class DownloadTest : public DemoServer {};

TEST_F(DownloadTest, DemoAnswerFollowsTheLayoutTheDeviceReads) {
    const auto answer = Post("mervoTransferFixedInfo5", DownloadRequest("NSL", "HH01"));
    ASSERT_EQ(answer.status, 200);
    const Walked walked = Walker(answer.body).Walk();
    EXPECT_EQ(walked.status, 0);
    EXPECT_EQ(walked.plantName, "Northside Laundry & Linen");
    EXPECT_EQ(walked.fileVersion, "7.03");

    ASSERT_EQ(walked.customers.size(), 3u);
    const Cust& hospital = walked.customers[0];
    EXPECT_EQ(hospital.nr, "1045");
    EXPECT_EQ(hospital.name, "St. Mary's Hospital");
    EXPECT_EQ(hospital.occ, "Y");
    EXPECT_EQ(hospital.days.size(), 7u);
    EXPECT_EQ(walked.customers[1].nr, "2210");
    EXPECT_EQ(walked.customers[1].negStock, "Y");
    ASSERT_EQ(walked.customers[1].days.size(), 3u);
    EXPECT_EQ(walked.customers[1].days[1].nr, "3");
    EXPECT_EQ(walked.customers[1].days[1].description, "Wednesday");

    // The hotel works the other way and its retired route is not sent.
    const Cust& hotel = walked.customers[2];
    EXPECT_EQ(hotel.nr, "3300");
    ASSERT_EQ(hotel.days.size(), 7u);
    ASSERT_EQ(hotel.days[0].routes.size(), 1u);
    EXPECT_EQ(hotel.days[0].routes[0].code, "H1");
    EXPECT_EQ(hotel.days[0].routes[0].replType, "1");
    // The second product of the first CP on the hotel's last day; its description checks that "&"
    // survives the cut-and-parse of the tail.
    const Prd& towels = hotel.days[6].routes[0].depts[0].cps[0].prds[1];
    EXPECT_EQ(towels.d, "Bath towel & mat set");

    // Every day carries the whole route, each visit with its own products.
    for (const Day& day : hospital.days) {
        ASSERT_EQ(day.routes.size(), 1u);
        const Route& r7 = day.routes[0];
        EXPECT_EQ(r7.code, "R7");
        EXPECT_EQ(r7.replType, "0");
        ASSERT_EQ(r7.depts.size(), 2u);
        EXPECT_EQ(r7.depts[0].name, "Surgery & Theatre");
        EXPECT_EQ(r7.depts[0].occ, "85");
        ASSERT_EQ(r7.depts[0].cps.size(), 2u);
        const Cp& cupboard = r7.depts[0].cps[0];
        EXPECT_EQ(cupboard.id, "40");
        ASSERT_EQ(cupboard.prds.size(), 5u);
        EXPECT_EQ(cupboard.prds[0].i, "101");
        EXPECT_EQ(cupboard.prds[0].n, "40");
        EXPECT_EQ(cupboard.prds[0].q, "38");
        EXPECT_EQ(cupboard.prds[3].o, "Y");
        EXPECT_EQ(r7.depts[1].cps[0].prds.size(), 3u);
    }
}

TEST_F(DownloadTest, SyntheticLaundryFollowsTheSameLayout) {
    {
        auto db = OpenDb();
        // Seeds a generated laundry with 4 customers in the same database the server reads, then
        // downloads it with a PDA of that plant.
        const SeedResult codes = SeedSynthetic(*db, 4);
        EXPECT_EQ(codes.plantCode, "SYN");
    }
    const auto answer = Post("mervoTransferFixedInfo5", DownloadRequest("SYN", "SYN01"));
    const Walked walked = Walker(answer.body).Walk();
    EXPECT_EQ(walked.status, 0);
    ASSERT_EQ(walked.customers.size(), 4u);
    for (const Cust& c : walked.customers) {
        ASSERT_EQ(c.days.size(), 3u);
        EXPECT_EQ(c.days[2].routes[0].depts.size(), 4u);
        EXPECT_EQ(c.days[2].routes[0].depts[3].cps[2].prds.size(), 12u);
        // The returned route codes contain no underscore.
        EXPECT_EQ(c.days[2].routes[0].code.find('_'), std::string::npos);
    }
}

TEST_F(DownloadTest, RefusedDownloadsCarryTheirStatusAndNoCustomer) {
    {
        // A CP without products still gets its (empty) array.
        auto db = OpenDb();
        // Adds a CP with no products to department 3003. The status-0 case expects it as
        // depts[1].cps[1] of the first customer's first day, with an empty array.
        db->Exec(
            "INSERT INTO cps(id, department_id, nr, name, sort) VALUES(49, 3003, 9, 'Empty', 9)");
    }
    const struct {
        const char* plant;
        const char* pda;
        int status;
    } cases[] = {{"NSL", "HH01", 0}, {"XYZ", "HH01", 1}, {"NSL", "HH99", 2}, {"NSL", "SC02", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.plant) + "/" + c.pda);
        const Walked walked =
            Walker(Post("mervoTransferFixedInfo5", DownloadRequest(c.plant, c.pda)).body).Walk();
        EXPECT_EQ(walked.status, c.status);
        // A refused answer must still parse and carry its status, but no customer.
        EXPECT_EQ(walked.customers.empty(), c.status != 0);
        if (c.status == 0) {
            EXPECT_TRUE(walked.customers[0].days[0].routes[0].depts[1].cps[1].prds.empty());
        }
    }
}

TEST_F(DownloadTest, AnswerIsWrittenFromOneSnapshotOfTheLaundry) {
    // The answer is built from the database, not from a copy kept by the
    // server: a new seed shows in the next download.
    {
        auto db = OpenDb();
        // The doubled quote is SQL escaping. The ampersand and angle brackets must come back
        // exactly after the answer is parsed, which shows the server escapes them when building
        // the answer.
        db->Exec("UPDATE customers SET name = 'St. Mary''s & Co <East>' WHERE nr = 1045");
    }
    const Walked walked =
        Walker(Post("mervoTransferFixedInfo5", DownloadRequest("NSL", "HH01")).body).Walk();
    ASSERT_FALSE(walked.customers.empty());
    EXPECT_EQ(walked.customers[0].name, "St. Mary's & Co <East>");
}

TEST_F(DownloadTest, APdaWithCustomersAssignedDownloadsOnlyThose) {
    {
        auto db = OpenDb();
        // HH02 is linked only to customers 2210 and 3300; HH01 has no links and still receives
        // every customer.
        db->Exec(
            "INSERT INTO pdas(plant_code, code, application) VALUES('NSL', 'HH02', 'Mervo');"
            "INSERT INTO pda_customers(plant_code, pda_code, customer_id) "
            "SELECT 'NSL', 'HH02', id FROM customers WHERE nr IN (2210, 3300)");
    }
    const struct {
        const char* pda;
        std::vector<std::string> customers;
    } cases[] = {{"HH02", {"2210", "3300"}}, {"HH01", {"1045", "2210", "3300"}}};
    for (const auto& c : cases) {
        const Walked walked =
            Walker(Post("mervoTransferFixedInfo5", DownloadRequest("NSL", c.pda)).body).Walk();
        std::vector<std::string> numbers;
        for (const Cust& cust : walked.customers) {
            numbers.push_back(cust.nr);
        }
        EXPECT_EQ(numbers, c.customers) << c.pda;
    }
}

}  // namespace
}  // namespace laundry::test
