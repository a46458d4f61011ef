# Run by CPack after it has installed the package's files into its staging
# folder and before it packs them: compresses the manual page and the
# changelog as Debian wants them, with gzip -9n (best compression, and no
# name or time stamp in the header, so the same file gives the same bytes).
# The source tarball (package_source) runs this too: it has nothing to do.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(prefix "${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT prefix)
  set(prefix /usr) # the DEB generator's own default
endif()
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${prefix}")
foreach(file share/man/man1/orbelanza.1 share/doc/orbelanza/changelog)
  if(NOT EXISTS "${staged}/${file}")
    message(FATAL_ERROR "packaging: ${file} was not staged in ${staged}")
  endif()
  execute_process(COMMAND gzip -9nf "${staged}/${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "packaging: gzip -9n ${file} failed: ${failed}")
  endif()
endforeach()
