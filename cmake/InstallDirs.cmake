# Run by the first install rule (cmake/Install.cmake), before any file is copied: appends to
# ZE_INSTALL_DIRS_RECORD each folder of ZE_INSTALL_DIRS, and each of its parents below the
# prefix, that does not exist yet, so that the uninstall target removes what this install made
# and nothing that was there before (/usr/share/applications, a prefix's own bin/).
# Relative folders are under $DESTDIR and the prefix, absolute ones under $DESTDIR only.

# cpack installs into its own staging tree; nothing is uninstalled from there.
if(CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/")
  return()
endif()

set(ze_top "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
string(REGEX REPLACE "/+$" "" ze_top "${ze_top}")
set(ze_new_dirs "")
foreach(dir IN LISTS ZE_INSTALL_DIRS)
  if(IS_ABSOLUTE "${dir}")
    set(path "$ENV{DESTDIR}${dir}")
    set(stop "$ENV{DESTDIR}")
  else()
    set(path "${ze_top}/${dir}")
    set(stop "${ze_top}")
  endif()
  string(REGEX REPLACE "/+$" "" stop "${stop}")
  # From the folder up to (not including) the prefix, while the folders are missing.
  while(NOT EXISTS "${path}" AND NOT path STREQUAL stop AND NOT path STREQUAL "")
    list(APPEND ze_new_dirs "${path}")
    get_filename_component(path "${path}" DIRECTORY)
  endwhile()
  # A missing prefix (a fresh temporary one) is made by this install too.
  if(path STREQUAL stop AND NOT EXISTS "${path}" AND NOT path STREQUAL "")
    list(APPEND ze_new_dirs "${path}")
  endif()
endforeach()

# Kept across installs into the same prefix: a second install makes nothing new, and the
# uninstall must still take away what the first one made.
# Folders gone meanwhile (a prefix removed by hand) are dropped.
set(ze_known "")
if(EXISTS "${ZE_INSTALL_DIRS_RECORD}")
  file(STRINGS "${ZE_INSTALL_DIRS_RECORD}" ze_recorded)
  foreach(dir IN LISTS ze_recorded)
    if(IS_DIRECTORY "${dir}")
      list(APPEND ze_known "${dir}")
    endif()
  endforeach()
endif()
list(APPEND ze_known ${ze_new_dirs})
list(REMOVE_DUPLICATES ze_known)
list(JOIN ze_known "\n" ze_text)
if(ze_text STREQUAL "")
  file(REMOVE "${ZE_INSTALL_DIRS_RECORD}")
else()
  file(WRITE "${ZE_INSTALL_DIRS_RECORD}" "${ze_text}\n")
endif()
