# Every C++ target that uses Qt reads the standard library, QtCore and (test programs) GoogleTest headers from
# one of two shared precompiled headers instead of parsing them again in each of its files.
option(CAFE_PRECOMPILED_HEADERS "Compile with shared precompiled headers" ON)

# ccache caches compilations that use a precompiled header only when told that its macros and times may vary.
if(CCACHE_PROGRAM AND CAFE_PRECOMPILED_HEADERS)
  set(CMAKE_CXX_COMPILER_LAUNCHER
    ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${CCACHE_PROGRAM})
endif()

function(cafe_pch_donor name header)
  add_library(${name} STATIC ${CMAKE_SOURCE_DIR}/cmake/pch/empty.cpp)
  target_link_libraries(${name} PRIVATE Qt6::Core ${ARGN})
  target_precompile_headers(${name} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/${header})
endfunction()

function(cafe_links_any target out)
  get_target_property(libs ${target} LINK_LIBRARIES)
  set(${out} FALSE PARENT_SCOPE)
  foreach(lib IN LISTS libs)
    foreach(wanted IN LISTS ARGN)
      if(lib STREQUAL wanted)
        set(${out} TRUE PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
endfunction()

# Gives every library and program below `dir` the shared header that fits it: targets that link GoogleTest
# the test one, every other target that reaches Qt the common one.
function(cafe_reuse_precompiled_headers dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$" OR target MATCHES "^cafe_pch_")
      continue()
    endif()
    # A target that links nothing (a build-time helper) has no Qt to read the headers from.
    get_target_property(libs ${target} LINK_LIBRARIES)
    if(NOT libs)
      continue()
    endif()
    cafe_links_any(${target} testing GTest::gtest GTest::gmock GTest::gtest_main cafe_testsupport
      cafe_testsupport_engine)
    if(testing)
      target_precompile_headers(${target} REUSE_FROM cafe_pch_tests)
    else()
      target_precompile_headers(${target} REUSE_FROM cafe_pch_core)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    cafe_reuse_precompiled_headers(${sub})
  endforeach()
endfunction()

if(CAFE_PRECOMPILED_HEADERS)
  cafe_pch_donor(cafe_pch_core core.h)
  cafe_pch_donor(cafe_pch_tests tests.h GTest::gtest GTest::gmock)
endif()
