/*
 * Turns internet error numbers into text for the user. Codes of 12000 and up are shown with their
 * number in front. A code listed in LanguageKey takes its text from the language table. Other
 * codes use a fixed English sentence, and a code that has neither falls back to language entry
 * 106. ShowInternetError puts that text in an error box, and ShowStatus shows a short status popup
 * with an import or export title.
 */
#include "server/InternetErrors.h"

#include "config/CLanguageTable.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The entry's number, as a string, serves as its key, and the built-in text for that number is
// passed along with it.
QString Text(const CLanguageTable& language, int key) {
    const QString k = QString::number(key);
    return language.GetText(CLanguageTable::BuiltInText(k), k);
}

// The fixed English texts, as the device's HTTP client describes its errors.
QString FixedText(unsigned code, const QString& extendedInfo) {
    // Any code not listed gives an empty string, which InternetErrorText replaces with language
    // entry 106.
    switch (code) {
        case 12001:
            return u"No more handles could be generated at this time."_s;
        case 12003:
            // At most 1024 characters of the server's own words are appended; with no words given,
            // a generic sentence is used instead.
            return extendedInfo.isEmpty() ? u"Extended error returned from server."_s
                                          : u"Extended error "_s + extendedInfo.left(1024);
        case 12004:
            return u"An internal error has occured"_s;
        case 12006:
            return u"URL scheme could not be recognized, or is not supported."_s;
        case 12008:
            return u"Requested protocol could not be located."_s;
        case 12009:
            return u"Request to InternetQueryOption or InternetSetOption specified an invalid option value."_s;
        case 12010:
            return u"Length of an option supplied to InternetQueryOption or \n "_s
                   u" InternetSetOption is incorrect for the type of \n option specified."_s;
        case 12011:
            return u"Request option can not be set, only queried."_s;
        case 12012:
            return u"Win32 Internet support is being shutdown or unloaded."_s;
        case 12013:
            return u"Incorrect user name, invalid connection to an FTP server."_s;
        case 12014:
            return u"Incorrect password, invalid connection to an FTP server."_s;
        case 12015:
            return u"Request to connect to an FTP server failed."_s;
        case 12016:
            return u"Requested operation is invalid. "_s;
        case 12017:
            return u"Operation canceled, perating handle was closed \n before the operation completed."_s;
        case 12018:
            return u"Type of handle supplied is incorrect for this operation."_s;
        case 12019:
            return u"Requested operation can not be carried out because the \nhandle supplied is not in the correct state."_s;
        case 12020:
            return u"Request can not be made via a proxy."_s;
        case 12021:
            return u"Required registry value could not be located."_s;
        case 12022:
            return u"Required registry value was located but is an incorrect\n type or has an invalid value."_s;
        case 12023:
            return u"Direct network access cannot be made at this time."_s;
        case 12024:
            return u"Asynchronous request could not be made because a zero\n context value was supplied."_s;
        case 12025:
            return u"Asynchronous request could not be made because a \n callback function has not been set."_s;
        case 12026:
            return u"Required operation could not be completed because\n one or more requests are pending."_s;
        case 12027:
            return u"Format of the request is invalid."_s;
        case 12028:
            return u"Requested item could not be located."_s;
        case 12036:
            return u"Request failed because the handle already exists."_s;
        case 12037:
            return u"SSL certificate date that was received from the server is"_s
                   u"bad. The certificate is expired."_s;
        case 12038:
            return u"The server's certificate is not issued for this host name. "_s
                   u"Check the server address in the settings."_s;
        case 12045:
            return u"The server's certificate is not signed by a known certificate authority. "_s
                   u"Check the CA file in the settings."_s;
        case 12157:
            return u"No secure connection could be made to the server. "_s
                   u"Check that the port in the settings is the server's HTTPS port."_s;
        case 12152:
            return u"The server response could not be parsed."_s;
        case 12156:
            return u"The redirection failed because either the scheme changed (for example, HTTP to FTP)"_s
                   u"or all attempts made to redirect failed (default is five attempts)."_s;
        case 12163:
            return u"The Internet connection has been lost."_s;
        default:
            return {};
    }
}

// Codes whose text is a language entry.
int LanguageKey(unsigned code) {
    // A result of 0 means the code has no language entry, since InternetErrorText tests the key
    // for non-zero. For example, time-out code 106 uses entry 107.
    switch (code) {
        case 106:
            return 107;
        case 108:
            return 109;
        case 126:
            return 127;
        case 12002:
            return 101;
        case 12005:
            return 103;
        case 12007:
            return 104;
        case 12029:
            return 108;
        case 12030:
            return 105;
        case 12031:
            return 97;
        default:
            return 0;
    }
}

}  // namespace

// The language entry is looked up before the fixed text. For example, 12029 gives "12029: " plus
// entry 108, and 106 gives entry 107 with no number in front. 12152 gives "12152: The server
// response could not be parsed.", and an unlisted 500 gives just entry 106.
QString InternetErrorText(unsigned code, const CLanguageTable& language,
                          const QString& extendedInfo) {
    QString text;
    if (code >= 12000)
        text = QString::number(code) + u": "_s;
    if (const int key = LanguageKey(code))
        return text + Text(language, key);
    const QString fixed = FixedText(code, extendedInfo);
    return text + (fixed.isEmpty() ? Text(language, 106) : fixed);
}

unsigned ShowInternetError(unsigned code, int captionEntry, const CLanguageTable& language,
                           const QString& extendedInfo) {
    // A code of 0 means there was no error, so nothing is shown and 0 is returned. This lets a
    // caller pass the last error without checking it first.
    if (code == 0)
        return 0;
    // The caption is the entry after captionEntry. For example, a captionEntry of 73 gives a
    // caption from entry 74.
    Platform::Ui().messageBox(Text(language, captionEntry + 1),
                              InternetErrorText(code, language, extendedInfo),
                              Prompts::Icon::Error);
    return code;
}

void ShowStatus(const QString& text, bool isImport, const CLanguageTable& language) {
    // Entries 73 and 88 are the same titles used by the import and export dialogs. The popup stays
    // up for StatusPopupMs.
    Platform::Ui().status(Text(language, isImport ? 73 : 88), text, StatusPopupMs);
}
