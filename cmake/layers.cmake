# The library's layers. Each layer is an OBJECT target that compiles the folders it owns and
# links only the layers below it:
#
#   core      the model (atoms, geometries, frames), the error family, text primitives
#   formats   xyz/, g16/ (Gaussian input and output)                       -> core
#   scan      the scan engine                                              -> formats
#   profile   a scan's profile, its writers and its TS guess               -> scan
#   capi      the C interface                                              -> scan
#   runner    external programs (xtb)                                      -> profile
#
# A layer sees the headers of its own folders and of the layers below through an include
# root of its own in the build tree, holding links to just those folders; an include of a
# higher layer is not found there, so it fails to compile. Programs, bindings and tests link
# the library and see every folder from the repository root.
#
# Public and internal headers: every header of a layer's folders is public and installed with
# its path under include/vorm/, except those in a folder named detail/, which are internal.
# vorm_public_headers() applies that rule; the install step and the package check read its
# result.

set(VORM_LAYERS "")
set(VORM_LAYER_ROOT ${PROJECT_BINARY_DIR}/layers)

# vorm_add_layer(NAME FOLDERS folder... [BELOW layer...])
function(vorm_add_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FOLDERS;BELOW")
  set(target vorm_${name})
  add_library(${target} OBJECT)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON
                                             CXX_VISIBILITY_PRESET hidden
                                             C_VISIBILITY_PRESET hidden
                                             VISIBILITY_INLINES_HIDDEN ON
                                             DEFINE_SYMBOL vorm_EXPORTS)
  target_compile_definitions(${target} PRIVATE vorm_EXPORTS)
  target_compile_options(${target} PRIVATE ${VORM_WARNINGS})
  target_compile_features(${target} PUBLIC cxx_std_17)

  # The layer's include root: its folders and those of every layer below it.
  set(folders ${arg_FOLDERS})
  foreach(below IN LISTS arg_BELOW)
    list(APPEND folders ${VORM_LAYER_FOLDERS_${below}})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(root ${VORM_LAYER_ROOT}/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(folder IN LISTS folders)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE ${root} ${VORM_GENERATED_INCLUDEDIR})
  foreach(below IN LISTS arg_BELOW)
    target_link_libraries(${target} PRIVATE vorm_${below})
  endforeach()

  set(VORM_LAYER_FOLDERS_${name} ${folders} PARENT_SCOPE)
  set(VORM_LAYER_OWN_FOLDERS_${name} ${arg_FOLDERS} PARENT_SCOPE)
  list(APPEND VORM_LAYERS ${name})
  set(VORM_LAYERS ${VORM_LAYERS} PARENT_SCOPE)
endfunction()

# The public headers of every layer, relative to the repository root, in `out`.
function(vorm_public_headers out)
  set(headers "")
  foreach(layer IN LISTS VORM_LAYERS)
    foreach(folder IN LISTS VORM_LAYER_OWN_FOLDERS_${layer})
      file(GLOB_RECURSE found RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
           ${PROJECT_SOURCE_DIR}/${folder}/*.hpp ${PROJECT_SOURCE_DIR}/${folder}/*.h)
      foreach(header IN LISTS found)
        if(NOT header MATCHES "(^|/)detail/")
          list(APPEND headers ${header})
        endif()
      endforeach()
    endforeach()
  endforeach()
  list(SORT headers)
  set(${out} ${headers} PARENT_SCOPE)
endfunction()
