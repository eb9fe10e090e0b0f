# Runs at install time, after the program is installed. CMAKE_INSTALL_PREFIX is the prefix
# given to `cmake --install`; DESTDIR, when set, is put in front of every file written, but
# not of the paths written into them.
foreach(name PROGRAM_DIR BIN_DIR APPLICATIONS_DIR)
  cmake_path(ABSOLUTE_PATH LINKSMERE_${name} BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
             NORMALIZE OUTPUT_VARIABLE ${name})
endforeach()
set(program "${PROGRAM_DIR}/Linksmere")

# Exec takes a quoted argument: inside the quotes ", `, $ and \ are escaped with a
# backslash, and the value's own escaping doubles every backslash once more; % is doubled.
string(REPLACE "\\" "\\\\\\\\" exec "${program}")
string(REPLACE "\"" "\\\\\"" exec "${exec}")
string(REPLACE "`" "\\\\`" exec "${exec}")
string(REPLACE "$" "\\\\$" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
set(LINKSMERE_EXEC "\"${exec}\"")

set(desktop "$ENV{DESTDIR}${APPLICATIONS_DIR}/${LINKSMERE_APP_ID}.desktop")
message(STATUS "Installing: ${desktop}")
configure_file("${LINKSMERE_DESKTOP_IN}" "${desktop}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${desktop}")

set(command "$ENV{DESTDIR}${BIN_DIR}/linksmere")
file(RELATIVE_PATH target "${BIN_DIR}" "${program}")
message(STATUS "Installing: ${command} -> ${target}")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${BIN_DIR}")
file(REMOVE "${command}")
file(CREATE_LINK "${target}" "${command}" SYMBOLIC)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${command}")
