# The page: rumble.js, rumble.wasm and rumble.data (the assets and the font) beside our own page files,
# all in build/web/, which is what gets served.
set(RUMBLE_WEB_SITE ${CMAKE_SOURCE_DIR}/build/web CACHE PATH "Where the page is put together")
set(font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
set_target_properties(rumble PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${RUMBLE_WEB_SITE})
target_link_options(rumble PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free','_rumble_probe','_rumble_time_frames','_rumble_frame_times']"
  # SDL's audio for emscripten calls these from the page (a file: their names start with '$').
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/sdl-library-funcs.json
  "-sEXPORTED_RUNTIME_METHODS=['FS','allocateUTF8','UTF8ToString','addRunDependency','removeRunDependency']"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${font}@${font}")
set_property(TARGET rumble APPEND PROPERTY LINK_DEPENDS ${font})
file(GLOB_RECURSE rumble_assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set_property(TARGET rumble APPEND PROPERTY LINK_DEPENDS ${rumble_assets})

file(GLOB page_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/page/*)
# Our page files beside the game's, then their compressed copies and the sizes the loading bar needs;
# again whenever the game or a page file changes.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/page.stamp
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page_files} ${RUMBLE_WEB_SITE}/
  COMMAND python3 ${CMAKE_SOURCE_DIR}/web/compress.py ${RUMBLE_WEB_SITE}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/page.stamp
  DEPENDS rumble ${page_files} ${CMAKE_SOURCE_DIR}/web/compress.py
  COMMENT "Putting the page together in ${RUMBLE_WEB_SITE}")
add_custom_target(rumble_page ALL DEPENDS ${CMAKE_BINARY_DIR}/page.stamp)
unset(font)
