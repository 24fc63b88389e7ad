#pragma once

#include <QString>

// One delivery route of a day, as Catalog.xml holds it.
struct CRoute {
    QString RouteCode;
    QString RouteDesc;
    double RouteID = 0.0;
    QString ExpDate;   // export date YYYYMMDD; empty until exported
    QString DelFlag;   // "Y": kept after the server dropped it, counts not yet exported
    int ReplType = 0;  // 0 and 1 are the two ways of working; 2 counts as 1 when compared
};
