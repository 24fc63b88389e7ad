#pragma once

#include <QString>

class CCatalog;

// What a fresh catalog takes over from the catalog the device worked with:
// every route found in both (same CustID, DayID, RouteID) keeps its export
// date, and a route the fresh one lacks but whose customer data file is
// still in dataFolder (counts not exported) is added with DelFlag "Y", in a
// new day (placed by DayNr) or a new customer where needed. Answers whether
// anything was taken over.
bool KeepLocalRoutes(const CCatalog& working, CCatalog& fresh, const QString& dataFolder);
