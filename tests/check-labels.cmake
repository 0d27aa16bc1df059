# Fails when a test of the build tree carries none of the project's labels,
# so that choosing tests by label (ctest -L unit) never leaves one out
# unseen. Usage: cmake -DCTEST=ctest -DBUILD_DIR=dir -DLABELS=regex -P check-labels.cmake
execute_process(COMMAND ${CTEST} --test-dir ${BUILD_DIR} -N -LE ${LABELS}
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed (${status}): ${errors}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" unlabelled "${listing}")
if(unlabelled)
  list(JOIN unlabelled "\n  " names)
  message(FATAL_ERROR "tests with none of the labels ${LABELS}:\n  ${names}\n"
                      "add them with gravity_discover_tests() or gravity_add_check() (tests/CMakeLists.txt)")
endif()
message(STATUS "every test carries one of the labels ${LABELS}")
