#pragma once

#include "platform/Prompts.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>

// Prompts for tests: answers come from queues (a default when a queue is
// empty), and every caption and text shown is recorded in order.
class ScriptedPrompts : public Prompts {
public:
    struct Shown {
        QString kind;  // "message", "okCancel", "yesNoCancel", "status", "password", "occupancy"
        QString caption;
        QString text;
        Icon icon = Icon::None;
    };

    // Queued answers, taken in order.
    std::deque<int> messageAnswers;                       // default AnswerOk
    std::deque<int> okCancelAnswers;                      // default 1 (OK)
    std::deque<int> yesNoCancelAnswers;                   // default -1 (Cancel)
    std::deque<bool> passwordAnswers;                     // default false
    std::deque<std::optional<QString>> occupancyAnswers;  // default cancelled

    QList<Shown> shown;
    int waitCursorDepth = 0;
    int waitCursorShows = 0;
    bool keyboardUp = false;

    int messageBox(const QString& caption, const QString& text, Icon icon,
                   Buttons buttons) override;
    int okCancel(const QString& title, const QString& message, const QString& okText,
                 const QString& cancelText) override;
    int yesNoCancel(const QString& message, const QString& title, const QString& yesText,
                    const QString& noText, const QString& cancelText) override;
    void status(const QString& title, const QString& message, int timeoutMs) override;
    bool password(const QString& expected) override;
    std::optional<QString> occupancy(const QString& deptName, const QString& current) override;
    void setWaitCursor(bool on) override;
    void softKeyboard(bool raise) override { keyboardUp = raise; }
    bool softKeyboardUp() const override { return keyboardUp; }

    // Texts shown, in order (for compact assertions).
    QStringList texts() const;
    // Shown entries of one kind.
    QList<Shown> of(const QString& kind) const;
    void clear() { shown.clear(); }
};
