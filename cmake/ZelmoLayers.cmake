# Layers of the application: each is a static library of whole folders, and a layer includes its own
# headers and those of the layers below it, never one above. All layers share one include root (paths
# such as "features/auth/..." resolve from app/), so the compiler cannot tell an upward include from a
# downward one; the build does: every layer runs check_layer_includes.py over its sources and headers
# before its objects are compiled (again whenever one of them changes), and the build fails on an
# upward include, naming the file and line.

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(ZELMO_LAYER_CHECK ${CMAKE_CURRENT_LIST_DIR}/check_layer_includes.py)

# zelmo_add_app_layer(<target> ROOT <dir> FOLDERS <folder>... [ABOVE <folder>...])
# A static library of the C++ sources under FOLDERS (relative to ROOT). ABOVE lists the folders of every
# layer above this one: their headers are refused here. Sources are collected per folder, so files can
# be added without touching a list.
function(zelmo_add_app_layer target)
  cmake_parse_arguments(L "" "ROOT" "FOLDERS;ABOVE" ${ARGN})
  set(sources "")
  set(checked "")
  foreach(folder IN LISTS L_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${L_ROOT}/${folder}/*.cpp)
    list(APPEND sources ${found})
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${L_ROOT}/${folder}/*.h)
    list(APPEND checked ${found} ${headers})
  endforeach()
  list(SORT sources)
  list(SORT checked)

  # The list is rewritten only when it changes, so a configure run alone does not repeat the check.
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_layer/files.txt)
  string(REPLACE ";" "\n" lines "${checked}")
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${lines}\n")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_layer/checked.stamp)
  string(REPLACE ";" "," above "${L_ABOVE}")
  add_custom_command(OUTPUT ${stamp}
    COMMAND Python3::Interpreter ${ZELMO_LAYER_CHECK} --root ${L_ROOT} --layer ${target} --above "${above}"
            --files ${list_file} --stamp ${stamp}
    DEPENDS ${ZELMO_LAYER_CHECK} ${list_file} ${checked}
    COMMENT "Checking that ${target} includes no header of a layer above it"
    VERBATIM)

  # A target of its own, with no dependencies: a custom command inside the library would wait for
  # the layers below to be built, and the layers' compiles would run one layer after another.
  add_custom_target(${target}_layer_check DEPENDS ${stamp})

  add_library(${target} STATIC ${sources})
  add_dependencies(${target} ${target}_layer_check)
  set_property(GLOBAL APPEND PROPERTY ZELMO_LAYERED_SOURCES ${sources})
endfunction()

# zelmo_require_layers(ROOT <dir> EXCEPT <folder>...): every C++ source under ROOT, outside the EXCEPT
# folders, is in a layer. A source in a folder no layer lists would otherwise not be compiled at all,
# and the link would fail far from the cause.
function(zelmo_require_layers)
  cmake_parse_arguments(R "" "ROOT" "EXCEPT" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${R_ROOT}/*.cpp)
  get_property(layered GLOBAL PROPERTY ZELMO_LAYERED_SOURCES)
  set(strays "")
  foreach(source IN LISTS all)
    file(RELATIVE_PATH relative ${R_ROOT} ${source})
    set(excepted OFF)
    foreach(folder IN LISTS R_EXCEPT)
      if(relative MATCHES "^${folder}/")
        set(excepted ON)
      endif()
    endforeach()
    if(NOT excepted AND NOT source IN_LIST layered)
      list(APPEND strays ${relative})
    endif()
  endforeach()
  if(strays)
    list(JOIN strays "\n  " shown)
    message(FATAL_ERROR "These sources are in no layer; add their folder to one in ${R_ROOT}/CMakeLists.txt:\n  ${shown}")
  endif()
endfunction()
