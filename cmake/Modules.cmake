# varemo_module(NAME DIR <dir> [EXCLUDE <subdirs...>] DEPS <targets...>)
# Makes the static library varemo_NAME from every .cpp below DIR (picked up when files are
# added, no list to keep), leaving out the EXCLUDE folders below DIR (libraries of their own). A
# folder with no sources yet becomes an interface library so that the modules above it link the
# same way.
function(varemo_module name)
  cmake_parse_arguments(M "" "DIR" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${M_DIR}/*.cpp)
  foreach(sub ${M_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${M_DIR}/${sub}/")
  endforeach()
  if(srcs)
    add_library(varemo_${name} STATIC ${srcs})
    target_include_directories(varemo_${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(varemo_${name} PUBLIC ${M_DEPS})
  else()
    add_library(varemo_${name} INTERFACE)
    target_include_directories(varemo_${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(varemo_${name} INTERFACE ${M_DEPS})
  endif()
endfunction()

# varemo_tests(FOLDER <folder> DEPS <targets...>)
# One test executable per top folder of tests/; every test is registered with CTest under the
# name "<folder>.<Suite>.<Test>".
function(varemo_tests folder)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${folder}_tests ${srcs})
  target_include_directories(${folder}_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${folder}_tests PRIVATE ${T_DEPS} GTest::gtest GTest::gmock varemo_testsupport)
  target_compile_definitions(${folder}_tests PRIVATE VAREMO_ASSETS_DIR="${CMAKE_SOURCE_DIR}/assets"
                             VAREMO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${folder}/data")
  gtest_discover_tests(${folder}_tests TEST_PREFIX "${folder}." DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "VAREMO_ASSETS_DIR=${CMAKE_SOURCE_DIR}/assets")
endfunction()
