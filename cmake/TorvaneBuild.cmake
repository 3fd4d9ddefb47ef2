# Project-wide build helpers: warnings, sanitizer flags, test registration and
# discovery of sub-projects.

add_compile_options(-Wall -Wextra)

set(TORVANE_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

# Adds every direct child folder of DIR that holds a CMakeLists.txt, in name order,
# so subsystems can add their own tools, simulators, tests and benchmarks
# without editing a shared list.
function(torvane_add_child_directories dir)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir}
         ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
    list(SORT children)
    foreach(child IN LISTS children)
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
            add_subdirectory(${dir}/${child})
        endif()
    endforeach()
endfunction()

# torvane_add_test(NAME n SOURCES s... [LIBS l...] [SANITIZE])
# Builds one GoogleTest executable and registers its cases with CTest.
# SANITIZE compiles the test (and the SOURCES given) with AddressSanitizer and UBSan.
function(torvane_add_test)
    cmake_parse_arguments(T "SANITIZE" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    if(T_SANITIZE)
        target_compile_options(${T_NAME} PRIVATE ${TORVANE_SANITIZE_FLAGS})
        target_link_options(${T_NAME} PRIVATE ${TORVANE_SANITIZE_FLAGS})
    endif()
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
