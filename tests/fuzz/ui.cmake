# libFuzzer targets for DuiLib's parsers of skin input: the markup parser, the ZIP package
# reader, the image decoder and the image-string / attribute-list / value syntaxes.
# The fuzzed sources are compiled into each target so that they carry the fuzzer's coverage
# instrumentation.
if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(ui_fuzz_core ${CMAKE_SOURCE_DIR}/ui/core)
  set(ui_fuzz_targets
    "ui_fuzz_markup|markup_fuzz.cpp|markup|150000|AttributeList.cpp,ImageString.cpp,SkinMarkup.cpp,SkinSource.cpp,Utf8.cpp,ValueSyntax.cpp,ZipArchive.cpp"
    "ui_fuzz_zip|zip_fuzz.cpp|zip|150000|SkinSource.cpp,Utf8.cpp,ZipArchive.cpp"
    "ui_fuzz_imagestring|imagestring_fuzz.cpp|imagestring|150000|AttributeList.cpp,ImageString.cpp,TextStyle.cpp,Utf8.cpp,ValueSyntax.cpp"
    "ui_fuzz_image|image_fuzz.cpp|image|20000|ImageDecode.cpp")
  # Both the decoder and the image harness's reference decode hold a copy of the decoder.
  set_source_files_properties(${ui_fuzz_core}/ImageDecode.cpp ${CMAKE_CURRENT_LIST_DIR}/ui/image_fuzz.cpp
                              PROPERTIES COMPILE_OPTIONS "${QV_STB_DECODER_FLAGS}")
  foreach(target_row ${ui_fuzz_targets})
    string(REPLACE "|" ";" parts "${target_row}")
    list(GET parts 0 name)
    list(GET parts 1 main)
    list(GET parts 2 inputs)
    list(GET parts 3 runs)
    list(GET parts 4 core_sources)
    string(REPLACE "," ";" core_sources "${core_sources}")
    list(TRANSFORM core_sources PREPEND ${ui_fuzz_core}/)
    set(dict "")
    if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/ui/${inputs}.dict)
      set(dict DICT ${CMAKE_CURRENT_LIST_DIR}/ui/${inputs}.dict)
    endif()
    set(options "")
    if(name STREQUAL "ui_fuzz_image")
      # The image decoder's PNG reader copies zero bytes from a null pointer for an empty
      # data chunk: harmless, but flagged by this check. Our own code does not rely on it.
      set(options -fno-sanitize=nonnull-attribute)
    endif()
    qv_add_fuzz_target(${name} RUNS ${runs} ${dict}
      INPUTS ${CMAKE_CURRENT_LIST_DIR}/ui/seeds/${inputs} ${CMAKE_CURRENT_LIST_DIR}/ui/crashes/${inputs}
      SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui/${main} ${core_sources}
      LIBS qv_zlib qv_stb
      OPTIONS ${options})
  endforeach()
  # The image decoder once more under MemorySanitizer: a damaged file must not make it read
  # memory nothing wrote.
  qv_add_fuzz_target(ui_fuzz_image_msan RUNS 20000 MEMORY DICT ${CMAKE_CURRENT_LIST_DIR}/ui/image.dict
    INPUTS ${CMAKE_CURRENT_LIST_DIR}/ui/seeds/image ${CMAKE_CURRENT_LIST_DIR}/ui/crashes/image
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui/image_fuzz.cpp ${ui_fuzz_core}/ImageDecode.cpp
    LIBS qv_stb)
endif()
