# cmake -DBUILD=<build folder> -DWORK=<scratch folder> [-DTOOLCHAIN=<file>] [-DEMULATOR=<program>]
#       -P check_package.cmake
# Installs the build into a fresh prefix, builds the consumer project of this folder against it
# with the same toolchain, and fails unless the consumer names the installed module's file.
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${ARGN} failed:\n${output}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})

set(configure -S ${CMAKE_CURRENT_LIST_DIR} -B ${WORK}/consumer -G Ninja -DCMAKE_BUILD_TYPE=Release
    -Dwz_facade_DIR=${prefix}/lib/cmake/wz_facade)
if(TOOLCHAIN)
    list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()
run(${CMAKE_COMMAND} ${configure})
run(${CMAKE_COMMAND} --build ${WORK}/consumer)

file(GLOB consumer ${WORK}/consumer/consumer ${WORK}/consumer/consumer.exe)
run(${EMULATOR} ${consumer})
if(NOT output MATCHES "^([^ ]+) oxaGetObjectFactory")
    message(FATAL_ERROR "the consumer printed: ${output}")
endif()
set(module ${CMAKE_MATCH_1})
cmake_path(IS_PREFIX prefix "${module}" NORMALIZE inside)
if(NOT inside OR NOT EXISTS "${module}")
    message(FATAL_ERROR "the package names ${module}, which is no installed file")
endif()
