# Debian ships GoogleTest built for Linux only: build it for mingw from its sources
# (package googletest), under the names find_package(GTest) gives on Linux.
set(ZELK_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
add_subdirectory(${ZELK_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
foreach(name gtest gtest_main)
  if(NOT TARGET GTest::${name})
    add_library(GTest::${name} ALIAS ${name})
  endif()
endforeach()
# Discovery lists each test program's tests under wine when ctest starts rather than at
# build time, so that building needs no wine.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
# Listing the tests under wine takes seconds while a new wine server starts.
set(ZELK_GTEST_DISCOVERY_TIMEOUT 120)
