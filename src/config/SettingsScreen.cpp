/*
 * Wires the settings screen into the main frame: the view factory, its menu, and the password
 * check run before entry, plus the dialog that asks for that password.
 */
#include "config/SettingsScreen.h"

#include "app/CMainFrame.h"
#include "app/CMervoDoc.h"
#include "app/GuiPrompts.h"
#include "config/CDlgPassword.h"
#include "config/CSettingView.h"
#include "platform/Platform.h"

#include <QApplication>

void RegisterSettingsScreen(CMainFrame& frame) {
    frame.Views().Register(Screen::Settings,
                           [](CMainFrame* f, CMervoDoc* d) { return new CSettingView(f, d); });
    frame.DeclareMenu(Screen::Settings, CSettingView::Menu());
    frame.Views().SetEntryCheck(Screen::Settings, AskSettingsPassword);
    // Only a prompts object that is a GuiPrompts gets the dialog; any other keeps its own way of
    // asking.
    if (auto* gui = dynamic_cast<GuiPrompts*>(&Platform::Ui()))
        InstallPasswordDialog(*gui, frame.GetDocument());
}

void InstallPasswordDialog(GuiPrompts& prompts, CMervoDoc* doc) {
    // The lambda keeps the doc pointer, so the document must outlive the prompts; texts and the
    // screen-keyboard setting are read each time the dialog opens.
    prompts.SetPasswordDialog([doc](const QString& expected) {
        return CDlgPassword::Ask(
            expected,
            [doc](int key, const QString& defaultText) { return doc->Text(key, defaultText); },
            doc->Props.ShowScreenKeyboard.IsOn(), QApplication::activeWindow());
    });
}

bool AskSettingsPassword() {
    // The supervisor's password of the settings screen.
    return Platform::Ui().password(QStringLiteral("947"));
}
