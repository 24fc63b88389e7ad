#include "app/CMervoDoc.h"

#include "config/Log.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"
#include "store/CCatalog.h"
#include "store/CCustomerData.h"
#include "store/CPlantConfig.h"

CMervoDoc::CMervoDoc()
    : m_plant(std::make_unique<CPlantConfig>()),
      m_catalog(std::make_unique<CCatalog>()),
      m_secondCatalog(std::make_unique<CCatalog>()),
      m_custData(std::make_unique<CCustomerData>()) {
    auto entry = [](std::uint32_t id, const char* text) {
        return CCommandEntry{id, QString::fromLatin1(text), true};
    };
    m_commands[Screen::Start] = {entry(Cmd::Start, "Start"), entry(Cmd::Import, "Import"),
                                 entry(Cmd::Settings, "Settings")};
    m_commands[Screen::Settings] = {entry(Cmd::Ok, "Ok"), entry(Cmd::Cancel, "Cancel")};
    m_commands[Screen::CustDay] = {entry(Cmd::Department, "Departments")};
    m_commands[Screen::DeptCP] = {entry(Cmd::Products, "Products"), entry(Cmd::Export, "Export"),
                                  entry(Cmd::Print, "Print")};
    m_commands[Screen::Prod] = {entry(Cmd::NextProduct, "Next Product"), entry(Cmd::Up, "Up"),
                                entry(Cmd::AllUp, "All Up"), entry(Cmd::Down, "Down"),
                                entry(Cmd::AllDown, "All down")};
    m_commands[Screen::Allocate] = {entry(Cmd::NextAllocate, "Next Product"), entry(Cmd::Up, "Up"),
                                    entry(Cmd::AllUp, "All Up"), entry(Cmd::Down, "Down"),
                                    entry(Cmd::AllDown, "All down")};
    // The log writes only while this document's DebugModeActive is not "N".
    SetLogSwitch([this] { return Props.DebugModeActive; });
}

CMervoDoc::~CMervoDoc() {
    // The customer data still saves pending counts as it goes; its log lines
    // follow the setting of this document to the end.
    const QString debugMode = Props.DebugModeActive;
    m_custData.reset();
    SetLogSwitch([debugMode] { return debugMode; });
}

QString CMervoDoc::Text(const QString& key, const QString& defaultText) const {
    return LangTable.GetText(defaultText, key);
}

QString CMervoDoc::Text(int key, const QString& defaultText) const {
    return LangTable.GetText(defaultText, QString::number(key));
}

const QList<CCommandEntry>& CMervoDoc::CommandTable(int screen) const {
    static const QList<CCommandEntry> kNone;
    if (screen < 0 || screen >= Screen::Count)
        return kNone;
    return m_commands[screen];
}

int CMervoDoc::CommandCount(int screen) const {
    if (screen < 0 || screen >= Screen::Count)
        return 0;
    return m_commandCounts[screen];
}

bool CMervoDoc::IsCommandListed(int screen, std::uint32_t id, bool* enabled) const {
    for (const CCommandEntry& entry : CommandTable(screen)) {
        if (entry.id == id) {
            if (enabled)
                *enabled = entry.enabled;
            return true;
        }
    }
    if (enabled)
        *enabled = false;
    return false;
}

void CMervoDoc::SetCommandEnabled(bool enabled, int screen, int index) {
    if (screen < 0 || screen >= Screen::Count || index < 0 || index >= m_commands[screen].size())
        return;
    CCommandEntry& entry = m_commands[screen][index];
    entry.enabled = enabled;
    emit CommandEnabledChanged(screen, entry.id, enabled);
}

CDept* CMervoDoc::PickedDept() {
    return m_custData->FindDeptByNr(SelDeptNr);
}

bool CMervoDoc::LoadPickedProducts() {
    WaitCursor wait(Platform::Ui());
    CDept* dept = PickedDept();
    if (!dept)
        return false;
    CCP* cp = dept->FindCPByNr(SelCPNr);
    if (!cp)
        return false;
    return m_custData->LoadProducts(dept->DeptID, cp->CPID) == 0;
}

void CMervoDoc::SaveCurrentData(bool withBdeStep) {
    WaitCursor wait(Platform::Ui());
    if (withBdeStep && Props.BDE == u"Y") {
        m_custData->CompleteQuantities();
        // The completed quantities must reach the files before the export reads them.
        m_custData->SetModified(true);
    }
    m_custData->SaveCustomerData();
}
