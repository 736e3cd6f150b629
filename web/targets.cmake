# The browser build's libraries under the names the desktop build uses. web/deps.sh builds them from
# Debian's source packages into build/web-deps/prefix; the header-only ones are Debian's own headers.
set(RUMBLE_WEB_PREFIX ${CMAKE_SOURCE_DIR}/build/web-deps/prefix CACHE PATH "WebAssembly libraries")
set(p ${RUMBLE_WEB_PREFIX})
foreach(lib libSDL2.a libBulletDynamics.a libsqlite3.a libDetour.a)
  if(NOT EXISTS ${p}/lib/${lib})
    message(FATAL_ERROR "${p}/lib/${lib} is missing: build the libraries with ./rumble web build")
  endif()
endforeach()

function(rumble_web_library target)
  cmake_parse_arguments(A "" "" "LIBS;INCLUDES" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  list(TRANSFORM A_LIBS PREPEND ${p}/lib/)
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${A_LIBS}"
    INTERFACE_INCLUDE_DIRECTORIES "${A_INCLUDES}" INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${A_INCLUDES}")
endfunction()

# No threads in the page: one thread, no shared memory, so no special headers are needed to serve it.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
rumble_web_library(SQLite::SQLite3 LIBS libsqlite3.a INCLUDES ${p}/include)
rumble_web_library(SDL2::SDL2 LIBS libSDL2.a INCLUDES ${p}/include/SDL2)
rumble_web_library(rumble_bullet LIBS libBulletDynamics.a libBulletCollision.a libLinearMath.a
  INCLUDES ${p}/include/bullet)
foreach(lib Recast Detour DetourCrowd DetourTileCache)
  rumble_web_library(RecastNavigation::${lib} LIBS lib${lib}.a INCLUDES ${p}/include/recastnavigation)
endforeach()
# Header-only: Debian's headers, reached through links in the prefix so that no other system header
# comes into a WebAssembly compile.
rumble_web_library(nlohmann_json::nlohmann_json INCLUDES ${p}/include/system)
add_library(rumble_stb INTERFACE)
target_include_directories(rumble_stb SYSTEM INTERFACE ${p}/include/system/stb)
rumble_web_library(PNG::PNG LIBS libpng16.a libz.a INCLUDES ${p}/include)
rumble_web_library(JPEG::JPEG LIBS libjpeg.a INCLUDES ${p}/include)
rumble_web_library(ZLIB::ZLIB LIBS libz.a INCLUDES ${p}/include)
# The browser's own fetch does the downloads (engine/net/http_web.cpp).
add_library(CURL::libcurl INTERFACE IMPORTED GLOBAL)
unset(p)

# The same warnings as the desktop; exceptions on, as the desktop has them; C++20 coroutines under their
# standard names (web/compat).
include_directories(SYSTEM ${CMAKE_SOURCE_DIR}/web/compat)
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine -Wno-dollar-in-identifier-extension)
add_link_options(-fexceptions)
