# Shared build rules: warnings, sanitizers, tests, fuzz targets, benchmarks.

add_compile_options(-Wall -Wextra)

# The linker: mold where it is installed (scripts/setup.sh installs it), the
# compiler's own otherwise. A build links about 330 programs and libraries;
# mold links the sanitizer build's platform library in 1.1 s where the
# system linker (bfd) takes 8 to 17 s (2.6 s with lld). ZV_LINKER picks
# another (lld, gold, bfd), or none (empty) for the compiler's default.
set(ZV_LINKER "mold" CACHE STRING "The linker, as -fuse-ld=<name> (empty: the compiler's default)")
if(ZV_LINKER)
  find_program(ZV_LINKER_PROGRAM NAMES ld.${ZV_LINKER} NO_CACHE)
  if(ZV_LINKER_PROGRAM)
    add_link_options(-fuse-ld=${ZV_LINKER})
  else()
    message(STATUS "ld.${ZV_LINKER} not found: linking with the compiler's default linker")
  endif()
endif()
if(ZV_WERROR)
  add_compile_options(-Werror)
endif()
if(ZV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # The sanitizer build is a debug build (assertions on) optimised for
  # debugging (-Og): its tests spend a third of the processor time they
  # spend unoptimised (pcl5_decode_tests: 21 s of user time against 70 s),
  # for about the same compile time, and every sanitizer check stays.
  add_compile_options($<$<CONFIG:Debug>:-Og>)
endif()
if(ZV_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(ZV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZV_FUZZ needs clang")
  endif()
  add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # Modules stay mapped once loaded: the fuzzer keeps reading the coverage
  # counters of every instrumented library it has seen.
  add_compile_definitions(ZV_KEEP_MODULES_MAPPED)
endif()

find_package(Threads REQUIRED)
if(ZV_TESTS AND NOT ZV_FUZZ)
  find_package(GTest REQUIRED)
  # The corpus replays' main (zv_fuzzer below), compiled once for all of
  # them rather than once a replay.
  add_library(zv_fuzz_replay_main STATIC ${CMAKE_CURRENT_LIST_DIR}/fuzz_replay_main.cpp)
endif()

# GoogleTest's header, precompiled once a build for every test program (they
# reuse this stub program's header, made with their options: a program like
# them). In the sanitizer build, which compiles every test program, that
# takes about a quarter off the compile time of the test files (measured:
# 56 framework test files, 295-302 s of processor time without it, 230-233 s
# with it, the header's own 8 s included). Only there by default: at -O2
# GCC 12 reports -Warray-bounds on standard-library code inlined into some
# files compiled over a precompiled header that it does not report without
# one (rescomp_test.cpp and user_id_files_test.cpp among the first 300), an
# error here; -Og does not run that analysis. ZV_TEST_PCH=ON/OFF chooses for
# any build.
if(ZV_SANITIZE)
  set(zv_test_pch_default ON)
else()
  set(zv_test_pch_default OFF)
endif()
option(ZV_TEST_PCH "Precompile GoogleTest's header for the test programs" ${zv_test_pch_default})
if(ZV_TESTS AND NOT ZV_FUZZ AND ZV_TEST_PCH)
  add_executable(zv_test_pch ${CMAKE_CURRENT_LIST_DIR}/test_pch_stub.cpp)
  target_link_libraries(zv_test_pch PRIVATE GTest::gtest)
  # Built with the test programs, not with the programs (zv_programs).
  set_property(GLOBAL APPEND PROPERTY ZV_CHECK_TARGETS zv_test_pch)
  target_precompile_headers(zv_test_pch PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h$<ANGLE-R>>")
  # The compiler cache keeps a file compiled over a precompiled header only
  # with these two relaxations (the header's own macros; __DATE__ and
  # __TIME__, which nothing here uses): without them it compiles such a file
  # anew every time.
  if(ZV_CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros ${ZV_CCACHE})
  endif()
endif()

# Unity builds: the files of each test program (and of the libraries in
# ZV_UNITY_LIBRARIES) compiled a few at a time as one file, which reads the
# headers they share once for the group. cmake/unity_groups.py makes the
# groups when the project is configured, as runs of neighbouring files (the
# objects, and so the order in which a program's tests run and are sharded,
# stay as they were): files that define the same file-level name, differ in
# their using-directives, or of which one brings a name in with a
# using-declaration that the other uses unqualified, are never put together,
# and files that define macros are compiled alone. Off by
# default (a group is recompiled whenever one of its files changes); the
# test run (scripts/test.sh) turns it on where it pays.
option(ZV_UNITY "Compile test programs and ZV_UNITY_LIBRARIES in unity groups" OFF)
set(ZV_UNITY_GROUP_SIZE 8 CACHE STRING "The most files a unity group holds")
# ZV_UNITY_LIBRARIES names libraries (and programs) compiled in groups as
# well; "all" stands for every library and program target of the project
# (static, shared, module and object libraries, executables), less those in
# ZV_UNITY_EXCLUDE.
set(ZV_UNITY_LIBRARIES "" CACHE STRING "Libraries compiled in unity groups too (with ZV_UNITY); all: every target")
set(ZV_UNITY_EXCLUDE "" CACHE STRING "Targets ZV_UNITY_LIBRARIES=all leaves file by file")
# Files always compiled on their own (paths from the top of the project): a
# header they use declares a name that the platform's headers define as a
# macro (the A/W names: PrintPreviewPing::SendMessage,
# CPlugInHostDlg::ChooseFont) without including them, so that in a group
# after a file that does, the name would be another function's.
# Two libraries that define a class of the same name (CPrintWindow in
# uifeat and pdl_ps, CAdvPosterDlg in uifeat and the poster module,
# CDrawPreview in the security and watermark modules) link into one program
# only while each definition stays in an object of its own: in a group, an
# object the program needs would bring the second definition in as well.
set(ZV_UNITY_ALONE
  driver/uifeat/preview/print_window.cpp
  pdl/ps/src/ps_print_window.cpp
  driver/uifeat/layout/dialogs/poster_dlg.cpp
  Modules/FeatureModules/poster/src/adv_poster_dlg.cpp
  Modules/FeatureModules/security/src/security_previews.cpp
  Modules/FeatureModules/watermark/src/watermark_preview.cpp
  driver/render/tests/preview_ping_test.cpp
  driver/uifeat/plugins/tests/plugins_host_test.cpp
  driver/uifeat/plugins/tests/plugins_tab_test.cpp)

# (internal) The targets defined in folder `dir` and the folders below it.
function(zv_unity_targets_in_ dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    zv_unity_targets_in_(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# (internal) Gives every unity target its groups, once every folder is read.
function(zv_unity_step_)
  get_property(targets GLOBAL PROPERTY ZV_UNITY_TARGETS)
  set(libs ${ZV_UNITY_LIBRARIES})
  if("all" IN_LIST libs)
    list(REMOVE_ITEM libs all)
    zv_unity_targets_in_(${CMAKE_SOURCE_DIR} everything)
    foreach(target IN LISTS everything)
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
         AND NOT target IN_LIST ZV_UNITY_EXCLUDE)
        list(APPEND libs ${target})
      endif()
    endforeach()
  endif()
  foreach(lib IN LISTS libs)
    if(TARGET ${lib})
      list(APPEND targets ${lib})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES targets)
  if(NOT targets)
    return()
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(list "")
  foreach(target IN LISTS targets)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(srcs ${target} SOURCES)
    foreach(src IN LISTS srcs)
      set(kind keep)
      if(NOT src MATCHES "\\$<")
        get_filename_component(path "${src}" ABSOLUTE BASE_DIR "${dir}")
        cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${path}" generated)
        if(path MATCHES "\\.(cpp|cc|cxx)$" AND NOT generated)
          set(src "${path}")
          file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${path})
          set(kind file)
          if(rel IN_LIST ZV_UNITY_ALONE)
            set(kind alone)
          endif()
          # A file with options of its own keeps them.
          foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES SKIP_UNITY_BUILD_INCLUSION)
            get_source_file_property(value "${path}" TARGET_DIRECTORY ${target} ${property})
            if(value)
              set(kind alone)
            endif()
          endforeach()
        endif()
      endif()
      string(APPEND list "${target}\t${kind}\t${src}\n")
    endforeach()
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/unity_sources.txt "${list}")
  execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/unity_groups.py
                    ${ZV_UNITY_GROUP_SIZE} ${CMAKE_BINARY_DIR}/unity_sources.txt ${CMAKE_BINARY_DIR}/unity
                    ${CMAKE_BINARY_DIR}/unity_groups.cmake
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake/unity_groups.py failed (${rc})")
  endif()
  include(${CMAKE_BINARY_DIR}/unity_groups.cmake)
  # GCC warns of a type of a file's anonymous namespace used by a type of
  # its own (a test's fixture) as soon as the file is not the one compiled,
  # as in a unity file: a warning meant for headers.
  foreach(target IN LISTS targets)
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endforeach()
endfunction()
if(ZV_UNITY)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zv_unity_step_)
endif()

