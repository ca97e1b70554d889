# The SDL renderer of the stage and overlays, its text measurer and the offscreen target.
list(APPEND PELMORA_CANVAS_SOURCES
  ${CMAKE_SOURCE_DIR}/src/platform/SdlCanvas.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/TtfMeasurer.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/SoftwareTarget.cpp)
