# What is installed besides the program, and the .deb that CPack makes of it (make package).

# The licence as a machine-readable copyright file: the permission text of LICENSE, each line
# indented by one blank and an empty line written " .", as that format wants.
file(READ LICENSE licence_text)
string(REGEX REPLACE "^.*\n(Permission is hereby granted)" "\\1" licence_body "${licence_text}")
string(REGEX REPLACE "\n+$" "" licence_body "${licence_body}")
string(REPLACE "\n\n" "\n.\n" licence_body "${licence_body}")
string(REPLACE "\n" "\n " SNDCONV_LICENSE_BODY " ${licence_body}")
configure_file(packaging/copyright.in copyright @ONLY)

# NEWS: the changelog's entries under a heading for each version and its date.
add_custom_command(OUTPUT NEWS
  COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog
    -DNEWS=NEWS -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/news.cmake
  DEPENDS packaging/changelog packaging/news.cmake
  COMMENT "Writing NEWS from the changelog" VERBATIM)

# The manual page and the documents go in compressed with gzip -9n: no name or time stamp in
# the header, so the same sources give the same bytes.
set(gzipped_documents)
foreach(document IN ITEMS sndconv.1 packaging/changelog README.md
                          ${CMAKE_CURRENT_BINARY_DIR}/NEWS)
  get_filename_component(name ${document} NAME)
  get_filename_component(source ${document} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  add_custom_command(OUTPUT ${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${name}.copy
    COMMAND gzip -9nf ${name}.copy
    COMMAND ${CMAKE_COMMAND} -E rename ${name}.copy.gz ${name}.gz
    DEPENDS ${source}
    COMMENT "Compressing ${name}" VERBATIM)
  list(APPEND gzipped_documents ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
endforeach()
add_custom_target(documents ALL DEPENDS ${gzipped_documents})

# The bash completion goes where bash-completion looks for it under the prefix, as it is on
# Debian (its completionsdir), following the data directory like the other files.
# -DSNDCONV_BASH_COMPLETION_DIR=... puts it elsewhere (relative to the prefix, or absolute).
if(NOT SNDCONV_BASH_COMPLETION_DIR)
  set(SNDCONV_BASH_COMPLETION_DIR ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
endif()

# Directories made by the install are 0755 whatever the umask, as a package wants them.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Before anything is copied: the directories of the install that are not there yet go in
# install_directories.txt beside CMake's install_manifest.txt, so that make uninstall removes
# them again (once empty) after the manifest's files, and no other directory.
# Two packages, one a component: the program (with its documents), and FFmpeg's plug-in.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME program)
install(CODE "set(SNDCONV_INSTALL_DIRECTORIES [[${CMAKE_INSTALL_BINDIR};${SNDCONV_PLUGIN_DIR};${CMAKE_INSTALL_MANDIR}/man1;${CMAKE_INSTALL_DOCDIR};${SNDCONV_BASH_COMPLETION_DIR}]])
set(SNDCONV_DIRECTORIES_RECORD [[${CMAKE_BINARY_DIR}/install_directories.txt]])")
install(SCRIPT packaging/new_directories.cmake)
install(TARGETS sndconv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A shared object that is loaded, never run: 0644, as a library is installed.
install(TARGETS sndconv_ffmpeg LIBRARY DESTINATION ${SNDCONV_PLUGIN_DIR} COMPONENT ffmpeg
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# A stripping install (the package's) also drops the compilers' .comment notes, which strip
# alone keeps.
foreach(component_file IN ITEMS "program;${CMAKE_INSTALL_BINDIR}/sndconv"
                                "ffmpeg;${SNDCONV_PLUGIN_DIR}/${SNDCONV_PLUGIN_FILE}")
  list(GET component_file 0 component)
  list(GET component_file 1 file)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${file}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()" COMPONENT ${component})
endforeach()
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/sndconv.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  ${CMAKE_CURRENT_BINARY_DIR}/README.md.gz ${CMAKE_CURRENT_BINARY_DIR}/NEWS.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES packaging/bash-completion DESTINATION ${SNDCONV_BASH_COMPLETION_DIR}
  RENAME sndconv)
# What only the packages hold (CPack installs each component by name, which takes these too;
# a plain install leaves them out): the program's lintian overrides, and the plug-in package's
# own copyright and changelog, as every package has.
install(FILES packaging/lintian-overrides DESTINATION share/lintian/overrides RENAME sndconv
  EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  DESTINATION share/doc/sndconv-ffmpeg COMPONENT ffmpeg EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program ffmpeg)
set(CPACK_PACKAGE_CONTACT "Sorvo <sorvo@example.org>")
# Each package's summary is the first line of its own description: the one summary of all the
# packages is switched off (IGNORE is false to CMake).
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY IGNORE)
# Each line within 80 columns: CPack puts them into the control file as they are.
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION [=[
converter of sound files to DeskMate .snd files
Makes the .snd files (8-bit unsigned mono samples behind a 44-byte header)
that a vintage machine's sound program plays, for the machine or an emulator,
and reads them back. On the command line it converts modern sound files, in
any format and rate the sound libraries read, to .snd files in one step, with
a line per file and JSON for scripts. Run without arguments, it asks for the
input file, the .snd file and the name to store in it on a character screen
of its own in the terminal, or reads the answers from a redirected standard
input, and copies the samples unchanged.

It reads WAV, AIFF, FLAC, Ogg and the other formats of libsndfile itself;
the package sndconv-ffmpeg adds M4A/AAC, MP3, MP4, WebM, Matroska, WMA and
more.]=])
set(CPACK_DEBIAN_FFMPEG_DESCRIPTION [=[
FFmpeg decoder plug-in for sndconv
The plug-in through which sndconv reads the sound files that libsndfile does
not: M4A/AAC, MP3, MP4 and MOV soundtracks, WebM, Matroska, WMA, AC-3 and
more, with FFmpeg's libraries. sndconv loads it only when a file needs it.]=])
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME sndconv)
set(CPACK_DEBIAN_FFMPEG_PACKAGE_NAME sndconv-ffmpeg)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS sndconv-ffmpeg)
# The plug-in is its program's alone, of the same version.
set(CPACK_DEBIAN_FFMPEG_PACKAGE_DEPENDS "sndconv (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# What a Debian archive checker asks of a package: control files 0644, the binaries stripped.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
