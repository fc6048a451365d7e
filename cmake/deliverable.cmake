# zb_deliverable(<target> <FILE.NAME>): a shared object that keeps the deliverable's own file
# name (no lib prefix, no .so suffix), exports only what its sources mark for export, and
# refuses undefined symbols at link time.
function(zb_deliverable target filename)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    SUFFIX ""
    OUTPUT_NAME ${filename}
    NO_SONAME ON)
  if(ZB_FUZZ)
    # clang's sanitizer runtimes live in the program, so a module leaves their symbols open.
    target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
  else()
    target_link_options(${target} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL)
  endif()
endfunction()
