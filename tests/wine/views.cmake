# Every view of both deliverables photographed in real windows (tests/wine/views_wine_test.cpp):
# the main window, its settings dialog and tool menu, and the installer plug-in's wizards.
if(WIN32 AND QV_TEST_BUILD AND TARGET qv_windows AND TARGET qv_skin_package AND TARGET nsQuorvanePlug)
  set(qv_views_rc ${CMAKE_CURRENT_BINARY_DIR}/views_wine_test.rc)
  file(GENERATE OUTPUT ${qv_views_rc}
       CONTENT "107 ICON \"${QV_APP_ICON}\"\n130 ZIPRES \"${QV_SKIN_ZIP}\"\n")
  set_source_files_properties(${qv_views_rc} PROPERTIES OBJECT_DEPENDS "${QV_SKIN_ZIP};${QV_APP_ICON}")
  qv_add_test(views_wine_test MIN_CASES 20 WIN_ONLY NO_MAIN TIMEOUT 300 ARGS --gtest_filter=EveryView/ViewAt96Dpi.*
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/views_wine_test.cpp ${qv_views_rc}
    LIBS qv_windows qv_boot qv_engine qv_net qv_core ole32 gdiplus)
  if(TARGET views_wine_test)
    target_compile_definitions(views_wine_test PRIVATE
      QV_PLUGIN_DLL=L"Z:$<TARGET_FILE:nsQuorvanePlug>"
      QV_PACKAGING_DIR="Z:${CMAKE_SOURCE_DIR}/packaging"
      QV_GOLDEN_DIR=L"Z:${CMAKE_SOURCE_DIR}/tests/golden/views"
      QV_SHOT_DIR=L"Z:${CMAKE_BINARY_DIR}/screenshots/views"
      QV_A11Y_READER=L"Z:$<TARGET_FILE:a11y_reader>")
    add_dependencies(views_wine_test qv_skin_package nsQuorvanePlug a11y_reader)
    # It reads its pictures off the shared screen; the main window it opens sends its "active"
    # report to the vendor server, like the program.
    set_tests_properties(views_wine_test PROPERTIES RESOURCE_LOCK "vendor_server;qv_screen")
  endif()
endif()

# The screen reader of the tests: a program of its own, reaching the windows of the test only
# through MSAA from its own process.
if(WIN32 AND QV_TEST_BUILD)
  add_executable(a11y_reader ${CMAKE_CURRENT_LIST_DIR}/a11y_reader.cpp)
  target_link_libraries(a11y_reader PRIVATE oleacc oleaut32 ole32 shell32 user32)
endif()

# The same views, as the reader finds them from its own process: names, roles, places.
if(TARGET views_wine_test)
  add_test(NAME views_reader_wine_test COMMAND views_wine_test --gtest_output=xml:${QV_RESULTS_ARG}/views_reader_wine_test.xml
           --gtest_filter=EveryView/ViewForReader.* WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(views_reader_wine_test PROPERTIES TIMEOUT 300 ENVIRONMENT "QV_EXEC_LIMIT=290"
                       RESOURCE_LOCK "vendor_server;qv_screen")
endif()

# The same views at 96, 120, 144 and 192 DPI (tests/wine/views_scale_test.sh), in a prefix of
# their own.
if(TARGET views_wine_test)
  add_test(NAME views_scale_test COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/views_scale_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(views_scale_test PROPERTIES TIMEOUT 600 RESOURCE_LOCK "vendor_server;qv_screen")
endif()
