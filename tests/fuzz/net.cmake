# libFuzzer target for the configuration reply decoder (text from the network).
if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # RapidJSON 1.1's stack adds to a null pointer before its first allocation (see net/CMakeLists.txt).
  qv_add_fuzz_target(net_fuzz_config RUNS 200000
    INPUTS ${CMAKE_CURRENT_LIST_DIR}/net/seeds/config ${CMAKE_CURRENT_LIST_DIR}/net/crashes/config
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/net/config_fuzz.cpp ${CMAKE_SOURCE_DIR}/net/ToolConfigDecode.cpp
    LIBS qv_core qv_rapidjson
    OPTIONS -fno-sanitize=pointer-overflow)
endif()
