# cmake -DINPUT=<file> -DOUTPUT=<cpp> -DHEADER=<declaring header> -DFUNCTION=<qualified name>
#       -P embed_document.cmake
# Writes a source file whose function returns the input file's bytes, unchanged.
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REGEX REPLACE "(([^,]*,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.new"
  "// Generated from ${INPUT}; do not edit.\n"
  "#include \"${HEADER}\"\n\n"
  "namespace {\nconstexpr char kBytes[] = {\n    ${bytes}\n};\n}  // namespace\n\n"
  "std::string_view ${FUNCTION}() { return {kBytes, sizeof kBytes}; }\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
