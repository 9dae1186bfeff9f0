# Our own code builds with warnings as errors; JUCE's headers are SYSTEM and its sources are never ours.
function(pryx_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Werror
    -Wno-unused-parameter
    -Wno-missing-field-initializers)
endfunction()

# Collects the sources of one area; new files join the build without editing the list.
function(pryx_glob_sources out)
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS ${ARGN})
  set(${out} ${_files} PARENT_SCOPE)
endfunction()
