# cmake -DLIBRARY=<module> -DNM=<nm> -P check_exports.cmake
# Fails unless the module's dynamic symbol table defines exactly the three exports.
set(expected LastReferenceReleased oxaCanUnloadModule oxaGetObjectFactory)

execute_process(COMMAND ${NM} --dynamic --defined-only --format=posix ${LIBRARY}
    OUTPUT_VARIABLE table RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} could not read ${LIBRARY}")
endif()

string(REPLACE "\n" ";" lines "${table}")
set(defined)
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+) ")
        list(APPEND defined ${CMAKE_MATCH_1})
    endif()
endforeach()
list(SORT defined)

if(NOT defined STREQUAL expected)
    message(FATAL_ERROR "${LIBRARY} defines [${defined}], not [${expected}]")
endif()
