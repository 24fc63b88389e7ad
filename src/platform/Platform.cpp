/*
 * Gives the whole program one shared instance of each device service through four accessors over a
 * single static table of pointers. Install fills the table at start-up or in tests. An accessor
 * that finds its slot empty puts a function-local static fallback there and keeps it, until a
 * later Install replaces it.
 */
#include "platform/Platform.h"

#include "platform/Clock.h"
#include "platform/DeviceFs.h"
#include "platform/DeviceLocale.h"
#include "platform/Prompts.h"

#include <QDir>
#include <QStandardPaths>

namespace {

// Answers nothing and shows nothing: what core code meets before the
// application has installed its real dialogs.
class SilentPrompts : public Prompts {
public:
    // Nothing is shown: messageBox answers AnswerOk, okCancel answers 2 (Cancel) and yesNoCancel
    // answers -1 (Cancel), so a workflow meeting these prompts sees the OK or Cancel answers.
    int messageBox(const QString&, const QString&, Icon, Buttons) override { return AnswerOk; }
    int okCancel(const QString&, const QString&, const QString&, const QString&) override {
        return 2;
    }
    int yesNoCancel(const QString&, const QString&, const QString&, const QString&,
                    const QString&) override {
        return -1;
    }
    void status(const QString&, const QString&, int) override {}
    bool password(const QString&) override { return false; }
    std::optional<QString> occupancy(const QString&, const QString&) override {
        return std::nullopt;
    }
    void setWaitCursor(bool) override {}
    void softKeyboard(bool) override {}
    bool softKeyboardUp() const override { return false; }
};

// Each slot stays null until Install sets it or the first call of its accessor fills it with the
// fallback.
struct Services {
    DeviceFs* fs = nullptr;
    Clock* clock = nullptr;
    DeviceLocale* locale = nullptr;
    Prompts* prompts = nullptr;
};

Services& services() {
    static Services s;
    return s;
}

}  // namespace

namespace Platform {

DeviceFs& Fs() {
    if (!services().fs) {
        static DeviceFs fallback(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                                 QStringLiteral("/device"));
        services().fs = &fallback;
    }
    return *services().fs;
}

Clock& Now() {
    if (!services().clock) {
        static SystemClock fallback;
        services().clock = &fallback;
    }
    return *services().clock;
}

DeviceLocale& Locale() {
    if (!services().locale) {
        static DeviceLocale fallback;
        services().locale = &fallback;
    }
    return *services().locale;
}

Prompts& Ui() {
    if (!services().prompts) {
        static SilentPrompts fallback;
        services().prompts = &fallback;
    }
    return *services().prompts;
}

// A reference taken from an accessor before Install still refers to the earlier object, because
// Install only swaps the pointer in the table.
void Install(DeviceFs* fs, Clock* clock, DeviceLocale* locale, Prompts* prompts) {
    if (fs)
        services().fs = fs;
    if (clock)
        services().clock = clock;
    if (locale)
        services().locale = locale;
    if (prompts)
        services().prompts = prompts;
}

}  // namespace Platform
