/*
 * Implements the shared document. It owns the plant configuration, the two catalogs and the
 * customer data, and looks up texts in the language table. It keeps each screen's Actions-menu
 * entries with their enabled flags, and turns the customer data's notices into messages.
 * SaveCurrentData sets m_saveNotice only for the length of SaveCustomerData, so a SaveFailed
 * notice that arrives during that save is handled in the caller's mode. m_saveFailureTold keeps
 * repeated failures quiet until a SaveRecovered notice clears it.
 */
#include "app/CMervoDoc.h"

#include "app/DataCheck.h"

#include "config/Log.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"
#include "store/CCatalog.h"
#include "store/CCustomerData.h"
#include "store/CPlantConfig.h"

// The log switch reads Props at each call, not once, so a later change to DebugModeActive takes
// effect at once; because it captures this, the destructor replaces it.
CMervoDoc::CMervoDoc()
    : m_plant(std::make_unique<CPlantConfig>()),
      m_catalog(std::make_unique<CCatalog>()),
      m_secondCatalog(std::make_unique<CCatalog>()),
      m_custData(std::make_unique<CCustomerData>()) {
    // The log writes unless this document's DebugModeActive is switched off.
    SetLogSwitch([this] { return !Props.DebugModeActive.IsOff(); });
    // Each store notice is unpacked into OnStoreNotice's arguments, so the message code does not
    // depend on the Notice type.
    m_custData->SetNotifier([this](const CCustomerData::Notice& n) {
        OnStoreNotice(n.kind, n.files, n.productsFile, n.cpName, n.keptAs, n.fromBackup);
    });
}

CMervoDoc::~CMervoDoc() {
    // The customer data still saves pending counts as it goes; its log lines
    // follow the setting of this document to the end.
    const bool logOn = !Props.DebugModeActive.IsOff();
    // Nobody is left to read a message: a failure now is only logged.
    m_custData->SetNotifier({});
    // The customer data is destroyed while the switch still holds this document's setting, so its
    // last log lines follow that setting.
    m_custData.reset();
    // The old switch captured this and would read a destroyed document; the replacement holds only
    // the copied flag.
    SetLogSwitch([logOn] { return logOn; });
}

QString CMervoDoc::Text(const QString& key, const QString& defaultText) const {
    return LangTable.GetText(defaultText, key);
}

// Numeric keys are looked up by their decimal text, so 1050 finds the entry "1050".
QString CMervoDoc::Text(int key, const QString& defaultText) const {
    return LangTable.GetText(defaultText, QString::number(key));
}

const QList<CCommandEntry>& CMervoDoc::CommandTable(int screen) const {
    static const QList<CCommandEntry> kNone;
    // An out-of-range screen gets one shared empty list, so callers can loop over the result
    // without a range check.
    if (screen < 0 || screen >= Screen::Count)
        return kNone;
    return m_commands[screen];
}

void CMervoDoc::SetCommandTable(int screen, const QList<CCommandEntry>& entries) {
    if (screen >= 0 && screen < Screen::Count)
        m_commands[screen] = entries;
}

// Only the first entry with this id counts; later duplicates are never looked at.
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
    // A bad screen or index changes nothing and emits no signal.
    if (screen < 0 || screen >= Screen::Count || index < 0 || index >= m_commands[screen].size())
        return;
    CCommandEntry& entry = m_commands[screen][index];
    entry.enabled = enabled;
    // The signal carries the entry's id, not its index, so the receiver can find the matching menu
    // action.
    emit CommandEnabledChanged(screen, entry.id, enabled);
}

CDept* CMervoDoc::PickedDept() {
    return m_custData->FindDeptByNr(SelDeptNr);
}

bool CMervoDoc::LoadPickedProducts() {
    // The wait cursor stays up for the lookups and the load, and goes when the function returns.
    WaitCursor wait(Platform::Ui());
    CDept* dept = PickedDept();
    if (!dept)
        return false;
    CCP* cp = dept->FindCPByNr(SelCPNr);
    if (!cp)
        return false;
    // Only a result of 0 counts as loaded; any other value gives false.
    return m_custData->LoadProducts(dept->DeptID, cp->CPID) == 0;
}

