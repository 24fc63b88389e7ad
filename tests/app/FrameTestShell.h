/*
 * Provides the fixture that frame tests derive from: a document and a main frame on a fresh test
 * device, with the four counting screens built as ScriptedView objects that all share one
 * ScreenScript. Tests set the script's answers before driving the frame, then read back the
 * (screen, hook) pairs and the count of all-done checks that the views recorded. SetUp registers
 * the start screens, then the view factories, then the menus copied from the real screen classes.
 * TearDown flushes deferred deletions. WriteData puts a minimal Config.xml and Catalog.xml on the
 * device, and ActionIds reads back the Actions popup.
 */
#pragma once

#include "allocation/CProdAllocateView.h"
#include "app/AppIds.h"
#include "app/CMainFrame.h"
#include "app/CMervoDoc.h"
#include "app/CScreenView.h"
#include "app/StartScreens.h"
#include "config/CSettingView.h"
#include "counting/CCustDayView.h"
#include "counting/CDeptCPView.h"
#include "counting/CProdView.h"
#include "support/TestDevice.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>

#include <cstdint>
#include <vector>

// What the stand-in screens answer and what the frame asked of them.
struct ScreenScript {
    // CanLeave returns this for both the export and the non-export case; the two cases differ only
    // in the hook logged to calls.
    bool canLeave = true;
    bool nextStays = false;
    bool accept = true;
    bool prepared = true;  // PrepareSwitch's answer
    // HandleCommand logs the raw command id here as well, so the second value of an entry is
    // either a Hook or a command id.
    std::vector<std::pair<int, std::uint32_t>> calls;  // (screen, hook id)
    // Only counted, never logged to calls; AllDoneCheck always answers false.
    int allDoneChecks = 0;
};

// A minimal screen of the counting workflow: answers from the script.
class ScriptedView : public CScreenView {
public:
    enum Hook : std::uint32_t {
        HookCanLeave = 1,
        HookCanLeaveExport,
        HookNext,
        HookAccept,
        HookTypedId,
        HookStep,
        HookColumns,
        HookPrepare
    };
    ScriptedView(CMainFrame* frame, CMervoDoc* doc, int screen, ScreenScript* script)
        : CScreenView(frame, doc, screen), m_script(script) {}

    bool CanLeave(bool forExport) override {
        Log(forExport ? HookCanLeaveExport : HookCanLeave);
        return m_script->canLeave;
    }
    bool NextStep() override {
        Log(HookNext);
        return m_script->nextStays;
    }
    bool PrepareSwitch(std::uint32_t) override {
        Log(HookPrepare);
        return m_script->prepared;
    }
    bool AcceptSelection() override {
        Log(HookAccept);
        return m_script->accept;
    }
    // Only Return is taken and logged; any other key returns false without a log entry.
    bool HandleKey(int key) override {
        if (key != Qt::Key_Return)
            return false;
        Log(HookTypedId);
        return true;
    }
    void ListStep(int, std::uint32_t) override { Log(HookStep); }
    bool HandleCommand(std::uint32_t command) override {
        Log(command);
        return true;
    }
    void StoreColumnRatio() override { Log(HookColumns); }
    bool AllDoneCheck() override {
        ++m_script->allDoneChecks;
        return false;
    }

private:
    // Tags each entry with the number the base class reports, so one shared script can tell the
    // four screens apart.
    void Log(std::uint32_t what) { m_script->calls.emplace_back(ScreenNumber(), what); }
    ScreenScript* m_script;
};

// A document and a frame on a fresh test device; screens 2, 3, 4 and 6 are
// scripted stand-ins.
class FrameTest : public DeviceTest {
protected:
    void SetUp() override {
        RegisterStartScreens(frame);
        // Each factory captures its own screen number and the address of the one script, so every
        // view built for any of these screens writes into the same calls list.
        for (int screen : {Screen::CustDay, Screen::DeptCP, Screen::Prod, Screen::Allocate}) {
            frame.Views().Register(screen, [this, screen](CMainFrame* f, CMervoDoc* d) {
                return new ScriptedView(f, d, screen, &script);
            });
        }
        // The stand-ins offer the menus the real screens declare.
        frame.DeclareMenu(Screen::CustDay, CCustDayView::Menu());
        frame.DeclareMenu(Screen::DeptCP, CDeptCPView::Menu());
        frame.DeclareMenu(Screen::Prod, CProdView::Menu());
        frame.DeclareMenu(Screen::Allocate, CProdAllocateView::Menu());
        frame.DeclareMenu(Screen::Settings, CSettingView::Menu());
    }
    void TearDown() override {
        // Deletes the objects scheduled with deleteLater during the test before the fixture's
        // members are destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Config.xml and Catalog.xml of a device that has imported data.
    void WriteData(const QString& fileVersion, const QList<int>& routeTypes) {
        device.write(QStringLiteral("\\Linen_XML\\Config.xml"),
                     "<Config>\r\n\t<FileVersion>" + fileVersion.toLatin1() +
                         "</FileVersion>\r\n\t<PlantName>Plant</PlantName>\r\n</Config>");
        QByteArray routes;
        int id = 1;
        // Routes are numbered from 1 in list order: {0, 2} gives R1 with ID 1 and ReplType 0, then
        // R2 with ID 2 and ReplType 2, all under customer 7, day 3.
        for (int type : routeTypes) {
            routes += "<Route><RouteCode>R" + QByteArray::number(id) + "</RouteCode><RouteID>" +
                      QByteArray::number(id) + "</RouteID><DelFlag>N</DelFlag><ReplType>" +
                      QByteArray::number(type) + "</ReplType></Route>";
            ++id;
        }
        device.write(QStringLiteral("\\Linen_XML\\Catalog.xml"),
                     "<Catalog><Custs><Cust><CustNr>7</CustNr><CustName>C</CustName>"
                     "<CustID>70</CustID><Days><Day><DayNr>3</DayNr><DayID>30</DayID><Routes>" +
                         routes + "</Routes></Day></Days></Cust></Custs></Catalog>");
    }

    // The command identifiers of the Actions popup, in order.
    std::vector<std::uint32_t> ActionIds() const {
        std::vector<std::uint32_t> ids;
        for (QAction* action : frame.ActionsMenu()->actions())
            ids.push_back(action->property("mervoCommand").toUInt());
        return ids;
    }

    ScreenScript script;
    // Declared before frame, so the frame is built with a pointer to a document that already
    // exists and is destroyed before that document.
    CMervoDoc doc;
    CMainFrame frame{&doc};
};
