cmake_minimum_required(VERSION 3.25)
# Fails when a file of the model core includes Qt, directly or through a window header (a `ui/`
# folder, widgets, platform, app). The core is every file of the model folders outside their
# `ui/` folders. Run with -DSOURCE_DIR=<src> -DMODEL_FOLDERS=<folder;...> (the list
# the top CMakeLists uses).
set(offenders)
foreach(folder ${MODEL_FOLDERS})
  file(GLOB_RECURSE files ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  list(FILTER files EXCLUDE REGEX "/ui/")
  foreach(file ${files})
    file(STRINGS ${file} includes
         REGEX "^[ \t]*#[ \t]*include[ \t]*([<\"]Q|\"(widgets|platform|app)/|\"[a-z]+/ui/)")
    if(includes)
      list(APPEND offenders "${file}: ${includes}")
    endif()
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n" text)
  message(FATAL_ERROR "Core files that include Qt:\n${text}")
endif()
message(STATUS "The core includes no Qt")
