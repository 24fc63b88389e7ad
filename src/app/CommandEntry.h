#pragma once

#include <QString>

#include <cstdint>

// One entry of a screen's Actions menu.
struct CCommandEntry {
    std::uint32_t id = 0;  // command identifier
    QString defaultText;   // built-in text; the menu shows the language text for key "%u" of id
    bool enabled = true;   // survives the rebuild of the menu
    int textKey = 0;       // language key of the text when not the id
    QString key = {};      // the key that runs it, shown beside the text
};