# Programs split into shards, by their share of the test run's time (and,
# under the sanitizers, of its memory: one process per program holds all its
# tests' allocations). The language monitor's tests stay one process: their
# soak test runs a printer with real timings and is kept away from its own
# program's other tests.
# A shard of the two host programs' tests ran 85-180 s under the sanitizers
# in six or seven shards, so the run's last minutes went to a few of them:
# ten and twelve shards keep every entry under about 100 s.
set(ZV_TEST_SHARDS
  zvgdi_tests=10 render_tests=3 zvgdi_process_tests=2 device_tests=2
  framework_tests=2 platform_tests=2 zvspool_tests=2 pdl_ps_tests=2 zvhost_fault_tests=2
  ui_tests=3 zvhost_tests=12 zvhost_x11_tests=4 zvgdi_x11_tests=2)

# Under AddressSanitizer every library load registers each of the library's
# globals in tables the sanitizer never frees. The host programs' tests run
# the hosts' commands in one process, each test over a driver folder of its
# own, so they load the driver's libraries thousands of times: with the
# registration each such process grows by gigabytes. These programs run with
# the registration off (no overflow checks of globals); every library's own
# tests and the fuzz targets keep it.
set(ZV_ASAN_NO_GLOBALS_TESTS zvhost_tests zvgdi_tests zvhost_x11_tests)

