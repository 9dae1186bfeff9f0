# VST3 plug-ins built in the tree for the hosting tests, with JUCE's own plug-in tooling
# (Debian's juce-modules-source ships JUCEUtils.cmake and juceaide). Only the plug-in client and
# our processor are compiled per plug-in; the JUCE modules come from pryx_juce, the program's own
# build of them, linked with its symbols kept inside each bundle.
# Bundles land in ${PRYX_OUTPUT_DIR}/TestPlugins/<Name>.vst3/Contents/<arch>-linux/<Name>.so.
set(PRYX_TEST_PLUGIN_DIR ${PRYX_OUTPUT_DIR}/TestPlugins)

function(pryx_add_test_vst3 target)
  cmake_parse_arguments(ARG "IS_SYNTH" "PRODUCT_NAME;PLUGIN_CODE" "SOURCES" ${ARGN})
  set(_synth FALSE)
  set(_category Fx)
  if(ARG_IS_SYNTH)
    set(_synth TRUE)
    set(_category Instrument)
  endif()
  juce_add_plugin(${target}
    PRODUCT_NAME ${ARG_PRODUCT_NAME}
    COMPANY_NAME "Pryx Tests"
    PLUGIN_MANUFACTURER_CODE Prxt
    PLUGIN_CODE ${ARG_PLUGIN_CODE}
    FORMATS VST3
    IS_SYNTH ${_synth}
    NEEDS_MIDI_INPUT ${_synth}
    NEEDS_MIDI_OUTPUT FALSE
    VST3_CATEGORIES ${_category}
    COPY_PLUGIN_AFTER_BUILD FALSE)
  target_sources(${target} PRIVATE ${ARG_SOURCES})
  pryx_warnings(${target})
  target_compile_definitions(${target} PUBLIC JUCE_VST3_CAN_REPLACE_VST2=0)
  # The plug-in client needs the VST3 SDK headers that JUCE keeps with its hosting code.
  target_link_libraries(${target} PRIVATE pryx_juce juce_vst3_headers)
  # Two bundles loaded into one host must not see each other's JUCE, nor the host's.
  # Only the libraries the bundle uses become its dependencies (Debian's GCC does so by default,
  # clang does not): otherwise loading it drags in and unloading it drops the whole GTK/WebKit stack,
  # whose load-time allocations then show as leaks in the sanitizer hosting tests.
  target_link_options(${target}_VST3 PRIVATE -Wl,--exclude-libs,ALL -Wl,--as-needed)
  set_target_properties(${target}_VST3 PROPERTIES LIBRARY_OUTPUT_DIRECTORY
    ${PRYX_TEST_PLUGIN_DIR}/${ARG_PRODUCT_NAME}.vst3/Contents/${JUCE_TARGET_ARCHITECTURE}-linux)
endfunction()

set(_plugins_src ${CMAKE_SOURCE_DIR}/Tests/Plugins/TestPlugins)
pryx_add_test_vst3(pryx_test_gain PRODUCT_NAME PryxTestGain PLUGIN_CODE Pgn1
  SOURCES ${_plugins_src}/Gain/TestGainProcessor.cpp)
pryx_add_test_vst3(pryx_test_sine IS_SYNTH PRODUCT_NAME PryxTestSine PLUGIN_CODE Psn1
  SOURCES ${_plugins_src}/Sine/TestSineProcessor.cpp)
# Plug-ins a scan must survive: a crash and a hang while being made, as VST3 bundles and as VST2
# libraries (on fst-dev's headers, with nothing but a faulty entry point).
pryx_add_test_vst3(pryx_test_crash PRODUCT_NAME PryxTestCrash PLUGIN_CODE Pcr1
  SOURCES ${_plugins_src}/Faulty/TestFaultyProcessor.cpp)
target_compile_definitions(pryx_test_crash PRIVATE PRYX_FAULTY_CRASH=1)
pryx_add_test_vst3(pryx_test_hang PRODUCT_NAME PryxTestHang PLUGIN_CODE Phg1
  SOURCES ${_plugins_src}/Faulty/TestFaultyProcessor.cpp)
