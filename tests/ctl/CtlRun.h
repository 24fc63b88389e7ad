#pragma once

#include "ctl/MervoCtl.h"

#include <QStringList>
#include <QTextStream>

#include <functional>

// Runs mervoctl in-process with these arguments; its output and error text
// land in *out and *err. Answers the exit status.
inline int RunCtl(const QStringList& arguments, const QString& input, bool terminal,
                  QString* out, QString* err,
                  const std::function<void(CHttpTransport&)>& transportSetup = {}) {
    out->clear();
    err->clear();
    QString in = input;
    QTextStream outStream(out);
    QTextStream errStream(err);
    QTextStream inStream(&in);
    CtlIo io{outStream, errStream, inStream, terminal, false};
    return RunMervoCtl(arguments, io, transportSetup);
}
