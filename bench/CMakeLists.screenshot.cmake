# The README's picture of the program (scripts/screenshot): a plain program that starts the built editor on
# an X server of its own, types its way to a dialog and writes the screen as a PNG.
find_library(GP_XCB_LIBRARY xcb)
find_library(GP_XCB_XTEST_LIBRARY xcb-xtest)
if(GP_XCB_LIBRARY AND GP_XCB_XTEST_LIBRARY)
  add_executable(screenshot screenshot/screenshot.cpp)
  target_include_directories(screenshot PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(screenshot PRIVATE Qt6::Gui ${GP_XCB_LIBRARY} ${GP_XCB_XTEST_LIBRARY})
  set_target_properties(screenshot PROPERTIES AUTOMOC OFF)
endif()
