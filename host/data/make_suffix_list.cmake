# cmake -DINPUT=list.dat -DOUTPUT=dps0001.txt -DTEMPORARY=file -P make_suffix_list.cmake
#
# The list file that the public-suffix service loads takes every line as an entry, so the empty
# lines and the comment lines ("//" at the start) of the published list go; every other line
# stays as it is, bytes and all, with LF line ends. The result is written to TEMPORARY and then
# renamed to OUTPUT, so that a reader never sees half a file.
foreach(argument INPUT OUTPUT TEMPORARY)
    if(NOT DEFINED ${argument})
        message(FATAL_ERROR "make_suffix_list.cmake needs -D${argument}=...")
    endif()
endforeach()
if(NOT EXISTS ${INPUT})
    message(FATAL_ERROR "The public-suffix list ${INPUT} is missing")
endif()

file(READ ${INPUT} content)
# A leading LF makes every line, the first too, follow an LF.
string(PREPEND content "\n")
string(REGEX REPLACE "\n//[^\n]*" "" content "${content}")
string(REGEX REPLACE "\n\n+" "\n" content "${content}")
string(REGEX REPLACE "^\n" "" content "${content}")
if(NOT content STREQUAL "" AND NOT content MATCHES "\n$")
    string(APPEND content "\n")
endif()

cmake_path(GET OUTPUT PARENT_PATH folder)
file(MAKE_DIRECTORY ${folder})
file(WRITE ${TEMPORARY} "${content}")
file(RENAME ${TEMPORARY} ${OUTPUT})
