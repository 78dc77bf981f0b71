# Runs at install time. Nemo's actions call the URI helper, which is not on PATH, by its absolute
# path; that path is known only when installing, as "cmake --install --prefix P" may choose
# another prefix than the one the tree was configured with. Expects VARNOK_NEMO_TEMPLATES,
# VARNOK_LIBEXECDIR and VARNOK_DATADIR.
set(helper "${CMAKE_INSTALL_PREFIX}/${VARNOK_LIBEXECDIR}/varnok/varnok-uri")
# One word for Nemo's command-line parser (shell quoting rules): single quotes, each ' as '\''.
string(REPLACE "'" "'\\''" helper_quoted "${helper}")
set(VARNOK_URI_COMMAND "'${helper_quoted}'")

set(destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${VARNOK_DATADIR}/nemo/actions")
foreach(template IN LISTS VARNOK_NEMO_TEMPLATES)
  get_filename_component(name "${template}" NAME)
  string(REGEX REPLACE "\\.in$" "" name "${name}")
  message(STATUS "Installing: ${destination}/${name}")
  configure_file("${template}" "${destination}/${name}" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${destination}/${name}")
endforeach()
