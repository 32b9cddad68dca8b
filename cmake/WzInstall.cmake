# What an integrator installs: the module, the contract headers of include/ and a CMake package
# file. A host loads the module at run time and never links it, so the package offers the headers
# as a target to compile against and the module as an imported target whose file a host loads:
#
#   find_package(wz_facade REQUIRED)
#   target_link_libraries(host PRIVATE wz_facade::headers)
#   target_compile_definitions(host PRIVATE WZ_FACADE_MODULE="$<TARGET_FILE:wz_facade::module>")
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(WZ_PACKAGE_FOLDER ${CMAKE_INSTALL_LIBDIR}/cmake/wz_facade)

add_library(wz_facade_headers INTERFACE)
set_target_properties(wz_facade_headers PROPERTIES EXPORT_NAME headers)
target_include_directories(wz_facade_headers INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_features(wz_facade_headers INTERFACE cxx_std_20)

set_target_properties(wz_facade PROPERTIES EXPORT_NAME module)
# A Windows host finds the DLL beside its programs, a POSIX one among the libraries.
if(WIN32)
    set(module_folder ${CMAKE_INSTALL_BINDIR})
else()
    set(module_folder ${CMAKE_INSTALL_LIBDIR})
endif()
install(TARGETS wz_facade wz_facade_headers EXPORT wz_facade_targets LIBRARY DESTINATION ${module_folder})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h")
install(EXPORT wz_facade_targets NAMESPACE wz_facade:: DESTINATION ${WZ_PACKAGE_FOLDER})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/wz_facadeConfig.cmake.in
    ${PROJECT_BINARY_DIR}/wz_facadeConfig.cmake INSTALL_DESTINATION ${WZ_PACKAGE_FOLDER})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/wz_facadeConfigVersion.cmake
    COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/wz_facadeConfig.cmake ${PROJECT_BINARY_DIR}/wz_facadeConfigVersion.cmake
    DESTINATION ${WZ_PACKAGE_FOLDER})
