# A library made of every source in a folder, so new files need no CMake edit. A window's Designer form (.ui)
# beside its source becomes ui_<name>.h through AUTOUIC.
function(cafe_library name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

function(cafe_test_program name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    TIMEOUT 1500)
endfunction()

# Test programs beside a library: tests/*.cpp make <name>, each folder tests/<area>/ makes <name>_<area>.
# CTest runs each program as one test so that a shared fixture (a PostgreSQL cluster) starts once per program.
function(cafe_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(srcs)
    cafe_test_program(${name} LIBS ${ARG_LIBS} SOURCES ${srcs})
  endif()
  file(GLOB subdirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*)
  foreach(dir ${subdirs})
    if(IS_DIRECTORY ${dir})
      get_filename_component(area ${dir} NAME)
      file(GLOB areasrcs CONFIGURE_DEPENDS ${dir}/*.cpp)
      if(areasrcs)
        cafe_test_program(${name}_${area} LIBS ${ARG_LIBS} SOURCES ${areasrcs})
      endif()
    endif()
  endforeach()
endfunction()

# A program: a thin main.cpp over its libraries (a logic library without widgets and a window library).
# Every program lands in build/bin/, since programs start each other from their own folder.
function(cafe_program name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    set(ARG_SOURCES main.cpp)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()

# Keeps a library's version record (CAFE_VERSION_RECORD in common/VersionRecord.h) in every program that links
# the library, although nothing calls into the file that holds it.
function(cafe_keep_version_record target component)
  target_link_options(${target} INTERFACE "LINKER:--undefined=cafe_version_record_${component}")
endfunction()
