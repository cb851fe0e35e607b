# Helpers shared by every deliverable.

set(OV_TEST_WORK_DIR ${CMAKE_BINARY_DIR}/testwork)
# intercept_tls_get_addr=0: the runtime of this compiler takes a thread-local block that malloc
# placed at offset 16 of a page for an old C library's header and its leak check then crashes
# ("Tracer caught signal 11") after tests that passed.
set(OV_TEST_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1"
    "OV_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    "OV_BIN_DIR=${OV_BIN_DIR}"
    "QT_QPA_PLATFORM=offscreen")
set(OV_TEST_PCH_HEADERS <gtest/gtest.h> <gmock/gmock.h> <algorithm> <cstdint> <cstring> <functional>
                        <map> <memory> <set> <string> <string_view> <vector>)
# The large test programs' header adds the fixtures and the layers most of their batches include
# (as ov_precompile takes them). Each compiles first and alone, and defines no object with a
# constructor, which would then run in every program.
set(OV_LARGE_TEST_PCH_HEADERS ${OV_TEST_PCH_HEADERS} <chrono> <filesystem> <fstream>
    common/tests/test_messages.h datamgr/repository/def_store.h datamgr/sql/sql_obj.h datamgr/sql/query.h
    datamgr/model/model_phys_def.h datamgr/tests/store_test_util.h datamgr/tests/engine_test_util.h
    datamgr/tests/sql_obj_test_util.h datamgr/tests/session_test_util.h datamgr/tests/query_eval_test_util.h
    objmgr/om_messages.h objmgr/tests/sample_fixture.h objmgr/tests/session_fixture.h
    objmgr/tests/recording_observer.h platform/ui/message_box.h platform/ui/testing/env.h
    platform/ui/testing/fakes.h uiframe/applets/frame.h uiframe/shell/frame_mgr.h uiframe/shell/prf_velmor.h
    uiframe/shell/udf_loader.h uiframe/testing/session.h uiframe/testing/desk_session.h
    uiframe/testing/script_session.h uiframe/tests/dialogs_fixture.h uiframe/tests/windows.h
    client/tests/client_fixture.h)

# ov_target_defaults(<target>): include root and common settings for a target of ours.
function(ov_target_defaults target)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  if(TARGET ov_ids)
    add_dependencies(${target} ov_ids)
  endif()
endfunction()

# ov_add_shared(<name> SOURCES ... LIBS ...): a deliverable shared library (lib<name>.so in bin/).
function(ov_add_shared name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  ov_target_defaults(${name})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
endfunction()

# ov_add_plugin(<name> [LINKABLE] SOURCES ... LIBS ...): a library loaded by name at run time:
# <name>.so, no prefix. LINKABLE makes it a shared library that other libraries and test programs
# link as well (the same file the loader finds by name).
function(ov_add_plugin name)
  cmake_parse_arguments(A "LINKABLE" "OUTPUT_NAME" "SOURCES;LIBS" ${ARGN})
  if(A_LINKABLE)
    add_library(${name} SHARED ${A_SOURCES})
  else()
    add_library(${name} MODULE ${A_SOURCES})
  endif()
  ov_target_defaults(${name})
  set_target_properties(${name} PROPERTIES PREFIX "")
  if(A_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${A_OUTPUT_NAME})
  endif()
  target_link_libraries(${name} PRIVATE ${A_LIBS})
endfunction()

# ov_add_resource(<target> <component> <language> SOURCES ... [CXX ...] [VARS NAME=VALUE ...]): a
# language resource library named <component>.<language>, compiled from string-table sources (with
# the images they name); CXX sources add the module's dialog, menu and accelerator templates.
function(ov_add_resource target component language)
  cmake_parse_arguments(A "" "" "SOURCES;CXX;VARS" ${ARGN})
  set(gen ${CMAKE_CURRENT_BINARY_DIR}/${component}.${language}.cpp)
  set(flags)
  if(A_CXX)
    set(flags --templates)
  endif()
  # The images a source names are inputs too.
  set(images)
  foreach(src ${A_SOURCES})
    file(STRINGS ${src} lines REGEX "^[ \t]*(BITMAP|CURSOR|ICON) ")
    get_filename_component(dir ${src} DIRECTORY)
    foreach(line ${lines})
      if(line MATCHES "\"([^\"/]+\\.[A-Za-z]+)\"")
        list(APPEND images ${dir}/${CMAKE_MATCH_1})
      endif()
    endforeach()
  endforeach()
  add_custom_command(OUTPUT ${gen}
    COMMAND rescomp ${flags} ${gen} ${component}.${language} ${A_SOURCES} ${A_VARS}
    DEPENDS rescomp ${A_SOURCES} ${images}
    COMMENT "Compiling string table ${component}.${language}")
  add_library(${target} MODULE ${gen} ${A_CXX})
  ov_target_defaults(${target})
  target_link_libraries(${target} PRIVATE ov_core)
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX "" OUTPUT_NAME ${component}.${language})
endfunction()

