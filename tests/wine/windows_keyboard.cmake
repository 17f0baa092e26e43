# Included after net.cmake (files are taken in name order), which starts the vendor server.
# The main window, its settings dialog and tool menu used with the keyboard alone: keys posted
# to the real windows under Wine (Xvfb), the focus cue read off the screen.
if(WIN32 AND QV_TEST_BUILD AND TARGET qv_windows AND TARGET qv_boot AND TARGET qv_skin_package)
  set(qv_keyboard_rc ${CMAKE_CURRENT_BINARY_DIR}/keyboard_wine_test.rc)
  file(GENERATE OUTPUT ${qv_keyboard_rc}
       CONTENT "107 ICON \"${QV_APP_ICON}\"\n130 ZIPRES \"${QV_SKIN_ZIP}\"\n")
  set_source_files_properties(${qv_keyboard_rc} PROPERTIES OBJECT_DEPENDS "${QV_SKIN_ZIP};${QV_APP_ICON}")
  qv_add_test(keyboard_wine_test MIN_CASES 4 WIN_ONLY NO_MAIN TIMEOUT 300
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/keyboard_wine_test.cpp ${qv_keyboard_rc}
    LIBS qv_windows qv_boot qv_engine qv_net qv_core ole32 gdiplus)
  if(TARGET keyboard_wine_test)
    add_dependencies(keyboard_wine_test qv_skin_package)
  endif()
  if(TEST keyboard_wine_test AND TEST vendor_server_start)
    set_tests_properties(keyboard_wine_test PROPERTIES FIXTURES_REQUIRED vendor_server RESOURCE_LOCK "vendor_server;qv_screen")
  endif()
endif()
