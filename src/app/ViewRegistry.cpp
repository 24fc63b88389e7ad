/*
 * Keeps three maps keyed by screen number: view factories, Actions menus and entry checks. Each
 * setter replaces what the screen had before, and each lookup treats a screen it does not know as
 * the neutral case: no view, no menu, entry allowed.
 */
#include "app/ViewRegistry.h"

#include "app/CScreenView.h"

void ViewRegistry::Register(int screen, ViewFactory factory) {
    m_factories[screen] = std::move(factory);
}

void ViewRegistry::Unregister(int screen) {
    m_factories.erase(screen);
}

bool ViewRegistry::Has(int screen) const {
    return m_factories.count(screen) != 0;
}

CScreenView* ViewRegistry::Create(int screen, CMainFrame* frame, CMervoDoc* doc) const {
    auto it = m_factories.find(screen);
    // An empty std::function counts as no factory, because calling it would throw
    // std::bad_function_call.
    if (it == m_factories.end() || !it->second)
        return nullptr;
    return it->second(frame, doc);
}

void ViewRegistry::SetMenu(int screen, ScreenMenu menu) {
    m_menus[screen] = std::move(menu);
}

const ScreenMenu* ViewRegistry::Menu(int screen) const {
    auto it = m_menus.find(screen);
    // The pointer is into the map. std::map nodes stay in place when other screens are added, and
    // a later SetMenu for this screen replaces the menu it points to.
    return it == m_menus.end() ? nullptr : &it->second;
}

void ViewRegistry::SetEntryCheck(int screen, std::function<bool()> check) {
    m_entryChecks[screen] = std::move(check);
}

bool ViewRegistry::MayEnter(int screen) const {
    auto it = m_entryChecks.find(screen);
    // The check runs again on every call. A missing check or an empty function lets the screen be
    // entered.
    return it == m_entryChecks.end() || !it->second || it->second();
}
