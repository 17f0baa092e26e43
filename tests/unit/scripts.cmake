# The test run's own counting (scripts/lib/summary.py): what it reads decides whether CI lands.
if(NOT WIN32)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  add_test(NAME summary_rules_test
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/summary_test.py ${CMAKE_SOURCE_DIR}/scripts/lib)
endif()
# The 32-bit probe whose "no" excuses the 32-bit suites: only the kernel's format refusal gives it.
if(NOT WIN32)
  add_test(NAME arch_probe_test COMMAND ${CMAKE_CURRENT_LIST_DIR}/arch_test.sh)
  set_tests_properties(arch_probe_test PROPERTIES TIMEOUT 60)
endif()
