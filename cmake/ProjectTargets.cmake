# Helpers that add libraries, programs and tests, so that a new source or test file needs
# no edit of a CMakeLists, and every program is installed the same way.
include(GNUInstallDirs)

# project_glob_library(NAME DIR [INCLUDE_ROOT root] [EXCLUDE file...] [DEPS target...]):
# static library of DIR/*.cpp, linking DEPS publicly. Headers are included relative to
# INCLUDE_ROOT, by default DIR/.. (as "<folder>/<file>.h").
function(project_glob_library name dir)
  cmake_parse_arguments(ARG "" "INCLUDE_ROOT" "EXCLUDE;DEPS" ${ARGN})
  if(NOT ARG_INCLUDE_ROOT)
    set(ARG_INCLUDE_ROOT ${dir}/..)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${dir}/${ex})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PRIVATE project_warnings)
    target_include_directories(${name} PUBLIC ${ARG_INCLUDE_ROOT})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${ARG_INCLUDE_ROOT})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# project_program(NAME SOURCES file... [DEPS target...] [DEFINES def...]): a program linking
# DEPS, installed into the binary folder (bin/).
function(project_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;DEFINES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} project_warnings)
  if(ARG_DEFINES)
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINES})
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# Longest run of one test in CTest, so that a hang fails instead of stopping the suite;
# the slowest tests take a few seconds.
set(PROJECT_TEST_TIMEOUT 120 CACHE STRING "Timeout of each CTest test in seconds")

# project_gtests(DIR LABEL LIBS...): one GoogleTest executable per DIR/*_test.cpp, with
# the shared helpers of tests/support. Tests see TEST_DATA_DIR (tests/data) and the paths
# of the console programs.
function(project_gtests dir label)
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  foreach(src IN LISTS tests)
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE ${ARGN} test_support GTest::gtest GTest::gmock
                          GTest::gtest_main project_warnings)
    target_compile_definitions(${name} PRIVATE
      TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
      PROJECT_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      BUILD_ROOT_DIR="${PROJECT_BINARY_DIR}")
    gtest_discover_tests(${name} PROPERTIES LABELS ${label} TIMEOUT ${PROJECT_TEST_TIMEOUT}
                         DISCOVERY_TIMEOUT 60)
    # Executables named *_praat_test run the real Praat and carry the label "praat" too.
    # The discovery script cannot pass a list of labels, so a second include file adds it.
    if(name MATCHES "_praat_test$")
      set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
      file(WRITE ${labels_file} "foreach(t IN LISTS ${name}_TESTS)\n"
           "  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${label};praat\")\n"
           "endforeach()\n")
      set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
    endif()
  endforeach()
endfunction()
