# JUCE is compiled once, as one static library that every target links.
find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)

pkg_check_modules(PRYX_CODECS REQUIRED IMPORTED_TARGET flac ogg vorbis vorbisenc vorbisfile libpng libjpeg zlib)
pkg_check_modules(PRYX_GUI_DEPS REQUIRED IMPORTED_TARGET webkit2gtk-4.0 gtk+-3.0 libcurl alsa jack freetype2 fontconfig)

# VST2 hosting uses Debian's fst interface headers through our forwarding headers, which fix
# the speaker arrangement layout JUCE's host relies on.
option(PRYX_HOST_VST2 "Host VST2 plug-ins (needs fst-dev)" ON)
if(PRYX_HOST_VST2)
  set(PRYX_JUCE_PLUGINHOST_VST 1)
else()
  set(PRYX_JUCE_PLUGINHOST_VST 0)
endif()

set(PRYX_JUCE_MODULES
  juce_core juce_events juce_data_structures juce_cryptography
  juce_graphics juce_gui_basics juce_gui_extra
  juce_audio_basics juce_audio_devices juce_audio_formats
  juce_audio_processors juce_audio_utils juce_dsp)

set(PRYX_JUCE_DEFINITIONS
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_USE_CURL=1
  JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
  JUCE_WEB_BROWSER=1
  JUCE_PLUGINHOST_VST3=1
  JUCE_PLUGINHOST_VST=${PRYX_JUCE_PLUGINHOST_VST}
  JUCE_PLUGINHOST_LADSPA=0
  JUCE_PLUGINHOST_LV2=0
  JUCE_ALSA=1
  JUCE_JACK=1
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_USE_DARK_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  JUCE_USE_FLAC=1
  JUCE_USE_OGGVORBIS=1
  JUCE_INCLUDE_FLAC_CODE=0
  JUCE_INCLUDE_OGGVORBIS_CODE=0
  JUCE_INCLUDE_PNGLIB_CODE=0
  JUCE_INCLUDE_JPEGLIB_CODE=0
  JUCE_INCLUDE_ZLIB_CODE=0
  LINUX=1
  $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)
foreach(m IN LISTS PRYX_JUCE_MODULES)
  list(APPEND PRYX_JUCE_DEFINITIONS JUCE_MODULE_AVAILABLE_${m}=1)
endforeach()

add_library(pryx_juce STATIC)
foreach(m IN LISTS PRYX_JUCE_MODULES)
  target_link_libraries(pryx_juce PRIVATE juce::${m})
endforeach()
target_compile_definitions(pryx_juce PUBLIC ${PRYX_JUCE_DEFINITIONS})
target_include_directories(pryx_juce SYSTEM PUBLIC ${JUCE_MODULES_DIR})
if(PRYX_HOST_VST2)
  find_path(PRYX_FST_INCLUDE_DIR pluginterfaces/fst/fst.h)
  if(NOT PRYX_FST_INCLUDE_DIR)
    message(FATAL_ERROR "PRYX_HOST_VST2 needs the fst-dev package")
  endif()
  # Our forwarding headers come first; they include fst's own.
  target_include_directories(pryx_juce SYSTEM BEFORE PUBLIC
    ${CMAKE_SOURCE_DIR}/Lib/PryxShared/ThirdPartyShims/vst2)
  target_include_directories(pryx_juce SYSTEM PUBLIC ${PRYX_FST_INCLUDE_DIR})
endif()
target_link_libraries(pryx_juce PUBLIC PkgConfig::PRYX_CODECS PkgConfig::PRYX_GUI_DEPS dl pthread rt)
# JUCE's own sources are not ours: no warnings from them.
target_compile_options(pryx_juce PRIVATE -w)
set_target_properties(pryx_juce PROPERTIES UNITY_BUILD OFF)
