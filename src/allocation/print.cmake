list(APPEND MERVO_PRINT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PrintSystem.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PrintSystem.h
    ${CMAKE_CURRENT_LIST_DIR}/TicketBackends.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TicketBackends.h
    ${CMAKE_CURRENT_LIST_DIR}/TicketRenderer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TicketRenderer.h)
