list(APPEND MERVO_CORE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/InternetErrors.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DownloadStream.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HttpTransport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CSoapRequest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SoapResponse.h
    ${CMAKE_CURRENT_LIST_DIR}/SoapBody.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DownloadWriter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SoapAnswer.cpp)
# The exchange on top: one web service client, import and export.
list(APPEND MERVO_CORE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CWebServiceClient.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CWebServiceClient.h
    ${CMAKE_CURRENT_LIST_DIR}/ExportCounts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImportFromServer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ServerExchange.h)
