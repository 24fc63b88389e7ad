// mervoctl config: the device's settings from a terminal, on the rules of
// the settings screen. A change is all or nothing: every value is checked
// before anything is written, and a refused one leaves the file as it was,
// byte for byte.
#include "ctl/CtlConfig.h"

#include "config/Log.h"
#include "config/Properties.h"
#include "config/SettingRules.h"
#include "config/ShippedLanguages.h"
#include "config/StorageMove.h"
#include "platform/CodePage.h"
#include "platform/DeviceFs.h"
#include "platform/Platform.h"
#include "store/DataRecovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// One KEY=VALUE as it was written. The key is not yet resolved, and origin is empty when the
// assignment came from the command line.
struct Assignment {
    QString key;
    QString value;
    QString origin;  // where it was written, for the message: "" or "FILE line N"
};

// The match ignores case and returns the table's own key, so "porTnumber" finds PortNumber.
// Callers then use key->Name() for the canonical spelling.
const PropertyKey* FindKey(const QString& name) {
    for (const PropertyKey& key : PropertyKeys()) {
        if (key.Name().compare(name, Qt::CaseInsensitive) == 0)
            return &key;
    }
    return nullptr;
}

// One of the allowed spellings, matched in any case; empty when none.
QString OneOf(const QString& value, const QStringList& choices) {
    for (const QString& choice : choices) {
        if (choice.compare(value, Qt::CaseInsensitive) == 0)
            return choice;
    }
    return {};
}

