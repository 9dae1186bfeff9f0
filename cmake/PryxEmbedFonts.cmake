# Writes a C++ source holding the built-in typeface's two font files as byte arrays.
# Run as a script: cmake -DREGULAR=... -DBOLD=... -DOUTPUT=... -P PryxEmbedFonts.cmake
function(_pryx_font_array name file out)
  file(READ "${file}" _hex HEX)
  string(LENGTH "${_hex}" _len)
  math(EXPR _bytes "${_len} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _hex "${_hex}")
  # Break the line every 32 bytes so compilers and diffs stay comfortable.
  string(REGEX REPLACE "((0x..,){32})" "\\1\n" _hex "${_hex}")
  set(${out} "const unsigned char ${name}[] = {\n${_hex}\n};\nconst std::size_t ${name}Size = ${_bytes};\n" PARENT_SCOPE)
endfunction()

_pryx_font_array(regular "${REGULAR}" _regular)
_pryx_font_array(bold "${BOLD}" _bold)
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${REGULAR} and ${BOLD}; do not edit.\n"
  "#include \"PryxShared/View/Presentation/EmbeddedFonts.h\"\n\n"
  "namespace pz::View::Presentation::EmbeddedFonts\n{\n"
  "${_regular}\n${_bold}"
  "} // namespace pz::View::Presentation::EmbeddedFonts\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
