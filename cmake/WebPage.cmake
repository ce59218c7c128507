# Puts the page's own files beside race.js, race.wasm and race.data in OUT, and names the service
# worker's cache after the build's bytes, so that a new build replaces the cached one.
file(GLOB page_files ${PAGE}/*)
list(FILTER page_files EXCLUDE REGEX "/(page\\.js|library-functions\\.json)$")  # built into race.js
file(COPY ${page_files} DESTINATION ${OUT})
set(digest "")
foreach(f race.js race.wasm race.data index.html manifest.webmanifest icon-192.png icon-512.png)
  if(EXISTS ${OUT}/${f})
    file(SHA1 ${OUT}/${f} h)
    string(APPEND digest ${h})
  endif()
endforeach()
string(SHA1 version "${digest}")
string(SUBSTRING ${version} 0 12 version)
file(READ ${PAGE}/sw.js sw)
string(REPLACE "@BUILD@" "${version}" sw "${sw}")
file(WRITE ${OUT}/sw.js "${sw}")
