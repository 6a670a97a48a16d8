# Makes the page's template for krvmap from the files beside this one:
#
#   cmake -DPAGE_DIR=<this folder> -DOUTPUT=<page_template.cpp> -P embed_page.cmake
#
# page.html is the frame.  Its marks are replaced: @PAGE_STYLE@ by page.css
# and @PAGE_SCRIPT@ by page.js, byte for byte, and @STYLE_HASH@ and
# @SCRIPT_HASH@ by their sha256 in base64, as the Content-Security-Policy
# names an inline style or script it lets run ("sha256-...").  The frame is
# cut at @PAGE_DATA@, where krvmap writes the data, into the bytes before it
# and the bytes after it, written as two arrays of a C++ source.
if(NOT PAGE_DIR OR NOT OUTPUT)
  message(FATAL_ERROR "embed_page.cmake: give -DPAGE_DIR=<map/page> and -DOUTPUT=<page_template.cpp>")
endif()

# The 64 hex digits of a sha256 as base64 (44 characters, one "=" at the end).
function(hex_to_base64 hex result)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" length)
  set(text "")
  set(at 0)
  while(at LESS length)
    math(EXPR left "${length} - ${at}")
    if(left GREATER_EQUAL 6)
      set(take 6)
    else()
      set(take ${left})
    endif()
    string(SUBSTRING "${hex}" ${at} ${take} group)
    # A short last group is filled with zero bits to three bytes.
    if(take EQUAL 4)
      set(group "${group}00")
    elseif(take EQUAL 2)
      set(group "${group}0000")
    endif()
    math(EXPR value "0x${group}")
    math(EXPR characters "${take} / 2 + 1")
    foreach(shift 18 12 6 0)
      if(characters GREATER 0)
        math(EXPR index "(${value} >> ${shift}) & 63")
        string(SUBSTRING "${alphabet}" ${index} 1 character)
        string(APPEND text "${character}")
        math(EXPR characters "${characters} - 1")
      else()
        string(APPEND text "=")
      endif()
    endforeach()
    math(EXPR at "${at} + ${take}")
  endwhile()
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

file(READ "${PAGE_DIR}/page.html" frame)
file(READ "${PAGE_DIR}/page.css" style_hex HEX)
file(READ "${PAGE_DIR}/page.js" script_hex HEX)
file(SHA256 "${PAGE_DIR}/page.css" style_sha)
file(SHA256 "${PAGE_DIR}/page.js" script_sha)
hex_to_base64(${style_sha} style_hash)
hex_to_base64(${script_sha} script_hash)

foreach(mark @PAGE_STYLE@ @PAGE_DATA@ @PAGE_SCRIPT@ @STYLE_HASH@ @SCRIPT_HASH@)
  string(FIND "${frame}" "${mark}" first)
  string(FIND "${frame}" "${mark}" last REVERSE)
  if(first EQUAL -1 OR NOT first EQUAL last)
    message(FATAL_ERROR "embed_page.cmake: page.html must hold ${mark} once")
  endif()
endforeach()
string(REPLACE "@STYLE_HASH@" "sha256-${style_hash}" frame "${frame}")
string(REPLACE "@SCRIPT_HASH@" "sha256-${script_hash}" frame "${frame}")

# The frame in its four pieces around the style, the data and the script,
# in that order.
string(FIND "${frame}" "@PAGE_STYLE@" style_at)
string(FIND "${frame}" "@PAGE_DATA@" data_at)
string(FIND "${frame}" "@PAGE_SCRIPT@" script_at)
if(NOT (style_at LESS data_at AND data_at LESS script_at))
  message(FATAL_ERROR "embed_page.cmake: page.html must hold the style, the data and the script in that order")
endif()
string(LENGTH "@PAGE_STYLE@" style_mark)
string(LENGTH "@PAGE_DATA@" data_mark)
string(LENGTH "@PAGE_SCRIPT@" script_mark)
math(EXPR after_style "${style_at} + ${style_mark}")
math(EXPR after_data "${data_at} + ${data_mark}")
math(EXPR after_script "${script_at} + ${script_mark}")
math(EXPR between_1 "${data_at} - ${after_style}")
math(EXPR between_2 "${script_at} - ${after_data}")
string(SUBSTRING "${frame}" 0 ${style_at} piece_1)
string(SUBSTRING "${frame}" ${after_style} ${between_1} piece_2)
string(SUBSTRING "${frame}" ${after_data} ${between_2} piece_3)
string(SUBSTRING "${frame}" ${after_script} -1 piece_4)
foreach(piece piece_1 piece_2 piece_3 piece_4)
  string(HEX "${${piece}}" ${piece}_hex)
endforeach()

function(byte_array name hex result)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  # Sixteen bytes a line.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
  set(${result} "extern const unsigned char ${name}[] = {\n    ${bytes}\n};\nextern const std::size_t ${name}_size = ${size};\n" PARENT_SCOPE)
endfunction()

byte_array(page_before_data "${piece_1_hex}${style_hex}${piece_2_hex}" before)
byte_array(page_after_data "${piece_3_hex}${script_hex}${piece_4_hex}" after)
set(source "// Made by map/page/embed_page.cmake from map/page/: change those files, not this one.\n")
string(APPEND source "#include \"page_template.h\"\n\n${before}\n${after}")
# Written only when it changes, so that a build without changes to the page compiles nothing.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
  if(previous STREQUAL source)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${source}")
