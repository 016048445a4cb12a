# Warnings that every target of our own code is built with.
function(vozaz_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# A static library made of every .cpp in the calling folder; headers are
# included as "<folder>/<name>.h" from the repository root (or the install prefix).
function(vozaz_library target)
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} STATIC ${_sources})
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/vozaz>)
  # The headers need C++20: a project that links the library gets it too.
  target_compile_features(${target} PUBLIC cxx_std_20)
  vozaz_warnings(${target})
endfunction()

# One GoogleTest program per test folder, made of every .cpp in it.
function(vozaz_test_folder name)
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(test_${name} ${_sources})
  vozaz_warnings(test_${name})
  target_link_libraries(test_${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(test_${name} PRIVATE
    VOZAZ_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    VOZAZ_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${name}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
