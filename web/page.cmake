# The page: rumble.js, rumble.wasm and rumble.data (the assets and the font) beside our own page files,
# all in build/web/, which is what gets served.
set(RUMBLE_WEB_SITE ${CMAKE_SOURCE_DIR}/build/web CACHE PATH "Where the page is put together")
set(font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
set_target_properties(rumble PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${RUMBLE_WEB_SITE})
target_link_options(rumble PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free','_rumble_probe']"
  # SDL's audio for emscripten calls these from the page (a file: their names start with '$').
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/sdl-library-funcs.json
  "-sEXPORTED_RUNTIME_METHODS=['FS','allocateUTF8','UTF8ToString','addRunDependency','removeRunDependency']"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${font}@${font}")
set_property(TARGET rumble APPEND PROPERTY LINK_DEPENDS ${font})
file(GLOB_RECURSE rumble_assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set_property(TARGET rumble APPEND PROPERTY LINK_DEPENDS ${rumble_assets})

file(GLOB page_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/page/*)
add_custom_command(TARGET rumble POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page_files} ${RUMBLE_WEB_SITE}/
  COMMAND python3 ${CMAKE_SOURCE_DIR}/web/compress.py ${RUMBLE_WEB_SITE}
  COMMENT "Putting the page together in ${RUMBLE_WEB_SITE}")
unset(font)
