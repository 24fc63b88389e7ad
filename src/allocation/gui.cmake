list(APPEND MERVO_GUI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AllocationScreens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AllocationScreens.h
    ${CMAKE_CURRENT_LIST_DIR}/CProdAllocateView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CProdAllocateView.h
    ${CMAKE_CURRENT_LIST_DIR}/TicketPrinting.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TicketPrinting.h)
