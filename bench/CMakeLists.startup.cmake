# Start-up time under an X server (scripts/startup-speed): a bare Qt window as the yardstick and a watcher
# that times the mapping of a program's windows. Plain programs, not Google Benchmark ones.
add_executable(startup_bare_window startup/bare_window.cpp)
target_link_libraries(startup_bare_window PRIVATE Qt6::Widgets)
set_target_properties(startup_bare_window PROPERTIES AUTOMOC OFF)
find_library(GP_XCB_LIBRARY xcb)
if(GP_XCB_LIBRARY)
  add_executable(startup_watch startup/startup_watch.cpp)
  target_link_libraries(startup_watch PRIVATE ${GP_XCB_LIBRARY})
endif()
