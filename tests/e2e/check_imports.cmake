cmake_policy(SET CMP0057 NEW)
# Fails when the DLL imports anything but DLLs that every Windows has, or
# lacks one of the EXPORTS names.
set(system_dlls
  kernel32.dll user32.dll gdi32.dll gdiplus.dll comdlg32.dll shell32.dll ole32.dll
  oleaut32.dll advapi32.dll msvcrt.dll comctl32.dll shlwapi.dll)

execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${DLL}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
if(NOT imports)
  message(FATAL_ERROR "No import table found in ${DLL}")
endif()
foreach(line IN LISTS imports)
  string(REGEX REPLACE "DLL Name: *" "" name "${line}")
  string(STRIP "${name}" name)
  string(TOLOWER "${name}" lower)
  if(NOT lower IN_LIST system_dlls)
    message(FATAL_ERROR "${DLL} imports the non-system DLL ${name}")
  endif()
  message(STATUS "imports ${name}")
endforeach()

foreach(required IN LISTS EXPORTS)
  string(FIND "${dump}" "] ${required}\n" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${DLL} does not export ${required}")
  endif()
endforeach()
