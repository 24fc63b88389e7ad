/*
 * Records each prompt call as a Shown entry in call order and answers it from the matching deque,
 * falling back to a fixed default when nothing is queued. status only records, and setWaitCursor
 * only counts. texts and of read the record back for assertions.
 */
#include "support/ScriptedPrompts.h"

namespace {

// The fallback is taken by value and overwritten with the front answer, which is then popped, so
// each call uses up one queued answer. On an empty queue the default comes back unchanged:
// yesNoCancel with nothing queued gives -1.
template <typename T>
T take(std::deque<T>& queue, T fallback) {
    if (!queue.empty()) {
        fallback = std::move(queue.front());
        queue.pop_front();
    }
    return fallback;
}

}  // namespace

// The buttons argument is not recorded.
int ScriptedPrompts::messageBox(const QString& caption, const QString& text, Icon icon, Buttons) {
    shown.append({QStringLiteral("message"), caption, text, icon});
    return take(messageAnswers, static_cast<int>(AnswerOk));
}

int ScriptedPrompts::okCancel(const QString& title, const QString& message, const QString&,
                              const QString&) {
    shown.append({QStringLiteral("okCancel"), title, message, Icon::None});
    return take(okCancelAnswers, 1);
}

int ScriptedPrompts::yesNoCancel(const QString& message, const QString& title, const QString&,
                                 const QString&, const QString&) {
    shown.append({QStringLiteral("yesNoCancel"), title, message, Icon::None});
    return take(yesNoCancelAnswers, -1);
}

void ScriptedPrompts::status(const QString& title, const QString& message, int) {
    shown.append({QStringLiteral("status"), title, message, Icon::None});
}

bool ScriptedPrompts::password(const QString&) {
    shown.append({QStringLiteral("password"), QString(), QString(), Icon::None});
    return take(passwordAnswers, false);
}

// The department name is stored as the caption and the current value as the text.
std::optional<QString> ScriptedPrompts::occupancy(const QString& deptName, const QString& current) {
    shown.append({QStringLiteral("occupancy"), deptName, current, Icon::None});
    return take(occupancyAnswers, std::optional<QString>());
}

// true raises the depth and false lowers it, so balanced calls bring it back to 0. Shows count
// only the true calls: two nested waits give 2 shows and a depth of 0 once both end.
void ScriptedPrompts::setWaitCursor(bool on) {
    waitCursorDepth += on ? 1 : -1;
    if (on)
        ++waitCursorShows;
}

QStringList ScriptedPrompts::texts() const {
    QStringList out;
    for (const Shown& s : shown) out.append(s.text);
    return out;
}

QList<ScriptedPrompts::Shown> ScriptedPrompts::of(const QString& kind) const {
    QList<Shown> out;
    for (const Shown& s : shown)
        if (s.kind == kind)
            out.append(s);
    return out;
}
