/*
 * Front end of mervoctl. RunMervoCtl finds the command word and builds a QCommandLineParser with
 * the shared options plus the command's own, and only then opens a CtlSession on the device root.
 * For its lifetime the session installs a DeviceFs and TerminalPrompts as the platform's file
 * system and prompts. When the command allows it, the session also reads the properties and
 * language texts, creates the working folders and repairs an interrupted import or export. Its
 * destructor puts the previous services back. LoadWorkingRoute is the helper the commands share to
 * select the working data of one customer, day and route.
 */
#include "ctl/MervoCtl.h"

#include "config/Log.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"
#include "server/HttpTransport.h"
#include "store/CCatalog.h"
#include "store/CCustomerData.h"
#include "store/DataFiles.h"
#include "store/DataRecovery.h"

#include <QDir>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// A function-local static, so the object registered on the parser is the very one later queried
// with isSet and value. It is built on first use.
const QCommandLineOption& DeviceRootOption() {
    static const QCommandLineOption option(
        u"device-root"_s, u"Host folder that holds the device's files."_s, u"DIR"_s);
    return option;
}

void PrintUsage(QTextStream& to) {
    to << u"Usage: mervoctl [--device-root DIR] COMMAND [OPTIONS]\n"
          u"       mervoctl --version\n\n"
          u"The server exchange and the device's data, on the same rules as the app.\n"
          u"Messages go to standard error with their captions; the exit status is 0\n"
          u"only when the command succeeded.\n\nCommands:\n"_s;
    for (const CtlCommand& command : CtlCommands())
        to << u"  "_s << command.name.leftJustified(8) << u' ' << command.summary << u'\n';
    to << u"\n'mervoctl COMMAND --help' describes a command's options.\n"_s;
    to.flush();
}

}  // namespace

QString DefaultDeviceRoot() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/device"_s;
}

// m_previousFs and m_previousPrompts are taken in the initializer list, before Install in the body
// replaces the platform's services, so the destructor can restore them.
CtlSession::CtlSession(const QString& deviceRoot, CtlIo& io, bool readSettings)
    : m_io(io),
      m_fs(std::make_unique<DeviceFs>(deviceRoot)),
      m_prompts(io.err, io.in, io.inIsTerminal),
      m_readSettings(readSettings),
      m_previousFs(&Platform::Fs()),
      m_previousPrompts(&Platform::Ui()) {
    QDir().mkpath(deviceRoot);
    Platform::Install(m_fs.get(), nullptr, nullptr, &m_prompts);
    if (!readSettings)
        return;
    ReadProperties(&m_props);
    // The switch reads DebugModeActive through this at every check, so it follows changes made to
    // the properties during the run.
    SetLogSwitch([this] { return !m_props.DebugModeActive.IsOff(); });
    m_language.SetFileName(LanguageFilePath(m_props.Language));
    m_language.Load();
    // The folders the start screen creates: an import writes into them.
    for (const QString& folder :
         {WorkingFolder(Prefix()), BackupFolder(Prefix()), WorkingFolder(Prefix()) + u"Log"_s})
        m_fs->makeDir(folder);
    // What a kill cut short is put right before any command reads the data.
    if (!RecoverData(m_props.Storagelocation).Ok())
        io.err << u"mervoctl: the data of an interrupted import or export could not be put "_s
                  u"right; see the log. Import again.\n"_s;
}

CtlSession::~CtlSession() {
    if (m_readSettings) {
        // The switch set in the constructor captures this. Before the session goes away it is
        // replaced by one that holds the last value by copy, so later log calls never reach a
        // destroyed session.
        const bool logOn = !m_props.DebugModeActive.IsOff();
        SetLogSwitch([logOn] { return logOn; });
    }
    Platform::Install(m_previousFs, nullptr, nullptr, m_previousPrompts);
}

QString CtlSession::Text(int key) const {
    const QString k = QString::number(key);
    return m_language.GetText(CLanguageTable::BuiltInText(k), k);
}

