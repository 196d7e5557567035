# The fuzz targets, shared by the libFuzzer build (fuzz/CMakeLists.txt, QV_FUZZ=ON with clang) and the
# replay of their saved inputs in the normal test suite (tests/reliability/CMakeLists.txt).
#
#   QV_FUZZ_TARGETS            the names; the source is fuzz/targets/<name>.cpp
#   QV_FUZZ_LIBS_<name>        what it links
#   QV_FUZZ_SUFFIX_<name>      resources/ files with these endings (comma-separated) seed it (empty: only
#                              hand-made seeds)
set(QV_FUZZ_DIR ${CMAKE_SOURCE_DIR}/fuzz)
set(QV_FUZZ_TARGETS plist sheet particles store script base64 decrypt picture level_text level_code)

set(QV_FUZZ_LIBS_plist fw_core)
set(QV_FUZZ_LIBS_sheet fw_core)
set(QV_FUZZ_LIBS_particles fw_core)
set(QV_FUZZ_LIBS_store fw_core)
set(QV_FUZZ_LIBS_script fw_automation)
set(QV_FUZZ_LIBS_base64 qv_game)
set(QV_FUZZ_LIBS_decrypt qv_game)
set(QV_FUZZ_LIBS_picture fw_core)
set(QV_FUZZ_LIBS_level_text qv_game)
set(QV_FUZZ_LIBS_level_code qv_game)

set(QV_FUZZ_SUFFIX_plist .plist)
set(QV_FUZZ_SUFFIX_sheet .plist)
set(QV_FUZZ_SUFFIX_particles .plist)
set(QV_FUZZ_SUFFIX_picture .png,.jpg)
set(QV_FUZZ_SUFFIX_level_text .txt)

# qv_fuzz_executable(target name extra-sources...): the target's code and what it links.
function(qv_fuzz_executable target name)
  add_executable(${target} ${QV_FUZZ_DIR}/targets/${name}.cpp ${ARGN})
  target_include_directories(${target} PRIVATE ${QV_FUZZ_DIR})
  target_link_libraries(${target} PRIVATE ${QV_FUZZ_LIBS_${name}})
  qv_warnings(${target})
endfunction()
