# What an installation holds besides the programs (project_program installs those):
# the batch script, manual pages made from each program's --help, the editor's menu
# entry and icon, the licence, and the Debian package of all of it (cpack -G DEB).

install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/conturon-batch DESTINATION ${CMAKE_INSTALL_BINDIR})
# Run as "python3 ./conturon-batch-job" on other machines and loaded by conturon-batch,
# which finds it and its own code (conturon_batch.py) here.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/conturon-batch-job
        DESTINATION ${CMAKE_INSTALL_DATADIR}/pitchwright)
install(FILES ${PROJECT_SOURCE_DIR}/scripts/conturon_batch.py
        DESTINATION ${CMAKE_INSTALL_DATADIR}/pitchwright)

# Manual pages (section 1), made from --help and --version at build time, so they cannot
# drift from the programs.
find_package(Python3 COMPONENTS Interpreter)
set(PROJECT_MAN_PAGES "")
function(project_man_page target summary)
  if(NOT TARGET ${target} OR NOT Python3_Interpreter_FOUND)
    return()
  endif()
  set(page ${PROJECT_BINARY_DIR}/man/${target}.1.gz)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/help-to-man.py
            $<TARGET_FILE:${target}> ${target} "${summary}" ${page}
    DEPENDS ${target} ${PROJECT_SOURCE_DIR}/scripts/help-to-man.py VERBATIM)
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  set(PROJECT_MAN_PAGES ${PROJECT_MAN_PAGES} ${page} PARENT_SCOPE)
endfunction()
project_man_page(Conturon "find the phrase and accent commands of an F0 contour")
project_man_page(Contura "find phrase, accent and negative accent commands of an F0 contour")
project_man_page(Conturon-earlier "the earlier build of Conturon")
project_man_page(tierconv "convert an interval tier of a TextGrid into a label file")
project_man_page(wav2f0 "write the F0 contour of a recording or a Praat Pitch file")
project_man_page(pwresynth "resynthesise a recording with the F0 model of a PAC file")
project_man_page(Pitchwright "edit the F0 model of a recording")
project_man_page(pacconv "write the commands of a PAC file as a TextGrid, table, PitchTier or JSON")
if(Python3_Interpreter_FOUND)
  set(batch_page ${PROJECT_BINARY_DIR}/man/conturon-batch.1.gz)
  add_custom_command(OUTPUT ${batch_page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E env CONTURON=$<TARGET_FILE:Conturon>
            ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/help-to-man.py
            ${PROJECT_SOURCE_DIR}/scripts/conturon-batch conturon-batch
            "run Conturon on many contours at once" ${batch_page}
    DEPENDS Conturon ${PROJECT_SOURCE_DIR}/scripts/conturon-batch
            ${PROJECT_SOURCE_DIR}/scripts/conturon_batch.py
            ${PROJECT_SOURCE_DIR}/scripts/help-to-man.py VERBATIM)
  install(FILES ${batch_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  list(APPEND PROJECT_MAN_PAGES ${batch_page})
endif()
add_custom_target(man_pages ALL DEPENDS ${PROJECT_MAN_PAGES})

# The batch's Python code compiled at build time into scripts/__pycache__ (ignored by git),
# where Python keeps it after a first run anyway: a run of the batch then starts its jobs
# without compiling its thousand lines first, also where bytecode is never written
# (PYTHONDONTWRITEBYTECODE). An installation compiles it in the package's postinst.
set(batch_code ${PROJECT_SOURCE_DIR}/scripts/conturon_batch.py
               ${PROJECT_SOURCE_DIR}/scripts/conturon-batch-job)
if(Python3_Interpreter_FOUND)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/batch-bytecode.stamp
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/compile-batch.py ${batch_code}
    COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/batch-bytecode.stamp
    DEPENDS ${batch_code} ${PROJECT_SOURCE_DIR}/scripts/compile-batch.py VERBATIM)
  add_custom_target(batch_bytecode ALL DEPENDS ${PROJECT_BINARY_DIR}/batch-bytecode.stamp)
endif()

if(BUILD_EDITOR)
  install(FILES ${PROJECT_SOURCE_DIR}/editor/res/pitchwright.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/editor/res/pitchwright.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${PROJECT_SOURCE_DIR}/editor/res/pitchwright.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
endif()

# Who the package names as its maintainer (and in its changelog). A placeholder: whoever
# publishes a package sets their own (-DPROJECT_MAINTAINER="Name <address>", or
# PITCHWRIGHT_MAINTAINER for scripts/package-deb.sh).
set(PROJECT_MAINTAINER "Pitchwright developers <pitchwright@example.org>"
    CACHE STRING "Maintainer of the Debian package: Name <address>")

# The licence; the Debian package carries it as its copyright file.
set(PROJECT_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/pitchwright)
configure_file(${PROJECT_SOURCE_DIR}/cmake/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${PROJECT_DOC_DIR})
# Debian's changelog of a native package, compressed without a time stamp.
if(Python3_Interpreter_FOUND)
  set(changelog ${PROJECT_BINARY_DIR}/changelog.gz)
  string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  file(WRITE ${PROJECT_BINARY_DIR}/changelog
       "pitchwright (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
       "  * Release ${PROJECT_VERSION}.\n\n"
       " -- ${PROJECT_MAINTAINER}  ${changelog_date}\n")
  add_custom_command(OUTPUT ${changelog}
    COMMAND ${Python3_EXECUTABLE} -c
            "import gzip,sys;open(sys.argv[2],'wb').write(gzip.compress(open(sys.argv[1],'rb').read(),9,mtime=0))"
            ${PROJECT_BINARY_DIR}/changelog ${changelog}
    DEPENDS ${PROJECT_BINARY_DIR}/changelog VERBATIM)
  add_custom_target(debian_changelog ALL DEPENDS ${changelog})
  install(FILES ${changelog} DESTINATION ${PROJECT_DOC_DIR} RENAME changelog.gz)
endif()

# cpack -G DEB in the build folder (configured with -DCMAKE_INSTALL_PREFIX=/usr);
# scripts/package-deb.sh does it all and checks the package with lintian.
set(CPACK_PACKAGE_NAME pitchwright)
set(CPACK_PACKAGE_VENDOR "Pitchwright developers")
set(CPACK_PACKAGE_CONTACT "${PROJECT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "speech melody analysis with the F0 command-response model")
set(CPACK_PACKAGE_DESCRIPTION
    "Tools for phoneticians who analyse speech melody with the superpositional\n"
    "command-response model of F0: Conturon and Contura find phrase and accent\n"
    "commands in an F0 contour, Pitchwright edits them over the waveform and F0,\n"
    "tierconv converts TextGrid tiers into label files, wav2f0 tracks F0 without\n"
    "Praat, pwresynth resynthesises stimuli through Praat, pacconv writes the\n"
    "commands of a PAC file as TextGrid, table, PitchTier or JSON, and the Python\n"
    "module pitchwright runs the extraction and reads and writes the files.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The libraries of the programs and the module (Qt 6 with Svg and Multimedia, FFTW,
# libsndfile and whatever else they link) come from dpkg-shlibdeps;
# scripts/check-deb-clean.sh checks on a clean system that each one resolves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# conturon-batch and its job script; the Python module, built for one Python version,
# and NumPy, which it hands its arrays in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3, rsync")
if(BUILD_PYTHON AND Python3_Interpreter_FOUND)
  math(EXPR python_next "${Python3_VERSION_MINOR} + 1")
  set(python_version ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR})
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "python3 (>= ${python_version}~), python3 (<< ${Python3_VERSION_MAJOR}.${python_next}), python3-numpy, rsync")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "praat, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "parallel")
# The batch's compiled code: made on installation, removed before removal.
set(batch_data /usr/${CMAKE_INSTALL_DATADIR}/pitchwright)
configure_file(${PROJECT_SOURCE_DIR}/cmake/postinst.in ${PROJECT_BINARY_DIR}/deb/postinst @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/prerm.in ${PROJECT_BINARY_DIR}/deb/prerm @ONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/deb/postinst ${PROJECT_BINARY_DIR}/deb/prerm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
