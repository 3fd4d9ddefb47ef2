# Windows (MinGW-w64) settings, read before the packages are looked up.

# Not yet part of the Windows build: the tests that drive windows through Qt Test. Operator tools
# and simulators (the forwarding node too) are Linux programs taken from the native build, so
# their own tests run there.
set(TORVANE_SKIPPED_DIRECTORIES
    sim/forwardnode
    tools/demo
    tests/ui tests/serverlist_wiring
    tests/loginsim tests/pack
    bench/microclient bench/update
    # The fuzz targets replay their inputs under the sanitizers, which MinGW-w64 lacks.
    tests/fuzz)

# The libraries of the Windows bundle are static; their headers must be told so.
set(OPENSSL_USE_STATIC_LIBS TRUE)
add_compile_definitions(CURL_STATICLIB LIBARCHIVE_STATIC
                        WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE _WIN32_WINNT=0x0601)

# Programs and libraries carry the C and C++ runtimes and the thread library in themselves, so
# nothing but system DLLs has to lie beside them.
add_link_options(-static -static-libgcc -static-libstdc++)

# Position-independent code has no meaning for PE images.
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)

# Tests of a cross build run under Wine, in a prefix of the build's own (made on first use),
# without its debug output and without offering to install Mono or Gecko. A Chinese UTF-8
# locale gives the prefix the players' ANSI code page, 936, and lets Wine keep any Unicode file
# name in the host's file system; the build makes that locale for itself when the host lacks it.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    find_program(TORVANE_WINE wine REQUIRED)
    find_program(TORVANE_LOCALEDEF localedef REQUIRED)
    set(TORVANE_WINE_LOCALES ${PROJECT_BINARY_DIR}/locales)
    if(NOT EXISTS ${TORVANE_WINE_LOCALES}/zh_CN.UTF-8)
        file(MAKE_DIRECTORY ${TORVANE_WINE_LOCALES})
        execute_process(
            COMMAND ${TORVANE_LOCALEDEF} -i zh_CN -f UTF-8 ${TORVANE_WINE_LOCALES}/zh_CN.UTF-8)
        if(NOT EXISTS ${TORVANE_WINE_LOCALES}/zh_CN.UTF-8)
            message(FATAL_ERROR "cannot make the zh_CN.UTF-8 locale for Wine (package locales)")
        endif()
    endif()
    set(CMAKE_CROSSCOMPILING_EMULATOR
        env WINEPREFIX=${PROJECT_BINARY_DIR}/wineprefix WINEDEBUG=-all
            WINEDLLOVERRIDES=mscoree,mshtml= LOCPATH=${TORVANE_WINE_LOCALES} LC_ALL=zh_CN.UTF-8
            ${TORVANE_WINE})
endif()

# torvane_add_export_test(<dll target> <export>...)
# A test that the DLL is a 32-bit image exporting exactly the given names, undecorated.
find_program(TORVANE_OBJDUMP NAMES ${CMAKE_C_COMPILER_TARGET}-objdump i686-w64-mingw32-objdump
             objdump REQUIRED)
function(torvane_add_export_test target)
    add_test(NAME ${target}_exports
             COMMAND ${CMAKE_COMMAND} -DDUMPER=${TORVANE_OBJDUMP} -DDLL=$<TARGET_FILE:${target}>
                     "-DEXPORTS=${ARGN}" -P ${PROJECT_SOURCE_DIR}/cmake/CheckDllExports.cmake)
endfunction()

# The static libraries of the bundle do not name the libraries they need themselves.
macro(torvane_complete_static_packages)
    set_property(TARGET OpenSSL::Crypto APPEND PROPERTY INTERFACE_LINK_LIBRARIES
                 ZLIB::ZLIB ws2_32 crypt32 advapi32 user32)
    set_property(TARGET LibArchive::LibArchive APPEND PROPERTY INTERFACE_LINK_LIBRARIES
                 ZLIB::ZLIB bcrypt)
endmacro()
