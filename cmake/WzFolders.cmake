# wz_add_folders(ROOT...): adds every folder below the given roots that has a CMakeLists.txt and
# has not been added yet, in path order. Each such folder declares its own target, and a target may
# use one declared later, so the order does not matter.
function(wz_add_folders)
    get_property(added DIRECTORY PROPERTY SUBDIRECTORIES)
    foreach(root IN LISTS ARGN)
        file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${root}/CMakeLists.txt)
        list(SORT lists)
        foreach(list IN LISTS lists)
            cmake_path(GET list PARENT_PATH folder)
            if(NOT folder IN_LIST added)
                add_subdirectory(${folder})
                list(APPEND added ${folder})
            endif()
        endforeach()
    endforeach()
endfunction()
