# Platform services: saves, settings, simulated ads, sound, device, share, browser, web view,
# clocks and logs.
set(PELMORA_SERVICE_SOURCES
  ${CMAKE_SOURCE_DIR}/src/platform/Clocks.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/ConfigDevice.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/Logs.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/RecordingSound.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/SaveRecord.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/SdlSound.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/Settings.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/ShareStandIn.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/SimulatedAds.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/SystemBrowser.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/WebViewStandIn.cpp
)
