#pragma once

#include <QString>

#include <functional>
#include <memory>

class CMainFrame;
class CMervoDoc;
class DeviceFs;
class DeviceLocale;
class GuiPrompts;
class SystemClock;

// The application: installs the device services, creates the one document
// and the frame, and shows the start screen.
class CMervoApp {
public:
    CMervoApp();
    ~CMervoApp();

    // deviceRoot: the host folder that stands in for the device's file system.
    // registerScreens adds the screens of the other areas to the frame's
    // registry before the first screen is shown. False when the start
    // screen could not be created.
    bool InitInstance(const QString& deviceRoot,
                      const std::function<void(CMainFrame&)>& registerScreens = {});

    CMainFrame* MainFrame() const { return m_frame.get(); }
    CMervoDoc* Document() const { return m_doc.get(); }

private:
    std::unique_ptr<DeviceFs> m_fs;
    std::unique_ptr<SystemClock> m_clock;
    std::unique_ptr<DeviceLocale> m_locale;
    std::unique_ptr<GuiPrompts> m_prompts;
    std::unique_ptr<CMervoDoc> m_doc;
    std::unique_ptr<CMainFrame> m_frame;
};
