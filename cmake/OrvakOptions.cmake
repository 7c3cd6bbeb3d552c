# Platform choice and the flags every target of the project shares.

if(WIN32)
  set(ORVAK_PLATFORM win32)
  set(ORVAK_MODULE_SUFFIX .dll)
else()
  set(ORVAK_PLATFORM posix)
  set(ORVAK_MODULE_SUFFIX .so)
endif()

# Usage requirements for every project target: the public headers,
# warnings, sanitizers. The layers of src/ see each other only through
# orvak_layer_view; orvak_options adds the whole of src/ for what stands
# outside the layers (tests, benchmarks, fuzz targets).
add_library(orvak_flags INTERFACE)
target_include_directories(orvak_flags INTERFACE
  ${PROJECT_SOURCE_DIR}/include
  # platform_export.h of the platform being built
  ${PROJECT_SOURCE_DIR}/src/platform/${ORVAK_PLATFORM})
# Our own targets only: googletest and benchmark come in as system headers
# or their own targets and keep their flags. Formats are checked, but not
# required to be literals: the INI store's log texts live in a file of their
# own, compiled with the execution character set of the system's code page.
target_compile_options(orvak_flags INTERFACE
  -Wall -Wextra -Wshadow -Wformat=2 -Wno-format-nonliteral -Wcast-qual -Wundef -Wpointer-arith
  -Wimplicit-fallthrough
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Woverloaded-virtual -Wextra-semi>)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(orvak_flags INTERFACE -Wduplicated-cond -Wlogical-op)
elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # The lock annotations of thread_annotations.h are checked here.
  target_compile_options(orvak_flags INTERFACE -Wthread-safety)
endif()
if(ORVAK_WERROR)
  target_compile_options(orvak_flags INTERFACE -Werror)
endif()
if(ORVAK_PLATFORM STREQUAL "win32")
  # Windows XP+ API level is enough; Vista+ for the CNG calls.
  target_compile_definitions(orvak_flags INTERFACE _WIN32_WINNT=0x0601 WINVER=0x0601)
  # Link the runtime in, so that Wine needs no MinGW DLLs.
  target_link_options(orvak_flags INTERFACE -static -static-libgcc -static-libstdc++)
endif()
if(ORVAK_SANITIZE AND ORVAK_SANITIZE_THREAD)
  message(FATAL_ERROR "ORVAK_SANITIZE and ORVAK_SANITIZE_THREAD exclude each other")
endif()
if(ORVAK_SANITIZE)
  target_compile_options(orvak_flags INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(orvak_flags INTERFACE -fsanitize=address,undefined)
endif()
if(ORVAK_SANITIZE_THREAD)
  target_compile_options(orvak_flags INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(orvak_flags INTERFACE -fsanitize=thread)
endif()

add_library(orvak_options INTERFACE)
target_include_directories(orvak_options INTERFACE
  ${PROJECT_SOURCE_DIR}/include
  ${PROJECT_SOURCE_DIR}/src
  ${PROJECT_SOURCE_DIR}/src/platform/${ORVAK_PLATFORM})
target_link_libraries(orvak_options INTERFACE orvak_flags)

# orvak_layer_view(<target> <entry>...)
# Puts on target's include path a view of src/ that holds only the named
# folders ("base") or single headers ("base/ascii.h"), as symbolic links in
# the build tree: an include of anything else does not compile. The layers
# and what each may see are drawn in docs/ARCHITECTURE.md and checked, edge
# by edge, by scripts/check-layers.sh.
function(orvak_layer_view target)
  set(view ${CMAKE_BINARY_DIR}/layer_views/${target})
  foreach(entry IN LISTS ARGN)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/src/${entry})
      message(FATAL_ERROR "orvak_layer_view(${target}): src/${entry} does not exist")
    endif()
    set(link ${view}/${entry})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${link})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${entry} ${link} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PRIVATE ${view})
endfunction()

# The platform's process attach/detach entry, compiled into each module.
set(ORVAK_MODULE_ENTRY_SOURCE
  ${PROJECT_SOURCE_DIR}/src/platform/${ORVAK_PLATFORM}/module_entry_${ORVAK_PLATFORM}.cc)

# orvak_add_module(<target> <output name> <exports file stem>)
# A loadable module: no "lib" prefix, the platform's suffix, the file name as
# soname, and only the names listed in <stem>.def (Windows) or <stem>.map
# (Linux) exported.
function(orvak_add_module target output_name exports_stem)
  add_library(${target} MODULE)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${output_name}
    SUFFIX ${ORVAK_MODULE_SUFFIX})
  target_link_libraries(${target} PRIVATE orvak_flags orvak_platform)
  orvak_layer_view(${target} platform os)
  # Attach touches only constant-initialised state and function-local
  # statics, so the entry's place among the module's objects does not matter.
  target_sources(${target} PRIVATE ${ORVAK_MODULE_ENTRY_SOURCE})
  if(ORVAK_PLATFORM STREQUAL "win32")
    target_sources(${target} PRIVATE ${exports_stem}.def)
  else()
    target_link_options(${target} PRIVATE
      -Wl,--version-script=${exports_stem}.map
      -Wl,-soname,${output_name}${ORVAK_MODULE_SUFFIX}
      -Wl,--no-undefined)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${exports_stem}.map)
  endif()
endfunction()
