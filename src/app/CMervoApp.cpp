#include "app/CMervoApp.h"

#include "app/CMainFrame.h"
#include "app/CMervoDoc.h"
#include "app/GuiPrompts.h"
#include "config/Properties.h"
#include "platform/Clock.h"
#include "platform/DeviceFs.h"
#include "platform/DeviceLocale.h"
#include "platform/Platform.h"

#include <QDir>

CMervoApp::CMervoApp() = default;

CMervoApp::~CMervoApp() {
    // The frame and its views go before the document they point to.
    m_frame.reset();
    m_doc.reset();
}

bool CMervoApp::InitInstance(const QString& deviceRoot,
                             const std::function<void(CMainFrame&)>& registerScreens) {
    QDir().mkpath(deviceRoot);
    m_fs = std::make_unique<DeviceFs>(deviceRoot);
    // The program's own folder is there wherever the program runs; the
    // device's create-folder makes one level only.
    QDir().mkpath(m_fs->hostPath(ApplicationFolder()));
    m_clock = std::make_unique<SystemClock>();
    m_locale = std::make_unique<DeviceLocale>();
    m_prompts = std::make_unique<GuiPrompts>();
    Platform::Install(m_fs.get(), m_clock.get(), m_locale.get(), m_prompts.get());

    m_doc = std::make_unique<CMervoDoc>();
    m_frame = std::make_unique<CMainFrame>(m_doc.get());
    if (registerScreens)
        registerScreens(*m_frame);
    m_frame->show();
    return m_frame->Start();
}
