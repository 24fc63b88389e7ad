/*
 * Looks up and edits a day's routes, which the day owns in the order they were added. Every search
 * walks the list from the front and stops at the first match. With duplicate codes, IDs or
 * descriptions, only the first route is found, answered or removed.
 */
#include "store/CDay.h"

CRoute* CDay::GetRoute(int index) const {
    // Both bounds are checked; for example, with three routes, index 3 or -1 gives null.
    if (index < 0 || index >= GetRouteCount())
        return nullptr;
    return m_routes[static_cast<size_t>(index)].get();
}

void CDay::AddRoute(const QString& routeCode, const QString& routeDesc, double routeId,
                    const QString& expDate, const QString& delFlag, int replType) {
    // The route is built here from the separate values. The day owns it and frees it on
    // RemoveRouteByCode or RemoveAllRoutes.
    auto route = std::make_unique<CRoute>();
    route->RouteCode = routeCode;
    route->RouteDesc = routeDesc;
    route->RouteID = routeId;
    route->ExpDate = expDate;
    route->DelFlag = delFlag;
    route->ReplType = replType;
    m_routes.push_back(std::move(route));
}

CRoute* CDay::FindRouteByCode(const QString& routeCode) const {
    for (const auto& r : m_routes) {
        if (r->RouteCode == routeCode)
            return r.get();
    }
    return nullptr;
}

CRoute* CDay::FindRouteByID(double routeId) const {
    for (const auto& r : m_routes) {
        // IDs are doubles compared with ==, so a route matches only when its stored value is
        // exactly equal.
        if (r->RouteID == routeId)
            return r.get();
    }
    return nullptr;
}

void CDay::RemoveRouteByCode(const QString& routeCode) {
    for (auto it = m_routes.begin(); it != m_routes.end(); ++it) {
        if ((*it)->RouteCode == routeCode) {
            // Returns right after erase because the iterator is invalid afterwards; only the first
            // route with the code goes.
            m_routes.erase(it);
            return;
        }
    }
}

QString CDay::GetRouteCodeByDesc(const QString& routeDesc) const {
    for (const auto& r : m_routes) {
        if (r->RouteDesc == routeDesc)
            return r->RouteCode;
    }
    return {};
}

QString CDay::GetExpDateByDesc(const QString& routeDesc) const {
    for (const auto& r : m_routes) {
        if (r->RouteDesc == routeDesc)
            return r->ExpDate;
    }
    return {};
}

bool CDay::HasRouteWithReplType() const {
    for (const auto& r : m_routes) {
        // Any nonzero ReplType counts here, so 1 and 2 both make this true.
        if (r->ReplType != 0)
            return true;
    }
    return false;
}

bool CDay::HasRouteWithoutReplType() const {
    for (const auto& r : m_routes) {
        if (r->ReplType == 0)
            return true;
    }
    return false;
}
