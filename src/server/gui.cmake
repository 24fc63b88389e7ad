list(APPEND MERVO_GUI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ServerCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ServerCommands.h)