# The ThreadSanitizer build compiles only the test files that start threads (threaded-tests.txt)
# with the programs' helper sources; ov_threaded_tests builds them, and they carry the label
# "threaded".
if(OV_TSAN)
  file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/threaded-tests.txt OV_THREADED_TESTS REGEX "^[^#].*[^ ]")
  list(TRANSFORM OV_THREADED_TESTS PREPEND ${PROJECT_SOURCE_DIR}/)
  add_custom_target(ov_threaded_tests)
endif()

# ov_add_test(<name> SOURCES ... LIBS ... [DEPENDS targets] [ENVIRONMENT NAME=VALUE ...] [SHARDS n]
#             [LAUNCHER command...] [LARGE]):
# one GoogleTest binary per deliverable; ENVIRONMENT adds to the variables every test runs with
# (a registry file of the test's own among them, in its working folder); LAUNCHER runs the
# program under that command (its display run too). LARGE: a program over the data manager or the
# layers above it, which under clang shares the larger precompiled header (OV_LARGE_TEST_PCH_HEADERS).
# Under OV_TSAN a program without a multi-thread test file is declared (so its folder can still
# set it up) but neither built nor run.
function(ov_add_test name)
  cmake_parse_arguments(A "LARGE" "SHARDS" "SOURCES;LIBS;DEPENDS;ENVIRONMENT;LAUNCHER" ${ARGN})
  set(threaded TRUE)
  if(OV_TSAN)
    set(kept)
    set(threaded FALSE)
    foreach(src ${A_SOURCES})
      get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      if(NOT abs MATCHES "_test\\.cpp$")
        list(APPEND kept ${src})
      elseif(abs IN_LIST OV_THREADED_TESTS)
        list(APPEND kept ${src})
        set(threaded TRUE)
      endif()
    endforeach()
    if(threaded)
      set(A_SOURCES ${kept})
    endif()
  endif()
  if(threaded)
    add_executable(${name} ${A_SOURCES})
  else()
    add_executable(${name} EXCLUDE_FROM_ALL ${A_SOURCES})
  endif()
  ov_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # GoogleTest and the standard headers every test file includes, compiled once per program.
  # Paths of the checkout reach the tests at run time (platform/core/tests/test_paths.h), never
  # as compile definitions, so the compiler cache serves every clone.
  # (g++ only: clang names its precompiled header by absolute path, which the cache cannot share
  # between clones. Not under ThreadSanitizer, where a program compiles only a file or two and
  # the header's own compile would cost more than it saves.)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT OV_TSAN)
    target_precompile_headers(${name} PRIVATE ${OV_TEST_PCH_HEADERS})
  endif()
  # Under clang every test program takes the first one's precompiled header (their compile
  # options are the same), so it is compiled once per build; the cache serves it and the programs
  # built with it within a clone only. The large programs share a larger one the same way: it
  # costs about one batch's compile and saves a fifth of each of their batches'.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND NOT OV_TSAN)
    set(owner_property OV_TEST_PCH_OWNER)
    set(headers ${OV_TEST_PCH_HEADERS})
    if(A_LARGE)
      set(owner_property OV_LARGE_TEST_PCH_OWNER)
      set(headers ${OV_LARGE_TEST_PCH_HEADERS})
    endif()
    get_property(pch_owner GLOBAL PROPERTY ${owner_property})
    if(pch_owner)
      target_precompile_headers(${name} REUSE_FROM ${pch_owner})
    else()
      ov_precompile(${name} ${headers})
      set_property(GLOBAL PROPERTY ${owner_property} ${name})
    endif()
  endif()
  # Under ThreadSanitizer the test programs' own code is compiled without optimisation: it halves
  # their compile time, and the code under test keeps its optimised, instrumented build.
  if(OV_TSAN)
    target_compile_options(${name} PRIVATE -O0)
  endif()
  # The undefined-behaviour checks cost the most compile time and matter in the code under test,
  # which keeps them.
  if(OV_SANITIZE)
    target_compile_options(${name} PRIVATE -fno-sanitize=undefined,float-cast-overflow)
  endif()
  # A test program's own code needs no debug information: a failed check names its file and line
  # itself, and a sanitizer's report still names the functions. It saves a third of its compile
  # time; the code under test keeps its line tables.
  if(OV_SANITIZE OR OV_TSAN)
    target_compile_options(${name} PRIVATE -g0)
  endif()
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
  set_target_properties(${name} PROPERTIES OV_TEST_LAUNCHER "${A_LAUNCHER}" OV_TEST_SHARDS "${A_SHARDS}")
  if(NOT threaded)
    return()
  endif()
  if(OV_TSAN)
    add_dependencies(ov_threaded_tests ${name})
  endif()
  # SHARDS n: the program's tests run as n CTest tests side by side (GoogleTest's sharding), each
  # in a working folder of its own, so a long program does not hold the test stage up alone.
  set(tests ${name})
  if(A_SHARDS GREATER 1 AND NOT OV_TSAN)
    set(tests)
    foreach(i RANGE 1 ${A_SHARDS})
      list(APPEND tests ${name}-${i}of${A_SHARDS})
    endforeach()
  endif()
  set(index 0)
  foreach(test ${tests})
    file(MAKE_DIRECTORY ${OV_TEST_WORK_DIR}/${test})
    add_test(NAME ${test} COMMAND ${A_LAUNCHER} $<TARGET_FILE:${name}> WORKING_DIRECTORY ${OV_TEST_WORK_DIR}/${test})
    set(shard)
    if(NOT test STREQUAL name)
      set(shard "GTEST_TOTAL_SHARDS=${A_SHARDS};GTEST_SHARD_INDEX=${index}")
    endif()
    set_tests_properties(${test} PROPERTIES
      ENVIRONMENT "${OV_TEST_ENVIRONMENT};ORVANE_REGISTRY=${OV_TEST_WORK_DIR}/${test}/registry.reg;${A_ENVIRONMENT};${shard}")
    if(OV_TSAN)
      set_tests_properties(${test} PROPERTIES LABELS threaded)
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
endfunction()

