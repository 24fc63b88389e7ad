/*
 * Implements the Prompts service on text streams. Every message goes through Print onto the error
 * stream. A question is answered in this order: a queued answer first, then Ask on the input
 * stream when it is a terminal, and otherwise the cancel-like default. Progress and Print both
 * lock m_mutex around EndProgressLine, so a carriage-return progress line written from the
 * transport's worker is closed with a newline before the next message starts.
 */
#include "ctl/TerminalPrompts.h"

#include <QStringList>

using namespace Qt::StringLiterals;

TerminalPrompts::TerminalPrompts(QTextStream& err, QTextStream& in, bool inIsTerminal)
    : m_err(err), m_in(in), m_inIsTerminal(inIsTerminal) {}

// '\r' returns to the start of the line, so each call overwrites the previous count instead of
// adding a new line.
void TerminalPrompts::Progress(long long bytesReceived) {
    std::lock_guard lock(m_mutex);
    m_err << u"\rReceived "_s << bytesReceived << u" bytes"_s;
    m_err.flush();
    m_progressLine = true;
}

// Callers hold m_mutex. A newline is written only while a progress line is open.
void TerminalPrompts::EndProgressLine() {
    if (m_progressLine)
        m_err << u'\n';
    m_progressLine = false;
}

void TerminalPrompts::Print(const QString& caption, const QString& text) {
    std::lock_guard lock(m_mutex);
    EndProgressLine();
    // An empty text still splits into one element, so first() is always valid. For example, text
    // "a\nb" prints "caption: a" and then "    b".
    const QStringList lines = text.split(u'\n');
    m_err << caption << u": "_s << lines.first() << u'\n';
    for (qsizetype i = 1; i < lines.size(); ++i) m_err << u"    "_s << lines[i] << u'\n';
    m_err.flush();
}

int TerminalPrompts::Ask(const QStringList& choices) {
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            EndProgressLine();
        }
        m_err << u"["_s << choices.join(u'/') << u"] "_s;
        m_err.flush();
        QString line;
        // End of input returns -1, which every caller treats as its cancel answer.
        if (!m_in.readLineInto(&line))
            return -1;
        line = line.trimmed();
        for (qsizetype i = 0; i < choices.size(); ++i) {
            const QString& choice = choices[i];
            // Accepts the whole text or a single letter matching a choice's first letter. With
            // Yes/No, typing "n" gives 1. If two choices share a first letter, the earlier one
            // wins for that letter; any other reply asks again.
            if (line.compare(choice, Qt::CaseInsensitive) == 0 ||
                (line.size() == 1 && line.at(0).toLower() == choice.at(0).toLower()))
                return int(i);
        }
    }
}

int TerminalPrompts::messageBox(const QString& caption, const QString& text, Icon,
                                Buttons buttons) {
    Print(caption, text);
    // Without a terminal the answer comes without waiting: Cancel for OkCancel and YesNoCancel, No
    // for YesNo.
    switch (buttons) {
        case Buttons::Ok:
            return AnswerOk;
        case Buttons::OkCancel:
            if (!m_inIsTerminal)
                return AnswerCancel;
            return Ask({u"Ok"_s, u"Cancel"_s}) == 0 ? AnswerOk : AnswerCancel;
        case Buttons::YesNo:
        case Buttons::YesNoCancel:
            if (!m_inIsTerminal)
                return buttons == Buttons::YesNo ? AnswerNo : AnswerCancel;
            break;
    }
    QStringList choices{u"Yes"_s, u"No"_s};
    if (buttons == Buttons::YesNoCancel)
        choices << u"Cancel"_s;
    const int answer = Ask(choices);
    return answer == 0 ? AnswerYes : answer == 1 ? AnswerNo : AnswerCancel;
}

int TerminalPrompts::okCancel(const QString& title, const QString& message, const QString& okText,
                              const QString& cancelText) {
    Print(title, message);
    // 2, the second button, is the answer when no queued answer exists and the input is no
    // terminal. Queued and default answers are echoed with the chosen button's text; a typed
    // answer returns at once without that echo.
    int answer = 2;
    if (!okCancelAnswers.empty()) {
        answer = okCancelAnswers.front();
        okCancelAnswers.pop_front();
    } else if (m_inIsTerminal) {
        answer = Ask({okText, cancelText}) == 0 ? 1 : 2;
        return answer;
    }
    Print(title, answer == 1 ? okText : cancelText);
    return answer;
}

int TerminalPrompts::yesNoCancel(const QString& message, const QString& title,
                                 const QString& yesText, const QString& noText,
                                 const QString& cancelText) {
    Print(title, message);
    // -1 means Cancel. Ask's indices 0, 1 and 2 for Yes, No and Cancel are mapped to 1, 0 and -1.
    int answer = -1;
    if (!yesNoCancelAnswers.empty()) {
        answer = yesNoCancelAnswers.front();
        yesNoCancelAnswers.pop_front();
    } else if (m_inIsTerminal) {
        const int choice = Ask({yesText, noText, cancelText});
        return choice == 0 ? 1 : choice == 1 ? 0 : -1;
    }
    Print(title, answer == 1 ? yesText : answer == 0 ? noText : cancelText);
    return answer;
}

void TerminalPrompts::status(const QString& title, const QString& message, int) {
    Print(title, message);
}

// No password can be typed on the terminal, so every check answers false.
bool TerminalPrompts::password(const QString&) {
    return false;
}

// Nothing is read from the terminal; the answer is always empty.
std::optional<QString> TerminalPrompts::occupancy(const QString&, const QString&) {
    return std::nullopt;
}
