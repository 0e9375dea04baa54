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
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test GTest::gtest GTest::gmock GTest::gtest_main
    cafe_testsupport_hashcost)
  # The test files' own code runs once per test run; optimizing it cost a quarter of their compile time. The code
  # under test comes optimized from the libraries.
  target_compile_options(${name} PRIVATE -O0)
  cafe_test_entries(${name})
endfunction()

# Registers a test program's tests with CTest as entries of at most CAFE_TEST_ENTRY_SIZE tests each, listed from
# the program when CTest starts (cmake/CafeTestEntries.cmake); a program of fewer tests stays one entry by its own
# name. What the entries need beyond that is set on the target before the end of the configure step:
#   CAFE_TEST_FILTER       the gtest filter of the tests the entries cover (for example "-Slow.*")
#   CAFE_TEST_ENVIRONMENT  NAME=VALUE items added to QT_QPA_PLATFORM=offscreen
#   CAFE_TEST_RUN_SERIAL   TRUE: each entry runs alone
#   CAFE_TEST_RESOURCE_LOCK  the locks each entry holds
#   CAFE_TEST_ENTRY_SIZE   fewer tests per entry, for a program whose tests take minutes each
set(CAFE_TEST_ENTRY_SIZE 40 CACHE STRING "Most tests one CTest entry runs")
function(cafe_test_entries target)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_entries")
  set(prop "$<TARGET_PROPERTY:${target},CAFE_TEST")
  string(CONCAT content
    "set(cafe_name [==[${target}]==])\n"
    "set(cafe_exe [==[$<TARGET_FILE:${target}>]==])\n"
    "set(cafe_filter [==[${prop}_FILTER>]==])\n"
    "set(cafe_entry_size $<IF:$<BOOL:${prop}_ENTRY_SIZE>>,${prop}_ENTRY_SIZE>,${CAFE_TEST_ENTRY_SIZE}>)\n"
    "set(cafe_timeout 900)\n"
    "set(cafe_environment [==[QT_QPA_PLATFORM=offscreen$<$<BOOL:${prop}_ENVIRONMENT>>:;${prop}_ENVIRONMENT>>]==])\n"
    "set(cafe_run_serial [==[${prop}_RUN_SERIAL>]==])\n"
    "set(cafe_resource_lock [==[${prop}_RESOURCE_LOCK>]==])\n"
    "set(cafe_settings [==[${base}_settings.cmake]==])\n"
    "set(cafe_entries_file [==[${base}.cmake]==])\n"
    "include([==[${CMAKE_SOURCE_DIR}/cmake/CafeTestEntries.cmake]==])\n")
  file(GENERATE OUTPUT "${base}_settings.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_settings.cmake")
endfunction()

# Test programs beside a library: tests/*.cpp make <name>, each folder tests/<area>/ makes <name>_<area>.
# A fixture shared within a process (a PostgreSQL cluster) starts once per CTest entry.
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

# The targets that compile sources (libraries, object libraries and programs) defined in a folder and the folders below it.
function(cafe_targets_below dir out)
  set(found)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    cafe_targets_below(${subdir} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The .cpp files a target lists from the source folder (not those generated into the build folder), as full paths.
function(cafe_own_sources target out)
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
  set(${out} ${own} PARENT_SCOPE)
endfunction()

# With CAFE_WERROR (scripts/build.sh sets it for both commands) a warning in the project's own sources fails the
# build. Only the sources the targets list (and the batches that include them) get -Werror: what AUTOMOC and AUTOUIC
# generate is added later, in the build folder, and keeps its warnings as warnings.
function(cafe_werror_for_own_sources dir)
  cafe_targets_below(${dir} targets)
  foreach(target ${targets})
    get_target_property(source_dir ${target} SOURCE_DIR)
    cafe_own_sources(${target} own)
    get_target_property(batches ${target} CAFE_BATCHES)
    if(batches)
      list(APPEND own ${batches})
    endif()
    if(own)
      set_property(SOURCE ${own} DIRECTORY ${source_dir} APPEND PROPERTY COMPILE_OPTIONS -Werror)
    endif()
  endforeach()
endfunction()

# Each target's sources compile in batches, one translation unit per batch: the Qt, gtest and project headers are
# then parsed once per batch instead of once per file, which was most of a clean build's time. A batch includes its
# sources by their path below the source folder, so that ccache still shares results between clones in different
# folders. A source that cannot share a translation unit sets SKIP_UNITY_BUILD_INCLUSION.
option(CAFE_BATCH_SOURCES "Compile each target's sources in batches of CAFE_BATCH_SIZE" ON)
set(CAFE_BATCH_SIZE 8 CACHE STRING "Sources per translation unit when CAFE_BATCH_SOURCES is on")

function(cafe_batch_target target)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  cafe_own_sources(${target} own)
  set(batched)
  foreach(source ${own})
    get_source_file_property(skip ${source} DIRECTORY ${source_dir} SKIP_UNITY_BUILD_INCLUSION)
    if(NOT skip)
      list(APPEND batched ${source})
    endif()
  endforeach()
  # What AUTOMOC writes for the target's headers joins the last batch, where it keeps its warnings as warnings.
  get_target_property(automoc ${target} AUTOMOC)
  set(mocs ${binary_dir}/${target}_autogen/mocs_compilation.cpp)
  list(LENGTH batched count)
  if(automoc)
    set(moc_lines
      "#pragma GCC diagnostic push\n#pragma GCC diagnostic warning \"-Wall\"\n"
      "#pragma GCC diagnostic warning \"-Wextra\"\n#include \"../${target}_autogen/mocs_compilation.cpp\"\n"
      "#pragma GCC diagnostic pop\n")
    string(JOIN "" moc_lines ${moc_lines})
  endif()
  if(count EQUAL 0 OR (count EQUAL 1 AND NOT automoc))
    return()
  endif()
  math(EXPR batches "(${count} + ${CAFE_BATCH_SIZE} - 1) / ${CAFE_BATCH_SIZE}")
  set(files)
  set(index 0)
  foreach(batch RANGE 1 ${batches})
    # Even batches: the first ones take one source more where the count does not divide.
    math(EXPR size "(${count} - ${index} + ${batches} - ${batch}) / (${batches} - ${batch} + 1)")
    set(content "/* Generated by CMake: one translation unit for several sources. */\n")
    foreach(i RANGE 1 ${size})
      list(GET batched ${index} source)
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
      string(APPEND content "#include \"${relative}\"\n")
      math(EXPR index "${index} + 1")
    endforeach()
    if(automoc AND batch EQUAL batches)
      string(APPEND content "${moc_lines}")
    endif()
    set(file ${binary_dir}/${target}_batches/batch${batch}.cpp)
    file(CONFIGURE OUTPUT ${file} CONTENT "${content}" @ONLY)
    list(APPEND files ${file})
  endforeach()
  if(automoc)
    set_source_files_properties(${mocs} DIRECTORY ${source_dir} PROPERTIES HEADER_FILE_ONLY ON)
  endif()
  set_source_files_properties(${batched} DIRECTORY ${source_dir} PROPERTIES HEADER_FILE_ONLY ON)
  # GCC takes an included source for a header and warns of every test fixture in an anonymous namespace.
  set_source_files_properties(${files} DIRECTORY ${source_dir} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
  set_target_properties(${target} PROPERTIES CAFE_BATCHES "${files}")
  target_sources(${target} PRIVATE ${files})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()

function(cafe_batch_sources dir)
  cafe_targets_below(${dir} targets)
  foreach(target ${targets})
    cafe_batch_target(${target})
  endforeach()
endfunction()
