# tarnwick_compressed_files(TARGET FILE...)
# Makes FILE.gz beside each FILE of the build tree, compressed as Debian keeps manual pages and
# changelogs: gzip -9n, without the file name and time stamp that would make two builds of the
# same text differ.
find_program(TARNWICK_GZIP gzip REQUIRED)
function(tarnwick_compressed_files target)
    set(outputs)
    foreach(file IN LISTS ARGN)
        add_custom_command(OUTPUT ${file}.gz
            COMMAND ${TARNWICK_GZIP} -9nkf ${file}
            DEPENDS ${file}
            VERBATIM)
        list(APPEND outputs ${file}.gz)
    endforeach()
    add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
