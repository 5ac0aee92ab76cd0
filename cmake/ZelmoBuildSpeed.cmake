# Compile time: a shared compiler cache and precompiled headers.
#
# ccache keys on paths relative to the source folder, so another build folder or a fresh clone of the
# same sources reuses what was compiled here. Precompiled headers are listed as system headers only:
# the generated header then reads the same in every clone, ccache caches the precompiled header too,
# and the objects that use it hit the cache as well. ccache's guard against headers that change while a
# compile runs stays on: without it, an edit or a merge during a build stores an object made from the old
# headers under the new headers' key, and every later build and clean clone gets that stale object.

find_program(ZELMO_CCACHE ccache)
if(ZELMO_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER
    ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      CCACHE_NOHASHDIR=1
      CCACHE_INODECACHE=1
      CCACHE_DEPEND=1
      CCACHE_SLOPPINESS=pch_defines,time_macros
      ${ZELMO_CCACHE})
endif()

# Moc reads a target's own headers only, so it need not wait for the libraries the target links to be
# built: without this every test's moc, and so its compiles, waited for the whole application.
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

option(ZELMO_PRECOMPILED_HEADERS "Precompile the headers every target parses" ON)

set(ZELMO_PCH_HEADERS
  <algorithm> <chrono> <functional> <map> <memory> <optional> <string> <utility> <vector>
  <nlohmann/json.hpp>
  <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QHash> <QtCore/QList> <QtCore/QObject> <QtCore/QPointer>
  <QtCore/QString> <QtCore/QStringList> <QtCore/QTimer> <QtCore/QUrl> <QtCore/QVariant>
  <qcoro/qcorotask.h>
  <QtGui/QColor> <QtGui/QFont> <QtGui/QPainter>
  <QtWidgets/QBoxLayout> <QtWidgets/QLabel> <QtWidgets/QWidget>)

# Include folders of the precompiled headers. Only their folders: the compiler refuses a precompiled
# header made with a definition (QT_GUI_LIB, …) that the target using it lacks, so the hosts carry
# no more definitions than Qt Core's, which every target has.
set(ZELMO_PCH_INCLUDES
  $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:Qt6::Gui,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:QCoro6::Core,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:nlohmann_json::nlohmann_json,INTERFACE_INCLUDE_DIRECTORIES>)

# One precompiled header per kind of object code: libraries are built position-independent, programs
# position-independent executables, and the compiler refuses a header precompiled for the other kind.
# Each kind comes twice, with and without -pthread (see zelmo_use_precompiled_headers).
function(zelmo_add_pch_hosts)
  if(NOT ZELMO_PRECOMPILED_HEADERS)
    return()
  endif()
  set(stub ${CMAKE_BINARY_DIR}/zelmo_pch/stub.cpp)
  file(WRITE ${stub} "int main() { return 0; }\n")
  foreach(threads "" "_threads")
    add_library(zelmo_pch_library${threads} STATIC ${stub})
    add_executable(zelmo_pch_program${threads} ${stub})
    add_executable(zelmo_pch_test${threads} ${stub})
    foreach(host zelmo_pch_library${threads} zelmo_pch_program${threads} zelmo_pch_test${threads})
      target_link_libraries(${host} PRIVATE Qt6::Core)
      target_include_directories(${host} SYSTEM PRIVATE ${ZELMO_PCH_INCLUDES})
      target_precompile_headers(${host} PRIVATE ${ZELMO_PCH_HEADERS})
      set_target_properties(${host} PROPERTIES EXCLUDE_FROM_ALL ON AUTOMOC OFF)
      if(threads)
        target_compile_options(${host} PRIVATE -pthread)
      endif()
    endforeach()
    target_link_libraries(zelmo_pch_test${threads} PRIVATE GTest::gtest)
    target_compile_options(zelmo_pch_test${threads} PRIVATE ${ZELMO_TEST_COMPILE_OPTIONS})
    target_precompile_headers(zelmo_pch_test${threads} PRIVATE <gtest/gtest.h>)
  endforeach()
endfunction()

