# cmake -DBUILD=<build folder> -DWORK=<scratch folder> -DEXAMPLE=<example folder>
#       (-DTOOLCHAIN=<file> | -DCOMPILER=<program> [-DFLAGS=<flags>]) [-DEMULATOR=<program>]
#       -P check_package.cmake
# Installs the build into a fresh prefix and builds two host projects against it with the same
# toolchain, or the same compiler and flags: the consumer of this folder, which must name the
# installed module's file, and the example host of the guide, which must load that file, use the
# module, release it, unload it and exit 0. Without a toolchain the compiler and its flags are the
# build's own, so that a module built with a sanitizer is loaded by a host built with it too.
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

# Configures and builds the host project in `source` into `binary` against the installed package,
# with the options after them.
function(build_host source binary)
    set(configure -S ${source} -B ${binary} -G Ninja -DCMAKE_BUILD_TYPE=Release
        -Dwz_facade_DIR=${prefix}/lib/cmake/wz_facade ${ARGN})
    if(TOOLCHAIN)
        list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
    else()
        if(COMPILER)
            list(APPEND configure -DCMAKE_CXX_COMPILER=${COMPILER})
        endif()
        list(APPEND configure "-DCMAKE_CXX_FLAGS=${FLAGS}")
    endif()
    run(${CMAKE_COMMAND} ${configure})
    run(${CMAKE_COMMAND} --build ${binary})
endfunction()

build_host(${CMAKE_CURRENT_LIST_DIR} ${WORK}/consumer)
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

# The example host, as a reader builds it, with warnings as errors.
build_host(${EXAMPLE} ${WORK}/example -DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
file(GLOB example ${WORK}/example/minimal_host ${WORK}/example/minimal_host.exe)
run(${EMULATOR} ${example} ${module})
if(NOT output MATCHES "unloaded: the module has left the process")
    message(FATAL_ERROR "the example host printed: ${output}")
endif()
