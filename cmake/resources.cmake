# zb_resources(<target> <file.res>...): compiles the module's resource text with rescomp
# and links the blob into the module's ".rsrc" section. A relative file lies under
# resources/; an absolute one (a test fixture) anywhere, with its images beside it.
# ${FAMILY_VERSION} in a version block is the project's version.
function(zb_resources target)
  set(inputs)
  set(images)
  foreach(f ${ARGN})
    if(IS_ABSOLUTE ${f})
      list(APPEND inputs ${f})
      get_filename_component(dir ${f} DIRECTORY)
      file(GLOB beside ${dir}/*.bmp ${dir}/*.ico)
      list(APPEND images ${beside})
    else()
      list(APPEND inputs ${PROJECT_SOURCE_DIR}/resources/${f})
    endif()
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  file(GLOB_RECURSE all_resource_texts ${PROJECT_SOURCE_DIR}/resources/*.res ${PROJECT_SOURCE_DIR}/resources/*.bmp
       ${PROJECT_SOURCE_DIR}/resources/*.ico)
  add_custom_command(OUTPUT ${out}
    COMMAND $<TARGET_FILE:rescomp> --set FAMILY_VERSION=${PROJECT_VERSION} ${out} ${inputs}
    DEPENDS rescomp ${inputs} ${images} ${all_resource_texts}
    COMMENT "Compiling resources of ${target}")
  target_sources(${target} PRIVATE ${out})
endfunction()

# zb_dbcs_metrics_file(<target> <file.res>): writes the fonts of the resource text as the
# double-byte metrics file ZBQRN4F0.DFM beside the deliverables, built with <target>.
function(zb_dbcs_metrics_file target file)
  set(input ${PROJECT_SOURCE_DIR}/resources/${file})
  set(out ${ZB_BIN_DIR}/ZBQRN4F0.DFM)
  add_custom_command(OUTPUT ${out}
    COMMAND $<TARGET_FILE:rescomp> --dfm ${out} ${input}
    DEPENDS rescomp ${input}
    COMMENT "Writing the double-byte metrics file")
  add_custom_target(${target}_dbcs_metrics DEPENDS ${out})
  add_dependencies(${target} ${target}_dbcs_metrics)
endfunction()
