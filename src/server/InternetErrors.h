#pragma once

#include <QString>

class CLanguageTable;

// The transport's error numbers. The time-outs are our own; the rest are the
// numbers the device's HTTP client reported, which the laundry's support
// staff know by heart, so libcurl's results are mapped onto them.
namespace InternetError {
constexpr unsigned None = 0;
constexpr unsigned ConnectTimeout = 106;    // connect step or probe not done in time
constexpr unsigned ServiceTimeout = 108;    // download or upload not answered in time
constexpr unsigned HandshakeTimeout = 126;  // handshake not answered in time
constexpr unsigned OutOfHandles = 12001;
constexpr unsigned TimedOut = 12002;
constexpr unsigned Extended = 12003;
constexpr unsigned Internal = 12004;
constexpr unsigned InvalidUrl = 12005;
constexpr unsigned UnrecognizedScheme = 12006;
constexpr unsigned NameNotResolved = 12007;
constexpr unsigned CannotConnect = 12029;
constexpr unsigned CertificateDateInvalid = 12037;
constexpr unsigned CertificateHostInvalid = 12038;
constexpr unsigned UnknownAuthority = 12045;
constexpr unsigned SecureChannelError = 12157;
constexpr unsigned ConnectionAborted = 12030;
constexpr unsigned ConnectionReset = 12031;
constexpr unsigned InvalidServerResponse = 12152;
constexpr unsigned ConnectionLost = 12163;
}  // namespace InternetError

// Language entries (key - 1) the callers pass as the caption of ShowInternetError.
constexpr int CaptionErrorInternetConnection = 94;  // key 95 "Error internet connection"
constexpr int CaptionErrorHttpRequest = 97;         // key 98 "Error HTTP Request"

// The message text for an error number: "%d: " for codes from 12000 on,
// then the table's text (language texts where the table has a key).
// extendedInfo is the server's own text for 12003, when there is one.
QString InternetErrorText(unsigned code, const CLanguageTable& language,
                          const QString& extendedInfo = QString());

// Shows the error message box (error icon) with the caption of the language
// entry captionEntry; nothing for code 0. Answers the code.
unsigned ShowInternetError(unsigned code, int captionEntry, const CLanguageTable& language,
                           const QString& extendedInfo = QString());

// The self-closing status pop-up of an exchange: title "Internet Import"
// (isImport) or "Internet Export", the text as message; returns when it has
// closed itself.
void ShowStatus(const QString& text, bool isImport, const CLanguageTable& language);

// How long a status pop-up stays up.
constexpr int StatusPopupMs = 2000;
