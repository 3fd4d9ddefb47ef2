# Project-wide build helpers: warnings, sanitizer flags, test registration and
# discovery of sub-projects.

add_compile_options(-Wall -Wextra)

set(TORVANE_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

# Folders (relative to the top) this build leaves out; see TorvaneWindows.cmake.
set(TORVANE_SKIPPED_DIRECTORIES "")

# Adds a folder unless it is one this build leaves out.
function(torvane_add_directory dir)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    if(NOT relative IN_LIST TORVANE_SKIPPED_DIRECTORIES)
        add_subdirectory(${dir})
    endif()
endfunction()

# Adds every direct child folder of DIR that holds a CMakeLists.txt, in name order,
# so subsystems can add their own tools, simulators, tests and benchmarks
# without editing a shared list.
function(torvane_add_child_directories dir)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir}
         ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
    list(SORT children)
    foreach(child IN LISTS children)
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
            torvane_add_directory(${dir}/${child})
        endif()
    endforeach()
endfunction()

# torvane_import_qt_platforms(<target>)
# A window program linked with the static Qt of the Windows build carries the platform plugins
# it may be started with: the system's own, and "offscreen" for runs without a display
# (QT_QPA_PLATFORM=offscreen). Elsewhere Qt finds its plugins at run time.
function(torvane_import_qt_platforms target)
    if(WIN32)
        qt_import_plugins(${target} INCLUDE Qt6::QWindowsIntegrationPlugin
                          Qt6::QOffscreenIntegrationPlugin)
    endif()
endfunction()

# torvane_add_test(NAME n SOURCES s... [LIBS l...] [SANITIZE])
# Builds one GoogleTest executable and registers its cases with CTest.
# SANITIZE compiles the test (and the SOURCES given) with AddressSanitizer and UBSan.
function(torvane_add_test)
    cmake_parse_arguments(T "SANITIZE" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    # MinGW-w64 has no sanitizer runtimes.
    if(T_SANITIZE AND NOT WIN32)
        target_compile_options(${T_NAME} PRIVATE ${TORVANE_SANITIZE_FLAGS})
        target_link_options(${T_NAME} PRIVATE ${TORVANE_SANITIZE_FLAGS})
    endif()
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# torvane_add_host_program(<name> <source>... [LIBS <library>...])
# A program that runs on the build machine: a build step's tool, a simulator or an operator
# tool that tests start. A native build compiles it and lists it in TorvaneHostPrograms.cmake;
# a cross build compiles nothing and uses the native build's program under the same target name
# (imported from TORVANE_HOST_BUILD by torvane_import_host_programs).
function(torvane_add_host_program name)
    if(CMAKE_CROSSCOMPILING)
        return()
    endif()
    cmake_parse_arguments(P "" "" "LIBS" ${ARGN})
    add_executable(${name} ${P_UNPARSED_ARGUMENTS})
    if(P_LIBS)
        target_link_libraries(${name} PRIVATE ${P_LIBS})
    endif()
    set_property(GLOBAL APPEND PROPERTY TORVANE_HOST_PROGRAMS ${name})
endfunction()

# Native build: writes the host programs' import file and a target that builds them all.
function(torvane_export_host_programs)
    if(CMAKE_CROSSCOMPILING)
        return()
    endif()
    get_property(programs GLOBAL PROPERTY TORVANE_HOST_PROGRAMS)
    export(TARGETS ${programs} FILE ${PROJECT_BINARY_DIR}/TorvaneHostPrograms.cmake)
    add_custom_target(torvane_host_programs DEPENDS ${programs})
endfunction()

# Cross build: imports the host programs of the native build in TORVANE_HOST_BUILD.
macro(torvane_import_host_programs)
    if(CMAKE_CROSSCOMPILING)
        set(TORVANE_HOST_BUILD "" CACHE PATH
            "Native build of this tree whose programs run during this cross build")
        if(NOT EXISTS "${TORVANE_HOST_BUILD}/TorvaneHostPrograms.cmake")
            message(FATAL_ERROR "a cross build runs the build machine's tools: configure a native "
                                "build first and pass its folder as TORVANE_HOST_BUILD")
        endif()
        include(${TORVANE_HOST_BUILD}/TorvaneHostPrograms.cmake)
    endif()
endmacro()
