/*
 * Gives index access, appending and first-match searches by CPID or CPNr over the CPs a department
 * owns, kept in the order added.
 */
#include "store/CDept.h"

CCP* CDept::GetCP(int index) const {
    if (index < 0 || index >= GetCPCount())
        return nullptr;
    return m_cps[static_cast<size_t>(index)].get();
}

CCP* CDept::AddCP(std::unique_ptr<CCP> cp) {
    m_cps.push_back(std::move(cp));
    // back() is the CP just moved in, so the caller gets a pointer that the department still owns.
    return m_cps.back().get();
}

CCP* CDept::FindCP(double cpId) const {
    for (const auto& cp : m_cps) {
        if (cp->CPID == cpId)
            return cp.get();
    }
    return nullptr;
}

CCP* CDept::FindCPByNr(double cpNr) const {
    for (const auto& cp : m_cps) {
        if (cp->CPNr == cpNr)
            return cp.get();
    }
    return nullptr;
}

// Stops at the first started CP. The flag is passed unchanged to each CP's own test.
bool CDept::AnyCPStarted(bool treatMovedAsEntered) const {
    for (const auto& cp : m_cps) {
        if (cp->IsStarted(treatMovedAsEntered))
            return true;
    }
    return false;
}
