# Build helpers shared by every folder.

add_compile_options(-Wall -Wextra)

# CI fails on a new warning; a local build only shows it, so that work in progress still builds.
option(QUILLON_WERROR "Treat compiler warnings as errors (CI)" OFF)
if(QUILLON_WERROR)
  add_compile_options(-Werror)
endif()

if(QUILLON_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(QUILLON_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT QUILLON_SANITIZE STREQUAL "")
  message(FATAL_ERROR "QUILLON_SANITIZE must be empty, address or thread")
endif()
# The sanitizers' instrumentation makes GCC warn of values that may be used uninitialized where
# none is (in std::regex and std::function, for one); GCC's manual advises against -Werror with
# them. The plain build keeps the warning.
if(NOT QUILLON_SANITIZE STREQUAL "" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-maybe-uninitialized)
endif()

# The fuzz build: every library instrumented for libFuzzer's coverage, under ASan+UBSan; only
# the fuzz targets link libFuzzer itself (see quillon_fuzz). Clang is the one compiler with
# libFuzzer; the header taken before every source gives clang 14 the std::source_location that
# Debian's libstdc++ offers only to newer compilers.
if(QUILLON_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUILLON_FUZZ needs clang (libFuzzer); scripts/setup.sh --fuzz configures it")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined -include ${PROJECT_SOURCE_DIR}/fuzz/SourceLocation.h)
  add_link_options(-fsanitize=address,undefined)
endif()

include(GoogleTest)

# quillon_library(name SOURCES ... [LIBS ...])
# A static library of the system's own code. Compiled position independent and with hidden
# visibility, so that each shared deliverable keeps its own copy of the process-wide services
# (as each in-process server has its own on the original platform).
# Headers are named from the source root ("dtm/runtime/text/StringUtilities.h"); the root is a
# usage requirement of each library, and the layer check (below) keeps each library to the
# headers of what it links.
function(quillon_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  quillon_layer(${name})
endfunction()

# quillon_interface(name FOLDER folder [LIBS ...])
# A header-only library: the headers of one folder that several layers share.
function(quillon_interface name)
  cmake_parse_arguments(ARG "" "FOLDER" "LIBS" ${ARGN})
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  quillon_layer(${name} FOLDERS ${ARG_FOLDER})
endfunction()

# quillon_layer(target [FOLDERS folder...])
# Takes a library of the system into the layer check. Its folders (those of its sources, and
# the given ones for a header-only library) are its own: no other library owns them.
function(quillon_layer name)
  cmake_parse_arguments(ARG "" "" "FOLDERS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY QUILLON_LAYERS ${name})
  foreach(folder ${ARG_FOLDERS})
    set_property(TARGET ${name} APPEND PROPERTY QUILLON_LAYER_FOLDERS ${PROJECT_SOURCE_DIR}/${folder})
  endforeach()
endfunction()

# quillon_check_layers()
# Called once after every folder is added. The libraries of the system must form layers: no
# library reaches itself through what it links, and no file includes a header of a library that
# its own library does not link (directly or through others). The configure step checks this
# once; the build checks it again whenever a source file or the list of libraries changes, so an
# include or a link that closes a cycle fails the build.
function(quillon_check_layers)
  get_property(layers GLOBAL PROPERTY QUILLON_LAYERS)
  set(manifest "set(LAYERS ${layers})\n")
  set(scanned)
  foreach(layer ${layers})
    get_target_property(type ${layer} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${layer} INTERFACE_LINK_LIBRARIES)
      set(sources)
    else()
      get_target_property(links ${layer} LINK_LIBRARIES)
      get_target_property(sources ${layer} SOURCES)
    endif()
    get_target_property(dir ${layer} SOURCE_DIR)
    get_target_property(folders ${layer} QUILLON_LAYER_FOLDERS)
    if(NOT folders)
      set(folders)
    endif()
    foreach(source ${sources})
      if(NOT source MATCHES "\\$<")
        get_filename_component(source ${source} ABSOLUTE BASE_DIR ${dir})
        get_filename_component(folder ${source} DIRECTORY)
        list(APPEND folders ${folder})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES folders)
    set(deps)
    foreach(link ${links})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link IN_LIST layers)
        list(APPEND deps ${link})
      endif()
    endforeach()
    foreach(folder ${folders})
      file(GLOB files CONFIGURE_DEPENDS ${folder}/*.h ${folder}/*.cpp)
      list(APPEND scanned ${files})
    endforeach()
    string(APPEND manifest "set(LAYER_${layer}_DEPS ${deps})\nset(LAYER_${layer}_FOLDERS ${folders})\n")
  endforeach()
  set(file ${PROJECT_BINARY_DIR}/QuillonLayers.cmake)
  file(WRITE ${file}.new "${manifest}")
  file(COPY_FILE ${file}.new ${file} ONLY_IF_DIFFERENT)
  set(check ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake)
  execute_process(COMMAND ${CMAKE_COMMAND} -DMANIFEST=${file} -DROOT=${PROJECT_SOURCE_DIR} -P ${check}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "The libraries do not form layers (see above).")
  endif()
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/QuillonLayers.stamp
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${file} -DROOT=${PROJECT_SOURCE_DIR} -P ${check}
    COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/QuillonLayers.stamp
    DEPENDS ${check} ${file} ${scanned}
    COMMENT "Checking that the libraries form layers")
  add_custom_target(quillon_layers ALL DEPENDS ${PROJECT_BINARY_DIR}/QuillonLayers.stamp)
endfunction()

# quillon_test(name LABEL label... SOURCES ... [LIBS ...] [ENVIRONMENT VAR=value ...])
# One test program; every GoogleTest case becomes a ctest entry carrying the issue's labels and
# the program's component, its folder below tests/ (as "dtm/runtime"; select one label exactly
# with -L '^runtime$'). The shared test support comes first on the link line, so that its
# stand-in for the runtime's log takes the place of the real one in a program that uses it.
function(quillon_test name)
  cmake_parse_arguments(ARG "" "" "LABEL;SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  list(GET ARG_LABEL 0 first_label)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE quillon_test_support quillon_test_checks ${ARG_LIBS} GTest::gtest GTest::gmock
                        GTest::gtest_main)
  target_precompile_headers(${name} REUSE_FROM quillon_test_headers)
  # Rows of parameterised tests are named by the test (a name generator); without one they are
  # numbered. The printed parameter never joins the name: it may hold addresses that change per run.
  set(variables ${ARG_ENVIRONMENT})
  if(QUILLON_SANITIZE STREQUAL "thread")
    list(APPEND variables "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan.supp")
  elseif(QUILLON_SANITIZE STREQUAL "address")
    # GCC 12's runtime takes a dynamic TLS block that happens to start 16 bytes into a page for
    # the header glibc dropped in 2.25 and records a range read from before it; LeakSanitizer's
    # tracer then dies on that range at exit (signal 11). Without the interception the leak scan
    # no longer looks into dynamic TLS, which can only add a report, never hide one. One variable
    # carries both settings: the discovered tests keep only the first variable of the list, and
    # the sanitizer reads its common flags from LeakSanitizer's variable too, while ASAN_OPTIONS
    # cannot name a leak suppression.
    list(APPEND variables
         "LSAN_OPTIONS=intercept_tls_get_addr=0:suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp")
  endif()
  set(environment "")
  if(variables)
    set(environment ENVIRONMENT "${variables}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    TEST_LIST ${name}_TESTS
    PROPERTIES LABELS ${first_label} TIMEOUT 300 ${environment})
  # The discovery passes one value per property: a program of several labels gets them all from
  # a script of its own that ctest reads after the discovered tests.
  list(LENGTH ARG_LABEL label_count)
  if(label_count GREATER 1)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    file(WRITE ${script} "set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABEL}\")\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  endif()
  # The component label is the folder's, so it reaches every test the folder adds (the
  # discovery cannot pass a list of labels).
  file(RELATIVE_PATH component ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  get_property(labels DIRECTORY PROPERTY LABELS)
  if(NOT component IN_LIST labels)
    set_property(DIRECTORY APPEND PROPERTY LABELS ${component})
  endif()
endfunction()

# quillon_case_labels(name CASES regex LABELS label...)
# The cases of the test program `name` whose names match the regular expression carry these labels
# in place of the program's one: the cases an issue adds to a program another label covers carry
# the issue's label as well (the discovery gives every case of a program the same labels).
function(quillon_case_labels name)
  cmake_parse_arguments(ARG "" "CASES" "LABELS" ${ARGN})
  # A file per call, so that a program may have several groups of cases with labels of their own.
  string(MD5 group "${ARG_CASES}")
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_case_labels_${group}.cmake)
  file(WRITE ${file}
    "foreach(test IN LISTS ${name}_TESTS)\n"
    "  if(test MATCHES [==[${ARG_CASES}]==])\n"
    "    set_tests_properties(\${test} PROPERTIES LABELS \"${ARG_LABELS}\")\n"
    "  endif()\n"
    "endforeach()\n")
  # Read after the program's own list of cases, which the discovery's file sets.
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# quillon_bench(name SOURCES ... [LIBS ...])
# Every benchmark program goes to build/bench, where scripts/setup.sh --bench runs them all.
function(quillon_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
  set_property(GLOBAL APPEND PROPERTY QUILLON_BENCHMARKS ${name})
endfunction()

# quillon_fuzz(name SOURCES ... [LIBS ...])
# One fuzz target: LLVMFuzzerTestOneInput over one input of the system, its seed corpus in
# fuzz/corpus/<name> and the inputs that once failed in fuzz/regressions/<name>. The fuzz build
# links it with libFuzzer (build-fuzz/fuzz/fuzz_<name>, run by scripts/setup.sh --fuzz); every
# other build links it with the replay driver and runs both folders as the ctest fuzz.<name>.
function(quillon_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(target fuzz_${name})
  if(QUILLON_FUZZ)
    add_executable(${target} ${ARG_SOURCES})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    if(NOT TARGET quillon_fuzz_replay)
      # One replay driver for every target, compiled once.
      add_library(quillon_fuzz_replay OBJECT ${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp)
      target_include_directories(quillon_fuzz_replay PRIVATE ${PROJECT_SOURCE_DIR})
    endif()
    add_executable(${target} ${ARG_SOURCES} $<TARGET_OBJECTS:quillon_fuzz_replay>)
    set(inputs ${PROJECT_SOURCE_DIR}/fuzz)
    add_test(NAME fuzz.${name} COMMAND ${target} ${inputs}/corpus/${name} ${inputs}/regressions/${name})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 300)
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  target_compile_definitions(${target} PRIVATE QUILLON_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  add_dependencies(fuzz_targets ${target})
endfunction()
