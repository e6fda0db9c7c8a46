# Shared build rules: warnings, sanitizers, tests, fuzz targets, benchmarks.

add_compile_options(-Wall -Wextra)
if(ZV_WERROR)
  add_compile_options(-Werror)
endif()
if(ZV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(ZV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZV_FUZZ needs clang")
  endif()
  add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(Threads REQUIRED)
if(ZV_TESTS AND NOT ZV_FUZZ)
  find_package(GTest REQUIRED)
endif()

# zv_test(<name> SOURCES ... [LIBS ...])
# One GoogleTest executable, run by CTest. Each test program gets a fresh
# temporary state folder through zv_testmain.
function(zv_test name)
  if(NOT ZV_TESTS OR ZV_FUZZ)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  # The state-folder set-up is linked as objects so it always runs.
  target_link_libraries(${name} PRIVATE ${T_LIBS} zv_testenv zv_testmain GTest::gtest GTest::gmock)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()

# zv_fuzzer(<name> SOURCES ... [LIBS ...] CORPUS <dir>)
# With ZV_FUZZ a libFuzzer binary; otherwise a replay program that runs every
# corpus file through the target once, registered as a test.
function(zv_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(ZV_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE zv_testenv)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
    set_property(GLOBAL APPEND PROPERTY ZV_FUZZERS "${name} ${F_CORPUS}")
  elseif(ZV_TESTS)
    add_executable(${name}_replay ${F_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/fuzz_replay_main.cpp)
    target_link_libraries(${name}_replay PRIVATE ${F_LIBS} zv_testenv)
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${F_CORPUS})
    set_tests_properties(${name}_replay PROPERTIES TIMEOUT 300)
  endif()
endfunction()

# zv_bench(<name> SOURCES ... [LIBS ...])
function(zv_bench name)
  if(NOT ZV_BENCH OR ZV_FUZZ)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} zv_testenv benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benches)
endfunction()

# Writes <build>/fuzzers.txt: one line per fuzz target, "<name> <corpus dir>".
function(zv_write_fuzzer_list)
  get_property(fz GLOBAL PROPERTY ZV_FUZZERS)
  set(out "")
  foreach(line IN LISTS fz)
    string(APPEND out "${line}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/fuzzers.txt "${out}")
endfunction()

# zv_fuzzers_in(<dir> LIBS ...): every <dir>/<name>.cpp is a fuzz target whose
# corpus is <dir>/corpus/<name>/.
function(zv_fuzzers_in dir)
  cmake_parse_arguments(G "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  foreach(src IN LISTS srcs)
    get_filename_component(stem ${src} NAME_WE)
    zv_fuzzer(fuzz_${stem} SOURCES ${src} LIBS ${G_LIBS} CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/corpus/${stem})
  endforeach()
endfunction()

# zv_module(<target> FILE <file name> SOURCES ... [LIBS ...])
# A deliverable module: a shared library whose file keeps its Windows name
# (FILE, e.g. VQFS84RE.DLL), written to <build>/modules. Symbols are hidden
# unless marked ZV_EXPORT, and references inside the module bind to the
# module itself, so the framework code linked into each module stays private
# to it. Symbol visibility is decided when code is compiled, so the framework
# (a static library built with default visibility) is kept out of the export
# table by --exclude-libs.
function(zv_module target)
  cmake_parse_arguments(M "" "FILE" "SOURCES;LIBS" ${ARGN})
  if(NOT M_FILE)
    message(FATAL_ERROR "zv_module(${target}): FILE is required")
  endif()
  get_filename_component(stem ${M_FILE} NAME_WLE)
  get_filename_component(ext ${M_FILE} LAST_EXT)
  add_library(${target} SHARED ${M_SOURCES})
  target_link_libraries(${target} PRIVATE ${M_LIBS} platform)
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic -Wl,--exclude-libs,ALL)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${stem}
    SUFFIX "${ext}"
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/modules)
endfunction()
