# Run by CPack alone, in its staging install (CPACK_INSTALL_SCRIPTS): what only the .deb holds,
# the lintian overrides, which an install under another prefix has no use for. DESTDIR (the
# staging directory) is put before the destination here as in any install.
file(INSTALL DESTINATION "${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides" TYPE FILE
  RENAME sndconv FILES "${CMAKE_CURRENT_LIST_DIR}/lintian-overrides"
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  DIR_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
    WORLD_EXECUTE)
