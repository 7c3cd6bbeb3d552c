# Run by ctest (tests/install/CMakeLists.txt) as cmake -P: makes the Debian
# package of the build BUILD_DIR with cpack -G DEB (its install rules, the
# modules as built), checks its metadata and its files with dpkg-deb,
# unpacks it into a directory of its own and runs orvak doctor from there.
# Everything it writes is under WORK_DIR.
cmake_minimum_required(VERSION 3.19)

set(package_dir ${WORK_DIR}/package)
set(root ${WORK_DIR}/root)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/tmp)

foreach(tool cpack dpkg-deb dpkg-shlibdeps)
  find_program(found_${tool} ${tool})
  if(NOT found_${tool})
    message(FATAL_ERROR "${tool} is missing: run scripts/setup.sh")
  endif()
endforeach()

# run(<step> <output variable> <command>...): fails the test when the
# command fails; <output variable> receives its standard output.
function(run step out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${WORK_DIR}/tmp ${ARGN}
    RESULT_VARIABLE result OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${step} failed (${result}):\n${stdout}\n${stderr}")
  endif()
  set(${out} "${stdout}" PARENT_SCOPE)
endfunction()

# expect(<step> <output> <regex>): <regex> must match somewhere in <output>.
function(expect step output regex)
  if(NOT output MATCHES "${regex}")
    message(FATAL_ERROR "${step}: expected to match \"${regex}\" in:\n${output}")
  endif()
endfunction()

run("cpack -G DEB" ignored ${found_cpack} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake
    -B ${package_dir})
file(GLOB packages ${package_dir}/*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages: ${packages}")
endif()
get_filename_component(package_name ${packages} NAME)
expect("package file name" "${package_name}" "^orvak_${VERSION}_[a-z0-9]+\\.deb$")

run("dpkg-deb --info" info ${found_dpkg-deb} --info ${packages})
expect("dpkg-deb --info" "${info}" "\n Package: orvak\n")
expect("dpkg-deb --info" "${info}" "\n Version: ${VERSION}\n")
expect("dpkg-deb --info" "${info}" "\n Architecture: [a-z0-9]+\n")
expect("dpkg-deb --info" "${info}" "\n Maintainer: [^\n]+\n")
expect("dpkg-deb --info" "${info}" "\n Section: utils\n")
# Dependencies found in the shared libraries: the C library and libcrypto
# (the factory module's encryption) at least.
expect("dpkg-deb --info" "${info}" "\n Depends: [^\n]*libc6 \\(>= [^\n]*\n")
expect("dpkg-deb --info" "${info}" "\n Depends: [^\n]*libssl3[^\n]*\n")
expect("dpkg-deb --info" "${info}"
       "\n Description: edit INI files safely, encrypted values included, and manage files")
expect("dpkg-deb --info" "${info}" "\n  orvak is the command-line host of the OrvUtil")

run("dpkg-deb --contents" contents ${found_dpkg-deb} --contents ${packages})
foreach(file
        usr/bin/orvak
        usr/lib/orvak/OrvUtil.so usr/lib/orvak/OrvFact.so usr/lib/orvak/Orvak.ini
        usr/include/orvak/exports.h usr/lib/cmake/Orvak/OrvakConfig.cmake
        usr/share/man/man1/orvak.1.gz
        usr/share/bash-completion/completions/orvak
        usr/share/zsh/vendor-completions/_orvak
        usr/share/fish/vendor_completions.d/orvak.fish)
  expect("dpkg-deb --contents" "${contents}" " \\./${file}\n")
endforeach()
# Owned by root, nothing writable by others.
expect("dpkg-deb --contents" "${contents}" "-rwxr-xr-x root/root [^\n]* \\./usr/bin/orvak\n")
if(contents MATCHES "\n[-dl].......w.")
  message(FATAL_ERROR "a file of the package is writable by everyone:\n${contents}")
endif()

# Unpacked anywhere, orvak finds its modules and configuration under the
# same /usr tree and works.
run("dpkg-deb -x" ignored ${found_dpkg-deb} -x ${packages} ${root})
run("orvak doctor" doctor ${root}/usr/bin/orvak doctor)
expect("orvak doctor" "${doctor}" "component module: ${root}/usr/lib/orvak/OrvUtil.so\n")
expect("orvak doctor" "${doctor}" "configuration: ${root}/usr/lib/orvak/Orvak.ini\n")
expect("orvak doctor" "${doctor}" "factory module: ${root}/usr/lib/orvak/OrvFact.so\n")
# The installed configuration sets no cipher key: doctor warns of the
# build's public one and passes.
expect("orvak doctor" "${doctor}" "doctor: no problems, 1 warning\\(s\\) above\n")

run("gzip -dc of the man page" man gzip -dc ${root}/usr/share/man/man1/orvak.1.gz)
expect("man page" "${man}" "\n\\.TH ORVAK 1 ")

message(STATUS "${package_name}:\n${info}\n${doctor}")
