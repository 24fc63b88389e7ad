/*
 * Carries the device's route state from the catalog it worked with into a fresh one. Each working
 * route is matched in the fresh catalog by CustID, then DayID, then RouteID. A match takes over
 * the export date. A route without a match is copied in with DelFlag "Y", but only while its
 * customer data file still exists in dataFolder. Missing days and customers are created for such
 * routes. The map of fresh customers is kept up to date, so later routes reuse what was added.
 */
#include "store/CatalogMerge.h"

#include "platform/DeviceFs.h"
#include "platform/Platform.h"
#include "store/CCatalog.h"
#include "store/DataFiles.h"

#include <unordered_map>

bool KeepLocalRoutes(const CCatalog& working, CCatalog& fresh, const QString& dataFolder) {
    bool changed = false;
    // Customers of the second catalog by CustID (the first of each, as
    // FindCustomer answers): thousands of customers are looked up once each.
    std::unordered_map<double, CCustomer*> byId;
    byId.reserve(static_cast<size_t>(fresh.GetCount()));
    for (const auto& c : fresh.Customers()) byId.emplace(c->CustID, c.get());
    for (const auto& cust : working.Customers()) {
        const auto found = byId.find(cust->CustID);
        CCustomer* cust2 = found == byId.end() ? nullptr : found->second;
        for (const auto& day : cust->Days()) {
            for (const auto& route : day->Routes()) {
                // day2 is looked up again for each route, so a day created for an earlier route of
                // this day is found for the next one instead of being added twice.
                CDay* day2 = cust2 ? cust2->FindDayByID(day->DayID) : nullptr;
                if (CRoute* kept = day2 ? day2->FindRouteByID(route->RouteID) : nullptr) {
                    kept->ExpDate = route->ExpDate;
                    // Set on every match, even when the dates are already equal.
                    changed = true;
                    continue;
                }
                const QString name =
                    CustomerDataFileName(day->DayNr, cust->CustNr, route->RouteCode);
                // When the name is refused or the file is gone, the route is left out of the fresh
                // catalog.
                if (name.isEmpty() || !Platform::Fs().exists(dataFolder + name))
                    continue;
                changed = true;
                if (!day2) {
                    auto newDay = std::make_unique<CDay>();
                    newDay->DayDesc = day->DayDesc;
                    newDay->DayID = day->DayID;
                    newDay->DayNr = day->DayNr;
                    if (!cust2) {
                        auto newCust = std::make_unique<CCustomer>();
                        newCust->CustID = cust->CustID;
                        newCust->CustName = cust->CustName;
                        newCust->CustNr = cust->CustNr;
                        cust2 = fresh.AddCustomer(std::move(newCust));
                        // Registered so that further routes of this customer reach the new
                        // customer instead of creating a second one.
                        byId.emplace(cust2->CustID, cust2);
                        day2 = cust2->AddDay(std::move(newDay));
                    } else {
                        // Places the day after every day with the same or lower DayNr. For
                        // example, with DayNrs 1, 3, 5, a new day 3 goes to position 2, after the
                        // existing 3.
                        int at = 0;
                        while (at < cust2->GetDayCount() &&
                               cust2->GetDay(at)->DayNr <= day->DayNr)
                            ++at;
                        day2 = cust2->InsertDay(at, std::move(newDay));
                    }
                }
                // Export date and ReplType come over unchanged; DelFlag "Y" marks the route as
                // kept only on the device.
                day2->AddRoute(route->RouteCode, route->RouteDesc, route->RouteID,
                               route->ExpDate, QStringLiteral("Y"), route->ReplType);
            }
        }
    }
    return changed;
}
