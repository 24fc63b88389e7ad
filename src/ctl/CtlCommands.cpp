// The commands of mervoctl. A new command is one more entry in CtlCommands().
#include "ctl/MervoCtl.h"

#include "ctl/CtlConfig.h"
#include "ctl/CtlTicket.h"

#include "app/AppIds.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"
#include "server/CWebServiceClient.h"
#include "server/ServerExchange.h"
#include "store/CCatalog.h"
#include "store/CCustomerData.h"
#include "store/CPlantConfig.h"
#include "store/DataFiles.h"
#include "store/FileUtil.h"
#include "store/TextUtil.h"
#include "store/XmlAccess.h"

using namespace Qt::StringLiterals;

namespace {

// --- ping ----------------------------------------------------------------------

int Ping(CtlSession& session, const QCommandLineParser&) {
    // Builds a one-off client. It applies the session's transport hook when one is set, then TLS
    // from the settings, connects once and closes again whatever the outcome. The exit code
    // follows the connect result alone.
    const CProperties& props = session.Props();
    CWebServiceClient client(session.Language());
    if (session.ConfigureTransport)
        session.ConfigureTransport(client.Transport());
    client.Transport().SetTls(TlsOf(props));
    const bool ok = client.Connect(props.HostIP, props.PortNumber, props.WarPath, OrvikNamespace(),
                                   OrvikPrefix(), true, props.Storagelocation);
    client.Transport().Close();
    // The address is put together from the settings so that both messages name the host:port/path
    // that was tried.
    const QString address =
        props.HostIP + u':' + QString::number(props.PortNumber) + u'/' + props.WarPath;
    session.Io().out << (ok ? u"Laundry server at "_s + address + u" answers."_s
                            : u"No answer from a laundry server at "_s + address + u'.')
                     << u'\n';
    return ok ? CtlSuccess : CtlFailure;
}

// --- import ----------------------------------------------------------------------

const QCommandLineOption kYes(u"yes"_s,
                              u"Counts not exported yet: answer Yes to deleting them (then asks "
                              u"again unless --delete-existing)."_s);
const QCommandLineOption kNo(u"no"_s,
                             u"Counts not exported yet: keep them and import beside them."_s);
const QCommandLineOption kCancel(u"cancel"_s, u"Counts not exported yet: do not import."_s);
const QCommandLineOption kDeleteExisting(
    u"delete-existing"_s, u"Counts not exported yet: delete them, and confirm that."_s);

// Registers the four import options; Import reads them back from the parsed command line.
void ImportOptions(QCommandLineParser& parser) {
    parser.addOptions({kYes, kNo, kCancel, kDeleteExisting});
}

int Import(CtlSession& session, const QCommandLineParser& parser) {
    // At most one of --yes, --no and --cancel may be given, and --delete-existing goes only with
    // --yes or on its own. For example, "--no --delete-existing" is refused as usage, while
    // "--delete-existing" alone is taken as yes plus confirmation.
    const int answers =
        int(parser.isSet(kYes)) + int(parser.isSet(kNo)) + int(parser.isSet(kCancel));
    if (answers > 1 ||
        (parser.isSet(kDeleteExisting) && (parser.isSet(kNo) || parser.isSet(kCancel)))) {
        session.Io().err << u"mervoctl import: choose one of --yes, --no, --cancel "
                            u"(--delete-existing goes with --yes)\n"_s;
        return CtlUsage;
    }
    // The options answer the unexported-counts questions; without them a
    // terminal is asked, and anything else cancels.
    TerminalPrompts& prompts = session.Prompts();
    if (parser.isSet(kDeleteExisting)) {
        // Both questions are answered 1 up front: yes to deleting the counts, then the
        // confirmation.
        prompts.yesNoCancelAnswers = {1};
        prompts.okCancelAnswers = {1};
    } else if (parser.isSet(kYes)) {
        prompts.yesNoCancelAnswers = {1};
        // With --yes alone, a terminal still gets the follow-up confirmation. When input is not a
        // terminal, the confirmation is answered 2 from the list instead of waiting on an input
        // that cannot reply.
        if (!session.Io().inIsTerminal)
            prompts.okCancelAnswers = {2};
    } else if (parser.isSet(kNo)) {
        // The yes/no/cancel question is answered 0 for --no and -1 for --cancel. Without any
        // option, the prompts ask the terminal, as the comment above says.
        prompts.yesNoCancelAnswers = {0};
    } else if (parser.isSet(kCancel)) {
        prompts.yesNoCancelAnswers = {-1};
    }

    // Import only needs the settings, the language and the transport hook; no route or customer
    // data is set.
    ExchangeState state;
    state.props = &session.Props();
    state.language = &session.Language();
    state.configureTransport = session.ConfigureTransport;
    // The command itself is the go-ahead: no "please connect device" question.
    switch (ImportFromServer(state, true)) {
        case ImportOutcome::Imported:
            session.Io().out << u"Import finished.\n"_s;
            return CtlSuccess;
        case ImportOutcome::Declined:
            session.Io().out << u"Import cancelled: nothing was changed.\n"_s;
            return CtlFailure;
        // Failed falls through to the message after the switch, as does any outcome the switch
        // does not list.
        case ImportOutcome::Failed:
            break;
    }
    session.Io().out << u"Import failed.\n"_s;
    return CtlFailure;
}

// --- export ----------------------------------------------------------------------

const QCommandLineOption kCustomer(u"customer"_s, u"Customer number (CustNr)."_s, u"N"_s);
const QCommandLineOption kDay(u"day"_s, u"Day number (1 Monday .. 7 Sunday)."_s, u"D"_s);
const QCommandLineOption kRoute(u"route"_s, u"Route code."_s, u"CODE"_s);
const QCommandLineOption kConfirm(
    u"confirm"_s,
    u"Confirm the order now (Y) or later through the web application (N), where the settings "
    u"ask; without it a terminal is asked, otherwise later."_s,
    u"Y|N"_s);

void ExportOptions(QCommandLineParser& parser) {
    parser.addOptions({kCustomer, kDay, kRoute, kConfirm});
}

int Export(CtlSession& session, const QCommandLineParser& parser) {
    QTextStream& err = session.Io().err;
    bool custOk = false;
    bool dayOk = false;
    // The customer number is parsed as a double and the day as an integer, and each ok flag only
    // says that the text parsed.
    const double custNr = parser.value(kCustomer).toDouble(&custOk);
    const int dayNr = parser.value(kDay).toInt(&dayOk);
    const QString routeCode = parser.value(kRoute);
    // Upper-casing lets "y" and "n" through. An absent --confirm gives an empty value, which is
    // allowed because the check applies only when the option is set.
    const QString confirm = parser.value(kConfirm).toUpper();
    if (!custOk || !dayOk || routeCode.isEmpty() ||
        (parser.isSet(kConfirm) && confirm != u"Y" && confirm != u"N")) {
        err << u"mervoctl export: give --customer N --day D --route CODE [--confirm Y|N]\n"_s;
        return CtlUsage;
    }

    const CProperties& props = session.Props();
    CCatalog catalog;
    CCustomerData data;
    // Loading fills both the catalog and the customer data that the export below sends.
    const bool loaded = LoadWorkingRoute(session, custNr, dayNr, routeCode, &catalog, &data);
    // As the department screen: nothing counted, nothing to send.
    if (!loaded || !data.AnyCPStarted(true)) {
        session.Prompts().messageBox(session.Text(48), session.Text(102),
                                     Prompts::Icon::Exclamation);
        return CtlFailure;
    }
    // As the app's save before an export.
    if (props.BDE.IsOn()) {
        data.CompleteQuantities();
        data.SetModified(true);
    }
    data.SaveCustomerData();
    // The data still being modified after the save is taken to mean the counts were not written.
    // Nothing is sent in that case.
    if (data.IsModified()) {
        err << u"mervoctl export: the counts could not be saved; nothing was sent.\n"_s;
        return CtlFailure;
    }

    if (parser.isSet(kConfirm))
        session.Prompts().okCancelAnswers = {confirm == u"Y" ? 1 : 2};
    // Unlike import, the export state carries the loaded data and catalog and the customer, day
    // and route that were chosen.
    ExchangeState state;
    state.props = &props;
    state.language = &session.Language();
    state.custData = &data;
    state.catalog = &catalog;
    state.custNr = custNr;
    state.dayNr = dayNr;
    state.routeCode = routeCode;
    state.configureTransport = session.ConfigureTransport;
    const bool exported = ExportCounts(state);
    session.Io().out << (exported ? u"Export finished.\n"_s : u"Export failed.\n"_s);
    return exported ? CtlSuccess : CtlFailure;
}

// --- status ----------------------------------------------------------------------

// The CPs of a route as its customer data file stores them: the working
// copy once counting began, else the server's copy (nothing counted). Read
// only, so asking never changes what the app later finds.
void PrintRouteCPs(CtlSession& session, int dayNr, double custNr, const QString& routeCode) {
    QTextStream& out = session.Io().out;
    // An empty file name means the route code cannot form one, so the route is skipped with a
    // note.
    const QString name = CustomerDataFileName(dayNr, custNr, routeCode);
    if (name.isEmpty()) {
        out << u"      (route code cannot name a file)\n"_s;
        return;
    }
    QString text;
    // The working copy is tried first and the backup copy second. `working` remembers which one
    // was read, because only the working copy's statuses count.
    const bool working = ReadTextFile(WorkingFolder(session.Prefix()) + name, &text);
    if (!working && !ReadTextFile(BackupFolder(session.Prefix()) + name, &text)) {
        out << u"      (no customer data file)\n"_s;
        return;
    }
    const XmlNode root = ParseXml(text);
    for (const XmlNode dept : Children(Child(root, u"Depts"_s))) {
        for (const XmlNode cp : Children(Child(dept, u"CPs"_s))) {
            // The backup copy is shown as all "0", since nothing has been counted. "2" is shown
            // with text 34 and "1" with text 35; anything else, "0" included, gets text 36.
            const QString status = working ? ChildText(cp, u"Status"_s) : u"0"_s;
            const QString shown = status == u"2"   ? session.Text(34)
                                  : status == u"1" ? session.Text(35)
                                                   : session.Text(36);
            // leftJustified pads to 8 and 32 characters without cutting. A "12-5" key becomes
            // "12-5" plus four spaces, and any longer value pushes the status word to the right.
            out << u"      "_s
                << (FormatNumber(ChildNumber(dept, u"DeptNr"_s), 0) + u'-' +
                    FormatNumber(ChildNumber(cp, u"CPNr"_s), 0))
                       .leftJustified(8)
                << u' '
                << (ChildText(dept, u"DeptName"_s) + u'-' + ChildText(cp, u"CPName"_s))
                       .leftJustified(32)
                << u' ' << shown << u'\n';
        }
    }
}

int Status(CtlSession& session, const QCommandLineParser&) {
    QTextStream& out = session.Io().out;
    const QString prefix = session.Prefix();
    // Read only: the loaders would restore missing working copies.
    const QString configPath = Platform::Fs().exists(WorkingFolder(prefix) + u"Config.xml"_s)
                                   ? WorkingFolder(prefix) + u"Config.xml"_s
                                   : BackupFolder(prefix) + u"Config.xml"_s;
    QString configText;
    // An unreadable config file gives only a one-line note, and the catalog part still runs.
    if (ReadTextFile(configPath, &configText)) {
        const XmlNode plant = ParseXml(configText);
        out << u"Plant "_s << ChildText(plant, u"PlantNumber"_s) << u": "_s
            << ChildText(plant, u"PlantName"_s) << u", "_s << ChildText(plant, u"PlantAddress"_s)
            << u", "_s << ChildText(plant, u"PlantCity"_s) << u' '
            << ChildText(plant, u"PlantState"_s) << u' ' << ChildText(plant, u"PlantZip"_s)
            << u" (data version "_s << ChildText(plant, u"FileVersion"_s) << u")\n"_s;
    } else {
        out << u"No plant details on the device.\n"_s;
    }

    CCatalog catalog;
    // The prefix points the catalog's working and backup paths at the configured storage.
    catalog.SetStoragePrefix(session.Props().Storagelocation);
    DeviceFs& fs = Platform::Fs();
    // A device without any catalog is not an error, so the command still succeeds.
    if (!fs.exists(catalog.WorkingPath()) && !fs.exists(catalog.BackupPath())) {
        out << u"No catalog on the device.\n"_s;
        return CtlSuccess;
    }
    // The working catalog (export dates, kept routes), else the download's.
    const QString catalogPath =
        fs.exists(catalog.WorkingPath()) ? catalog.WorkingPath() : catalog.BackupPath();
    QString catalogText;
    // The read result is not checked here, because one of the two paths was just seen to exist.
    ReadTextFile(catalogPath, &catalogText);
    const XmlNode root = ParseXml(catalogText);
    for (const XmlNode cust : Children(Child(root, u"Custs"_s))) {
        const double custNr = ChildNumber(cust, u"CustNr"_s);
        out << u"Customer "_s << FormatNumber(custNr, 0) << u' ' << ChildText(cust, u"CustName"_s)
            << u'\n';
        for (const XmlNode day : Children(Child(cust, u"Days"_s))) {
            const int dayNr = ChildInt(day, u"DayNr"_s);
            out << u"  Day "_s << dayNr << u' ' << ChildText(day, u"DayDesc"_s) << u'\n';
            for (const XmlNode route : Children(Child(day, u"Routes"_s))) {
                const QString code = ChildText(route, u"RouteCode"_s);
                // The export date is trimmed, and an empty one is printed as "-".
                const QString expDate = ChildText(route, u"ExpDate"_s).trimmed();
                out << u"    Route "_s << code << u' ' << ChildText(route, u"RouteDesc"_s)
                    << u"  exported: "_s << (expDate.isEmpty() ? u"-"_s : expDate) << u'\n';
                // Each route's CPs are printed under it, using the day and customer numbers from
                // the enclosing loops.
                PrintRouteCPs(session, dayNr, custNr, code);
            }
        }
    }
    return CtlSuccess;
}

}  // namespace

// The table is built once, on the first call, and the same reference is returned afterwards. Only
// config passes the last two fields explicitly; the other entries take the defaults declared with
// CtlCommand.
const std::vector<CtlCommand>& CtlCommands() {
    static const std::vector<CtlCommand> commands = {
        {u"ping"_s, u"Connect to the laundry server, probe it and shake hands."_s, {}, Ping},
        {u"import"_s, u"Import the master data from the laundry server."_s, ImportOptions, Import},
        {u"export"_s, u"Export the counts of one customer, day and route."_s, ExportOptions,
         Export},
        {u"status"_s,
         u"The plant and, per route of the catalog, its export date and CPs."_s,
         {},
         Status},
        {u"ticket"_s, u"Print the allocation ticket of one CP from the working files."_s,
         TicketOptions, Ticket},
        {u"config"_s,
         u"Show, get or set the device's settings (show | get KEY | set KEY=VALUE... | apply "
         u"FILE)."_s,
         ConfigOptions, Config, /*takesArguments=*/true, /*readsSettings=*/false},
    };
    return commands;
}
