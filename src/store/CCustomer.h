#pragma once

#include "store/CDay.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// A customer of the catalog with its delivery days, in file order.
class CCustomer {
public:
    double CustNr = 0.0;
    QString CustName;
    double CustID = 0.0;
    // Replenishment types of all the customer's routes: -1 none yet, 3 mixed,
    // otherwise the common type (2 counted as 1).
    double ReplType = -1.0;

    const std::vector<std::unique_ptr<CDay>>& Days() const { return m_days; }
    int GetDayCount() const { return static_cast<int>(m_days.size()); }
    // Day at index (from 0); null when out of range.
    CDay* GetDay(int index) const;
    // Appends the day and takes ownership; answers it.
    CDay* AddDay(std::unique_ptr<CDay> day);
    // Inserts the day before index (appends when index is out of range); answers it.
    CDay* InsertDay(int index, std::unique_ptr<CDay> day);
    // First day with that number; null when none.
    CDay* FindDayByNr(int dayNr) const;
    // First day with that DayID; null when none.
    CDay* FindDayByID(double dayId) const;
    // Removes and deletes the first day with that number.
    void RemoveDayByNr(int dayNr);
    void RemoveAllDays() { m_days.clear(); }

    // Delivery dates offered for the customer (time values), kept by the selection screen.
    const std::vector<std::int64_t>& CandidateDates() const { return m_candidateDates; }
    void AddCandidateDate(std::int64_t time) { m_candidateDates.push_back(time); }
    void ClearCandidateDates() { m_candidateDates.clear(); }

private:
    std::vector<std::unique_ptr<CDay>> m_days;
    std::vector<std::int64_t> m_candidateDates;
};
