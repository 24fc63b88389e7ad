#pragma once

#include "Db.h"
#include "Received.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace laundry {

// An office page: the style sheet, the navigation, then body.
std::string OfficePage(const std::string& title, const std::string& body);

// text as a value in a URL's query (percent-encoded).
std::string QueryValue(const std::string& text);

// The office's view of the uploads: newest first, a page at a time, so a
// request costs the same whatever the history holds.
struct UploadFilter {
    std::string day;            // count date YYYY-MM-DD; empty: any
    std::int64_t customer = 0;  // customer number; 0: any
    std::string route;          // route code; empty: any
    std::int64_t before = 0;    // only uploads with a smaller id (older pages); 0: newest
};
inline constexpr std::size_t kUploadsPerPage = 50;

// The form's fields as the query string gives them; problems in *error.
UploadFilter ParseUploadFilter(const std::map<std::string, std::string>& args, std::string* error);

struct UploadPage {
    std::vector<ReceivedUpload> uploads;
    std::int64_t older = 0;  // the before= of the next older page; 0: none
};
UploadPage LoadUploadPage(Db& db, const UploadFilter& filter);

// The uploads page at /: the filter form, the page's uploads with times in
// the server's local time, a link to the older ones.
std::string RenderPage(const UploadPage& page, const UploadFilter& filter);

// What to pack for one delivery day and route: per customer and department
// the products with the quantity ordered, from the latest upload of each
// customer's count for that day that was not rejected.
struct PickLine {
    std::string code, description, size;
    std::int64_t quantity = 0;
};
struct PickDepartment {
    std::int64_t nr = 0;
    std::string name;
    std::vector<PickLine> lines;
};
struct PickCustomer {
    std::int64_t nr = 0, upload = 0;
    std::string name;
    bool toBeConfirmed = false;
    std::vector<PickDepartment> departments;
};
struct PickList {
    std::string day, route;
    std::vector<PickCustomer> customers;
    std::vector<PickLine> totals;  // per product code and size, in code order
};
PickList LoadPickList(Db& db, const std::string& day, const std::string& route);
std::string RenderPickList(const PickList& list);

}  // namespace laundry
