# wz_discover_tests(program [POSIX_ONLY pattern...] [WINDOWS_ONLY pattern...])
#
# Registers each test of a GoogleTest program with CTest. The tests that POSIX_ONLY names (GoogleTest
# filter patterns) are about POSIX itself and are left out of a Windows build, and those of
# WINDOWS_ONLY are about Windows and left out elsewhere; the caller says why.
function(wz_discover_tests program)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "POSIX_ONLY;WINDOWS_ONLY")
    if(WIN32)
        set(excluded ${arg_POSIX_ONLY})
    else()
        set(excluded ${arg_WINDOWS_ONLY})
    endif()
    set(filter)
    if(excluded)
        list(JOIN excluded ":" patterns)
        set(filter TEST_FILTER "-${patterns}")
    endif()
    # Listing the tests of a large program under an emulator takes more than the default 5 s.
    gtest_discover_tests(${program} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 ${filter})
endfunction()

# wz_tests([NAME name] USES target... [DEFINES definition...] [POSIX_ONLY pattern...]
#          [WINDOWS_ONLY pattern...])
#
# Declares the test program of the calling folder under tests/: every *_test.cpp file in the
# folder, linked with what it tests and with GoogleTest. The program's name is the folder's path
# below tests/ with "_" for "/" and "_tests" appended, unless NAME says otherwise. Each test is
# registered with CTest, but for those that are about the other system (wz_discover_tests).
function(wz_tests)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME" "USES;DEFINES;POSIX_ONLY;WINDOWS_ONLY")
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    if(arg_NAME)
        set(program ${arg_NAME})
    else()
        string(REPLACE "/" "_" program ${folder})
        set(program ${program}_tests)
    endif()

    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    add_executable(${program} ${sources})
    target_link_libraries(${program} PRIVATE ${arg_USES} GTest::gmock GTest::gtest_main)
    target_compile_definitions(${program} PRIVATE ${arg_DEFINES})
    target_precompile_headers(${program} REUSE_FROM wz_test_headers)
    wz_discover_tests(${program} POSIX_ONLY ${arg_POSIX_ONLY} WINDOWS_ONLY ${arg_WINDOWS_ONLY})
    set(WZ_TEST_PROGRAM ${program} PARENT_SCOPE)
endfunction()

# wz_test_in_zone(NAME name TEST gtest_name ZONE tz)
#
# On Windows, registers a run of one test of the calling folder's program, started with TZ set to
# `tz`: a Windows process takes its zone from the system, which Wine makes of TZ as the program
# starts, so a test about the local zone gets it only from the start. Elsewhere it does nothing.
function(wz_test_in_zone)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;TEST;ZONE" "")
    if(NOT WIN32)
        return()
    endif()
    add_test(NAME ${arg_NAME}
        COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${WZ_TEST_PROGRAM}> --gtest_filter=${arg_TEST})
    set_tests_properties(${arg_NAME} PROPERTIES
        ENVIRONMENT "TZ=${arg_ZONE}" PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 1 test\\.")
endfunction()
