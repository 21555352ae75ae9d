# The game's facts as the tests expect them (tests/facts/game_facts.txt), made into a C++
# table for the test suites and benchmarks: the target quillmoor_game_facts gives them
# tests/facts/game_facts.h. Made when CMake configures, and again whenever the file changes.
# Included from whichever of tests/ and bench/ comes first.
include_guard(GLOBAL)

set(QUILLMOOR_FACTS_FILE ${PROJECT_SOURCE_DIR}/tests/facts/game_facts.txt)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${QUILLMOOR_FACTS_FILE})

# facts_error LINE_NUMBER WHAT: stops the configure, naming the line of the file.
function(facts_error line_number what)
  message(FATAL_ERROR "${QUILLMOOR_FACTS_FILE}:${line_number}: ${what}")
endfunction()

# facts_integers LINE_NUMBER COUNT VALUES: checks that VALUES holds COUNT integers (any count
# for 0).
function(facts_integers line_number count values)
  list(LENGTH values length)
  if(count GREATER 0 AND NOT length EQUAL count)
    facts_error(${line_number} "expected ${count} numbers, got \"${values}\"")
  endif()
  foreach(value IN LISTS values)
    if(NOT value MATCHES "^-?[0-9]+$")
      facts_error(${line_number} "\"${value}\" is not a whole number")
    endif()
  endforeach()
endfunction()

file(STRINGS ${QUILLMOOR_FACTS_FILE} facts_lines)
set(line_number 0)
set(facts_map "")
foreach(line IN LISTS facts_lines)
  math(EXPR line_number "${line_number} + 1")
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" line)
  if(line STREQUAL "")
    continue()
  endif()
  string(REGEX REPLACE "[ \t]+" ";" words "${line}")
  list(POP_FRONT words name)
  if(name STREQUAL "screen")
    facts_integers(${line_number} 2 "${words}")
    set(facts_screen "${words}")
  elseif(name STREQUAL "tile" OR name STREQUAL "grid-left")
    facts_integers(${line_number} 1 "${words}")
    set(facts_${name} "${words}")
  elseif(name STREQUAL "start")
    facts_integers(${line_number} 2 "${words}")
    set(facts_start "${words}")
    set(facts_start_line ${line_number})
  elseif(name STREQUAL "glide")
    facts_integers(${line_number} 0 "${words}")
    set(facts_glide "${words}")
  elseif(name STREQUAL "map")
    if(NOT words MATCHES "^[01]+$")
      facts_error(${line_number} "a map row is one 0 or 1 per cell, got \"${words}\"")
    endif()
    if(DEFINED facts_first_row_pattern AND NOT words MATCHES "^${facts_first_row_pattern}$")
      facts_error(${line_number} "every map row has as many cells as the first")
    endif()
    string(REGEX REPLACE "." "." facts_first_row_pattern "${words}")
    list(APPEND facts_map "${words}")
  elseif(name STREQUAL "screens")
    set(facts_screens "${words}")
  else()
    facts_error(${line_number} "no such fact: ${name}")
  endif()
endforeach()

foreach(fact screen tile grid-left map start glide screens)
  if(NOT DEFINED facts_${fact} OR "${facts_${fact}}" STREQUAL "")
    message(FATAL_ERROR "${QUILLMOOR_FACTS_FILE}: no \"${fact}\" line")
  endif()
endforeach()
list(LENGTH facts_map facts_rows)
list(GET facts_map 0 facts_first_row)
string(LENGTH "${facts_first_row}" facts_columns)
list(GET facts_start 0 facts_start_row)
list(GET facts_start 1 facts_start_column)
if(facts_start_row LESS 0 OR NOT facts_start_row LESS facts_rows OR facts_start_column LESS 0
   OR NOT facts_start_column LESS facts_columns)
  facts_error(${facts_start_line} "the start cell lies outside the ${facts_rows} x "
    "${facts_columns} map")
endif()

list(GET facts_screen 0 facts_screen_width)
list(GET facts_screen 1 facts_screen_height)
list(LENGTH facts_glide facts_glide_frames)
string(REPLACE ";" ", " facts_glide_list "${facts_glide}")
list(LENGTH facts_screens facts_screen_count)
list(TRANSFORM facts_screens PREPEND "\"")
list(TRANSFORM facts_screens APPEND "\"")
string(REPLACE ";" ", " facts_screens_list "${facts_screens}")
list(TRANSFORM facts_map PREPEND "    \"")
list(TRANSFORM facts_map APPEND "\",")
string(REPLACE ";" "\n" facts_map_list "${facts_map}")

set(facts_header_directory ${CMAKE_BINARY_DIR}/game_facts)
set(facts_header "\
// Made by cmake/GameFacts.cmake from tests/facts/game_facts.txt: edit that file instead.
#pragma once

#include <array>

namespace facts::table {

inline constexpr int kScreenWidth = ${facts_screen_width};
inline constexpr int kScreenHeight = ${facts_screen_height};
inline constexpr int kTile = ${facts_tile};
inline constexpr int kGridLeft = ${facts_grid-left};
inline constexpr std::array<const char*, ${facts_rows}> kMap = {
${facts_map_list}
};
inline constexpr int kStartRow = ${facts_start_row};
inline constexpr int kStartColumn = ${facts_start_column};
inline constexpr std::array<int, ${facts_glide_frames}> kGlideSteps = {${facts_glide_list}};
inline constexpr std::array<const char*, ${facts_screen_count}> kScreenOrder = {${facts_screens_list}};

}  // namespace facts::table
")
# Written only when it changed, so that an unchanged table rebuilds nothing.
file(WRITE ${facts_header_directory}/game_facts_table.h.new "${facts_header}")
configure_file(${facts_header_directory}/game_facts_table.h.new
  ${facts_header_directory}/game_facts_table.h COPYONLY)

add_library(quillmoor_game_facts INTERFACE)
target_include_directories(quillmoor_game_facts INTERFACE
  ${PROJECT_SOURCE_DIR}/tests/facts ${facts_header_directory})
