#pragma once

#include "platform/Prompts.h"

#include <QString>
#include <QTextStream>

#include <deque>
#include <mutex>

// The user-facing services on a terminal, for mervoctl. Every message, status
// and question is printed on the error stream with its caption. Questions take
// their answers from the queues first (filled from the command's options);
// with an empty queue they are asked on the input stream when it is a
// terminal, and otherwise answered with the dialog's cancel button.
class TerminalPrompts : public Prompts {
public:
    // err gets every message; in is read only when inIsTerminal is set.
    TerminalPrompts(QTextStream& err, QTextStream& in, bool inIsTerminal);

    std::deque<int> okCancelAnswers;     // 1 first button, 2 second
    std::deque<int> yesNoCancelAnswers;  // 1 Yes, 0 No, -1 Cancel

    int messageBox(const QString& caption, const QString& text, Icon icon,
                   Buttons buttons = Buttons::Ok) override;
    int okCancel(const QString& title, const QString& message, const QString& okText,
                 const QString& cancelText) override;
    int yesNoCancel(const QString& message, const QString& title, const QString& yesText,
                    const QString& noText, const QString& cancelText) override;
    // Printed at once; nothing waits for the pop-up's time to run out.
    void status(const QString& title, const QString& message, int timeoutMs) override;
    bool password(const QString& expected) override;
    std::optional<QString> occupancy(const QString& deptName, const QString& current) override;
    void setWaitCursor(bool) override {}
    void softKeyboard(bool) override {}
    bool softKeyboardUp() const override { return false; }

    // Prints "caption: text", later lines of the text indented under it.
    void Print(const QString& caption, const QString& text);
    // Rewrites one progress line with the bytes received so far; the next
    // message starts on a line of its own. Safe from the transport's worker.
    void Progress(long long bytesReceived);

private:
    // Asks until one of the choices (matched by its first letter or whole
    // text, any case) is typed; -1 when the input ends.
    int Ask(const QStringList& choices);

    void EndProgressLine();

    std::mutex m_mutex;  // the error stream, also written by the transport's worker
    bool m_progressLine = false;
    QTextStream& m_err;
    QTextStream& m_in;
    bool m_inIsTerminal;
};
