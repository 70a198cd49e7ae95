# Writes the build's identity header, run by the build on every build (cmake -P):
#   -DSOURCE_DIR=... -DOUTPUT=... -DVERSION=... -DCOMPILER="GNU 12.2.0" [-DGIT_EXECUTABLE=...]
# The identity names the commit as `git describe --always --dirty` sees it at that moment, so it
# follows every commit however the refs are stored (loose or packed) and marks a tree with
# uncommitted changes; outside a git tree it is the version and compiler alone. The header is
# rewritten only when the identity changed, so an unchanged tree rebuilds nothing.
if(NOT GIT_EXECUTABLE)
  find_program(GIT_EXECUTABLE git)
endif()
set(commit "")
if(GIT_EXECUTABLE)
  execute_process(COMMAND ${GIT_EXECUTABLE} describe --always --dirty --abbrev=40
                  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE failed
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(failed)
    set(commit "")
  endif()
endif()
set(VELMOR_BUILD_IDENTITY "velmor-corvane ${VERSION}")
if(commit)
  string(APPEND VELMOR_BUILD_IDENTITY " git ${commit}")
endif()
string(APPEND VELMOR_BUILD_IDENTITY " ${COMPILER}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/../src/persist/BuildIdentity.h.in ${OUTPUT} @ONLY)
