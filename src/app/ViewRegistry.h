#pragma once

#include "app/CommandEntry.h"

#include <QList>

#include <cstdint>
#include <functional>
#include <map>

class CMainFrame;
class CMervoDoc;
class CScreenView;

// Makes a screen's view: a new CScreenView whose parent is the frame, or
// null when it cannot be created (the frame then keeps the old view).
using ViewFactory = std::function<CScreenView*(CMainFrame* frame, CMervoDoc* doc)>;

// A screen's Actions menu as the screen declares it: its entries in menu
// order, and which of them it offers now (by the settings, the task, the
// count date); every entry when offers is unset. A screen without entries
// has no Actions soft key.
struct ScreenMenu {
    QList<CCommandEntry> entries;
    std::function<bool(const CMervoDoc& doc, std::uint32_t command)> offers;
};

// Screen number -> factory; the frame's way of creating views by screen.
// The frame registers the start and task selection screens itself; the
// program registers the other areas' screens at start-up (main.cpp), e.g.
//   frame.Views().Register(Screen::CustDay,
//       [](CMainFrame* f, CMervoDoc* d) { return new CCustDayView(f, d); });
class ViewRegistry {
public:
    // Adds or replaces the factory of a screen.
    void Register(int screen, ViewFactory factory);
    void Unregister(int screen);
    bool Has(int screen) const;
    // The new view, or null when the screen has no factory or it failed.
    CScreenView* Create(int screen, CMainFrame* frame, CMervoDoc* doc) const;

    // The screen's Actions menu (CMainFrame::DeclareMenu); null when none.
    void SetMenu(int screen, ScreenMenu menu);
    const ScreenMenu* Menu(int screen) const;
    // A check before the screen is entered (the settings password); a
    // screen without one may always be entered.
    void SetEntryCheck(int screen, std::function<bool()> check);
    bool MayEnter(int screen) const;

private:
    std::map<int, ViewFactory> m_factories;
    std::map<int, ScreenMenu> m_menus;
    std::map<int, std::function<bool()>> m_entryChecks;
};
