list(APPEND MERVO_GUI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CDlgPassword.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CDlgPassword.h
    ${CMAKE_CURRENT_LIST_DIR}/CSettingView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CSettingView.h
    ${CMAKE_CURRENT_LIST_DIR}/SettingsScreen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SettingsScreen.h)
