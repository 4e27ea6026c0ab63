# The Debian package: `cpack -G DEB` in a build directory (scripts/package.sh
# builds one from scratch). It holds what `cmake --install` installs, plus the
# copyright file and changelog that Debian asks of every package.
set(CPACK_PACKAGE_NAME dbms)
set(CPACK_PACKAGE_VENDOR "the dbms maintainers")
# The repository's commit identity: Debian wants an address here, and there is
# no other. It reads no mail; the copyright file says where the project is.
set(CPACK_PACKAGE_CONTACT "dbms maintainers <maintainers@users.noreply.c-seed-a106dcd6.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small relational database shell for the terminal")
# The summary above is the synopsis line; this is the long description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "dbms keeps tables in memory and reads statements of its own command
language from standard input, typed or piped: it defines tables, inserts
rows, evaluates relational-algebra queries (projection, union, difference,
cross product) and shows their results. It saves the statements of a run
as a plain-text database file, which a later run replays.")
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

# Debian's names, not a prefix of the user's choice.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
add_custom_command(OUTPUT changelog.gz
                   COMMAND gzip -9n -c ${CMAKE_CURRENT_LIST_DIR}/changelog > changelog.gz
                   DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog VERBATIM)
add_custom_target(package_changelog ALL DEPENDS changelog.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(CPack)
