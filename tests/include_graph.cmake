# The layout's two rules on includes, checked on the sources as they stand:
#
#   - a program folder (creator, printout, map, dump, load) includes common/
#     and the shared modules beside it (document/, report/), never another program's
#     folder;
#   - no two modules include each other (a module is a .cpp file with its
#     header: census.cpp and census.h).
#
# It prints which folder includes which, then every break of a rule, and
# fails when there is one.
#
#   cmake -DSOURCE_DIR=<the tree> -P include_graph.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "include_graph.cmake: give -DSOURCE_DIR=<the source tree>")
endif()

set(program_folders creator printout map dump load)
set(shared_folders common document report)
set(folders ${program_folders} ${shared_folders})

# Every header of the folders that take part, by its path below the tree.
set(headers)
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h)
  list(APPEND headers ${found})
endforeach()

# A quoted include is found beside the file first, then anywhere in the
# folders (the include paths a target gets from what it links); an angled
# one below common/ or as a folder's own header.
function(resolve including name result)
  get_filename_component(dir ${including} DIRECTORY)
  if(EXISTS ${SOURCE_DIR}/${dir}/${name})
    set(${result} ${dir}/${name} PARENT_SCOPE)
    return()
  endif()
  if(EXISTS ${SOURCE_DIR}/common/${name})
    set(${result} common/${name} PARENT_SCOPE)
    return()
  endif()
  foreach(header IN LISTS headers)
    get_filename_component(base ${header} NAME)
    if(base STREQUAL name)
      set(${result} ${header} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${result} "" PARENT_SCOPE)
endfunction()

set(sources)
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  list(APPEND sources ${found})
endforeach()

set(problems)
set(edges)
set(modules)
foreach(source IN LISTS sources)
  file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
  string(REGEX MATCH "^[^/]+" from_folder ${source})
  string(REGEX REPLACE "\\.[^./]+$" "" from_module ${source})
  list(APPEND modules ${from_module})
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" name "${line}")
    resolve(${source} ${name} target)
    if(target STREQUAL "")
      continue()  # the system's or a library's header
    endif()
    string(REGEX REPLACE "\\.[^./]+$" "" to_module ${target})
    if(NOT to_module STREQUAL from_module)
      list(APPEND uses_${from_module} ${to_module})
    endif()
    string(REGEX MATCH "^[^/]+" to_folder ${target})
    if(NOT to_folder STREQUAL from_folder)
      list(APPEND edges "${from_folder} -> ${to_folder}")
      list(FIND program_folders ${to_folder} to_program)
      if(to_program GREATER -1)
        list(APPEND problems "${source} includes ${target}: another program's folder")
      endif()
    endif()
  endforeach()
endforeach()

list(REMOVE_DUPLICATES modules)
foreach(module IN LISTS modules)
  foreach(used IN LISTS uses_${module})
    if(module STRLESS used AND DEFINED uses_${used})
      list(FIND uses_${used} ${module} back)
      if(back GREATER -1)
        list(APPEND problems "${module} and ${used} include each other")
      endif()
    endif()
  endforeach()
endforeach()

list(REMOVE_DUPLICATES edges)
list(SORT edges)
message(STATUS "Which folder includes which:")
foreach(edge IN LISTS edges)
  message(STATUS "  ${edge}")
endforeach()
if(problems)
  foreach(problem IN LISTS problems)
    message(STATUS "  ${problem}")
  endforeach()
  message(FATAL_ERROR "include_graph.cmake: the layout's rules on includes are broken (above)")
endif()
