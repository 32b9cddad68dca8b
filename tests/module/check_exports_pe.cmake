# cmake -DLIBRARY=<module.dll> -DOBJDUMP=<objdump> -P check_exports_pe.cmake
# Fails unless the DLL is a 32-bit image with address-space randomisation and data-execution
# prevention on, exports exactly the three functions, undecorated, at their ordinals, and imports
# from no library but the system's own.
cmake_minimum_required(VERSION 3.25)

set(expected "1 LastReferenceReleased;2 oxaCanUnloadModule;3 oxaGetObjectFactory")
# What a Windows installation always has; anything else would have to ship beside the module.
set(system_libraries advapi32.dll bcrypt.dll kernel32.dll msvcrt.dll ntdll.dll ole32.dll user32.dll ws2_32.dll)

execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} could not read ${LIBRARY}")
endif()

set(failures)
if(NOT headers MATCHES "Magic[ \t]+010b[ \t]+\\(PE32\\)")
    list(APPEND failures "not a PE32 image")
endif()
foreach(flag IN ITEMS DYNAMIC_BASE NX_COMPAT)
    if(NOT headers MATCHES "\n[ \t]+${flag}\n")
        list(APPEND failures "${flag} is not set")
    endif()
endforeach()

# The name table: "[Ordinal/Name Pointer] Table" then lines "[index] name", where the index counts
# from the ordinal base.
if(NOT headers MATCHES "Ordinal Base[ \t]+([0-9]+)")
    message(FATAL_ERROR "${LIBRARY} has no export table")
endif()
set(base ${CMAKE_MATCH_1})
string(REPLACE "\n" ";" lines "${headers}")
set(exported)
set(imported)
set(in_names FALSE)
foreach(line IN LISTS lines)
    if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
        set(in_names TRUE)
    elseif(in_names AND line MATCHES "^[ \t]*\\[[ \t]*([0-9]+)\\][ \t]+([^ \t]+)[ \t]*$")
        math(EXPR ordinal "${CMAKE_MATCH_1} + ${base}")
        list(APPEND exported "${ordinal} ${CMAKE_MATCH_2}")
    elseif(in_names AND NOT line MATCHES "^[ \t]*\\[")
        set(in_names FALSE)
    endif()
    if(line MATCHES "^[ \t]*DLL Name:[ \t]+([^ \t]+)")
        string(TOLOWER "${CMAKE_MATCH_1}" library)
        list(APPEND imported ${library})
    endif()
endforeach()
list(SORT exported)
if(NOT exported STREQUAL expected)
    list(APPEND failures "exports [${exported}], not [${expected}]")
endif()
foreach(library IN LISTS imported)
    if(NOT library IN_LIST system_libraries)
        list(APPEND failures "imports ${library}")
    endif()
endforeach()

if(failures)
    list(JOIN failures "; " text)
    message(FATAL_ERROR "${LIBRARY}: ${text}")
endif()
