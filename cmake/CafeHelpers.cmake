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
  # The test files' own code runs once per test run; optimizing it cost a quarter of their compile time. The code
  # under test comes optimized from the libraries.
  target_compile_options(${name} PRIVATE -O0)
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

# With CAFE_WERROR (what CI builds) a warning in the project's own sources fails the build. Only the sources the
# targets list get -Werror: what AUTOMOC and AUTOUIC generate is added later, in the build folder, and keeps its
# warnings as warnings.
function(cafe_werror_for_own_sources dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(own)
    foreach(source ${sources})
      if(NOT source MATCHES "\\.cpp$")
        continue()
      endif()
      if(NOT IS_ABSOLUTE ${source})
        set(source ${source_dir}/${source})
      endif()
      string(FIND "${source}" "${CMAKE_SOURCE_DIR}/" in_source)
      string(FIND "${source}" "${CMAKE_BINARY_DIR}/" in_build)
      if(in_source EQUAL 0 AND NOT in_build EQUAL 0)
        list(APPEND own ${source})
      endif()
    endforeach()
    if(own)
      set_source_files_properties(${own} DIRECTORY ${source_dir} PROPERTIES COMPILE_OPTIONS -Werror)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    cafe_werror_for_own_sources(${subdir})
  endforeach()
endfunction()
