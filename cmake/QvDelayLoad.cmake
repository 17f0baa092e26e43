# Delay-loaded system libraries for an executable: the DLL is loaded, and each function looked
# up, by the delay-load helper (libmingwex's __delayLoadHelper2) when the program first calls
# it, instead of by the Windows loader before the entry point. Libraries the first window does
# not need then cost nothing at start.
#
#   qv_delay_load(TARGET lib...)   e.g. qv_delay_load(Quorvane gdiplus winhttp)
#
# For each lib cmake/delaylib.sh makes a delay-import library from the toolchain's own import
# library, and a linker script of the usual name libNAME.a, in a folder the target searches
# first, reads that delay library and then the toolchain's library: every function comes from
# the delay library, data imports (which cannot be delayed) from the original.
#
# The set of functions the release imports, delay-loaded or not, is checked against a reviewed
# list (tests/release/check_imports.sh), so delay-loading never hides a function the oldest
# supported Windows lacks until the moment it is called.
if(NOT WIN32)
  return()
endif()

function(qv_delay_load target)
  # The stubs named below come from the reviewed list: a change to it must configure again.
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${CMAKE_SOURCE_DIR}/tests/release/windows7_imports.txt)
  set(dir ${CMAKE_BINARY_DIR}/delayload)
  file(MAKE_DIRECTORY ${dir})
  foreach(lib IN LISTS ARGN)
    set(original "")
    foreach(root IN LISTS CMAKE_FIND_ROOT_PATH)
      if(NOT original AND EXISTS ${root}/lib/lib${lib}.a)
        set(original ${root}/lib/lib${lib}.a)
      endif()
    endforeach()
    if(NOT original)
      message(FATAL_ERROR "qv_delay_load: no import library lib${lib}.a in ${CMAKE_FIND_ROOT_PATH}")
    endif()
    set(delaylib ${dir}/lib${lib}_delay.a)
    if(NOT EXISTS ${delaylib} OR ${original} IS_NEWER_THAN ${delaylib}
       OR ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/delaylib.sh IS_NEWER_THAN ${delaylib})
      execute_process(COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/delaylib.sh ${QV_TRIPLE} ${original}
                              ${lib}.dll ${delaylib} RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "qv_delay_load: cmake/delaylib.sh failed for ${lib}")
      endif()
    endif()
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      # The x86 linker drops an import library's call stub when nothing names the stub's own
      # symbol (_Name@N) before the member is read, as when every call goes through __imp_.
      # A delay import's stub is what loads the function, so without it the call jumps to 0:
      # each function the program imports (the reviewed list) is named up front.
      file(STRINGS ${dir}/lib${lib}_delay.def exports)
      file(STRINGS ${CMAKE_SOURCE_DIR}/tests/release/windows7_imports.txt used REGEX "^${lib}\\.dll!")
      foreach(entry IN LISTS used)
        string(REGEX REPLACE "^[^!]*!" "" name "${entry}")
        list(FILTER exports INCLUDE REGEX "^${name}(@[0-9]+)?$")
        foreach(export IN LISTS exports)
          target_link_options(${target} PRIVATE "LINKER:-u,_${export}")
        endforeach()
        file(STRINGS ${dir}/lib${lib}_delay.def exports)
      endforeach()
    endif()
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${delaylib})
    file(WRITE ${dir}/lib${lib}.a.tmp "INPUT(\"${delaylib}\" \"${original}\")\n")
    file(COPY_FILE ${dir}/lib${lib}.a.tmp ${dir}/lib${lib}.a ONLY_IF_DIFFERENT)
    file(REMOVE ${dir}/lib${lib}.a.tmp)
  endforeach()
  target_link_directories(${target} BEFORE PRIVATE ${dir})
endfunction()
