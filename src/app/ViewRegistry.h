#pragma once

#include <functional>
#include <map>

class CMainFrame;
class CMervoDoc;
class CScreenView;

// Makes a screen's view: a new CScreenView whose parent is the frame, or
// null when it cannot be created (the frame then keeps the old view).
using ViewFactory = std::function<CScreenView*(CMainFrame* frame, CMervoDoc* doc)>;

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

private:
    std::map<int, ViewFactory> m_factories;
};
