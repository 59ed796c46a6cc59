# Turns the network file into the source that defines `strong_net_weights`.
#
#   cmake -DNET=<file>.net -DOUT=<file>.cpp -P embed_net.cmake
#
# The file, all little-endian: the magic "VSKN", then seven uint32 (version 1,
# inputs, hidden, buckets, clip, output scale, centipawns per unit), or eight
# (version 2: the same and then the activation, 0 clipped, 1 squared clipped),
# then the int16 input weights [inputs][hidden], the int16 input biases
# [hidden], the int16 output weights [buckets][2 * hidden] and the int32 output
# biases [buckets]. A file whose name does not begin with the first 12 hex
# digits of its SHA-256, or whose length does not match its header, stops the
# build; the generated source stops the compile if the header's shape or scales
# differ from those in eval/strong_net.h, whose hidden width and activation the
# build takes from the same file (eval/net_shape.h, written by CMakeLists.txt).

get_filename_component(name "${NET}" NAME)
file(SHA256 "${NET}" hash)
string(SUBSTRING "${hash}" 0 12 prefix)
if(NOT name MATCHES "^${prefix}")
  message(FATAL_ERROR "${NET}: the name must begin with its content's hash, ${prefix}")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/net_header.cmake)
net_header("${NET}" net)
foreach(field inputs hidden buckets clip output_scale centipawns activation)
  set(${field} ${net_${field}})
endforeach()
file(READ "${NET}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR expected "2 * (${net_header_bytes} + 2 * (${inputs} * ${hidden} + ${hidden} + ${buckets} * 2 * ${hidden}) + 4 * ${buckets})")
if(NOT digits EQUAL expected)
  math(EXPR bytes "${digits} / 2")
  math(EXPR expected_bytes "${expected} / 2")
  message(FATAL_ERROR "${NET}: ${bytes} bytes, but its header's shape needs ${expected_bytes}")
endif()

# `count` little-endian int16 (or int32 with `width` 8 hex digits) from hex
# digit `at`, as a C++ initializer list in braces. Negative values are written
# as `0xffd9 - 0x10000`; without the spaces `e-` would read as an exponent.
function(numbers at count width var)
  math(EXPR length "${count} * ${width}")
  string(SUBSTRING "${hex}" ${at} ${length} le)
  if(width EQUAL 4)
    string(REGEX REPLACE "(..)(..)" "\\2\\1," be "${le}")
    string(REGEX REPLACE "([0-7][0-9a-f][0-9a-f][0-9a-f])," "0x\\1," be "${be}")
    string(REGEX REPLACE "([89a-f][0-9a-f][0-9a-f][0-9a-f])," "0x\\1 - 0x10000," be "${be}")
  else()
    string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1," be "${le}")
    string(REGEX REPLACE "([0-7][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]),"
                         "0x\\1," be "${be}")
    string(REGEX REPLACE "([89a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]),"
                         "0x\\1 - 0x100000000LL," be "${be}")
  endif()
  set(${var} "{${be}}" PARENT_SCOPE)
endfunction()

math(EXPR at "${net_header_bytes} * 2")
set(rows "")
foreach(row RANGE 1 ${inputs})
  numbers(${at} ${hidden} 4 list)
  string(APPEND rows "${list},\n")
  math(EXPR at "${at} + ${hidden} * 4")
endforeach()
numbers(${at} ${hidden} 4 input_bias)
math(EXPR at "${at} + ${hidden} * 4")
set(outputs "")
foreach(bucket RANGE 1 ${buckets})
  numbers(${at} "2 * ${hidden}" 4 list)
  string(APPEND outputs "${list},\n")
  math(EXPR at "${at} + ${hidden} * 8")
endforeach()
numbers(${at} ${buckets} 8 output_bias)

file(WRITE "${OUT}" "// Generated from ${name} by cmake/embed_net.cmake: do not edit.
// clang-format off
#include \"eval/strong_net.h\"

static_assert(NET_INPUTS == ${inputs} && NET_HIDDEN == ${hidden} && NET_BUCKETS == ${buckets} && NET_ACTIVATION == ${activation},
              \"${name} has ${inputs} inputs, ${hidden} hidden, ${buckets} buckets and activation ${activation}: not the shape in eval/strong_net.h\");
static_assert(NET_CLIP == ${clip} && NET_OUTPUT_SCALE == ${output_scale} && NET_CENTIPAWNS == ${centipawns},
              \"${name} was quantised with clip ${clip}, output scale ${output_scale} and ${centipawns} centipawns per unit: not the scales in eval/strong_net.h\");

const NetWeights strong_net_weights = {
{${rows}},
${input_bias},
{${outputs}},
${output_bias}};
")
