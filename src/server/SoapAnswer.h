#pragma once

#include "server/DownloadWriter.h"

#include <QByteArray>
#include <QString>

// Reading the server's three answers. Each answers the status code; an
// answer that does not parse or lacks its status answers StatusDataError
// and changes no file.

// Status codes the exchange derives itself, beside the server's.
constexpr int StatusSuccess = 0;
constexpr int StatusDataError = 5;    // "Error data": also an answer we cannot read
constexpr int StatusOrdersExist = 6;  // an upload so answered still counts as done
constexpr int StatusNoCustomers = 7;  // a download without any customer

// The handshake's result.
int ReadHandshakeAnswer(QByteArray utf8, const QString& storageLocation);
// The upload's result (-4 counts as 0).
int ReadUploadAnswer(QByteArray utf8, const QString& storageLocation);
// The download's statusCode (7 when it carries no customer). With 0 its
// data set is written, committed and switched in (CIncomingDataSet):
// deleteExisting clears the working folder's files too. Broken data, a file
// that would not parse or could not be written: StatusDataError, and the
// previous data set stays. streamed: answer is the head of a streamed
// download (no XML declaration to cut). The answer is taken by value: a
// caller that hands over the only copy has it released once indexed.
int ImportDownloadAnswer(QByteArray answer, bool streamed, const QString& storageLocation,
                         bool deleteExisting, ProductCursor& cursor);