# Programs whose tests start many programs at once (16 first prints side by
# side): under the sanitizers such a test holds the memory of several
# entries (16 processes of about 0.35 GB), so each of its entries counts as
# four of ctest's parallel slots (the memory the slots are sized for).
set(ZV_TEST_MANY_PROCESSES zvgdi_process_tests)
# The leak checker's own record of dynamically loaded libraries' thread-local
# blocks (taken from __tls_get_addr) misreads some blocks of this glibc as
# ranges at small addresses, and the check then dies reading them ("Tracer
# caught signal 11") at the exit of a process that loaded and used a module
# with thread-local data. The blocks are ordinary heap blocks reached from
# the thread's own data, so the check still finds what they point to without
# that record. The asan test preset carries the same options.
set(ZV_ASAN_TEST_OPTIONS "detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0")

# Programs whose window snapshots are not layout-checked (ZV_LAYOUT_CHECK=report
# lists their faults when the program is run by hand); every other program
# fails on a fault. The X tests run on a screen 768 pixels high, where the
# sheet's buttons and its brand picture are placed one pixel over the preview
# panel's host window (the low-screen gap of -1).
set(ZV_LAYOUT_UNCHECKED_TESTS zvhost_x11_tests)

# Each test program's time limit is a guard against a hang, not a speed
# target: the sanitizer builds run several times slower, and slower still on
# a loaded machine.
if(ZV_SANITIZE OR ZV_TSAN)
  set(ZV_TEST_TIMEOUT 900)
else()
  set(ZV_TEST_TIMEOUT 300)
endif()

