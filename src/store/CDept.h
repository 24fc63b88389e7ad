#pragma once

#include "store/CCP.h"

#include <QString>

#include <memory>
#include <vector>

// A department of the customer with its consumption points, in file order.
class CDept {
public:
    double DeptNr = 0.0;
    double DeptID = 0.0;
    QString DeptName;
    int Occ = 0;  // occupancy percentage

    const std::vector<std::unique_ptr<CCP>>& CPs() const { return m_cps; }
    int GetCPCount() const { return static_cast<int>(m_cps.size()); }
    // CP at index (from 0); null when out of range.
    CCP* GetCP(int index) const;
    // Appends the CP and takes ownership; answers it.
    CCP* AddCP(std::unique_ptr<CCP> cp);
    void RemoveAllCPs() { m_cps.clear(); }

    // By CPID; null when none.
    CCP* FindCP(double cpId) const;
    // By CPNr; null when none.
    CCP* FindCPByNr(double cpNr) const;
    bool AnyCPStarted(bool treatMovedAsEntered = false) const;

private:
    std::vector<std::unique_ptr<CCP>> m_cps;
};
