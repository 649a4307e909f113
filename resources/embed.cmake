# Turns a resource file into a C++ source that holds its bytes, so that the
# Qt-free core carries its resources inside the program. Run as
#   cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DSYMBOL=<name> -P embed.cmake
# The generated source defines
#   extern const unsigned char SYMBOL[];          // the bytes, then one 0
#   extern const unsigned long SYMBOL_size;       // number of bytes, without the 0
file(READ "${INPUT}" _hex HEX)
string(LENGTH "${_hex}" _hexlen)
math(EXPR _size "${_hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
# Break the initialiser into lines of 32 bytes (160 characters).
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n  " _bytes "${_bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n"
  "extern const unsigned char ${SYMBOL}[];\n"
  "extern const unsigned long ${SYMBOL}_size;\n"
  "const unsigned char ${SYMBOL}[] = {\n  ${_bytes}0x00};\n"
  "const unsigned long ${SYMBOL}_size = ${_size}UL;\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
