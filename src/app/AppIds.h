#pragma once

#include "app/DataCheck.h"

#include <cstdint>

// Numbers the frame, the command tables and the screens share.

// Screen numbers: the frame always shows exactly one of these.
namespace Screen {
enum : int {
    Start = 0,
    Settings = 1,
    CustDay = 2,
    DeptCP = 3,
    Prod = 4,
    TaskSelection = 5,
    Allocate = 6,
    Count = 7,
};
}  // namespace Screen

// Command identifiers. The document answers everything from First to Last.
namespace Cmd {
enum : std::uint32_t {
    Back = 32800,
    Start = 32801,
    Settings = 32802,
    Ok = 32803,
    Cancel = 32804,
    Advance = 32805,  // no menu entry: Return, Right and the screens' Next buttons
    Export = 32806,
    Placeholder = 32807,
    Department = 32808,
    Products = 32809,
    NextProduct = 32810,
    Import = 32811,
    Allocated = 32812,
    Up = 32813,
    Down = 32814,
    AllUp = 32815,
    AllDown = 32816,
    NextAllocate = 32818,
    Print = 32819,
    First = 32800,
    Last = 32819,
    // Outside the numbered range: the read-only review of the route's
    // counts (department screen, order task).
    Review = 32820,
    About = 57664,
    Exit = 57665,
};
}  // namespace Cmd

// Control identifiers that the shared screen layout looks for on every screen.
namespace Ctl {
enum : int {
    Title = 1007,       // grey title line
    StatusLine = 1056,  // background strip behind the bottom button row
};
}  // namespace Ctl