// The value as it is stored, or the reason it cannot be (in *problem).
QString Checked(const QString& key, const QString& value, QString* problem) {
    // The file holds one byte per character, one line per key.
    for (const QChar c : value) {
        // Accepted characters run from 0x20 to 0x7e and from 0xa0 to 0xff. Tab (0x09), DEL, the
        // 0x80–0x9f range and anything above 0xff are refused, so "é" (0xe9) passes and "€"
        // (0x20ac) does not.
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0) ||
            c.unicode() > 0xff) {
            *problem = u"holds a character the settings file cannot keep"_s;
            return {};
        }
    }
    if (key == u"UseHttps") {
        // "N" is the default, which the file leaves out.
        if (value.isEmpty())
            return {};
        const QString flag = OneOf(value, {u"Y"_s, u"N"_s});
        if (flag.isEmpty())
            *problem = u"Y or N"_s;
        // Only "Y" is stored; "n", "N" and an empty value all store empty. A value such as "yes"
        // sets the problem.
        return flag == u"Y" ? flag : QString();
    }
    // Checked is only called from Change with a name that FindKey has already found, so this
    // lookup returns a key.
    if (FindKey(key)->IsFlag()) {
        const QString flag = OneOf(value, {u"Y"_s, u"N"_s});
        if (flag.isEmpty())
            *problem = u"Y or N"_s;
        return flag;
    }
    if (key == u"ConfirmOrders") {
        const QString choice = OneOf(value, {u"A"_s, u"Y"_s, u"N"_s});
        if (choice.isEmpty())
            *problem =
                u"A (ask before the export), Y (confirm at once) or N (confirm in the web "
                u"application)"_s;
        return choice;
    }
    if (key == u"PortNumber") {
        int port = 0;
        // PortIsValid both checks the text and reads the number, and the number is stored in plain
        // decimal.
        if (!PortIsValid(value, &port)) {
            *problem = u"a whole number from 1 to 65535"_s;
            return {};
        }
        return QString::number(port);
    }
    if (key == u"PlantCode" || key == u"PDA" || key == u"HostIP") {
        // An empty value only sets the problem. Change checks the problem before it uses the
        // returned value, so whatever comes back with a problem is never stored.
        if (value.isEmpty())
            *problem = u"cannot be empty"_s;
        // PDA codes are upper case, as the settings screen types them.
        return key == u"PDA" ? value.toUpper() : value;
    }
    if (key == u"WarPath") {
        const QString path = NormalisedWarPath(value);
        if (path.size() > kWarPathLength) {
            *problem = u"at most %1 characters"_s.arg(kWarPathLength);
            return {};
        }
        // The path is normalised before the length check. If normalising leaves nothing, the
        // standard path is stored.
        return path.isEmpty() ? StandardWarPath() : path;
    }
    if (key == u"Language") {
        // A shipped language's file is put beside the program when it starts.
        QStringList choices = LanguageChoices();
        // Shipped languages not yet in the list are added, compared without regard to case, so
        // each name appears once in the choices and in the message.
        for (const QString& shipped : ShippedLanguages()) {
            if (OneOf(shipped, choices).isEmpty())
                choices.append(shipped);
        }
        const QString language = OneOf(value, choices);
        if (language.isEmpty())
            *problem = u"one of "_s + choices.join(u", "_s);
        return language;
    }
    if (key == u"Storagelocation") {
        // Both an empty value and "\" mean main memory, which is stored empty; Shown turns the
        // empty value back into "\". Any other value must name one of the device's storage cards,
        // in the card's own spelling.
        if (value.isEmpty() || value == u"\\")
            return {};
        QStringList cards = Platform::Fs().storageCards();
        const QString card = OneOf(value, cards);
        if (card.isEmpty())
            *problem = cards.isEmpty()
                           ? u"\\ (main memory); the device has no storage card"_s
                           : u"\\ (main memory) or a storage card: "_s + cards.join(u", "_s);
        return card;
    }
    if (key == u"TicketPrinter") {
        if (value.isEmpty())
            return {};
        const QString kind = OneOf(value, {u"PDF"_s, u"Printer"_s, u"EscPos"_s});
        if (kind.isEmpty())
            *problem = u"PDF, Printer or EscPos (or empty for PDF)"_s;
        return kind;
    }
    if (key == u"EscPosDpi") {
        if (value.isEmpty())
            return {};
        int dpi = 0;
        // PortIsValid is reused for a whole number from 1 to 65535, and the range is then narrowed
        // to 100–600. So "700" passes the first check and fails the second.
        if (!PortIsValid(value, &dpi) || dpi < 100 || dpi > 600) {
            *problem = u"a whole number of dots per inch from 100 to 600"_s;
            return {};
        }
        return QString::number(dpi);
    }
    if (key == u"CaFile") {
        *problem = CaFileProblem(value);
        // The stored path is made absolute with QFileInfo, which resolves a relative name against
        // mervoctl's current directory.
        return problem->isEmpty() ? QFileInfo(value).absoluteFilePath() : QString();
    }
    return value;  // PrinterName, EscPosPort: any text
}

// The settings as they stand, as text: the file read without being
// rewritten, or a new device's settings when there is none.
PropertyTexts CurrentSettings() {
    QByteArray bytes;
    // A file that is missing or unreadable or empty counts as a new device, so show and get still
    // print every key.
    if (!Platform::Fs().readAll(PropertiesFilePath(), &bytes) || bytes.isEmpty())
        return TextsOf(NewDeviceProperties());
    return ParsePropertyTexts(FromDeviceBytes(bytes));
}

// The value as the file spells it: main memory is "\".
QString Shown(const PropertyKey& key, const PropertyTexts& texts) {
    const QString& value = texts[key.Index()];
    if (key.Name() == u"Storagelocation" && value.isEmpty())
        return u"\\"_s;
    return value;
}

class ConfigCommand {
public:
    explicit ConfigCommand(CtlSession& session) : m_session(session) {}

    // The verb must come with its exact number of words. For example, "get A B", a bare "set" or
    // an unknown verb gets the usage message.
    int Run(const QStringList& words) {
        const QString verb = words.value(0);
        const QStringList rest = words.mid(1);
        if (verb == u"show" && rest.isEmpty())
            return Show();
        if (verb == u"get" && rest.size() == 1)
            return Get(rest.first());
        if (verb == u"set" && !rest.isEmpty())
            return Set(rest);
        if (verb == u"apply" && rest.size() == 1)
            return Apply(rest.first());
        Err() << u"mervoctl config: give show, get KEY, set KEY=VALUE... or apply FILE\n"_s;
        return CtlUsage;
    }

private:
    QTextStream& Err() { return m_session.Io().err; }
    QTextStream& Out() { return m_session.Io().out; }

