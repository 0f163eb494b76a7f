# kalvane_add_area(<target> [DEPS ...])
# One static library per source area: every .cpp/.h below the calling directory
# (sub-folders with a CMakeLists.txt of their own excluded). New files are picked
# up without editing CMake.
function(kalvane_add_area target)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON)
endfunction()

# kalvane_add_test(<name> SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s])
function(kalvane_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  target_link_libraries(${name} PRIVATE Qt6::Test kalvane_testsupport ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KALVANE_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;QT_LOGGING_RULES=*.debug=false")
  # Each test its own cache and data folders: tests running side by side
  # otherwise read each other's guide cache. A modification, so a test that
  # sets its own ENVIRONMENT keeps them.
  set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION
    "XDG_CACHE_HOME=set:${CMAKE_BINARY_DIR}/test-home/${name}/cache;XDG_DATA_HOME=set:${CMAKE_BINARY_DIR}/test-home/${name}/data")
  # Window tests share one X display: a window mapped by another test under
  # the pointer takes hover and focus away, so they take turns.
  if("ui" IN_LIST ARG_LABELS)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK x_display)
  endif()
endfunction()

# Adds every direct sub-folder that has a CMakeLists.txt.
function(kalvane_add_subdirs)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

function(kalvane_add_subdirs_except)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child IN LISTS children)
    get_filename_component(name ${child} NAME)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt AND NOT name IN_LIST ARGN)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
