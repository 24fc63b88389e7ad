list(APPEND MERVO_CORE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/InternetErrors.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DownloadStream.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HttpTransport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CSoapRequest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SoapResponse.h
    ${CMAKE_CURRENT_LIST_DIR}/SoapAnswer.cpp)
