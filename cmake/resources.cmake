# zb_resources(<target> <file.res>...): compiles the module's resource text with rescomp
# and links the blob into the module's ".rsrc" section. Paths are under resources/ unless
# absolute (the fixtures of tests).
function(zb_resources target)
  set(inputs)
  foreach(f ${ARGN})
    if(IS_ABSOLUTE ${f})
      list(APPEND inputs ${f})
    else()
      list(APPEND inputs ${PROJECT_SOURCE_DIR}/resources/${f})
    endif()
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  file(GLOB_RECURSE all_resource_texts ${PROJECT_SOURCE_DIR}/resources/*.res)
  add_custom_command(OUTPUT ${out}
    COMMAND $<TARGET_FILE:rescomp> ${out} ${inputs}
    DEPENDS rescomp ${inputs} ${all_resource_texts}
    COMMENT "Compiling resources of ${target}")
  target_sources(${target} PRIVATE ${out})
endfunction()
