# widgets: begin
# widgets: end
# frame: begin
list(APPEND MERVO_GUI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AppIds.h
    ${CMAKE_CURRENT_LIST_DIR}/CMainFrame.h
    ${CMAKE_CURRENT_LIST_DIR}/CMervoDoc.h
    ${CMAKE_CURRENT_LIST_DIR}/CScreenView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ViewRegistry.cpp)
# frame: end
