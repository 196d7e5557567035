# The game's native library ships what a phone needs and nothing more: fails when it defines a name of
# the automation layer (the state dump, scripts, recorders, the rasteriser) or a native of the check's.
# It reads the whole symbol table, local names included (the library exports only its entries).
#   cmake -DNM=nm -DLIBRARY=libquorvantile.so -P NoAutomationInLibrary.cmake
execute_process(COMMAND ${NM} -C --defined-only ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR symbols STREQUAL "")
  message(FATAL_ERROR "cannot read the names ${LIBRARY} defines (${NM} exit ${status})")
endif()
string(REGEX MATCHALL "[^\n]*(fw::headless::|fw::automation::|CheckNatives|nativeDumpState|FromNativeThread)[^\n]*"
       found "${symbols}")
if(found)
  list(JOIN found "\n" lines)
  message(FATAL_ERROR "${LIBRARY} carries automation code:\n${lines}")
endif()
message(STATUS "${LIBRARY}: no automation code")
