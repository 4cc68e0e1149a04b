# Helpers shared by every folder.

# orx_add_test(NAME [PACED] SOURCES ... LIBS ... [LABELS ...] [ENV ...])
# One GoogleTest program per module; every test runs headless and without sound hardware.
# PACED marks a program that counts events against the steady clock (timers, pacing of
# pictures): it runs alone, so other test programs do not take its CPU time.
function(orx_add_test name)
  cmake_parse_arguments(T "PACED" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE ORX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             ORX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SDL_AUDIODRIVER=dummy;${T_ENV}"
    LABELS "${T_LABELS}"
    TIMEOUT 900)
  if(T_PACED)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()

# orx_add_fuzzer(NAME SOURCES ... LIBS ... CORPUS dir)
# libFuzzer targets build only with ORX_FUZZ=ON and clang. Without it, the same
# entry point is linked into a replay program that runs the seed corpus as a test,
# so every build checks the corpus still parses cleanly.
function(orx_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(ORX_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
  elseif(ORX_TESTS)
    add_executable(${name}_replay ${F_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz_replay_main.cpp)
    target_link_libraries(${name}_replay PRIVATE ${F_LIBS})
    add_test(NAME ${name}_corpus COMMAND ${name}_replay ${F_CORPUS})
  endif()
endfunction()

# The environment of tests that start the web engine (the map). Its pages run
# in helper processes whose sandbox cannot start as root (CI), so tests run
# them without it.
set(ORX_WEBENGINE_TEST_ENV
  "QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu --disable-dev-shm-usage"
  "QTWEBENGINE_DISABLE_SANDBOX=1")
# Under the sanitizers: the engine's own allocations are left out of the leak
# report by tests/lsan-webengine.supp (and nothing else is), and the engine's
# library deletes some of its objects through a base of another size, which
# the uninstrumented library cannot be told apart from, so that one check is
# off in these tests only.
if(ORX_SANITIZE)
  list(APPEND ORX_WEBENGINE_TEST_ENV
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:new_delete_type_mismatch=0"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan-webengine.supp:print_suppressions=0")
endif()

# orx_add_qt_test(NAME SOURCES ... LIBS ... [ENV ...])
# A Qt Test program (QTEST_MAIN) for the applications' widgets and logic; runs
# on the offscreen platform with a private configuration folder.
function(orx_add_qt_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test Threads::Threads)
  target_compile_definitions(${name} PRIVATE ORX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             ORX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SDL_AUDIODRIVER=dummy;ORX_DATA_DIR=${ORX_STAGE_DATA_DIR};${T_ENV}"
    TIMEOUT 900)
endfunction()