# The longest programs' share of the sanitizer test run (seconds of the
# whole program, from CTest's own times of a fresh clone's run; every program
# of 12 s or more). CTest starts the costliest entries first; without it a
# fresh build folder starts them in the order they were added, and programs
# of half a minute added late (the tools' and modules' tests) would end the
# run on a few cores while the others wait.
set(ZV_TEST_COSTS
  zvhost_tests=715 zvgdi_tests=630 zvhost_x11_tests=113 ui_tests=97
  device_tests=95 render_tests=91 language_monitor_tests=80
  zvgdi_process_tests=74 framework_tests=64 zvhost_fault_tests=50
  profile_module_tests=43 selection_tests=39 watermark_print_tests=36
  quick_print_tab_tests=32 basic_tab_tests=32 platform_tests=28
  zvgdi_x11_tests=27 pdl_pcl5c_tests=25 pcl5_decode_tests=24
  layout_tab_tests=24 image_editor_tests=21 zvspool_tests=19
  poster_print_tests=19 pdl_ps_tests=19 finishing_tab_tests=18
  printticket_tests=16 zvhost_imaging_tests=14 print_preview_tests=14
  imaging_tab_tests=12)

# Gives a test entry of program `program` (one of `shards`) its cost.
function(zv_test_cost_ test program shards)
  foreach(entry ${ZV_TEST_COSTS})
    if(entry MATCHES "^${program}=([0-9]+)$")
      math(EXPR cost "${CMAKE_MATCH_1} / ${shards}")
      set_tests_properties(${test} PROPERTIES COST ${cost})
    endif()
  endforeach()
endfunction()

# Gives a test entry of a program of ZV_TEST_MANY_PROCESSES its slots. CTest
# starts such an entry only once four slots are free at once, which, among
# the one-slot entries, happens near the end of the run: its cost counts
# each of its slots, so that it starts first, while the slots are free.
function(zv_test_many_processes_ test program)
  if(program IN_LIST ZV_TEST_MANY_PROCESSES)
    get_test_property(${test} COST cost)
    if(NOT cost)
      set(cost 1)
    endif()
    math(EXPR cost "${cost} * 4")
    set_tests_properties(${test} PROPERTIES PROCESSORS 4 COST ${cost})
  endif()
endfunction()

# zv_test(<name> SOURCES ... [LIBS ...] [RUN_WITH <command> ...])
# One GoogleTest executable, run by CTest. Each test program gets a fresh
# temporary state folder through zv_testmain. RUN_WITH names a command that
# runs the program (its path is the last argument), such as a script that
# starts a virtual X server first.
function(zv_test name)
  if(NOT ZV_TESTS OR ZV_FUZZ)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;RUN_WITH" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_property(GLOBAL APPEND PROPERTY ZV_CHECK_TARGETS ${name})
  # The state-folder set-up is linked as objects so it always runs.
  target_link_libraries(${name} PRIVATE ${T_LIBS} zv_testenv zv_testmain GTest::gtest GTest::gmock)
  if(ZV_TEST_PCH)
    target_precompile_headers(${name} REUSE_FROM zv_test_pch)
  endif()
  if(ZV_UNITY)
    set_property(GLOBAL APPEND PROPERTY ZV_UNITY_TARGETS ${name})
  endif()
  # The slowest programs run as shards side by side (GoogleTest's sharding):
  # the test run then waits for no single program.
  set(shards 1)
  foreach(entry ${ZV_TEST_SHARDS})
    if(entry MATCHES "^${name}=([0-9]+)$")
      set(shards ${CMAKE_MATCH_1})
    endif()
  endforeach()
  # Every window snapshot the tests take has its layout checked (clipped
  # texts, controls over one another or outside their dialog); a fault
  # fails it, except in the programs listed in ZV_LAYOUT_UNCHECKED_TESTS.
  set(layout_check "ZV_LAYOUT_CHECK=1")
  if(name IN_LIST ZV_LAYOUT_UNCHECKED_TESTS)
    set(layout_check "ZV_LAYOUT_CHECK=")
  endif()
  # A program run through RUN_WITH (each shard with a virtual X server of
  # its own) runs as its shards the same way.
  set(command ${name})
  if(T_RUN_WITH)
    set(command ${T_RUN_WITH} $<TARGET_FILE:${name}>)
  endif()
  if(shards EQUAL 1)
    add_test(NAME ${name} COMMAND ${command})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ZV_TEST_TIMEOUT} ENVIRONMENT "${layout_check}")
    zv_test_cost_(${name} ${name} 1)
    zv_test_many_processes_(${name} ${name})
    return()
  endif()
  set(extra_env "")
  if(ZV_SANITIZE AND name IN_LIST ZV_ASAN_NO_GLOBALS_TESTS)
    set(extra_env ";ASAN_OPTIONS=${ZV_ASAN_TEST_OPTIONS}:report_globals=0")
  endif()
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    math(EXPR n "${i} + 1")
    add_test(NAME ${name}_${n}of${shards} COMMAND ${command})
    set_tests_properties(${name}_${n}of${shards} PROPERTIES TIMEOUT ${ZV_TEST_TIMEOUT}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i};${layout_check}${extra_env}")
    zv_test_cost_(${name}_${n}of${shards} ${name} ${shards})
    zv_test_many_processes_(${name}_${n}of${shards} ${name})
  endforeach()
