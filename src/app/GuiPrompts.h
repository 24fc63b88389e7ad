#pragma once

#include "platform/Prompts.h"

#include <QObject>

#include <functional>

class QWidget;

// The user-facing services with real dialogs. The application installs one
// instance with Platform::Install; dialogs open over the active window.
//
// A desktop has no soft-input panel: the keyboard state is a flag, and
// softKeyboardChanged tells the frame (which resizes the screen for it)
// whenever a raise or lower changes it.
//
// The password and occupancy dialogs belong to their own screens, which
// install them here; until then password() answers false and occupancy()
// answers nothing (cancelled).
class GuiPrompts : public QObject, public Prompts {
    Q_OBJECT
public:
    using PasswordDialog = std::function<bool(const QString& expected)>;
    using OccupancyDialog =
        std::function<std::optional<QString>(const QString& deptName, const QString& current)>;

    explicit GuiPrompts(QObject* parent = nullptr);
    ~GuiPrompts() override;

    void SetPasswordDialog(PasswordDialog dialog) { m_password = std::move(dialog); }
    void SetOccupancyDialog(OccupancyDialog dialog) { m_occupancy = std::move(dialog); }

    int messageBox(const QString& caption, const QString& text, Icon icon,
                   Buttons buttons = Buttons::Ok) override;
    int okCancel(const QString& title, const QString& message, const QString& okText,
                 const QString& cancelText) override;
    int yesNoCancel(const QString& message, const QString& title, const QString& yesText,
                    const QString& noText, const QString& cancelText) override;
    void status(const QString& title, const QString& message, int timeoutMs) override;
    bool password(const QString& expected) override;
    std::optional<QString> occupancy(const QString& deptName, const QString& current) override;

    // Nested: the cursor returns to normal when every "on" has had its "off".
    void setWaitCursor(bool on) override;
    int WaitCursorDepth() const { return m_waitDepth; }

    void softKeyboard(bool raise) override;
    bool softKeyboardUp() const override { return m_keyboardUp; }

signals:
    void softKeyboardChanged(bool up);

private:
    static QWidget* Owner();

    PasswordDialog m_password;
    OccupancyDialog m_occupancy;
    int m_waitDepth = 0;
    bool m_keyboardUp = false;
};
