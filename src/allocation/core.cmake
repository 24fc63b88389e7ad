list(APPEND MERVO_CORE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AllocationTicket.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AllocationTicket.h
    ${CMAKE_CURRENT_LIST_DIR}/CTicketPrinter.h
    ${CMAKE_CURRENT_LIST_DIR}/Code128.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Code128.h
    ${CMAKE_CURRENT_LIST_DIR}/EscPos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EscPos.h
    ${CMAKE_CURRENT_LIST_DIR}/TicketRecorder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TicketRecorder.h)
