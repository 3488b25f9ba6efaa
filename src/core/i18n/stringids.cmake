# Writes the header of named string ids from the string table files:
#   cmake -DOUTPUT=<stringids.h> -DTABLES=<a.tsv;b.tsv;...> -P stringids.cmake
# Every row of a table is `id<TAB>Name<TAB>` and its ten texts; the header
# holds one constant per row, sorted by id. It runs on the build machine, so
# a cross build needs no program of its own for it.
cmake_minimum_required(VERSION 3.21)

if(NOT OUTPUT OR NOT TABLES)
  message(FATAL_ERROR "stringids.cmake needs OUTPUT and TABLES")
endif()

set(entries "")
foreach(table IN LISTS TABLES)
  file(READ "${table}" content)
  # Semicolons separate CMake list items; the texts only feed the comments.
  string(REPLACE ";" "," content "${content}")
  string(REPLACE "\r" "" content "${content}")
  string(REGEX MATCHALL "[^\n]+" lines "${content}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^#")
      continue()
    endif()
    if(NOT line MATCHES "^([0-9]+)\t([A-Za-z_][A-Za-z0-9_]*)\t[^\t]*\t([^\t]*)\t")
      message(FATAL_ERROR "${table}: a row without an id and a name: ${line}")
    endif()
    set(id "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    set(english "${CMAKE_MATCH_3}")
    if(DEFINED id_of_${name} AND NOT id_of_${name} EQUAL id)
      message(FATAL_ERROR "${table}: the name ${name} is given to ${id_of_${name}} and ${id}")
    endif()
    if(DEFINED name_of_${id} AND NOT name_of_${id} STREQUAL name)
      message(FATAL_ERROR "${table}: the id ${id} is named ${name_of_${id}} and ${name}")
    endif()
    if(NOT DEFINED name_of_${id})
      set(id_of_${name} "${id}")
      set(name_of_${id} "${name}")
      # The English text as the constant's comment, on one line.
      string(REPLACE "\\" "/" english "${english}")
      string(LENGTH "${english}" length)
      if(length GREATER 70)
        string(SUBSTRING "${english}" 0 67 english)
        string(APPEND english "...")
      endif()
      set(english_of_${id} "${english}")
      list(APPEND entries "${id}")
    endif()
  endforeach()
endforeach()
list(SORT entries COMPARE NATURAL)

set(constants "")
set(pairs "")
foreach(id IN LISTS entries)
  string(APPEND constants "    ${name_of_${id}} = ${id}, // ${english_of_${id}}\n")
  string(APPEND pairs "    {\"${name_of_${id}}\", StringId::${name_of_${id}}},\n")
endforeach()

file(CONFIGURE OUTPUT "${OUTPUT}.new" @ONLY CONTENT
"// The string table's ids by name, generated from the table files by
// src/core/i18n/stringids.cmake at build time; edit the tables instead.
#pragma once

namespace tablovane {

// Every text of the string table by name. None (0) is no text.
enum class StringId : int {
    None = 0,
@constants@};

// The ids as Msg::SaveTable.
namespace Msg {
using enum StringId;
} // namespace Msg

// The id's number in the string table (and as some messages show it).
constexpr int stringIdNumber(StringId id)
{
    return static_cast<int>(id);
}

// Every name with its id, for checking the header against the table.
struct NamedStringId
{
    const char *name;
    StringId id;
};
inline constexpr NamedStringId kNamedStringIds[] = {
@pairs@};

} // namespace tablovane
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