    int Refuse(const QString& message) {
        Err() << u"mervoctl config: "_s << message << u'\n';
        return CtlFailure;
    }

    int Show() {
        const PropertyTexts texts = CurrentSettings();
        for (const PropertyKey& key : PropertyKeys())
            Out() << key.Name() << u'=' << Shown(key, texts) << u'\n';
        return CtlSuccess;
    }

    int Get(const QString& name) {
        const PropertyKey* key = FindKey(name);
        if (!key)
            return Refuse(
                u"unknown setting \"%1\" ('mervoctl config show' lists them)"_s.arg(name));
        Out() << Shown(*key, CurrentSettings()) << u'\n';
        return CtlSuccess;
    }

    // Each word is split at its first '=', so "A=b=c" sets A to "b=c". A word with no '=' or with
    // nothing before it, such as "=5", is refused before anything is checked or written.
    int Set(const QStringList& words) {
        std::vector<Assignment> assignments;
        for (const QString& word : words) {
            const qsizetype eq = word.indexOf(u'=');
            if (eq <= 0)
                return Refuse(u"\"%1\" is not KEY=VALUE; nothing was changed"_s.arg(word));
            assignments.push_back({word.left(eq).trimmed(), word.mid(eq + 1).trimmed(), {}});
        }
        return Change(assignments);
    }