# ov_add_display_test(<program> [SUITES <file>]): runs the test program <program> again, as CTest
# <program>_xcb, in a private X server on the xcb platform (label display), where windows are
# mapped, exposed and focused by the server as they are for a user; in as many shards as the
# program's offscreen run (<program>_xcb-<i>of<n>), each on a server of its own. SUITES names the
# file beside the tests that lists the test suites whose results the real display can change (one
# a line, "#" starts a comment): only those run again; without it the whole program does. A
# listed suite that the program's sources do not define fails the configuration. Not under
# ThreadSanitizer.
function(ov_add_display_test name)
  cmake_parse_arguments(A "" "SUITES" "" ${ARGN})
  if(OV_TSAN)
    return()
  endif()
  get_target_property(launcher ${name} OV_TEST_LAUNCHER)
  get_target_property(shards ${name} OV_TEST_SHARDS)
  set(filter)
  if(A_SUITES)
    get_filename_component(list_file ${A_SUITES} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
    file(STRINGS ${list_file} lines)
    set(suites)
    foreach(line ${lines})
      string(REGEX REPLACE "#.*" "" line "${line}")
      string(STRIP "${line}" line)
      if(line)
        list(APPEND suites ${line})
      endif()
    endforeach()
    # The suites the program defines: TEST(Suite, ...), TEST_F(Suite, ...) and the like.
    get_target_property(sources ${name} SOURCES)
    set(defined)
    foreach(src ${sources})
      get_filename_component(src ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      file(STRINGS ${src} heads REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\( *[A-Za-z0-9_]+ *,")
      foreach(head ${heads})
        string(REGEX REPLACE "^[A-Z_]+\\( *([A-Za-z0-9_]+).*" "\\1" suite "${head}")
        list(APPEND defined ${suite})
      endforeach()
    endforeach()
    foreach(suite ${suites})
      if(NOT suite IN_LIST defined)
        message(FATAL_ERROR "${list_file}: ${name} has no test suite ${suite}")
      endif()
    endforeach()
    list(TRANSFORM suites APPEND ".*")
    list(JOIN suites ":" filter)
    set(filter "GTEST_FILTER=${filter}")
  endif()
  set(tests ${name})
  if(shards GREATER 1)
    set(tests)
    foreach(i RANGE 1 ${shards})
      list(APPEND tests ${name}-${i}of${shards})
    endforeach()
  endif()
  foreach(offscreen ${tests})
    string(REPLACE "${name}" "${name}_xcb" test "${offscreen}")
    file(MAKE_DIRECTORY ${OV_TEST_WORK_DIR}/${test})
    add_test(NAME ${test} COMMAND ${PROJECT_SOURCE_DIR}/platform/ui/testing/on_xvfb.sh ${launcher} $<TARGET_FILE:${name}>
             WORKING_DIRECTORY ${OV_TEST_WORK_DIR}/${test})
    get_test_property(${offscreen} ENVIRONMENT env)
    list(FILTER env EXCLUDE REGEX "^QT_QPA_PLATFORM=")
    # The registry file of the test's own folder.
    list(TRANSFORM env REPLACE "/${offscreen}/registry.reg$" "/${test}/registry.reg")
    if(filter)
      list(APPEND env "${filter}")
    endif()
    set_tests_properties(${test} PROPERTIES LABELS display SKIP_RETURN_CODE 77 ENVIRONMENT "${env}")
  endforeach()
endfunction()

# ov_compile_repository(<target> OUTPUT <file.rep> SOURCES <file.rdef>... [REPLACE <file.rdef>...]
# [VERSION <text>]): compiles repository source with repoc at build time; <target> builds the
# file. The objects of the REPLACE files take the place of those of the same type and name in the
# sources (repoc --replace).
function(ov_compile_repository target)
  cmake_parse_arguments(A "" "OUTPUT;VERSION" "SOURCES;REPLACE" ${ARGN})
  if(NOT A_OUTPUT OR NOT A_SOURCES)
    message(FATAL_ERROR "ov_compile_repository(${target}) needs OUTPUT and SOURCES")
  endif()
  if(NOT A_VERSION)
    set(A_VERSION ${PROJECT_VERSION})
  endif()
  get_filename_component(out_dir ${A_OUTPUT} DIRECTORY)
  set(replace)
  foreach(file ${A_REPLACE})
    list(APPEND replace --replace ${file})
  endforeach()
  add_custom_command(OUTPUT ${A_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND repoc -o ${A_OUTPUT} --version-text ${A_VERSION} ${replace} ${A_SOURCES}
    DEPENDS repoc ${A_SOURCES} ${A_REPLACE}
    COMMENT "Compiling repository ${A_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${A_OUTPUT})
endfunction()

# ov_sample_fixture(<prefix> <name> <source.rdef> <output folder> <test program>): the sample with
# the definitions of <source.rdef> added; one of the same type and name as a sample object takes
# its place, so a fixture keeps meaning what it was written for as the sample grows. Target
# <prefix>_fixture_<name> compiles the repository <output folder>/<name>.rep; when the test program exists and sqlite3 is installed,
# <prefix>_fixture_<name>_db builds <output folder>/<name>.db as the sample's database is built
# (schema from the same definitions, the sample's seed rows, then <name>.sql beside the source
# when there is one, and the sample's user), and the test program depends on both.
file(GLOB OV_SAMPLE_REPOSITORY_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/sample/repository/*.rdef)
list(SORT OV_SAMPLE_REPOSITORY_SOURCES)
find_program(OV_SQLITE3 sqlite3)
function(ov_sample_fixture prefix name source out_dir test)
  set(sources ${OV_SAMPLE_REPOSITORY_SOURCES} ${source})
  ov_compile_repository(${prefix}_fixture_${name} OUTPUT ${out_dir}/${name}.rep
                        SOURCES ${OV_SAMPLE_REPOSITORY_SOURCES} REPLACE ${source})
  if(NOT TARGET ${test} OR NOT OV_SQLITE3)
    return()
  endif()
  set(sample_seed ${PROJECT_SOURCE_DIR}/sample/data/seed.sql)
  set(seed ${sample_seed})
  set(seed_steps)
  set(fixture_seed)
  get_filename_component(source_dir ${source} DIRECTORY)
  if(EXISTS ${source_dir}/${name}.sql)
    # The fixture's rows follow the sample's, in one seed file.
    set(fixture_seed ${source_dir}/${name}.sql)
    set(seed ${out_dir}/${name}.seed.sql)
    set(seed_steps COMMAND ${CMAKE_COMMAND} -DOUTPUT=${seed} "-DINPUTS=${sample_seed}|${source_dir}/${name}.sql"
                           -P ${PROJECT_SOURCE_DIR}/cmake/concat-files.cmake)
  endif()
  add_custom_command(OUTPUT ${out_dir}/${name}.db
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND repoc --ddl ${out_dir}/${name}.sql --version-text ${PROJECT_VERSION} --replace ${source}
            ${OV_SAMPLE_REPOSITORY_SOURCES}
    ${seed_steps}
    COMMAND ${CMAKE_COMMAND} -E env SQLITE3=${OV_SQLITE3}
            ${PROJECT_SOURCE_DIR}/scripts/sample-db ${out_dir}/${name}.sql
            ${seed} ${out_dir}/${name}.db
            $<TARGET_FILE:ovpasswd> ORVDEMO ${PROJECT_SOURCE_DIR}/sample/data/sample-password.txt
    DEPENDS repoc ovpasswd ${sources} ${sample_seed} ${fixture_seed} ${PROJECT_SOURCE_DIR}/cmake/concat-files.cmake
            ${PROJECT_SOURCE_DIR}/scripts/sample-db ${PROJECT_SOURCE_DIR}/sample/data/sample-password.txt
    COMMENT "Building the ${name} fixture database ${out_dir}/${name}.db"
    VERBATIM)
  add_custom_target(${prefix}_fixture_${name}_db DEPENDS ${out_dir}/${name}.db)
  add_dependencies(${test} ${prefix}_fixture_${name} ${prefix}_fixture_${name}_db)
endfunction()

# ov_precompile(<target> <header>...): the headers most files of a large library include (a path
# from the checkout's root, or <system header>), compiled once for the target instead of once per
# batch, where reading them is a quarter of a batch's compile: a cold build of these libraries
# takes about an eighth less. The compiler cache serves such a target within a clone only (the
# precompiled header records the checkout's paths).
function(ov_precompile target)
  set(headers)
  foreach(h ${ARGN})
    if(NOT h MATCHES "^<")
      set(h "<${h}>")
    endif()
    list(APPEND headers ${h})
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
