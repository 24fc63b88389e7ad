#pragma once

#include <QString>

// One product of a consumption point; fields named as the elements of the
// CP product file.
struct CProduct {
    double i = 0.0;                // product identifier
    QString c;                     // code
    QString d;                     // description
    QString s;                     // size
    QString f;                     // finishing method
    QString o;                     // "Y" order item (quantity is ordered), "N" count item
    double n = 0.0;                // norm (PAR) level
    QString q;                     // quantity entered, as text; empty: not yet entered
    QString x;                     // "Y" fixed-order quantity chosen, "N" standard variation
    double dq = 0.0;               // quantity supplied by the server
    double aq = -1.0;              // allocated quantity; -1 when none entered
    int cs = 0;                    // position in the CP when loaded, from 1
    bool SequenceChanged = false;  // the user moved the product
};
