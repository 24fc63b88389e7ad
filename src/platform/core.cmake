list(APPEND MERVO_CORE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CodePage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DeviceFs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DeviceLocale.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Numbers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Platform.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RuntimeDir.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RuntimeDir.h
    ${CMAKE_CURRENT_LIST_DIR}/Clock.h
    ${CMAKE_CURRENT_LIST_DIR}/Prompts.h)
