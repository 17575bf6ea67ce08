# Desktop integration and installation: the help topics beside the program in the build tree, and
# `cmake --install` of the program, its help, desktop entry, icons, man page, AppStream
# metadata, copyright and changelog and udev rule, and the uninstall target.
# Included from the top CMakeLists.txt after src/, whose targets it refers to.
include(GNUInstallDirs)

set(ZE_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING
    "Where the adapter cards' udev rule is installed, relative to the prefix (udev reads /usr/lib/udev/rules.d)")

set(ze_help_install_dir ${CMAKE_INSTALL_DATADIR}/zephrin-eval/help)
file(GLOB ze_help_files CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/docs/help/*.html ${CMAKE_SOURCE_DIR}/docs/help/*.css)

# The help viewer looks beside the program first (<bindir>/help), so a build runs with its help;
# the window icon likewise. The stamp lies in the build folder itself, which every generator
# creates (Unix Makefiles makes no folder for a custom command's output).
set(ze_help_stamp ${CMAKE_BINARY_DIR}/ze_help_copied.stamp)
add_custom_command(
  OUTPUT ${ze_help_stamp}
  COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:zephrin-eval>/help
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ze_help_files} $<TARGET_FILE_DIR:zephrin-eval>/help
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/packaging/zephrin-eval.png
          $<TARGET_FILE_DIR:zephrin-eval>
  COMMAND ${CMAKE_COMMAND} -E touch ${ze_help_stamp}
  DEPENDS ${ze_help_files} ${CMAKE_SOURCE_DIR}/packaging/zephrin-eval.png
  COMMENT "Copying the help topics and the icon beside the program"
  VERBATIM)
add_custom_target(ze_help_topics ALL DEPENDS ${ze_help_stamp})
add_dependencies(zephrin-eval ze_help_topics)

# ...then in the installed data folder, found from the program's folder (a moved prefix) and as
# installed.
file(RELATIVE_PATH ze_help_from_bin ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/zephrin-eval/help)
target_compile_definitions(ze_toolkit_qt PRIVATE
  ZE_HELP_DIR_FROM_BIN="${ze_help_from_bin}"
  ZE_HELP_DIR="${CMAKE_INSTALL_FULL_DATADIR}/zephrin-eval/help")

set(ze_metainfo_install_dir ${CMAKE_INSTALL_DATADIR}/metainfo)
set(ze_doc_install_dir ${CMAKE_INSTALL_DATADIR}/doc/zephrin-eval)
# Every folder the rules below install into. An uninstall takes away those of them that this
# install made (and that are empty again), never a folder that was there before.
set(ze_install_dirs ${CMAKE_INSTALL_BINDIR} ${ze_help_install_dir}
    ${CMAKE_INSTALL_DATADIR}/applications ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps ${CMAKE_INSTALL_MANDIR}/man1
    ${ze_metainfo_install_dir} ${ze_doc_install_dir})
if(EXISTS ${CMAKE_SOURCE_DIR}/packaging/60-zephrin-adapter.rules)
  list(APPEND ze_install_dirs ${ZE_UDEV_RULES_DIR})
endif()
set(ze_install_dirs_record ${CMAKE_BINARY_DIR}/install_dirs.txt)
# The first rule: before anything is copied, note which of those folders (and their parents up
# to the prefix) do not exist yet. cpack's staging installs are not noted.
install(CODE "set(ZE_INSTALL_DIRS \"${ze_install_dirs}\")
set(ZE_INSTALL_DIRS_RECORD \"${ze_install_dirs_record}\")
include(\"${CMAKE_CURRENT_LIST_DIR}/InstallDirs.cmake\")")

install(TARGETS zephrin-eval RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ze_help_files} DESTINATION ${ze_help_install_dir})
install(FILES packaging/zephrin-eval.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/zephrin-eval.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES packaging/zephrin-eval.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps)
install(FILES docs/zephrin-eval.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/com.zephrin.evaluation.metainfo.xml DESTINATION ${ze_metainfo_install_dir})
install(FILES packaging/debian/copyright packaging/debian/changelog
        DESTINATION ${ze_doc_install_dir})
if(EXISTS ${CMAKE_SOURCE_DIR}/packaging/60-zephrin-adapter.rules)
  install(FILES packaging/60-zephrin-adapter.rules DESTINATION ${ZE_UDEV_RULES_DIR})
endif()

# `cmake --build <build> --target uninstall` (`make uninstall` for build/release): removes every
# file of the last install (install_manifest.txt), then the folders that install made, once empty.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -DRECORD=${ze_install_dirs_record} -P ${CMAKE_CURRENT_LIST_DIR}/Uninstall.cmake
  COMMENT "Removing the installed files and the folders the install made"
  VERBATIM)
