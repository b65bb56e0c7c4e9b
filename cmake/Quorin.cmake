# Helpers shared by every folder.
#
# quorin_module(NAME quorin_net DEPS quorin_shell CURL::libcurl [EXCLUDE sub1 sub2])
#   Builds a static library from every .cpp of the folder (recursively, but not from
#   subfolders named in EXCLUDE, which are libraries of their own), leaving out
#   *_test.cpp, *_fuzz.cpp and *_bench.cpp. The tests of the folder (*_test.cpp)
#   become one GoogleTest binary NAME_tests registered with ctest; *_fuzz.cpp become
#   libFuzzer targets when QUORIN_FUZZ is on.
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)

# quorin_test_process(TARGET)
#   Gives every process of the test binary TARGET user folders of its own (XDG_DATA_HOME and
#   the others under a fresh temporary folder), so that tests run side by side share none.
function(quorin_test_process target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/testing/process/OwnUserFolders.cpp)
endfunction()

# quorin_gated_test(TARGET [TEST...])
#   In a build configured with QUORIN_TEST_GATE (the sanitizer builds of scripts/test), every run
#   of TARGET's tests goes through that gate, which leaves out the tests not started before the
#   step's time is over; the named ctest entries count its exit 77 as not run.
set(QUORIN_TEST_GATE "" CACHE STRING "Program every test binary is started through (empty: none)")
function(quorin_gated_test target)
  if(QUORIN_TEST_GATE)
    set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${QUORIN_TEST_GATE})
    if(ARGN)
      set_tests_properties(${ARGN} PROPERTIES SKIP_RETURN_CODE 77)
    endif()
  endif()
endfunction()

# quorin_test_options(TARGET)
#   The test binary TARGET's own sources at the tests' optimisation (QUORIN_TEST_OPT); in the
#   fuzzers' build they carry no coverage of their own (only the libraries' is wanted).
function(quorin_test_options target)
  set(opt "${QUORIN_TEST_OPT}")
  if(NOT opt)
    if(QUORIN_SANITIZE OR QUORIN_FUZZ)
      set(opt -O0)
    elseif(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
      set(opt -O1)
    endif()
  endif()
  if(opt)
    target_compile_options(${target} PRIVATE ${opt})
  endif()
  if(QUORIN_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize-coverage=trace-pc-guard,trace-cmp,pc-table,inline-8bit-counters,indirect-calls)
  endif()
endfunction()

function(quorin_module)
  cmake_parse_arguments(QM "" "NAME" "DEPS;EXCLUDE;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS
       RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(lib_sources)
  set(test_sources)
  set(fuzz_sources)
  foreach(src IN LISTS all_sources)
    set(skip FALSE)
    foreach(ex IN LISTS QM_EXCLUDE)
      if(src MATCHES "^${ex}/")
        set(skip TRUE)
      endif()
    endforeach()
    if(skip)
      continue()
    endif()
    if(src MATCHES "_test\\.cpp$")
      list(APPEND test_sources ${src})
    elseif(src MATCHES "_fuzz\\.cpp$")
      list(APPEND fuzz_sources ${src})
    elseif(src MATCHES "_bench\\.cpp$")
    else()
      list(APPEND lib_sources ${src})
    endif()
  endforeach()
  add_library(${QM_NAME} STATIC ${lib_sources})
  target_include_directories(${QM_NAME} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  target_link_libraries(${QM_NAME} PUBLIC ${QM_DEPS} Threads::Threads)
  if(test_sources)
    add_executable(${QM_NAME}_tests ${test_sources})
    quorin_test_options(${QM_NAME}_tests)
    quorin_test_process(${QM_NAME}_tests)
    target_link_libraries(${QM_NAME}_tests PRIVATE ${QM_NAME} ${QM_TEST_DEPS} quorin_testing GTest::gtest GTest::gmock GTest::gtest_main)
    add_test(NAME ${QM_NAME} COMMAND ${QM_NAME}_tests --gtest_brief=1)
    set_tests_properties(${QM_NAME} PROPERTIES TIMEOUT 900 ENVIRONMENT "QUORIN_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    quorin_gated_test(${QM_NAME}_tests ${QM_NAME})
  endif()
  if(QUORIN_FUZZ AND fuzz_sources)
    foreach(fz IN LISTS fuzz_sources)
      get_filename_component(fzname ${fz} NAME_WE)
      add_executable(${fzname} ${fz})
      target_compile_options(${fzname} PRIVATE -fsanitize=fuzzer,address)
      target_link_options(${fzname} PRIVATE -fsanitize=fuzzer,address)
      target_link_libraries(${fzname} PRIVATE ${QM_NAME})
      set_property(GLOBAL APPEND PROPERTY QUORIN_FUZZ_TARGETS ${fzname})
    endforeach()
  endif()
endfunction()

# quorin_protos(TARGET folder)
#   Generates the .proto files of <folder>/proto/ with protoc at build time into
#   <build>/<folder>/proto/<name>.pb.{h,cc} (included as "<folder>/proto/<name>.pb.h") and adds
#   them to TARGET. Imports name their path from the source root.
function(quorin_protos target folder)
  file(GLOB protos CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/proto/*.proto)
  foreach(proto IN LISTS protos)
    get_filename_component(name ${proto} NAME_WE)
    set(out ${PROJECT_BINARY_DIR}/${folder}/proto/${name})
    add_custom_command(OUTPUT ${out}.pb.h ${out}.pb.cc
      COMMAND protobuf::protoc -I${PROJECT_SOURCE_DIR} --cpp_out=${PROJECT_BINARY_DIR} ${proto}
      DEPENDS ${proto} protobuf::protoc
      COMMENT "protoc ${folder}/proto/${name}.proto" VERBATIM)
    target_sources(${target} PRIVATE ${out}.pb.cc ${out}.pb.h)
  endforeach()
endfunction()
