#pragma once

#include "store/CRoute.h"

#include <QString>

#include <memory>
#include <vector>

// A delivery day of a customer with its routes, in file order.
class CDay {
public:
    int DayNr = 0;  // Monday 1 .. Sunday 7
    QString DayDesc;
    double DayID = 0.0;

    const std::vector<std::unique_ptr<CRoute>>& Routes() const { return m_routes; }
    int GetRouteCount() const { return static_cast<int>(m_routes.size()); }
    // Route at index (from 0); null when out of range.
    CRoute* GetRoute(int index) const;

    void AddRoute(const QString& routeCode, const QString& routeDesc, double routeId,
                  const QString& expDate, const QString& delFlag, int replType);
    // First route with that code; null when none.
    CRoute* FindRouteByCode(const QString& routeCode) const;
    CRoute* FindRouteByID(double routeId) const;
    // Removes and deletes the first route with that code.
    void RemoveRouteByCode(const QString& routeCode);
    void RemoveAllRoutes() { m_routes.clear(); }
    // RouteCode / ExpDate of the first route with that description; empty when none.
    QString GetRouteCodeByDesc(const QString& routeDesc) const;
    QString GetExpDateByDesc(const QString& routeDesc) const;
    // Some route has a ReplType other than 0 / some route has ReplType 0.
    bool HasRouteWithReplType() const;
    bool HasRouteWithoutReplType() const;

private:
    std::vector<std::unique_ptr<CRoute>> m_routes;
};
