/*
 * Holds a customer's days as owned pointers in insertion order. Index access is range-checked, and
 * the find and remove methods scan linearly and act on the first match.
 */
#include "store/CCustomer.h"

CDay* CCustomer::GetDay(int index) const {
    if (index < 0 || index >= GetDayCount())
        return nullptr;
    return m_days[static_cast<size_t>(index)].get();
}

CDay* CCustomer::AddDay(std::unique_ptr<CDay> day) {
    m_days.push_back(std::move(day));
    return m_days.back().get();
}

CDay* CCustomer::InsertDay(int index, std::unique_ptr<CDay> day) {
    // An index equal to the size, or any other out-of-range index, appends the day. Otherwise the
    // day goes before the one now at index, so index 0 puts it first.
    if (index < 0 || index >= static_cast<int>(m_days.size()))
        return AddDay(std::move(day));
    return m_days.insert(m_days.begin() + index, std::move(day))->get();
}

CDay* CCustomer::FindDayByNr(int dayNr) const {
    for (const auto& d : m_days) {
        if (d->DayNr == dayNr)
            return d.get();
    }
    return nullptr;
}

CDay* CCustomer::FindDayByID(double dayId) const {
    for (const auto& d : m_days) {
        if (d->DayID == dayId)
            return d.get();
    }
    return nullptr;
}

void CCustomer::RemoveDayByNr(int dayNr) {
    for (auto it = m_days.begin(); it != m_days.end(); ++it) {
        if ((*it)->DayNr == dayNr) {
            // The loop returns right after erase, so the invalidated iterator is never advanced,
            // and only the first day with that number is destroyed.
            m_days.erase(it);
            return;
        }
    }
}
