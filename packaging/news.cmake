# Writes NEWS, the changelog as a reader of news wants it: each version with its date as a
# heading, then its entries, without the packaging's own lines.
#   cmake -DCHANGELOG=... -DNEWS=... -P news.cmake
file(STRINGS "${CHANGELOG}" lines)
set(news "")
set(entries "")
foreach(line IN LISTS lines)
  if(line MATCHES "^sndconv \\(([^)]+)\\)")
    set(version "${CMAKE_MATCH_1}")
    set(entries "")
  elseif(line MATCHES "^ -- .*>  [A-Za-z]+, ([0-9]+ [A-Za-z]+ [0-9]+)")
    string(STRIP "${entries}" entries)
    string(APPEND news "sndconv ${version}, ${CMAKE_MATCH_1}\n\n  ${entries}\n\n")
  else()
    string(APPEND entries "${line}\n")
  endif()
endforeach()
string(STRIP "${news}" news)
file(WRITE "${NEWS}" "${news}\n")
