#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2, Bullet, Recast/Detour, SQLite, zlib, libpng,
# libjpeg-turbo) for WebAssembly from Debian's source packages, at exactly the versions the desktop build
# links, into build/web-deps/prefix. Each library is rebuilt only when its version or this script changes.
#   web/deps.sh ROOT   (ROOT is the checkout; the caller has installed emscripten, dpkg-dev and tcl)
set -euo pipefail
root=$1
deps=$root/build/web-deps
prefix=$deps/prefix
mkdir -p "$deps/src" "$deps/build" "$prefix/include" "$prefix/lib"
jobs=$(nproc 2>/dev/null || echo 2)
export NODE_PATH=/usr/share/nodejs  # emcc's JavaScript tools need Debian's node modules
say() { echo "rumble web: $*" >&2; }

# Debian's source package and version of the library each desktop -dev package came from.
declare -A devpkg=([libsdl2]=libsdl2-dev [bullet]=libbullet-dev [recastnavigation]=librecast-dev
  [sqlite3]=libsqlite3-dev [zlib]=zlib1g-dev [libpng1.6]=libpng-dev [libjpeg-turbo]=libjpeg62-turbo-dev)
source_version() {
  dpkg-query -W -f='${source:Version}' "${devpkg[$1]}"
}

# A private apt state with Debian's source index only, made from the machine's own entry, so the
# machine's own apt configuration stays as it was.
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$deps/apt/sources"
  -o Dir::State::Lists="$deps/apt/lists" -o Dir::Cache="$deps/apt/cache" -o APT::Sandbox::User=root)
apt_ready=0
apt_prepare() {
  [ $apt_ready = 1 ] && return 0
  mkdir -p "$deps/apt/sources" "$deps/apt/lists/partial" "$deps/apt/cache/archives/partial"
  local machine=/etc/apt/sources.list.d/debian.sources
  if [ -f "$machine" ]; then
    # One deb-src stanza per deb stanza, the security suite's too: a security update of a -dev package
    # (libpng's, say) has its source only there, and the version pinned below picks the right one.
    awk 'BEGIN { RS = ""; ORS = "\n\n" } /Types: deb/ { sub(/Types: deb/, "Types: deb-src"); print }' \
      "$machine" >"$deps/apt/sources/rumble-src.sources"
  else
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$deps/apt/sources/rumble-src.list"
  fi
  say "reading Debian's source package index"
  apt-get "${apt_opts[@]}" -qq update >&2 || return 1
  apt_ready=1
}

