# Run by the install: the installed LibAV folder links to the system's media libraries.
# Set before it: TARNWICK_LIBAV_FOLDER (below the prefix) and TARNWICK_LIBAV_LINKS
# ("name=library" pairs). A link within one top-level folder is relative and one across them
# absolute, as Debian's policy asks: an install under /usr (the package) gets relative links,
# a prefix elsewhere (a home folder) absolute ones.
cmake_path(SET folder NORMALIZE "${CMAKE_INSTALL_PREFIX}/${TARNWICK_LIBAV_FOLDER}")
string(REGEX MATCH "^/[^/]*" folder_top "${folder}")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${folder}")
foreach(link IN LISTS TARNWICK_LIBAV_LINKS)
    string(REPLACE "=" ";" parts "${link}")
    list(GET parts 0 name)
    list(GET parts 1 library)
    string(REGEX MATCH "^/[^/]*" library_top "${library}")
    if(folder_top STREQUAL library_top)
        file(RELATIVE_PATH target "${folder}" "${library}")
    else()
        set(target "${library}")
    endif()
    set(path "$ENV{DESTDIR}${folder}/${name}")
    message(STATUS "Installing: ${path} -> ${target}")
    file(CREATE_LINK "${target}" "${path}" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${path}")
endforeach()
