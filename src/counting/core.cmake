list(APPEND MERVO_CORE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CandidateDates.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CandidateDates.h
    ${CMAKE_CURRENT_LIST_DIR}/NumberEntry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NumberEntry.h
    ${CMAKE_CURRENT_LIST_DIR}/ReviewLines.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReviewLines.h
    ${CMAKE_CURRENT_LIST_DIR}/ScanCode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScanCode.h)
