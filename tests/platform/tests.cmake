# Tests of the platform services.
set(PELMORA_SERVICE_TESTS
  ${CMAKE_SOURCE_DIR}/tests/platform/ads_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/browser_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/save_record_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/services_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/settings_test.cpp
)