bool CMervoDoc::SaveCurrentData(bool withBdeStep, SaveNotice notice) {
    bool saved = false;
    {
        WaitCursor wait(Platform::Ui());
        // Completion runs only when the caller asks for it and the BDE setting is on.
        if (withBdeStep && Props.BDE.IsOn()) {
            m_custData->CompleteQuantities();
            // The completed quantities must reach the files before the export reads them.
            m_custData->SetModified(true);
        }
        // The caller's mode holds only while this save runs; it is put back to OncePerFailure at
        // once, so notices outside a save are told once per failure.
        m_saveNotice = notice;
        m_toldDuringSave = false;
        saved = m_custData->SaveCustomerData();
        m_saveNotice = SaveNotice::OncePerFailure;
    }
    // Counts still only in memory from an earlier failure: a caller that
    // will not go on without them on file says so every time.
    if (!saved && notice == SaveNotice::Always && !m_toldDuringSave)
        Platform::Ui().messageBox(CountsNotSavedCaption(), CountsNotSavedText(),
                                  Prompts::Icon::Exclamation);
    return saved;
}

QString CMervoDoc::CountsNotSavedCaption() const {
    return Text(1050, QStringLiteral("Counts not saved"));
}

QString CMervoDoc::CountsNotSavedText() const {
    return Text(1051, QStringLiteral("The counts could not be saved: the device memory or the "
                                     "storage card is full or read-only.")) +
           QLatin1Char('\n') +
           Text(1052, QStringLiteral("They are kept in memory and saved at the next step.")) +
           QLatin1Char('\n') +
           Text(1053, QStringLiteral("Please free some space or check the storage card."));
}

void CMervoDoc::TellDamagedFile(const QString& fileName) {
    ::TellDamagedFile(LangTable, fileName);
}

void CMervoDoc::OnStoreNotice(int kind, const QStringList& files, bool productsFile,
                              const QString& cpName, const QString& keptAs, bool fromBackup) {
    switch (kind) {
        case CCustomerData::Notice::SaveFailed:
            // CallerTells shows nothing and leaves m_saveFailureTold as it was, so a later
            // OncePerFailure save still tells.
            if (m_saveNotice == SaveNotice::CallerTells)
                return;
            // Example: the first failed save tells and sets the flag; a second failed
            // OncePerFailure save stays silent; an Always save tells again; SaveRecovered clears
            // the flag.
            if (m_saveFailureTold && m_saveNotice != SaveNotice::Always)
                return;
            m_saveFailureTold = true;
            // Tells SaveCurrentData that this save has already shown the message, so an Always
            // save does not show it twice.
            m_toldDuringSave = true;
            Platform::Ui().messageBox(CountsNotSavedCaption(), CountsNotSavedText(),
                                      Prompts::Icon::Exclamation);
            return;
        case CCustomerData::Notice::SaveRecovered:
            m_saveFailureTold = false;
            return;
        case CCustomerData::Notice::DamagedFile:
            break;
        default:
            return;
    }
    // Only the first named file is shown; an empty list gives an empty name.
    const QString file = files.value(0);
    // Damage to a file other than a products file gets the general damaged-file message.
    if (!productsFile) {
        TellDamagedFile(file);
        return;
    }
    QString text =
        Text(1059, QStringLiteral("The counts file of consumption point %1 is damaged (%2)."))
            .arg(cpName, file);
    text += QLatin1Char('\n');
    // An empty keptAs means the file was not renamed; otherwise the new name goes into text 1061.
    text += keptAs.isEmpty() ? Text(1060, QStringLiteral("It has been left as it is."))
                             : Text(1061, QStringLiteral("It has been kept as %1.")).arg(keptAs);
    text += QLatin1Char('\n');
    text +=
        fromBackup
            ? Text(1062, QStringLiteral("The consumption point is shown from the laundry's copy."))
            : Text(1063, QStringLiteral("There is no copy from the laundry to show instead."));
    Platform::Ui().messageBox(Text(1056, QStringLiteral("Damaged file")), text,
                              Prompts::Icon::Exclamation);
}
