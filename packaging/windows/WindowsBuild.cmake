# What the Windows build (scripts/build-windows.sh) adds around the rooms: the game's face beside
# the programs, since Windows has no fontconfig to find it (platform/fonts), and the exe's
# resources: the aircraft icon, the version and a manifest that makes it DPI-aware.
set(VOLANTIS_WINDOWS_FONT /usr/share/wine/fonts/ms_sans_serif.ttf)
if(NOT EXISTS ${VOLANTIS_WINDOWS_FONT})
  message(FATAL_ERROR "${VOLANTIS_WINDOWS_FONT} is missing: apt-get install fonts-wine")
endif()
# The programs at the top of the build directory and the tests in tests/ find it beside them.
file(COPY ${VOLANTIS_WINDOWS_FONT} DESTINATION ${CMAKE_BINARY_DIR})
file(COPY ${VOLANTIS_WINDOWS_FONT} DESTINATION ${CMAKE_BINARY_DIR}/tests)

# The DLLs the programs need in the build directory, for the tests under Wine: the libraries'
# and the compiler's own (packaging/windows/pack.sh copies them beside the packed exe).
set(VOLANTIS_WINDOWS_DLL_PATH "${VOLANTIS_WINDOWS_PREFIX}/bin")
foreach(dll libstdc++-6.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(found ${found} DIRECTORY)
  string(APPEND VOLANTIS_WINDOWS_DLL_PATH ":${found}")
endforeach()

set(VOLANTIS_WINDOWS_ICONS "" CACHE PATH "The package's icons (packaging/icons of a native build)")
set(VOLANTIS_WINDOWS_ICON_SIZES 16 32 48 64 128)
set(VOLANTIS_WINDOWS_RESOURCES)
if(VOLANTIS_WINDOWS_ICONS)
  set(ico ${CMAKE_BINARY_DIR}/packaging/windows/volantis.ico)
  set(pngs)
  foreach(size IN LISTS VOLANTIS_WINDOWS_ICON_SIZES)
    list(APPEND pngs ${VOLANTIS_WINDOWS_ICONS}/${size}x${size}/volantis.png)
  endforeach()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_custom_command(OUTPUT ${ico}
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/make_ico.py ${ico} ${pngs}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make_ico.py ${pngs}
    COMMENT "Packing the Windows icon")
  # The resource is compiled in app/: a target of its own makes the icon before it.
  add_custom_target(volantis-windows-icon DEPENDS ${ico})
  string(REPLACE "." "," VOLANTIS_WINDOWS_VERSION_COMMAS "${PROJECT_VERSION}.0.0")
  set(VOLANTIS_WINDOWS_ICO ${ico})
  set(VOLANTIS_WINDOWS_MANIFEST ${CMAKE_CURRENT_LIST_DIR}/volantis.manifest)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/volantis.rc.in ${CMAKE_BINARY_DIR}/packaging/windows/volantis.rc @ONLY)
  set_source_files_properties(${CMAKE_BINARY_DIR}/packaging/windows/volantis.rc PROPERTIES
    OBJECT_DEPENDS "${ico};${VOLANTIS_WINDOWS_MANIFEST}")
  set(VOLANTIS_WINDOWS_RESOURCES ${CMAKE_BINARY_DIR}/packaging/windows/volantis.rc)
endif()