function(zelmo_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    zelmo_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Whether a target links a library whose name matches `pattern`, directly or through the project's own
# libraries.
function(zelmo_links target pattern out)
  set(found OFF)
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(libs ${target} ${property})
    foreach(lib IN LISTS libs)
      if(lib MATCHES "${pattern}")
        set(found ON)
      elseif(TARGET ${lib})
        get_target_property(imported ${lib} IMPORTED)
        get_target_property(aliased ${lib} ALIASED_TARGET)
        if(aliased)
          set(lib ${aliased})
        endif()
        if(NOT imported OR aliased)
          zelmo_links(${lib} "${pattern}" via)
          if(via)
            set(found ON)
          endif()
        endif()
      endif()
      if(found)
        break()
      endif()
    endforeach()
    if(found)
      break()
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# AUTOMOC compiles the moc output of a target's headers in one extra source, which is empty when none
# of the headers next to the target's sources declares a meta-object (the usual case for tests).
# Loading the precompiled header takes about a second, which an empty source need not pay.
function(zelmo_skip_pch_for_empty_moc_unit target)
  get_target_property(automoc ${target} AUTOMOC)
  if(NOT automoc)
    return()
  endif()
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
    get_filename_component(extension ${source} LAST_EXT)
    if(extension STREQUAL ".h")
      set(header ${source})
    else()
      get_filename_component(stem ${source} NAME_WLE)
      get_filename_component(folder ${source} DIRECTORY)
      set(header ${folder}/${stem}.h)
    endif()
    if(EXISTS ${header})
      file(STRINGS ${header} meta_objects REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
      if(meta_objects)
        return()
      endif()
    endif()
  endforeach()
  get_target_property(binary_dir ${target} BINARY_DIR)
  set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# Every target with C++ sources that links Qt reuses the precompiled header of its kind. The compiler
# refuses a precompiled header made without a definition the target has or with one it lacks: the
# hosts carry Qt Core's. GStreamer's -pthread defines _REENTRANT, which the C library's headers read, so
# its users reuse hosts of their own compiled with -pthread.
# Should the compiler still refuse one, it says so and reads the headers instead of failing.
function(zelmo_use_precompiled_headers)
  if(NOT ZELMO_PRECOMPILED_HEADERS)
    return()
  endif()
  zelmo_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    if(target MATCHES "^zelmo_pch_")
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    get_target_property(sources ${target} SOURCES)
    if(NOT sources OR NOT sources MATCHES "\\.cpp")
      continue()
    endif()
    zelmo_links(${target} "^Qt6::" links_qt)
    zelmo_links(${target} "^PkgConfig::GST$" links_gstreamer)
    if(NOT links_qt)
      continue()
    endif()
    get_target_property(is_test ${target} ZELMO_TEST)
    if(is_test)
      set(host zelmo_pch_test)
    elseif(type STREQUAL "EXECUTABLE")
      set(host zelmo_pch_program)
    elseif(type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$")
      set(host zelmo_pch_library)
    else()
      continue()
    endif()
    if(links_gstreamer)
      # GStreamer's flags carry -pthread, through the project's libraries too, so the target always has it.
      set(host ${host}_threads)
      target_compile_options(${target} PRIVATE -pthread)
    endif()
    target_precompile_headers(${target} REUSE_FROM ${host})
    zelmo_skip_pch_for_empty_moc_unit(${target})
    target_compile_options(${target} PRIVATE -Wno-error=invalid-pch)
    # Where the compiler still refuses the precompiled header it reads the headers themselves.
    target_include_directories(${target} SYSTEM PRIVATE ${ZELMO_PCH_INCLUDES})
  endforeach()
endfunction()

# Unity builds: each target compiles its sources in batches, each batch one translation unit, so the
# headers every source includes (Qt, the C++ library, GoogleTest, JSON) are parsed once per batch
# instead of once per source. A source that cannot share a translation unit with others is kept out by
# zelmo_keep_out_of_unity_build(), listed once next to its target with the reason. Batches follow the
# order of the target's sources, so a new source can bring two file-local names of the same spelling
# into one batch ("redefinition of ... {anonymous}::..."): the later of the two then joins the list.
# The batch files name the sources by absolute path, so ccache serves them to another build folder of
# the same clone.
option(ZELMO_UNITY_BUILD "Compile each target's sources in batches of one translation unit each" ON)
set(ZELMO_UNITY_BATCH_SIZE 24 CACHE STRING "Sources per translation unit in unity builds")

# zelmo_keep_out_of_unity_build(<target> <source>...): the sources compile alone. Call it in the folder
# that adds the target; relative paths are read from that folder.
function(zelmo_keep_out_of_unity_build target)
  get_target_property(dir ${target} SOURCE_DIR)
  set_source_files_properties(${ARGN} DIRECTORY ${dir} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# Every target with more than one C++ source builds in batches. GCC reads every file but the one it
# was given as a header, and warns when a type in a header holds one from an anonymous namespace, which
# a coroutine frame awaiting a file-local awaiter does: the warning guards headers included by several
# sources, but a batch includes each source once.
function(zelmo_use_unity_builds)
  if(NOT ZELMO_UNITY_BUILD)
    return()
  endif()
  zelmo_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(count GREATER 1)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZELMO_UNITY_BATCH_SIZE})
      target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
  endforeach()
endfunction()
