# wz_target(<STATIC|HEADERS|MODULE|PROGRAM> [NAME name] [OUTPUT_NAME name] [SOURCES file...] [USES target...])
#
# Declares the one target of the calling folder and what it may use. The folder's headers are
# included by their path from the repository root ("internal/oxa/module_lock.h"), and only the
# target itself and the targets that use it, directly or through other targets, can see them: each
# target publishes a view of the tree that holds its own folder's headers and nothing else, so an
# include of a folder that is not used fails to compile. The target's name is its folder's path
# with "_" for "/", unless NAME says otherwise.
function(wz_target kind)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;OUTPUT_NAME" "SOURCES;USES")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "wz_target: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
    endif()

    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    if(arg_NAME)
        set(target ${arg_NAME})
    else()
        string(REPLACE "/" "_" target ${folder})
    endif()

    set(view ${PROJECT_BINARY_DIR}/views/${target})
    file(REMOVE_RECURSE ${view})
    file(MAKE_DIRECTORY ${view}/${folder})
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(header IN LISTS headers)
        cmake_path(GET header FILENAME name)
        file(CREATE_LINK ${header} ${view}/${folder}/${name} SYMBOLIC)
    endforeach()

    if(kind STREQUAL "STATIC")
        add_library(${target} STATIC ${arg_SOURCES})
        set(scope PUBLIC)
    elseif(kind STREQUAL "HEADERS")
        add_library(${target} INTERFACE)
        set(scope INTERFACE)
    elseif(kind STREQUAL "MODULE")
        add_library(${target} MODULE ${arg_SOURCES})
        set(scope PRIVATE)
    elseif(kind STREQUAL "PROGRAM")
        add_executable(${target} ${arg_SOURCES})
        set(scope PRIVATE)
    else()
        message(FATAL_ERROR "wz_target: unknown kind ${kind}")
    endif()

    target_include_directories(${target} ${scope} ${view})
    target_link_libraries(${target} ${scope} ${arg_USES})
    if(arg_OUTPUT_NAME)
        set_target_properties(${target} PROPERTIES OUTPUT_NAME ${arg_OUTPUT_NAME})
    endif()
endfunction()

# wz_module_exports(target SCRIPT version-script DEFINITION def-file)
#
# Makes a MODULE target export exactly the functions that its export list names, undecorated: the
# linker's version script on ELF systems, the module-definition file, which also fixes the
# ordinals, on Windows. Every symbol is resolved at link time, so that a missing one fails the build
# and not the host; clang links its sanitizer runtimes into the executable alone, so there a
# sanitized module leaves those references to the program that loads it.
function(wz_module_exports target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "SCRIPT;DEFINITION" "")
    set_target_properties(${target} PROPERTIES PREFIX "")
    if(WIN32)
        target_sources(${target} PRIVATE ${arg_DEFINITION})
    else()
        set_target_properties(${target} PROPERTIES LINK_DEPENDS ${arg_SCRIPT})
        target_link_options(${target} PRIVATE -Wl,--version-script=${arg_SCRIPT})
    endif()
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
endfunction()
