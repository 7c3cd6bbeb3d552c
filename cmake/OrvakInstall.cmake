# What `cmake --install` puts into a prefix, and the package a host finds
# with find_package(Orvak):
#
#   <bindir>/orvak                 the command-line host
#   <bindir>/Orvak.ini             its configuration, naming the modules below
#   <moduledir>/OrvUtil, OrvFact   the modules (.so / .dll), loaded by path
#   <includedir>/orvak/            the public headers
#   <libdir>/cmake/Orvak/          OrvakConfig.cmake and its version file
#
# <moduledir> is ORVAK_INSTALL_MODULEDIR (default <libdir>/orvak). The build
# tree keeps its own layout: everything in build/<preset>/bin/.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ORVAK_INSTALL_MODULEDIR "${CMAKE_INSTALL_LIBDIR}/orvak"
    CACHE STRING "Where the modules are installed, relative to the prefix")
set(ORVAK_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/Orvak")

# The module directory as seen from the installed orvak and its Orvak.ini
# ("../lib/orvak"), so that the installed tree can be moved as a whole.
function(_orvak_module_dir_from_bindir out)
  if(IS_ABSOLUTE "${ORVAK_INSTALL_MODULEDIR}")
    set(${out} "${ORVAK_INSTALL_MODULEDIR}" PARENT_SCOPE)
  elseif(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
    set(${out} "${CMAKE_INSTALL_PREFIX}/${ORVAK_INSTALL_MODULEDIR}" PARENT_SCOPE)
  else()
    file(RELATIVE_PATH relative "/prefix/${CMAKE_INSTALL_BINDIR}"
         "/prefix/${ORVAK_INSTALL_MODULEDIR}")
    set(${out} "${relative}" PARENT_SCOPE)
  endif()
endfunction()
_orvak_module_dir_from_bindir(ORVAK_MODULE_DIR_FROM_BINDIR)

# The installed orvak looks for the module there when none is beside it.
target_compile_definitions(orvak_commands PRIVATE
  ORVAK_INSTALLED_MODULE_DIR="${ORVAK_MODULE_DIR_FROM_BINDIR}")

# The installed configuration: the build's sample, its DLL entries prefixed
# with the module directory as seen from the configuration's own directory
# (relative entries are taken from there). Windows gets its own separator.
function(_orvak_configure_installed_ini)
  set(ORVAK_INI_MODULE_DIR "${ORVAK_MODULE_DIR_FROM_BINDIR}/")
  if(WIN32)
    string(REPLACE "/" "\\" ORVAK_INI_MODULE_DIR "${ORVAK_INI_MODULE_DIR}")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/factory/Orvak.ini.in
                 ${PROJECT_BINARY_DIR}/install-files/Orvak.ini @ONLY)
endfunction()
_orvak_configure_installed_ini()

# The public headers as an interface target, exported as Orvak::headers.
add_library(orvak_headers INTERFACE)
set_target_properties(orvak_headers PROPERTIES EXPORT_NAME headers)
target_include_directories(orvak_headers INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
add_library(Orvak::headers ALIAS orvak_headers)

install(TARGETS orvak RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/install-files/Orvak.ini DESTINATION ${CMAKE_INSTALL_BINDIR})
# Modules are LIBRARY artifacts on every platform, the Windows DLLs included.
install(TARGETS OrvUtil OrvFact LIBRARY DESTINATION ${ORVAK_INSTALL_MODULEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/orvak
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h")
install(TARGETS orvak_headers EXPORT OrvakTargets)
install(EXPORT OrvakTargets NAMESPACE Orvak:: DESTINATION ${ORVAK_INSTALL_CMAKEDIR})

# Read by OrvakConfig.cmake.in, relative to the prefix.
set(ORVAK_INSTALLED_UTIL_MODULE ${ORVAK_INSTALL_MODULEDIR}/OrvUtil${ORVAK_MODULE_SUFFIX})
set(ORVAK_INSTALLED_FACT_MODULE ${ORVAK_INSTALL_MODULEDIR}/OrvFact${ORVAK_MODULE_SUFFIX})
set(ORVAK_INSTALLED_CONFIG_FILE ${CMAKE_INSTALL_BINDIR}/Orvak.ini)
set(ORVAK_INSTALLED_EXECUTABLE ${CMAKE_INSTALL_BINDIR}/orvak${CMAKE_EXECUTABLE_SUFFIX})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/OrvakConfig.cmake.in
  ${PROJECT_BINARY_DIR}/install-files/OrvakConfig.cmake
  INSTALL_DESTINATION ${ORVAK_INSTALL_CMAKEDIR}
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR ORVAK_INSTALL_MODULEDIR ORVAK_INSTALLED_UTIL_MODULE
            ORVAK_INSTALLED_FACT_MODULE ORVAK_INSTALLED_CONFIG_FILE ORVAK_INSTALLED_EXECUTABLE)
# The modules are built for one machine and platform: no ARCH_INDEPENDENT.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/install-files/OrvakConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/install-files/OrvakConfig.cmake
              ${PROJECT_BINARY_DIR}/install-files/OrvakConfigVersion.cmake
        DESTINATION ${ORVAK_INSTALL_CMAKEDIR})
