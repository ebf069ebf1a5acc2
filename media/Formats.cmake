# The stored-data formats, read and written (pictures, waves, the settings text, media blocks).
# They need nothing but core, so the fuzz targets and the media generator link them alone;
# fuzz/ includes this file too when it is built on its own.
add_library(volantis_media_formats STATIC
  ${CMAKE_CURRENT_LIST_DIR}/BlockWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Dib.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Wave.cpp)
target_link_libraries(volantis_media_formats PUBLIC volantis_core volantis_warnings)