endfunction()

# zv_fuzzer(<name> SOURCES ... [LIBS ...] CORPUS <dir>)
# With ZV_FUZZ a libFuzzer binary; otherwise a replay program that runs every
# corpus file through the target once, registered as a test.
function(zv_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(ZV_FUZZ)
    add_executable(${name} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/fuzz_leak_suppressions.cpp)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE zv_testenv)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
    set_property(GLOBAL APPEND PROPERTY ZV_FUZZERS "${name} ${F_CORPUS}")
  elseif(ZV_TESTS)
    add_executable(${name}_replay ${F_SOURCES})
    set_property(GLOBAL APPEND PROPERTY ZV_CHECK_TARGETS ${name}_replay)
    target_link_libraries(${name}_replay PRIVATE ${F_LIBS} zv_testenv zv_fuzz_replay_main)
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${F_CORPUS})
    set_tests_properties(${name}_replay PROPERTIES TIMEOUT ${ZV_TEST_TIMEOUT})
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
  set_property(GLOBAL APPEND PROPERTY ZV_CHECK_TARGETS ${name})
  set_property(GLOBAL APPEND PROPERTY ZV_BENCH_TARGETS ${name})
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

# zv_depends_later(<program> <target>...): the program needs the targets
# built first, whichever folder defines them, before or after this one; a
# pair whose program or target this configuration does not make is skipped.
# The pairs are added by zv_add_later_dependencies at the end of the tree.
function(zv_depends_later program)
  foreach(dep IN LISTS ARGN)
    set_property(GLOBAL APPEND PROPERTY ZV_LATER_DEPENDENCIES "${program}:${dep}")
  endforeach()
endfunction()

function(zv_add_later_dependencies)
  get_property(pairs GLOBAL PROPERTY ZV_LATER_DEPENDENCIES)
  foreach(pair IN LISTS pairs)
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 program)
    list(GET pair 1 dep)
    if(TARGET ${program} AND TARGET ${dep})
      add_dependencies(${program} ${dep})
    endif()
  endforeach()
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
  zv_resources(${target})
endfunction()

# zv_resources(<target> [<description file>])
# Links a resource table into a module or program: the resource compiler
# (tools/rescomp) turns the description into a generated source that exports
# the table. Every table holds a version resource, with the project version
# unless the description sets one. zv_module calls this without a
# description; a later call with one, from any directory, gives the target
# its resources. The compile step is set up once the whole project is read.
function(zv_resources target)
  if(ARGC GREATER 1)
    get_filename_component(desc "${ARGV1}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    set_property(TARGET ${target} PROPERTY ZV_RESOURCE_DESCRIPTION "${desc}")
  endif()
  get_property(queued TARGET ${target} PROPERTY ZV_RESOURCE_QUEUED SET)
  if(NOT queued)
    set_property(TARGET ${target} PROPERTY ZV_RESOURCE_QUEUED ON)
    # Deferred arguments are expanded when the call runs: pass the name as text.
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL zv_resources_step_ [[${target}]])")
  endif()
  if(NOT TARGET zv_rescomp)
    add_subdirectory(${PROJECT_SOURCE_DIR}/tools/rescomp ${CMAKE_BINARY_DIR}/tools/rescomp)
  endif()
endfunction()

