# The local services' build settings (the mediation SDK key, the ad unit ids, the attribution
# developer key and app id) turned into constants; the sources come with the engine's own.
# TRINKIT_BUILD_SETTINGS names another file, such as a release's own kept outside the repository.
set(TRINKIT_BUILD_SETTINGS "${PROJECT_SOURCE_DIR}/settings/build.json" CACHE FILEPATH
    "The JSON file of the services' build settings")

target_include_directories(trinkit_engine PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/services)

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TRINKIT_BUILD_SETTINGS})
file(READ ${TRINKIT_BUILD_SETTINGS} build_settings_json)
foreach(name IN ITEMS mediationSdkKey interstitialAdUnitId rewardedAdUnitId bannerAdUnitId mrecAdUnitId
                      appOpenAdUnitId attributionDevKey attributionAppId)
  string(JSON value ERROR_VARIABLE problem GET "${build_settings_json}" ${name})
  if(problem)
    message(FATAL_ERROR "${TRINKIT_BUILD_SETTINGS}: ${name}: ${problem}")
  endif()
  # The forms are checked where the values are used; here only that each makes a C++ string.
  if(NOT value MATCHES "^[A-Za-z0-9._/:-]*$")
    message(FATAL_ERROR "${TRINKIT_BUILD_SETTINGS}: ${name}: has characters that no value of its kind has")
  endif()
  set(TRINKIT_${name} "${value}")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.inc.in ${CMAKE_CURRENT_BINARY_DIR}/services/build_settings.inc @ONLY)
