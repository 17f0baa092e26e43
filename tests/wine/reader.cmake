# The main window and the settings dialog driven and heard from another process through MSAA
# alone (tests/wine/reader_wine_test.cpp, with the reader program of views.cmake).
if(WIN32 AND QV_TEST_BUILD AND TARGET qv_windows AND TARGET qv_skin_package)
  set(qv_reader_rc ${CMAKE_CURRENT_BINARY_DIR}/reader_wine_test.rc)
  file(GENERATE OUTPUT ${qv_reader_rc}
       CONTENT "107 ICON \"${QV_APP_ICON}\"\n130 ZIPRES \"${QV_SKIN_ZIP}\"\n")
  set_source_files_properties(${qv_reader_rc} PROPERTIES OBJECT_DEPENDS "${QV_SKIN_ZIP};${QV_APP_ICON}")
  qv_add_test(reader_wine_test MIN_CASES 3 WIN_ONLY NO_MAIN TIMEOUT 300
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/reader_wine_test.cpp ${qv_reader_rc}
    LIBS qv_windows qv_boot qv_engine qv_net qv_core ole32 oleacc gdiplus)
  if(TARGET reader_wine_test)
    target_compile_definitions(reader_wine_test PRIVATE QV_A11Y_READER=L"Z:$<TARGET_FILE:a11y_reader>")
    add_dependencies(reader_wine_test qv_skin_package a11y_reader)
  endif()
  if(TEST reader_wine_test AND TEST vendor_server_start)
    set_tests_properties(reader_wine_test PROPERTIES FIXTURES_REQUIRED vendor_server RESOURCE_LOCK "vendor_server;qv_screen")
  endif()
endif()
