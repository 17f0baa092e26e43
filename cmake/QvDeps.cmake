# Third-party libraries. Windows builds take OpenSSL and libcurl from the cross-built cache
# that scripts/deps fills; the host uses Debian's packages.
if(WIN32)
  set(QV_DEPS_PREFIX ${CMAKE_SOURCE_DIR}/.deps/${QV_TRIPLE})
  if(NOT EXISTS ${QV_DEPS_PREFIX}/lib/libcurl.a)
    message(FATAL_ERROR "Cross-built libcurl missing in ${QV_DEPS_PREFIX}: run scripts/setup")
  endif()
  add_library(qv_openssl INTERFACE)
  target_include_directories(qv_openssl SYSTEM INTERFACE ${QV_DEPS_PREFIX}/include)
  target_link_libraries(qv_openssl INTERFACE ${QV_DEPS_PREFIX}/lib/libssl.a ${QV_DEPS_PREFIX}/lib/libcrypto.a
    crypt32 ws2_32 bcrypt advapi32 user32)
  add_library(qv_curl INTERFACE)
  target_compile_definitions(qv_curl INTERFACE CURL_STATICLIB)
  # Spelled out in link order: libcurl needs OpenSSL, which needs the Windows libraries.
  target_include_directories(qv_curl SYSTEM INTERFACE ${QV_DEPS_PREFIX}/include)
  target_link_libraries(qv_curl INTERFACE ${QV_DEPS_PREFIX}/lib/libcurl.a ${QV_DEPS_PREFIX}/lib/libssl.a
    ${QV_DEPS_PREFIX}/lib/libcrypto.a z crypt32 ws2_32 bcrypt advapi32 user32 pthread)
  add_library(qv_zlib INTERFACE)
  target_link_libraries(qv_zlib INTERFACE z)
else()
  find_package(OpenSSL REQUIRED)
  find_package(CURL REQUIRED)
  find_package(ZLIB REQUIRED)
  add_library(qv_openssl INTERFACE)
  target_link_libraries(qv_openssl INTERFACE OpenSSL::SSL OpenSSL::Crypto)
  add_library(qv_curl INTERFACE)
  target_link_libraries(qv_curl INTERFACE CURL::libcurl)
  add_library(qv_zlib INTERFACE)
  target_link_libraries(qv_zlib INTERFACE ZLIB::ZLIB)
endif()

# Header-only: RapidJSON comes from Debian's -dev package for every build; stb_image from the
# header scripts/deps takes out of Debian's newest libstb source package (.deps/stb, see README).
add_library(qv_rapidjson INTERFACE)
target_include_directories(qv_rapidjson SYSTEM INTERFACE /usr/include)
set(QV_STB_DIR ${CMAKE_SOURCE_DIR}/.deps/stb)
if(NOT EXISTS ${QV_STB_DIR}/stb_image.h)
  message(FATAL_ERROR "stb_image.h missing in ${QV_STB_DIR}: run scripts/setup")
endif()
file(STRINGS ${QV_STB_DIR}/VERSION QV_STB_VERSION LIMIT_COUNT 1)
if(QV_STB_VERSION MATCHES "^FALLBACK")
  message(WARNING "stb_image: ${QV_STB_VERSION}. Run scripts/deps once the archive is reachable.")
else()
  message(STATUS "stb_image: ${QV_STB_VERSION}")
endif()
add_library(qv_stb INTERFACE)
target_include_directories(qv_stb SYSTEM INTERFACE ${QV_STB_DIR})
if(QV_STB_VERSION MATCHES "^FALLBACK")
  # Debian 12's reader of 16-bit PNM returns half the buffer it reports: refuse those files.
  target_compile_definitions(qv_stb INTERFACE QV_STB_NO_16BIT_PNM)
endif()
# A source file that holds the decoder (StbImageImpl.h) is compiled with its local variables
# zeroed: some damaged files make the decoder read table entries it never filled (a short BMP
# palette on the stack); zero makes those reads defined and the result the same every time.
# Its heap blocks are zeroed by the allocator it is given (StbImageImpl.h).
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 16)
  set(QV_STB_DECODER_FLAGS -ftrivial-auto-var-init=zero
      -enable-trivial-auto-var-init-zero-knowing-it-will-be-removed-from-clang)
else()
  set(QV_STB_DECODER_FLAGS -ftrivial-auto-var-init=zero)
endif()
if(WIN32)
  # The cross compiler must not see the host's /usr/include as a whole: copy-free access
  # through a private folder holding only the RapidJSON tree.
  set(QV_HDR ${CMAKE_BINARY_DIR}/third_party_include)
  file(MAKE_DIRECTORY ${QV_HDR})
  if(NOT EXISTS ${QV_HDR}/rapidjson)
    file(CREATE_LINK /usr/include/rapidjson ${QV_HDR}/rapidjson SYMBOLIC)
  endif()
  set_target_properties(qv_rapidjson PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${QV_HDR})
endif()

# GoogleTest from Debian's sources, built per target.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
