# What X events cost the program beside a bare Qt window (scripts/x-requests): the requests it sends the
# server and its processor time. A plain program, not a Google Benchmark one; it needs the server's RECORD
# and X-Resource extensions through libxcb.
find_library(GP_XCB_RECORD_LIBRARY xcb-record)
find_library(GP_XCB_RES_LIBRARY xcb-res)
find_library(GP_XCB_XTEST_LIBRARY xcb-xtest)
find_path(GP_XCB_RECORD_INCLUDE xcb/record.h)
find_path(GP_XCB_RES_INCLUDE xcb/res.h)
if(GP_XCB_LIBRARY AND GP_XCB_RECORD_LIBRARY AND GP_XCB_RES_LIBRARY AND GP_XCB_XTEST_LIBRARY AND GP_XCB_RECORD_INCLUDE
   AND GP_XCB_RES_INCLUDE)
  add_executable(x_requests xrequests/x_requests.cpp)
  target_include_directories(x_requests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(x_requests PRIVATE ${GP_XCB_LIBRARY} ${GP_XCB_RECORD_LIBRARY} ${GP_XCB_RES_LIBRARY}
                                           ${GP_XCB_XTEST_LIBRARY})
endif()
