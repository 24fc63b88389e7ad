# widgets: begin
list(APPEND MERVO_GUI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CColorControl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CColorEdit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CColorLabel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CDlgOkCancel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CDlgStatus.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CDlgYesNoCancel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CIconButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CQuestionDlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ColorValue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ControlStyles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DialogPlacement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GuiPrompts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Icons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextFit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextFit.h)
# widgets: end
# frame: begin
list(APPEND MERVO_GUI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AppIds.h
    ${CMAKE_CURRENT_LIST_DIR}/CAboutDlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMainFrame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMervoApp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMervoDoc.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMervoFormView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DesktopScale.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Kiosk.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Kiosk.h
    ${CMAKE_CURRENT_LIST_DIR}/CScreenView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProgramScreens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShutdownSignals.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShutdownSignals.h
    ${CMAKE_CURRENT_LIST_DIR}/StartScreens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TaskSelectionView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ViewRegistry.cpp)
# frame: end