# The file descriptions of the driver's modules in their version texts
# (target, description); other modules say "Morvade printer driver module".
set(ZV_MODULE_DESCRIPTIONS
  VQUC84RE "Printer driver rendering core"
  VQUU84RE "Printer driver user interface"
  VQFS84RE "Printer driver feature library"
  VQXL84RE "PCL XL language module"
  VQPS84RE "PostScript-compatible language module"
  VQ5C84RE "PCL5c language module"
  VQ5E84RE "PCL5e language module"
  VQRF84RE "Raster rendering module"
  VQPF84RE "Printing profile module"
  VQPO84RE "Poster module"
  VQWM84RE "Watermark module"
  VQSP84RE "Security package module"
  VQIEDIT "Watermark image editor"
  VQPLSWIP "Network address library"
  VQPLSW02 "Security watermark package builder"
  VQCR84RE "Red stamp colour plug-in"
  VQCO84RE "Colour tuner plug-in"
  vqpjl64 "PJL language monitor"
  zv_resource_module "English user-interface resources")

# (internal) The compile step of zv_resources, run in the top directory.
function(zv_resources_step_ target)
  get_property(desc TARGET ${target} PROPERTY ZV_RESOURCE_DESCRIPTION)
  get_property(kind TARGET ${target} PROPERTY TYPE)
  get_property(prefix TARGET ${target} PROPERTY PREFIX)
  get_property(stem TARGET ${target} PROPERTY OUTPUT_NAME)
  get_property(suffix TARGET ${target} PROPERTY SUFFIX)
  if(NOT stem)
    set(stem ${target})
  endif()
  set(type dll)
  if(kind STREQUAL "EXECUTABLE")
    set(type app)
  endif()
  set(out ${CMAKE_BINARY_DIR}/resources/${target}.cpp)
  set(args --output ${out} --version ${PROJECT_VERSION} --file-name "${prefix}${stem}${suffix}" --file-type ${type})
  # The maker's modules say so in their version texts ("SpecialBuild" 1 is
  # what the module-versions list shows); a description may give its own.
  if(kind STREQUAL "SHARED_LIBRARY" OR kind STREQUAL "MODULE_LIBRARY")
    set(what "Morvade printer driver module")
    list(FIND ZV_MODULE_DESCRIPTIONS ${target} at)
    if(at GREATER_EQUAL 0)
      math(EXPR at "${at} + 1")
      list(GET ZV_MODULE_DESCRIPTIONS ${at} what)
    endif()
    list(APPEND args --version-text "CompanyName=Morvade Quel" --version-text "FileDescription=${what}"
         --version-text "SpecialBuild=1")
  endif()
  set(deps zv_rescomp)
  set(depfile)
  if(desc)
    # The depfile names the files the description reads.
    list(APPEND args --description ${desc} --depfile ${out}.d)
    list(APPEND deps ${desc})
    set(depfile DEPFILE ${out}.d)
  endif()
  add_custom_command(OUTPUT ${out}
    COMMAND zv_rescomp ${args}
    DEPENDS ${deps}
    ${depfile}
    COMMENT "Compiling the resources of ${target}"
    VERBATIM)
  add_custom_target(${target}_resources DEPENDS ${out})
  add_dependencies(${target} ${target}_resources)
  target_sources(${target} PRIVATE ${out})
  # Programs export the table too, so that it is found in the host image.
  if(kind STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE "LINKER:--export-dynamic-symbol=PlatformResources")
  endif()
endfunction()

# The target zv_programs builds every program, module and library with its
# data (the demo's and the documents' commands need no more), but no test
# program, corpus replay or benchmark; zv_benchmarks builds the benchmarks.
# The lists are made once every folder is read.
function(zv_programs_target_)
  get_property(checks GLOBAL PROPERTY ZV_CHECK_TARGETS)
  set(wanted "")
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(sub DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${sub})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
      get_property(kind TARGET ${t} PROPERTY TYPE)
      get_property(skip TARGET ${t} PROPERTY EXCLUDE_FROM_ALL)
      if(skip OR kind STREQUAL "INTERFACE_LIBRARY" OR t IN_LIST checks)
        continue()
      endif()
      list(APPEND wanted ${t})
    endforeach()
  endwhile()
  add_custom_target(zv_programs)
  if(wanted)
    add_dependencies(zv_programs ${wanted})
  endif()
  get_property(benches GLOBAL PROPERTY ZV_BENCH_TARGETS)
  add_custom_target(zv_benchmarks)
  if(benches)
    add_dependencies(zv_benchmarks ${benches})
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zv_programs_target_)
