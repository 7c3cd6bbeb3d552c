# Run by ctest (tests/install/CMakeLists.txt) as cmake -P: installs the
# build BUILD_DIR (its modules as built, nothing is rebuilt), moves the
# installed tree elsewhere (it must not depend on where it was installed),
# builds the tiny host in HOST_SOURCE_DIR against it with find_package(Orvak),
# runs the host and the installed orvak, and checks what they print and,
# when REFERENCE is set, that the man page and completions are installed.
# Everything it writes is under WORK_DIR, the compilers' scratch files too.
cmake_minimum_required(VERSION 3.19)

set(staged ${WORK_DIR}/staged)
set(prefix ${WORK_DIR}/prefix)
set(host_build ${WORK_DIR}/host-build)
set(scratch ${WORK_DIR}/tmp)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${scratch})

# run(<step> <output variable> <command>...): runs the command with the
# debugger output of the modules on stderr; fails the test when the command
# fails. Sets <output variable> to its stdout and <output variable>_ERR to
# its stderr.
function(run step out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${scratch} ORVAK_DEBUG_OUTPUT=stderr ${ARGN}
    RESULT_VARIABLE result OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${step} failed (${result}):\n${stdout}\n${stderr}")
  endif()
  set(${out} "${stdout}" PARENT_SCOPE)
  set(${out}_ERR "${stderr}" PARENT_SCOPE)
endfunction()

# expect(<step> <output> <text>): <text> must appear literally in <output>.
function(expect step output text)
  string(FIND "${output}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${step}: expected \"${text}\" in:\n${output}")
  endif()
endfunction()

# expect_quiet(<step> <stderr>): no error report from either module.
function(expect_quiet step stderr)
  if(stderr MATCHES "Error|ERROR")
    message(FATAL_ERROR "${step} reported an error:\n${stderr}")
  endif()
endfunction()

run("cmake --install" ignored ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${staged})
file(RENAME ${staged} ${prefix})

run("configuring the tiny host" ignored
  ${CMAKE_COMMAND} -S ${HOST_SOURCE_DIR} -B ${host_build} -G ${GENERATOR}
  -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
  -DCMAKE_EXE_LINKER_FLAGS=${HOST_LINK_FLAGS} -DCMAKE_PREFIX_PATH=${prefix}
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
run("building the tiny host" ignored ${CMAKE_COMMAND} --build ${host_build})

run("tiny_host" host ${host_build}/tiny_host)
expect(tiny_host "${host}" "module: ${prefix}/")
expect(tiny_host "${host}" "/OrvUtil${MODULE_SUFFIX}\n")
if(NOT host MATCHES "component IDs:( [0-9]+)* 183[ \n]")
  message(FATAL_ERROR "tiny_host: 183 is not among the component IDs:\n${host}")
endif()
expect(tiny_host "${host}" "created: 183\n")
expect(tiny_host "${host}" "released, no live component: yes\n")
expect(tiny_host "${host}" "factory loaded from ${prefix}/")
expect(tiny_host "${host}" "/OrvFact${MODULE_SUFFIX}: yes\n")
expect_quiet(tiny_host "${host_ERR}")

# The installed orvak finds the installed module, its configuration and the
# factory module without being told, and every part works.
run("orvak doctor" orvak ${prefix}/bin/orvak doctor)
expect("orvak doctor" "${orvak}" "component module: ${prefix}/")
expect("orvak doctor" "${orvak}" "component IDs: 113 178 183\n")
expect("orvak doctor" "${orvak}" "configuration: ${prefix}/lib/orvak/Orvak.ini\n")
expect("orvak doctor" "${orvak}" "found: the installed Orvak.ini beside the modules\n")
expect("orvak doctor" "${orvak}" "/OrvFact${MODULE_SUFFIX}\n")
# The installed configuration sets no cipher key: doctor warns of the
# build's public one and passes.
expect("orvak doctor" "${orvak}" "doctor: no problems, 1 warning(s) above\n")
expect_quiet("orvak doctor" "${orvak_ERR}")

# The man page and the completions, where the build made them.
if(REFERENCE)
  foreach(file share/man/man1/orvak.1.gz share/bash-completion/completions/orvak
          share/zsh/vendor-completions/_orvak share/fish/vendor_completions.d/orvak.fish)
    if(NOT EXISTS ${prefix}/${file})
      message(FATAL_ERROR "cmake --install did not install ${file}")
    endif()
  endforeach()
endif()

message(STATUS "installed tree works:\n${host}${orvak}")
