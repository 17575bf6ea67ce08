# ze_library(<target> <folder under src/> [HEADERS_ONLY] [DEPS <targets>...])
#
# One static library per folder. Its headers are reachable as "<folder>/x.h" only through a
# per-target include directory that holds a link to each header of the folder (not to its
# subfolders, which are libraries of their own), so a folder that does not link a library cannot
# include its headers: a forbidden include fails the build.
function(ze_library name folder)
  cmake_parse_arguments(A "HEADERS_ONLY" "" "DEPS" ${ARGN})
  set(sources)
  if(NOT A_HEADERS_ONLY)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
  endif()
  set(inc ${CMAKE_BINARY_DIR}/inc/${name})
  if(IS_SYMLINK ${inc}/${folder})
    file(REMOVE ${inc}/${folder})  # a link to the whole folder, as earlier builds made it
  endif()
  file(MAKE_DIRECTORY ${inc}/${folder})
  file(GLOB old_links ${inc}/${folder}/*.h)
  foreach(link IN LISTS old_links)
    if(NOT EXISTS ${link})
      file(REMOVE ${link})  # its header has gone
    endif()
  endforeach()
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.h)
  foreach(header IN LISTS headers)
    get_filename_component(file_name ${header} NAME)
    if(NOT EXISTS ${inc}/${folder}/${file_name})
      file(CREATE_LINK ${header} ${inc}/${folder}/${file_name} SYMBOLIC)
    endif()
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${inc})
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${inc})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
endfunction()

# ze_test(<target> SOURCES <files>... LIBS <targets>... [QT])
# A GoogleTest binary; every test case is its own ctest test.
function(ze_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120 ${A_PROPERTIES})
endfunction()
