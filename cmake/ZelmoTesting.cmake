include(GoogleTest)
enable_testing()

# Test programs are compiled with light optimisation: their own code runs briefly, and -O2 makes them
# a third slower to compile. The code they test keeps the build type's optimisation. Their precompiled
# header is made with the same option (the compiler refuses one made with another).
set(ZELMO_TEST_COMPILE_OPTIONS -Og)

# zelmo_add_test(<target> LABEL <label> [SERIAL] SOURCES <files...> [LIBS <targets...>])
# One GoogleTest binary, registered with CTest under one label. Tests are listed when ctest runs,
# not at build time, so binaries that need services or a display never run during the build.
# Backend tests share a stack's demo accounts, whose sessions, presence and totals over shared tables
# they change, so each holds one of the "backends" that scripts/test starts (the resources file it hands
# to ctest lists them) for the time it runs: one test a stack, as many at once as there are stacks.
# Without that file ctest ignores the groups; run them without -j then. SERIAL runs a test alone, for
# tests on the first stack beside the backend ones (the demo agent's softphone line) and tests whose
# figures need a quiet machine.
function(zelmo_add_test target)
  cmake_parse_arguments(T "SERIAL" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    message(FATAL_ERROR "zelmo_add_test(${target}) needs a LABEL")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(serial FALSE)
  if(T_SERIAL)
    set(serial TRUE)
  endif()
  set(resources "")
  if(T_LABEL STREQUAL "backend")
    set(resources RESOURCE_GROUPS "backends:1")
  endif()
  add_executable(${target} ${T_SOURCES})
  set_target_properties(${target} PROPERTIES ZELMO_TEST ON)
  target_link_libraries(${target} PRIVATE zelmo::test_main ${T_LIBS})
  target_compile_options(${target} PRIVATE ${ZELMO_TEST_COMPILE_OPTIONS})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} RUN_SERIAL ${serial} ${resources}
    TEST_PREFIX "${T_LABEL}:")
endfunction()
