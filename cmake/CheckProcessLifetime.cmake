# Checks that every object kept until the process ends is made through quillon::ProcessLifetime
# (cmake -DROOT=... -DFOLDERS="a;b" [-DEXCLUDE=folder] -P CheckProcessLifetime.cmake), in the
# headers and sources below ROOT's FOLDERS except those below EXCLUDE. A function's own
# `static T* p = new T` keeps its object as well, but says nowhere what may still reach it, and
# the objects it leans on (a lock beside it) may be destroyed at exit while it lives on. Fails
# with each such line.

cmake_minimum_required(VERSION 3.25)

set(found)
foreach(folder ${FOLDERS})
  file(GLOB_RECURSE files ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(file ${files})
    if(EXCLUDE AND file MATCHES "^${ROOT}/${EXCLUDE}/")
      continue()
    endif()
    file(READ ${file} text)
    # Up to the statement's end, which no match holds: a list splits at a semicolon.
    string(REGEX MATCHALL "static[^;=(\n]*=[ \t]*new[ \t(][^;\n]*" lines "${text}")
    foreach(line ${lines})
      file(RELATIVE_PATH name ${ROOT} ${file})
      list(APPEND found "${name}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "objects kept until the process ends without quillon::ProcessLifetime:\n  ${text}")
endif()