    int Apply(const QString& fileName) {
        QString text;
        // "-" reads standard input, and a file is read as UTF-8.
        if (fileName == u"-") {
            text = m_session.Io().in.readAll();
        } else {
            QFile file(fileName);
            if (!file.open(QIODevice::ReadOnly))
                return Refuse(u"cannot read %1: %2"_s.arg(fileName, file.errorString()));
            text = QString::fromUtf8(file.readAll());
        }
        std::vector<Assignment> assignments;
        // Lines are split on "\n", and trimming also removes a trailing "\r". The origin's line
        // number is i + 1, so numbering starts at 1 and counts skipped blank and # lines.
        const QStringList lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString line = lines[i].trimmed();
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            const QString origin = u"%1 line %2"_s.arg(fileName).arg(i + 1);
            const qsizetype eq = line.indexOf(u'=');
            if (eq <= 0)
                return Refuse(
                    u"%1: \"%2\" is not KEY=VALUE; nothing was changed"_s.arg(origin, line));
            assignments.push_back({line.left(eq).trimmed(), line.mid(eq + 1).trimmed(), origin});
        }
        // A file holding only comments or blank lines is refused instead of rewriting the settings
        // unchanged.
        if (assignments.empty())
            return Refuse(u"%1 sets nothing; nothing was changed"_s.arg(fileName));
        return Change(assignments);
    }

    // Checks every assignment, then moves the data when the storage changes
    // and writes the file once.
    int Change(const std::vector<Assignment>& assignments) {
        // Every assignment is checked against a copy of the current settings before anything else
        // happens. Only then can the storage move and the single file write begin, so the first
        // refusal leaves both the file and the data untouched.
        const PropertyTexts current = CurrentSettings();
        PropertyTexts next = current;
        QStringList seen;
        QStringList changed;
        for (const Assignment& a : assignments) {
            const QString at = a.origin.isEmpty() ? QString() : a.origin + u": "_s;
            const PropertyKey* key = FindKey(a.key);
            if (!key)
                return Refuse(at +
                              u"unknown setting \"%1\" ('mervoctl config show' lists them); "
                              u"nothing was changed"_s.arg(a.key));
            const QString name = key->Name();
            // Duplicates are found by canonical name, so "port=1 PortNumber=2" is refused even
            // though the spellings differ.
            if (seen.contains(name))
                return Refuse(at + u"%1 is set twice; nothing was changed"_s.arg(name));
            seen.append(name);
            QString problem;
            const QString value = Checked(name, a.value, &problem);
            if (!problem.isEmpty())
                return Refuse(at +
                              u"%1 \"%2\": %3; nothing was changed"_s.arg(name, a.value, problem));
            next[key->Index()] = value;
            changed.append(name);
        }

        // The log switch follows the settings being written. Messages from the move and the write
        // below are therefore logged, or not, as the new DebugMode value says.
        const bool logOn = !PropertiesFromTexts(next).DebugModeActive.IsOff();
        SetLogSwitch([logOn] { return logOn; });
        const QString from = PropertiesFromTexts(current).Storagelocation;
        const QString to = PropertiesFromTexts(next).Storagelocation;
        // Data moves only when the storage location actually changes; "\" and an empty value both
        // store empty, so switching between them moves nothing.
        const bool move = from != to;
        if (move) {
            // The data move whole: an import or export a kill cut short is finished first.
            RecoverData(from);
            const StorageMoveResult result = MoveDataStorage(from, to);
            // NotMoved refuses before the settings file is touched, so the settings still name the
            // old location.
            if (result.outcome == StorageMoveResult::NotMoved)
                return Refuse(u"the data could not be moved to %1 (%2); nothing was changed"_s.arg(
                    Place(to), result.notCopied.isEmpty()
                                   ? u"its folders cannot be made"_s
                                   : u"not copied: "_s + result.notCopied.join(u", "_s)));
            // Partly done is still done: the data is in the new place. The leftover old copies are
            // only reported, and the write goes ahead.
            if (!result.notRemoved.isEmpty())
                Err() << u"mervoctl config: the data is now in "_s << Place(to)
                      << u"; old copies left in "_s << Place(from) << u": "_s
                      << result.notRemoved.join(u", "_s) << u'\n';
        }

        // A new device has no program folder yet; the app makes it at start too.
        QDir().mkpath(Platform::Fs().hostPath(ApplicationFolder()));
        if (!WriteWithMainMemoryMark(next)) {
            // The failure is logged under the old prefix, because the settings still point there.
            WriteFailureLog(StoragePrefix(from),
                            u"mervoctl config: cannot write "_s + PropertiesFilePath());
            // The data goes back where the settings still say it is.
            if (move && MoveDataStorage(to, from).outcome == StorageMoveResult::NotMoved)
                return Refuse(
                    u"%1 could not be written; the data stays in %2, which the "
                    u"settings do not name"_s.arg(PropertiesFilePath(), Place(to)));
            return Refuse(
                u"%1 could not be written; nothing was changed"_s.arg(PropertiesFilePath()));
        }
        // The changed keys are echoed in the order they were given, as Shown spells them;
        // Storagelocation set to "\" prints back as "\".
        for (const QString& name : changed) {
            const PropertyKey* key = FindKey(name);
            Out() << name << u'=' << Shown(*key, next) << u'\n';
        }
        return CtlSuccess;
    }

    static QString Place(const QString& location) {
        return location.isEmpty() ? u"main memory"_s : location;
    }

    CtlSession& m_session;
};

}  // namespace

// These entries serve the help text only; Run parses the positional words itself.
void ConfigOptions(QCommandLineParser& parser) {
    parser.addPositionalArgument(u"show"_s, u"Every setting as the program reads it."_s, u"show"_s);
    parser.addPositionalArgument(u"get"_s, u"One setting's value."_s, u"| get KEY"_s);
    parser.addPositionalArgument(u"set"_s,
                                 u"Sets settings on the settings screen's rules, all or none."_s,
                                 u"| set KEY=VALUE..."_s);
    parser.addPositionalArgument(
        u"apply"_s,
        u"Sets the KEY=VALUE lines of a file (- reads standard input; # starts a comment), all "
        u"or none."_s,
        u"| apply FILE"_s);
}

int Config(CtlSession& session, const QCommandLineParser& parser) {
    return ConfigCommand(session).Run(parser.positionalArguments());
}
