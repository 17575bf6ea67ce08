# cpack pre-build script of the Debian package: runs in the staging tree after the install rules
# and before the package is made.

set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")

function(ze_run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${rc}): ${err}")
  endif()
endfunction()

# The debug symbols into zephrin-eval_VERSION_ARCH.debug beside the package; the binary keeps
# its build id and a debug link naming that file, and loses what strip and dh_strip take away.
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(program "${root}/bin/zephrin-eval")
set(debug_file "${CPACK_PACKAGE_DIRECTORY}/zephrin-eval_${CPACK_PACKAGE_VERSION}_${arch}.debug")
ze_run(objcopy --only-keep-debug --compress-debug-sections "${program}" "${debug_file}")
ze_run(chmod 0644 "${debug_file}")
ze_run(objcopy --strip-unneeded --remove-section=.comment --remove-section=.note
       "--add-gnu-debuglink=${debug_file}" "${program}")

# Debian ships man pages and changelogs compressed by `gzip -9n` (no name, no time stamp, so
# the package builds the same bytes every time).
file(GLOB ze_to_compress "${root}/share/man/man1/*.1" "${root}/share/doc/zephrin-eval/changelog")
foreach(f IN LISTS ze_to_compress)
  ze_run(gzip -9nf "${f}")
endforeach()
