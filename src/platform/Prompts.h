#pragma once

#include <QString>

#include <optional>

// Every modal interaction with the user goes through this one interface, so
// whole workflows run headless in tests: the GUI implements it with the real
// dialogs, tests with scripted answers and a transcript.
class Prompts {
public:
    enum class Icon { None, Stop, Exclamation, Error, Information, Question };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    // Answers of the system message box.
    enum Answer { AnswerOk = 1, AnswerCancel = 2, AnswerYes = 6, AnswerNo = 7 };

    virtual ~Prompts() = default;

    // The system message box; answers one of Answer.
    virtual int messageBox(const QString& caption, const QString& text, Icon icon,
                           Buttons buttons = Buttons::Ok) = 0;
    // The program's OK/Cancel dialog: 1 for OK, 2 for Cancel.
    virtual int okCancel(const QString& title, const QString& message, const QString& okText,
                         const QString& cancelText) = 0;
    // The program's Yes/No/Cancel dialog: 1 Yes, 0 No, -1 Cancel (also when closed).
    virtual int yesNoCancel(const QString& message, const QString& title, const QString& yesText,
                            const QString& noText, const QString& cancelText) = 0;
    // A status pop-up that closes itself after timeoutMs; returns when it has closed.
    virtual void status(const QString& title, const QString& message, int timeoutMs) = 0;
    // The settings password dialog: true when the right password was entered and confirmed.
    virtual bool password(const QString& expected) = 0;
    // The occupancy dialog for a department: the accepted percentage text, or
    // nothing when cancelled.
    virtual std::optional<QString> occupancy(const QString& deptName, const QString& current) = 0;

    virtual void setWaitCursor(bool on) = 0;
    virtual void softKeyboard(bool raise) = 0;
    virtual bool softKeyboardUp() const = 0;
};

// Shows the wait cursor for the life of the guard.
class WaitCursor {
public:
    explicit WaitCursor(Prompts& prompts) : m_prompts(prompts) { m_prompts.setWaitCursor(true); }
    ~WaitCursor() { m_prompts.setWaitCursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    Prompts& m_prompts;
};
