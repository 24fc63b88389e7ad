list(APPEND MERVO_GUI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CCustDayView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CCustDayView.h
    ${CMAKE_CURRENT_LIST_DIR}/CDeptCPView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CDeptCPView.h
    ${CMAKE_CURRENT_LIST_DIR}/COccupancyDlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/COccupancyDlg.h
    ${CMAKE_CURRENT_LIST_DIR}/CProdView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CProdView.h
    ${CMAKE_CURRENT_LIST_DIR}/CountingScreens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CountingScreens.h
    ${CMAKE_CURRENT_LIST_DIR}/CountingUi.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CountingUi.h
    ${CMAKE_CURRENT_LIST_DIR}/ListControls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ListControls.h
    ${CMAKE_CURRENT_LIST_DIR}/ProductSteps.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProductSteps.h)
