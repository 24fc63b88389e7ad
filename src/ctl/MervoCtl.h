#pragma once

#include "config/CLanguageTable.h"
#include "config/Properties.h"
#include "ctl/TerminalPrompts.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <memory>
#include <vector>

class CCatalog;
class CCustomerData;
class CHttpTransport;
class DeviceFs;

// The streams of one run of mervoctl: results on out, every message with
// its caption on err, answers read from in when it is a terminal.
struct CtlIo {
    QTextStream& out;
    QTextStream& err;
    QTextStream& in;
    bool inIsTerminal = false;
    bool errIsTerminal = false;  // progress of a long download is shown then
};

// Exit statuses.
constexpr int CtlSuccess = 0;
constexpr int CtlFailure = 1;  // the operation failed, was refused or declined
constexpr int CtlUsage = 2;    // the command line was not understood

// One run on one device: the device root installed as the file system, the
// terminal as the prompts (both put back when the session ends), and the
// properties and language texts read as the app reads them (unless
// readSettings is false: the settings file is then left untouched).
class CtlSession {
public:
    CtlSession(const QString& deviceRoot, CtlIo& io, bool readSettings = true);
    ~CtlSession();
    CtlSession(const CtlSession&) = delete;
    CtlSession& operator=(const CtlSession&) = delete;

    CtlIo& Io() { return m_io; }
    TerminalPrompts& Prompts() { return m_prompts; }
    const CProperties& Props() const { return m_props; }
    const CLanguageTable& Language() const { return m_language; }
    QString Prefix() const { return StoragePrefix(m_props.Storagelocation); }
    QString Text(int key) const;

    // Set on every transport of this run (progress on a terminal, and
    // whatever the caller of RunMervoCtl adds).
    std::function<void(CHttpTransport&)> ConfigureTransport;

private:
    CtlIo& m_io;
    std::unique_ptr<DeviceFs> m_fs;
    TerminalPrompts m_prompts;
    CProperties m_props;
    CLanguageTable m_language;
    bool m_readSettings;
    DeviceFs* m_previousFs;
    ::Prompts* m_previousPrompts;
};

// A command of mervoctl: its name, a one-line summary for the help, the
// options it takes, and what it does (answers the exit status).
struct CtlCommand {
    QString name;
    QString summary;
    std::function<void(QCommandLineParser&)> addOptions;
    std::function<int(CtlSession&, const QCommandLineParser&)> run;
    // Words after the command's name (a sub-command and its values) are its
    // own; other commands take options only.
    bool takesArguments = false;
    // Reading the settings as the app does at start rewrites their file;
    // a command that reads and writes them itself leaves that out.
    bool readsSettings = true;
};

// Every command, in the order the help lists them.
const std::vector<CtlCommand>& CtlCommands();

// The whole front end: arguments without the program name. transportSetup
// is applied to every transport after the session's own settings (tests
// shorten time-outs with it); may be empty.
int RunMervoCtl(const QStringList& arguments, CtlIo& io,
                const std::function<void(CHttpTransport&)>& transportSetup = {});

// Where the device root is when --device-root is not given (the app's default).
QString DefaultDeviceRoot();

// Loads the catalog and, from the working folder, the customer data of one
// customer, day and route, as the customer/day/route screen selects it; false
// when the route has no working file.
bool LoadWorkingRoute(const CtlSession& session, double custNr, int dayNr, const QString& routeCode,
                      CCatalog* catalog, CCustomerData* data);
