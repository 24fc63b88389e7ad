list(APPEND MERVO_CORE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/BuiltInTexts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CLanguage.h
    ${CMAKE_CURRENT_LIST_DIR}/CLanguageTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CLanguageTable.h
    ${CMAKE_CURRENT_LIST_DIR}/GridLayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GridLayout.h
    ${CMAKE_CURRENT_LIST_DIR}/Log.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Log.h
    ${CMAKE_CURRENT_LIST_DIR}/Properties.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Properties.h
    ${CMAKE_CURRENT_LIST_DIR}/SettingRules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SettingRules.h
    ${CMAKE_CURRENT_LIST_DIR}/ShippedLanguages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShippedLanguages.h
    ${CMAKE_CURRENT_LIST_DIR}/StorageMove.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StorageMove.h
    ${CMAKE_SOURCE_DIR}/resources/languages.qrc)