target_compile_definitions(pryx_test_hang PRIVATE PRYX_FAULTY_CRASH=0)
set(_faulty_vst2)
find_path(PRYX_FST_INCLUDE_DIR pluginterfaces/fst/fst.h)
if(PRYX_FST_INCLUDE_DIR)
  foreach(_kind Crash Hang)
    set(_target pryx_test_${_kind}_vst2)
    string(TOLOWER ${_target} _target)
    add_library(${_target} MODULE ${_plugins_src}/Faulty/TestFaultyVst2.cpp)
    target_include_directories(${_target} SYSTEM PRIVATE ${PRYX_FST_INCLUDE_DIR})
    # fst.h carries #warning notes to its own authors.
    target_compile_options(${_target} PRIVATE $<IF:$<CXX_COMPILER_ID:Clang>,-Wno-\#warnings,-Wno-cpp>)
    if(_kind STREQUAL Crash)
      target_compile_definitions(${_target} PRIVATE PRYX_FAULTY_CRASH=1)
    else()
      target_compile_definitions(${_target} PRIVATE PRYX_FAULTY_CRASH=0)
    endif()
    set_target_properties(${_target} PROPERTIES PREFIX "" OUTPUT_NAME PryxTest${_kind}Vst
      LIBRARY_OUTPUT_DIRECTORY ${PRYX_TEST_PLUGIN_DIR})
    list(APPEND _faulty_vst2 ${_target})
  endforeach()
endif()
add_custom_target(pryx_test_plugins DEPENDS pryx_test_gain_VST3 pryx_test_sine_VST3
  pryx_test_crash_VST3 pryx_test_hang_VST3 ${_faulty_vst2})

# The hosting tests again, under AddressSanitizer, with VST2 hosting on. JUCE's modules are
# compiled into this one program with the sanitizer (pryx_juce is not instrumented), so it
# costs a JUCE build of its own and is off unless asked for.
option(PRYX_ASAN_PLUGIN_TESTS "Build the plug-in hosting tests under AddressSanitizer" ON)

function(pryx_add_asan_plugin_tests name folder)
  if(NOT PRYX_ASAN_PLUGIN_TESTS)
    return()
  endif()
  find_path(PRYX_FST_INCLUDE_DIR pluginterfaces/fst/fst.h)
  if(NOT PRYX_FST_INCLUDE_DIR)
    message(FATAL_ERROR "PRYX_ASAN_PLUGIN_TESTS needs the fst-dev package")
  endif()
  pryx_glob_sources(_main ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  pryx_glob_sources(_tests ${CMAKE_CURRENT_SOURCE_DIR}/Plugins/Hosting/*.cpp)
  add_executable(${name} ${_main} ${_tests})
  set_source_files_properties(${_main} ${_tests} TARGET_DIRECTORY ${name} PROPERTIES COMPILE_OPTIONS
    "-Wall;-Wextra;-Werror;-Wno-unused-parameter;-Wno-missing-field-initializers")
  target_link_libraries(${name} PRIVATE juce::juce_audio_processors GTest::gtest PkgConfig::PRYX_CODECS)
  target_compile_definitions(${name} PRIVATE
    PRYX_TEST_PLUGIN_DIR="${PRYX_TEST_PLUGIN_DIR}"
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_PLUGINHOST_VST=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=1)
  target_include_directories(${name} SYSTEM BEFORE PRIVATE
    ${CMAKE_SOURCE_DIR}/Lib/PryxShared/ThirdPartyShims/vst2)
  target_include_directories(${name} SYSTEM PRIVATE ${PRYX_FST_INCLUDE_DIR})
  # JUCE's own sources are compiled here too; their deprecation notices about fst are not ours.
  target_compile_options(${name} PRIVATE -fsanitize=address -fno-omit-frame-pointer -Wno-deprecated-declarations)
  # fst.h carries #warning notes to its own authors, shown even though it is a system header.
  target_compile_options(${name} PRIVATE $<IF:$<CXX_COMPILER_ID:Clang>,-Wno-\#warnings,-Wno-cpp>)
  pryx_test_code_flags(${name})
  target_link_options(${name} PRIVATE -fsanitize=address)
  add_dependencies(${name} pryx_test_plugins)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()
