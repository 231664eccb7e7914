# Included by cpack (CPACK_PROJECT_CONFIG_FILE): the package's Depends line is
# what dpkg-shlibdeps finds for the binary (libwebp7 and libwebpmux3 for the
# WebP preview among them), except that SDL 1.2 may be either
# library, classic SDL or sdl12-compat (SDL 1.2 on SDL2), which
# dpkg-shlibdeps cannot know; and the font --desktop's notice is written in,
# which no library names.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(dir "${CPACK_TUMBLIX_SCRATCH}")
  file(REMOVE_RECURSE "${dir}")
  file(WRITE "${dir}/debian/control" "")  # dpkg-shlibdeps wants one
  execute_process(COMMAND dpkg-shlibdeps -O "${CPACK_TUMBLIX_BINARY}"
                  WORKING_DIRECTORY "${dir}" RESULT_VARIABLE status
                  OUTPUT_VARIABLE found ERROR_VARIABLE why OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-shlibdeps: ${why}")
  endif()
  string(REGEX REPLACE "^shlibs:Depends=" "" depends "${found}")
  string(REGEX REPLACE "(libsdl1\\.2debian( \\([^)]*\\))?)" "\\1 | libsdl1.2-compat"
         depends "${depends}")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}, fonts-dejavu-core")
endif()
