# Runs at install time. The files that name an installed program by its absolute path are made
# here from their templates, as that path is known only when installing: "cmake --install
# --prefix P" may choose another prefix than the one the tree was configured with.
# Expects VARNOK_CONFIGURED_FILES, a list of "TEMPLATE|FOLDER" pairs (FOLDER below the prefix),
# and VARNOK_BINDIR, VARNOK_LIBEXECDIR. A template may use:
#   @VARNOK_BINARY@          varnok's path as a key-file string (TryExec of desktop entries and
#                            file-manager actions, which caja-actions tests as a file, not on PATH)
#   @VARNOK_BINARY_PYTHON@   the same path as a Python string literal
#   @VARNOK_URI_COMMAND@     the URI helper's path as one word of Nemo's shell-style command line
set(binary "${CMAKE_INSTALL_PREFIX}/${VARNOK_BINDIR}/varnok")
set(helper "${CMAKE_INSTALL_PREFIX}/${VARNOK_LIBEXECDIR}/varnok/varnok-uri")

# Key-file strings keep a backslash only as "\\".
string(REPLACE "\\" "\\\\" VARNOK_BINARY "${binary}")
# A Python string in double quotes: backslash and double quote escaped.
string(REPLACE "\\" "\\\\" binary_python "${binary}")
string(REPLACE "\"" "\\\"" binary_python "${binary_python}")
set(VARNOK_BINARY_PYTHON "\"${binary_python}\"")
# One word for Nemo's command-line parser (shell quoting rules): single quotes, each ' as '\''.
string(REPLACE "'" "'\\''" helper_quoted "${helper}")
set(VARNOK_URI_COMMAND "'${helper_quoted}'")

foreach(pair IN LISTS VARNOK_CONFIGURED_FILES)
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 template)
  list(GET pair 1 folder)
  get_filename_component(name "${template}" NAME)
  string(REGEX REPLACE "\\.in$" "" name "${name}")
  set(destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${folder}")
  message(STATUS "Installing: ${destination}/${name}")
  configure_file("${template}" "${destination}/${name}" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${destination}/${name}")
endforeach()
