# What `cmake --install` puts into a prefix, and the package a host finds
# with find_package(Orvak):
#
#   <bindir>/orvak                 the command-line host
#   <moduledir>/OrvUtil, OrvFact   the modules (.so / .dll), loaded by path
#   <moduledir>/Orvak.ini          their configuration, naming the modules
#                                  beside it; orvak uses it when no Orvak.ini
#                                  is beside orvak itself
#   <includedir>/orvak/            the public headers
#   <libdir>/cmake/Orvak/          OrvakConfig.cmake and its version file
#   <mandir>/man1/orvak.1(.gz)     the man page           } native builds:
#   <datadir>/bash-completion/, zsh/, fish/  completions   } made by the build
#
# <moduledir> is ORVAK_INSTALL_MODULEDIR (default <libdir>/orvak). The build
# tree keeps its own layout: everything in build/<preset>/bin/. The same
# rules make the Debian package (cpack -G DEB), with the prefix /usr.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ORVAK_INSTALL_MODULEDIR "${CMAKE_INSTALL_LIBDIR}/orvak"
    CACHE STRING "Where the modules are installed, relative to the prefix")
set(ORVAK_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/Orvak")

# The module directory as seen from the installed orvak ("../lib/orvak"),
# so that the installed tree can be moved as a whole.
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

# The installed orvak looks for the module and the configuration there when
# none is beside it.
target_compile_definitions(orvak_commands PRIVATE
  ORVAK_INSTALLED_MODULE_DIR="${ORVAK_MODULE_DIR_FROM_BINDIR}")

# The public headers as an interface target, exported as Orvak::headers.
add_library(orvak_headers INTERFACE)
set_target_properties(orvak_headers PROPERTIES EXPORT_NAME headers)
target_include_directories(orvak_headers INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
add_library(Orvak::headers ALIAS orvak_headers)

install(TARGETS orvak RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Modules are LIBRARY artifacts on every platform, the Windows DLLs included.
# The build's configuration names the modules beside it, as it does there.
install(TARGETS OrvUtil OrvFact LIBRARY DESTINATION ${ORVAK_INSTALL_MODULEDIR})
install(FILES ${ORVAK_OUTPUT_DIR}/Orvak.ini DESTINATION ${ORVAK_INSTALL_MODULEDIR})
if(DEFINED ORVAK_REFERENCE_DIR)
  find_program(ORVAK_GZIP gzip)
  set(man_page ${ORVAK_REFERENCE_DIR}/orvak.1)
  if(ORVAK_GZIP)
    # Compressed as Debian keeps man pages: best, without name or time.
    add_custom_command(OUTPUT ${man_page}.gz
      COMMAND ${ORVAK_GZIP} -9nkf ${man_page}
      DEPENDS ${man_page})
    add_custom_target(orvak_man_page_gz ALL DEPENDS ${man_page}.gz)
    set(man_page ${man_page}.gz)
  endif()
  install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${ORVAK_REFERENCE_DIR}/orvak.bash
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME orvak)
  install(FILES ${ORVAK_REFERENCE_DIR}/_orvak
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/zsh/vendor-completions)
  install(FILES ${ORVAK_REFERENCE_DIR}/orvak.fish
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/fish/vendor_completions.d)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/orvak
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h")
install(TARGETS orvak_headers EXPORT OrvakTargets)
install(EXPORT OrvakTargets NAMESPACE Orvak:: DESTINATION ${ORVAK_INSTALL_CMAKEDIR})

# Read by OrvakConfig.cmake.in, relative to the prefix.
set(ORVAK_INSTALLED_UTIL_MODULE ${ORVAK_INSTALL_MODULEDIR}/OrvUtil${ORVAK_MODULE_SUFFIX})
set(ORVAK_INSTALLED_FACT_MODULE ${ORVAK_INSTALL_MODULEDIR}/OrvFact${ORVAK_MODULE_SUFFIX})
set(ORVAK_INSTALLED_CONFIG_FILE ${ORVAK_INSTALL_MODULEDIR}/Orvak.ini)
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

# The Debian package: cpack -G DEB in a native Linux build directory makes
# orvak_<version>_<arch>.deb from the rules above, under /usr.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(ORVAK_PACKAGE_MAINTAINER "OrvUtil team <orvutil@invalid>" CACHE STRING
      "Maintainer field of the Debian package")
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME orvak)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
      "edit INI files safely, encrypted values included, and manage files with a trash")
  string(CONCAT CPACK_PACKAGE_DESCRIPTION
      "orvak is the command-line host of the OrvUtil component module. It reads and writes\n"
      "INI files through the module's INI store (plain, or with hashed keys and encrypted\n"
      "values), lists, copies and compares their sections, and copies, moves, compares,\n"
      "walks and deletes files and directory trees (also to the trash) through its\n"
      "file-system component. The package holds the OrvUtil and OrvFact modules, their\n"
      "configuration, the public headers for hosts of one's own, a man page and\n"
      "completions for bash, zsh and fish.")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORVAK_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # Dependencies from the shared libraries of the programs and modules.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  include(CPack)
endif()