int RunMervoCtl(const QStringList& arguments, CtlIo& io,
                const std::function<void(CHttpTransport&)>& transportSetup) {
    // The command is the first argument that is neither an option nor the
    // device root's value.
    qsizetype at = -1;
    // Scans for the command word. --device-root skips its value, so in "--device-root /x show" the
    // command is found at index 2, not "/x". The "--device-root=/x" form needs no skip because it
    // starts with '-'. --help and --version are answered here only when they come before the
    // command; after it they go to the command's parser.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == u"--device-root"_s) {
            ++i;
            continue;
        }
        if (!arg.startsWith(u'-')) {
            at = i;
            break;
        }
        if (arg == u"--help"_s || arg == u"-h"_s) {
            PrintUsage(io.out);
            return CtlSuccess;
        }
        if (arg == u"--version"_s) {
            io.out << u"mervoctl " MERVO_VERSION "\n"_s;
            io.out.flush();
            return CtlSuccess;
        }
    }
    if (at < 0) {
        PrintUsage(io.err);
        return CtlUsage;
    }
    const QString name = arguments[at];
    if (name == u"help"_s) {
        PrintUsage(io.out);
        return CtlSuccess;
    }
    const CtlCommand* command = nullptr;
    // The loop does not stop at a match, so if two commands shared a name the later one would be
    // run.
    for (const CtlCommand& candidate : CtlCommands()) {
        if (candidate.name == name)
            command = &candidate;
    }
    if (!command) {
        io.err << u"mervoctl: unknown command \""_s << name << u"\"\n"_s;
        PrintUsage(io.err);
        return CtlUsage;
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(command->summary);
    parser.addOption(DeviceRootOption());
    const QCommandLineOption help(QStringList{u"h"_s, u"help"_s}, u"Shows this help."_s);
    parser.addOption(help);
    if (command->addOptions)
        command->addOptions(parser);
    // The command word is removed and a program name is put first, because parse takes the first
    // element as the program name. Everything else, including a --device-root placed before the
    // command, goes through the command's parser.
    QStringList rest = arguments;
    rest.removeAt(at);
    rest.prepend(u"mervoctl "_s + name);
    if (!parser.parse(rest)) {
        io.err << u"mervoctl "_s << name << u": "_s << parser.errorText() << u'\n';
        return CtlUsage;
    }
    if (parser.isSet(help)) {
        io.out << parser.helpText();
        io.out.flush();
        return CtlSuccess;
    }
    // A command that takes no words rejects the first stray one. For example, "mervoctl ticket
    // extra" fails with: unexpected argument "extra".
    if (!command->takesArguments && !parser.positionalArguments().isEmpty()) {
        io.err << u"mervoctl "_s << name << u": unexpected argument \""_s
               << parser.positionalArguments().first() << u"\"\n"_s;
        return CtlUsage;
    }

    const QString root =
        parser.isSet(DeviceRootOption()) ? parser.value(DeviceRootOption()) : DefaultDeviceRoot();
    // The session opens only after the command line is accepted, so a usage error never creates
    // folders in the device root or reads the settings.
    CtlSession session(root, io, command->readsSettings);
    // This lambda and the progress handler hold references to session, io and the prompts, which
    // live only until this function returns. A transport configured with it must not outlive the
    // run.
    session.ConfigureTransport = [&session, &io, transportSetup](CHttpTransport& transport) {
        // A long download shows the bytes received so far.
        if (io.errIsTerminal) {
            TerminalPrompts& prompts = session.Prompts();
            transport.SetProgressHandler([&prompts](long long bytes) { prompts.Progress(bytes); });
        }
        if (transportSetup)
            transportSetup(transport);
    };
    const int status = command->run(session, parser);
    io.out.flush();
    io.err.flush();
    return status;
}

// Catalog lookups may fail. A missing customer, day or route then passes zero ids and empty
// descriptions to Select, so the result rests only on the file name, the file's existence in the
// working folder and Select itself. An empty file name gives false at once.
bool LoadWorkingRoute(const CtlSession& session, double custNr, int dayNr, const QString& routeCode,
                      CCatalog* catalog, CCustomerData* data) {
    const QString& storage = session.Props().Storagelocation;
    catalog->SetStoragePrefix(storage);
    catalog->LoadCatalog();
    const CCustomer* cust = catalog->FindCustomerByNr(custNr);
    const CDay* day = cust ? cust->FindDayByNr(dayNr) : nullptr;
    const CRoute* route = day ? day->FindRouteByCode(routeCode) : nullptr;

    data->SetStoragePrefix(storage);
    const QString name = CustomerDataFileName(dayNr, custNr, routeCode);
    return !name.isEmpty() && Platform::Fs().exists(WorkingFolder(session.Prefix()) + name) &&
           data->Select(routeCode, custNr, dayNr, day ? day->DayID : 0.0,
                        day ? day->DayDesc : QString(), route ? route->RouteDesc : QString(),
                        route ? route->RouteID : 0.0, cust ? cust->CustName : QString(),
                        cust ? cust->CustID : 0.0, nullptr);
}
