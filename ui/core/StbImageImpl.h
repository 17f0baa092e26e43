// A private copy of stb_image for the source file that includes this header: every function is
// static, so several files (the decoder, a test that decodes for comparison) may each have one.
// Include it in source files only, never in another header.
#pragma once

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
// Every block the decoder allocates starts zeroed: a damaged file can leave rows or tables it
// never writes, and those then read as zero instead of as whatever the heap held before.
#include <cstdlib>
#include <cstring>
static void* QvStbGrow(void* block, size_t old_size, size_t new_size) {
  void* grown = std::realloc(block, new_size);
  if (grown != nullptr && new_size > old_size) std::memset(static_cast<char*>(grown) + old_size, 0, new_size - old_size);
  return grown;
}
#define STBI_MALLOC(size) std::calloc(1, (size))
#define STBI_REALLOC(block, size) std::realloc((block), (size))
#define STBI_REALLOC_SIZED(block, old_size, new_size) QvStbGrow((block), (old_size), (new_size))
#define STBI_FREE(block) std::free(block)
// No skin picture comes near this; a damaged header that claims tens of thousands of rows fails
// at once instead of making the decoder read zeros for seconds.
#define STBI_MAX_DIMENSIONS 16384
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include "stb_image.h"
#pragma GCC diagnostic pop