# Unpacks Debian's source package NAME at the desktop's version, with Debian's patches applied. The
# tree's .unpacked names the revision it holds.
src_dir() { local v; v=$(source_version "$1"); echo "$deps/src/$1-${v#*:}"; }  # no epoch: make dislikes ':'
unpacked_version() { cat "$(src_dir "$1")/.unpacked" 2>/dev/null; }
fetch_source() {
  local name=$1 version dir have=none keep=0
  version=$(source_version "$name")
  dir=$(src_dir "$name")
  [ -f "$dir/.unpacked" ] && have=$(cat "$dir/.unpacked") && keep=1
  [ "$have" = "$version" ] && return 0
  # Fetched: a tree that is not there, or one of another revision (a stand-in, or a tree from before
  # .unpacked named its revision). A tree that is there stays when nothing better can be had.
  local revisions="" want=$version
  apt_prepare && revisions=$(apt-cache "${apt_opts[@]}" showsrc "$name" 2>/dev/null | awk '/^Version:/ {print $2}')
  if ! grep -qxF "$version" <<<"$revisions"; then
    # A point release can replace the revision the machine has installed; the same upstream version
    # under Debian's newest revision is the next best thing, and it is said.
    local upstream=${version#*:}
    upstream=${upstream%-*}
    want=$(grep -F "$upstream-" <<<"$revisions" | sort -V | tail -1 || true)
    if [ -z "$want" ]; then
      [ $keep = 1 ] && { say "no source package of $name $version: keeping the tree unpacked before"; return 0; }
      say "no source package of $name $upstream"
      return 1
    fi
    [ "$want" = "$have" ] && return 0
    say "the installed $name $version has no source package any more: using $want"
  fi
  rm -rf "$deps/src/dl-$name" "$dir.new"
  mkdir -p "$deps/src/dl-$name"
  say "fetching $name $want (Debian source package)"
  if ! (cd "$deps/src/dl-$name" && apt-get "${apt_opts[@]}" -qq source --download-only "$name=$want" >&2) ||
    ! dpkg-source --no-check -x "$deps/src/dl-$name"/*.dsc "$dir.new" >/dev/null; then
    rm -rf "$deps/src/dl-$name" "$dir.new"
    [ $keep = 1 ] && { say "could not fetch $name $want: keeping the tree unpacked before"; return 0; }
    return 1
  fi
  rm -rf "$dir" "$deps/src/dl-$name"
  mv "$dir.new" "$dir"
  echo "$want" >"$dir/.unpacked"
}

# built NAME: true when NAME is built from the source revision unpacked, by its build function as it is now.
declare -A recipe=([libsdl2]=build_sdl [bullet]=build_bullet [recastnavigation]=build_recast [sqlite3]=build_sqlite
  [zlib]=build_zlib [libpng1.6]=build_png [libjpeg-turbo]=build_jpeg)
stamp_of() {  # the revision of the source it is built from, and how
  echo "from $(unpacked_version "$1") $( (declare -f "${recipe[$1]}" cmake_lib; echo "$cflags") | sha1sum | cut -c1-12)"
}
built() { [ -f "$prefix/.$1" ] && [ "$(cat "$prefix/.$1")" = "$(stamp_of "$1")" ]; }
mark() { stamp_of "$1" >"$prefix/.$1"; }

cflags="-O2"

# cmake_lib NAME SOURCE "TARGETS" CMAKE_ARGS...: configures SOURCE for WebAssembly in build/NAME and builds
# TARGETS (all when empty), the output in build/NAME.log and its end shown when something fails.
cmake_lib() {
  local name=$1 src=$2 targets=$3
  shift 3
  local dir=$deps/build/$name log=$deps/build/$name.log
  rm -rf "$dir"
  if ! emcmake cmake -S "$src" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cflags" "$@" >"$log" 2>&1 ||
    ! cmake --build "$dir" -j "$jobs" ${targets:+--target $targets} >>"$log" 2>&1; then
    tail -30 "$log" >&2
    return 1
  fi
}

build_sdl() {
  built libsdl2 && return 0
  local src
  src=$(src_dir libsdl2)
  say "building SDL2 for WebAssembly"
  rm -rf "$deps/build/sdl2"
  mkdir -p "$deps/build/sdl2"
  # SDL comes with its configuration for emscripten (include/SDL_config_emscripten.h, which SDL_config.h
  # picks), so its sources for the browser are compiled directly: SDL's CMake configure would spend
  # minutes running hundreds of checks through emcc for the same answers.
  local parts="src src/atomic src/audio src/audio/disk src/audio/dummy src/audio/emscripten src/cpuinfo
    src/dynapi src/events src/file src/filesystem/emscripten src/haptic src/haptic/dummy src/joystick
    src/joystick/emscripten src/loadso/dlopen src/locale src/locale/emscripten src/misc src/misc/emscripten
    src/power src/power/emscripten src/render src/render/opengles2 src/render/software src/sensor
    src/sensor/dummy src/stdlib src/thread src/thread/generic src/timer src/timer/unix src/video
    src/video/emscripten src/video/yuv2rgb"
  local files=("$src/src/hidapi/SDL_hidapi.c")
  for d in $parts; do files+=("$src/$d"/*.c); done
  printf '%s\n' "${files[@]}" | xargs -P "$jobs" -I{} sh -c \
    'o="$1/$(echo "$2" | sed "s|.*/src/||; s|/|_|g").o"; emcc $3 -I"$4/include" -c "$2" -o "$o"' \
    sh "$deps/build/sdl2" {} "$cflags" "$src" >"$deps/build/sdl2.log" 2>&1 ||
    { grep -v warning "$deps/build/sdl2.log" | tail -30 >&2; return 1; }
  rm -f "$prefix/lib/libSDL2.a"
  emar rcs "$prefix/lib/libSDL2.a" "$deps/build/sdl2"/*.o || return 1
  rm -rf "$prefix/include/SDL2"
  mkdir -p "$prefix/include/SDL2"
  cp "$src"/include/*.h "$prefix/include/SDL2/"
  mark libsdl2
}

build_bullet() {
  built bullet && return 0
  local src
  src=$(src_dir bullet)
  say "building Bullet for WebAssembly"
  cmake_lib bullet "$src" "BulletDynamics BulletCollision LinearMath" -DBUILD_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
    -DBUILD_SHARED_LIBS=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF || return 1
  mkdir -p "$prefix/include/bullet"
  (cd "$src/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
  find "$deps/build/bullet" -name 'lib*.a' \( -name 'libBulletDynamics.a' -o -name 'libBulletCollision.a' \
    -o -name 'libLinearMath.a' \) -exec cp {} "$prefix/lib/" \;
  mark bullet
}

build_recast() {
  built recastnavigation && return 0
  local src
  src=$(src_dir recastnavigation)
  say "building Recast/Detour for WebAssembly"
  cmake_lib recast "$src" "" -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF \
    -DRECASTNAVIGATION_EXAMPLES=OFF -DBUILD_SHARED_LIBS=OFF || return 1
  cmake --install "$deps/build/recast" >>"$deps/build/recast.log" 2>&1 || return 1
  mark recastnavigation
}

build_sqlite() {
  built sqlite3 && return 0
  local src
  src=$(src_dir sqlite3)
  say "building SQLite for WebAssembly"
  rm -rf "$deps/build/sqlite"
  mkdir -p "$deps/build/sqlite"
  # The source package is the full tree: make the one-file amalgamation on the host, then compile it.
  (cd "$deps/build/sqlite" && "$src/configure" --disable-tcl >"$deps/build/sqlite.log" 2>&1 &&
    make sqlite3.c sqlite3.h >>"$deps/build/sqlite.log" 2>&1) || { tail -30 "$deps/build/sqlite.log" >&2; return 1; }
  (cd "$deps/build/sqlite" && emcc $cflags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_DEFAULT_MEMSTATUS=0 -c sqlite3.c -o sqlite3.o && emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o) \
    >>"$deps/build/sqlite.log" 2>&1 || { tail -30 "$deps/build/sqlite.log" >&2; return 1; }
  cp "$deps/build/sqlite/sqlite3.h" "$src/src/sqlite3ext.h" "$prefix/include/" 2>/dev/null ||
    cp "$deps/build/sqlite/sqlite3.h" "$prefix/include/"
  mark sqlite3
}

build_zlib() {
  built zlib && return 0
  local src
  src=$(src_dir zlib)
  say "building zlib for WebAssembly"
  rm -rf "$deps/build/zlib"
  # Debian's tarball lacks the Windows files zlib's CMakeLists names: its own configure script builds it.
  cp -r "$src" "$deps/build/zlib"
  (cd "$deps/build/zlib" && CFLAGS="$cflags" emconfigure ./configure --static && emmake make -j "$jobs" libz.a) \
    >"$deps/build/zlib.log" 2>&1 || { tail -30 "$deps/build/zlib.log" >&2; return 1; }
  cp "$deps/build/zlib/libz.a" "$prefix/lib/libz.a"
  cp "$deps/build/zlib/zlib.h" "$deps/build/zlib/zconf.h" "$prefix/include/"
  mark zlib
}

build_png() {
  built libpng1.6 && return 0
  local src
  src=$(src_dir libpng1.6)
  say "building libpng for WebAssembly"
  cmake_lib png "$src" png_static -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" -DM_LIBRARY= || return 1
  cp "$deps/build/png/libpng16.a" "$prefix/lib/libpng16.a"
  ln -sf libpng16.a "$prefix/lib/libpng.a"
  cp "$src/png.h" "$src/pngconf.h" "$deps/build/png/pnglibconf.h" "$prefix/include/"
  mark libpng1.6
}

build_jpeg() {
  built libjpeg-turbo && return 0
  local src
  src=$(src_dir libjpeg-turbo)
  say "building libjpeg-turbo for WebAssembly"
  # CMake's type-size checks cannot read a WebAssembly object: the sizes of wasm32 are given.
  cmake_lib jpeg "$src" jpeg-static -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
    -DWITH_JAVA=OFF -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4 || return 1
  cp "$deps/build/jpeg/libjpeg.a" "$prefix/lib/libjpeg.a"
  cp "$src/jpeglib.h" "$src/jerror.h" "$src/jmorecfg.h" "$deps/build/jpeg/jconfig.h" "$prefix/include/"
  mark libjpeg-turbo
}

# Sources first, one after the other (they share one apt state), then the builds.
for name in "${!devpkg[@]}"; do
  fetch_source "$name" || { say "cannot fetch the source of $name"; exit 1; }
done
status=0
build_sdl || status=1
build_bullet || status=1
build_recast || status=1
build_sqlite || status=1
build_zlib || status=1
build_png || status=1
build_jpeg || status=1
[ $status = 0 ] || { say "a library failed to build (logs in $deps/build/)"; exit 1; }

# Debian's header-only libraries, linked into the prefix.
mkdir -p "$prefix/include/system"
ln -sfn /usr/include/nlohmann "$prefix/include/system/nlohmann"
ln -sfn /usr/include/stb "$prefix/include/system/stb"
