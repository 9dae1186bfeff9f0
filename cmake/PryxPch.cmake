# Precompiled headers: JUCE's module headers and GoogleTest dominate every translation unit that
# includes them, so they are parsed once per set of flags. ccache needs the sloppiness set in
# tools/build.sh. Targets with the same flags reuse one header; the definitions they add (paths,
# version) are never read by the precompiled headers.
set(PRYX_STD_PCH <algorithm> <atomic> <cstdint> <functional> <map> <memory> <mutex> <optional>
  <string> <string_view> <unordered_map> <vector>)
set(PRYX_JUCE_PCH
  <juce_core/juce_core.h> <juce_events/juce_events.h> <juce_data_structures/juce_data_structures.h>
  <juce_graphics/juce_graphics.h> <juce_gui_basics/juce_gui_basics.h>
  <juce_audio_basics/juce_audio_basics.h> <juce_audio_formats/juce_audio_formats.h>
  <juce_audio_processors/juce_audio_processors.h>)
set(PRYX_TEST_PCH <gtest/gtest.h> <gmock/gmock.h>)

# A library or program of ours that uses JUCE; the first one made owns the header.
function(pryx_juce_pch target)
  get_property(_owner GLOBAL PROPERTY PRYX_JUCE_PCH_OWNER)
  if(_owner)
    target_precompile_headers(${target} REUSE_FROM ${_owner})
  else()
    target_precompile_headers(${target} PRIVATE ${PRYX_STD_PCH} ${PRYX_JUCE_PCH})
    set_property(GLOBAL PROPERTY PRYX_JUCE_PCH_OWNER ${target})
  endif()
endfunction()

# Test code itself needs neither full optimisation nor full debug information: line tables keep
# backtraces readable, and it compiles in about half the time. The code under test keeps its flags.
function(pryx_test_code_flags target)
  target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-O1;-g1>")
endfunction()

# A test program, with JUCE when it links it. Call after pryx_warnings: the options below must
# come after -Wall.
function(pryx_test_pch target)
  cmake_parse_arguments(ARG "WITH_JUCE" "" "" ${ARGN})
  # GCC 12 warns about std::string code it inlined from a precompiled header as if it were ours
  # (false positives of -Warray-bounds and friends in basic_string's operator+). Clang knows
  # neither these warnings nor their options.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE
      -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread -Wno-restrict
      # Batched test sources see each other's fixtures in unnamed namespaces as if from a header.
      -Wno-subobject-linkage)
  endif()
  pryx_test_code_flags(${target})
  if(NOT ARG_WITH_JUCE)
    target_precompile_headers(${target} PRIVATE ${PRYX_STD_PCH} ${PRYX_TEST_PCH})
    return()
  endif()
  get_property(_owner GLOBAL PROPERTY PRYX_JUCE_TEST_PCH_OWNER)
  if(_owner)
    target_precompile_headers(${target} REUSE_FROM ${_owner})
  else()
    target_precompile_headers(${target} PRIVATE ${PRYX_STD_PCH} ${PRYX_JUCE_PCH} ${PRYX_TEST_PCH})
    set_property(GLOBAL PROPERTY PRYX_JUCE_TEST_PCH_OWNER ${target})
  endif()
endfunction()
