# Fails when code outside the engine layer includes a device or network
# library's headers (SDL, Box2D, OpenAL, libcurl, OpenSSL): game code,
# tools and benchmarks reach them only through src/engine/.
#
#   cmake -DROOT=<tree> -P CheckEngineIncludes.cmake
#
# Scanned: src/, tests/, bench/, tools/ under ROOT. Allowed: src/engine/ and
# tests/engine/ (the engine's own tests feed its backends raw device
# events), and bench/startup/ (a bare SDL program, the yardstick the game's
# start is timed against). server/ is a program of its own with its own
# libraries.
if(NOT ROOT)
  message(FATAL_ERROR "CheckEngineIncludes: set -DROOT=<source tree>")
endif()
set(pattern "^[ \t]*#[ \t]*include[ \t]*[<\"](SDL[^>\"]*|box2d/[^>\"]*|AL/[^>\"]*|curl/[^>\"]*|openssl/[^>\"]*)[>\"]")
set(found "")
foreach(dir src tests bench tools)
  file(GLOB_RECURSE files "${ROOT}/${dir}/*.h" "${ROOT}/${dir}/*.hpp" "${ROOT}/${dir}/*.c" "${ROOT}/${dir}/*.cc" "${ROOT}/${dir}/*.cpp")
  foreach(file IN LISTS files)
    file(RELATIVE_PATH rel "${ROOT}" "${file}")
    if(rel MATCHES "^(src|tests)/engine/" OR rel MATCHES "^bench/startup/")
      continue()
    endif()
    file(STRINGS "${file}" includes REGEX "${pattern}")
    foreach(line IN LISTS includes)
      string(STRIP "${line}" line)
      list(APPEND found "${rel}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " report)
  message(FATAL_ERROR "Only src/engine/ may include these headers:\n  ${report}")
endif()
