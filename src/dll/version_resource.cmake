# Writes the version resource with the commit the DLL is built from, run at
# each build; the file is rewritten only when its text changes, so an
# unchanged commit relinks nothing.
#   cmake -DTEMPLATE=version.rc.in -DOUTPUT=version.rc -DSOURCE_TREE=... [-DCOMMIT=sha]
#         -DPROJECT_VERSION=... -DPROJECT_VERSION_MAJOR=... (and MINOR, PATCH, TWEAK) -P version_resource.cmake
# COMMIT names the commit where the tree is no git checkout (a packaged
# export); otherwise git's HEAD, marked when tracked files differ from it.
if(COMMIT)
  set(ZERKA_COMMIT "${COMMIT}")
else()
  find_package(Git QUIET)
  set(ZERKA_COMMIT "unknown")
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_TREE} rev-parse HEAD
                    OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed)
      set(ZERKA_COMMIT "${head}")
      execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_TREE} status --porcelain --untracked-files=no
                      OUTPUT_VARIABLE changes ERROR_QUIET)
      if(changes)
        string(APPEND ZERKA_COMMIT " with uncommitted changes")
      endif()
    endif()
  endif()
endif()
math(EXPR minor_padded "1000 + ${PROJECT_VERSION_MINOR}")
string(SUBSTRING "${minor_padded}" 1 3 minor_padded)
set(ZERKA_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${minor_padded}")
string(SUBSTRING "${ZERKA_COMMIT}" 0 12 ZERKA_COMMIT_SHORT)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
