# mervoctl: the command-line front end on the core. Its commands live in a
# library of their own so the tests run them in-process.
add_library(mervo_ctl STATIC
    ${CMAKE_CURRENT_LIST_DIR}/CtlCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CtlConfig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CtlConfig.h
    ${CMAKE_CURRENT_LIST_DIR}/CtlTicket.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CtlTicket.h
    ${CMAKE_CURRENT_LIST_DIR}/MervoCtl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MervoCtl.h
    ${CMAKE_CURRENT_LIST_DIR}/TerminalPrompts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TerminalPrompts.h)
# The ticket command renders through the print backends (Qt Gui, no widgets).
target_link_libraries(mervo_ctl PUBLIC mervo_core mervo_print)
target_compile_definitions(mervo_ctl PRIVATE QT_NO_CAST_FROM_ASCII MERVO_VERSION="${PROJECT_VERSION}")

add_executable(mervoctl ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(mervoctl PRIVATE mervo_ctl)
