# Installation in the usual places (GNUInstallDirs) and the main job's build target.
#
#   bin/quillon-frame                               the frame
#   lib/libquillon_platform*.so                     the platform layers every library loads
#   lib/quillon/dtm/libQuillon.so, XML/, NLS/, Help/ the DTM library with the files it reads
#                                                   from its own folder, and the satellite library
#   lib/quillon/controls/libQuillon*.so             the control libraries with their resources
#   share/quillon-frame/schemas/                    the FDT schemas the frame offers its DTMs
#   share/quillon-frame/registered-libraries        the libraries the frame registers on first use
#
# Every library finds the ones it links through an RPATH relative to its own folder, so that a
# prefix may be moved whole.
#
# No program or library the build or the installation makes has an empty or relative entry in its
# run path: the loader takes such an entry for the working folder, where another user's library
# would then be loaded before the program's own code runs. CMake's own rewrite of a run path at
# installation pads the build's run path with empty entries (":::::::") to make room in place, so
# the installed files are copied as files and their run paths set by quillon_set_install_rpath.
include(GNUInstallDirs)

set(QUILLON_INSTALL_DTM_DIR ${CMAKE_INSTALL_LIBDIR}/quillon/dtm)
set(QUILLON_INSTALL_CONTROL_DIR ${CMAKE_INSTALL_LIBDIR}/quillon/controls)
set(QUILLON_INSTALL_FRAME_DATA_DIR ${CMAKE_INSTALL_DATADIR}/quillon-frame)

# What `scripts/setup.sh --run` builds: the frame, the simulator it links, and every library
# installed below (no test program).
add_custom_target(quillon_main_job)

# "$ORIGIN/<from folder to the library folder>" for a file installed in `folder`.
function(quillon_origin_rpath folder out)
  file(RELATIVE_PATH relative /prefix/${folder} /prefix/${CMAKE_INSTALL_LIBDIR})
  string(REGEX REPLACE "/$" "" relative "${relative}")
  if(relative STREQUAL "")
    set(${out} "$ORIGIN" PARENT_SCOPE)
  else()
    set(${out} "$ORIGIN/${relative}" PARENT_SCOPE)
  endif()
endfunction()

# quillon_install_elf(TARGET DESTINATION FOLDER)
# Installs the library or program into FOLDER and sets its run path there to
# "$ORIGIN/<from FOLDER to the library folder>". The build's run path (the build folders of the
# libraries it links, absolute) gets one entry more, its own folder as "$ORIGIN" with slashes after
# it (which the loader drops) as long as the installed run path, so that the installed one always
# fits in its place.
function(quillon_install_elf target)
  cmake_parse_arguments(ARG "" "DESTINATION" "" ${ARGN})
  quillon_origin_rpath(${ARG_DESTINATION} rpath)
  string(LENGTH "${rpath}" length)
  set(room "$ORIGIN")
  string(LENGTH "${room}" have)
  while(have LESS length)
    string(APPEND room "/")
    math(EXPR have "${have} + 1")
  endwhile()
  set_target_properties(${target} PROPERTIES BUILD_RPATH "${room}")
  set(mode OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  install(FILES $<TARGET_FILE:${target}> DESTINATION ${ARG_DESTINATION} PERMISSIONS ${mode})
  # The path is the installation's at install time (a prefix given to `cmake --install`, DESTDIR).
  install(CODE "file(RPATH_SET FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ARG_DESTINATION}/$<TARGET_FILE_NAME:${target}>\" NEW_RPATH \"\\${rpath}\")")
endfunction()

# quillon_install_library(TARGET DESTINATION FOLDER [REGISTER] [DIRECTORIES dir...]
#                         [RESOURCES folder-name file...])
# Installs a shared library into FOLDER with the directories given beside it; RESOURCES installs
# the files after the name into a folder of that name beside the library. REGISTER lists the
# library among those the installed frame registers on first use (a DTM or control library).
function(quillon_install_library target)
  cmake_parse_arguments(ARG "REGISTER" "DESTINATION" "DIRECTORIES;RESOURCES" ${ARGN})
  quillon_install_elf(${target} DESTINATION ${ARG_DESTINATION})
  foreach(folder ${ARG_DIRECTORIES})
    install(DIRECTORY ${folder} DESTINATION ${ARG_DESTINATION})
  endforeach()
  if(ARG_RESOURCES)
    list(POP_FRONT ARG_RESOURCES resource_folder)
    install(FILES ${ARG_RESOURCES} DESTINATION ${ARG_DESTINATION}/${resource_folder})
  endif()
  add_dependencies(quillon_main_job ${target})
  if(ARG_REGISTER)
    set_property(GLOBAL APPEND PROPERTY QUILLON_REGISTERED_LIBRARIES
                 "${ARG_DESTINATION}/$<TARGET_FILE_NAME:${target}>")
  endif()
endfunction()

# The list of libraries to register, one a line relative to the list's own folder; written once
# every folder has added its libraries.
function(quillon_write_registered_libraries)
  get_property(libraries GLOBAL PROPERTY QUILLON_REGISTERED_LIBRARIES)
  set(lines "")
  foreach(library ${libraries})
    file(RELATIVE_PATH relative /prefix/${QUILLON_INSTALL_FRAME_DATA_DIR} /prefix)
    string(REGEX REPLACE "/$" "" relative "${relative}")
    string(APPEND lines "${relative}/${library}\n")
  endforeach()
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/frame/registered-libraries CONTENT "${lines}")
  install(FILES ${PROJECT_BINARY_DIR}/frame/registered-libraries DESTINATION ${QUILLON_INSTALL_FRAME_DATA_DIR})
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL quillon_write_registered_libraries)
