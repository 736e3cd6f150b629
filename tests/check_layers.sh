#!/usr/bin/env bash
# The layer rules the compiler cannot check. The build gives every module an include root of its own, so
# an include of a folder the module does not link fails to compile; two holes remain:
#   - a quoted include that climbs with ".." (or names an absolute path) reaches any file at all;
#   - library headers that live in /usr/include (sqlite3.h, curl/, nlohmann/, GLES3/, SDL2/, bullet/ ...)
#     are found by every file.
# So: no quoted include may climb, and an <...> include is a standard header or a library header of
# the folder's own library (the table below). tests/layer_breaches.py proves this script and the build
# each catch what they should.
src=${1:?source dir}
cd "$src" || exit 2

# The C++ standard library (and the C library through its <cxxx> names).
std_headers=" algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex concepts
  condition_variable coroutine deque exception execution expected filesystem format forward_list fstream
  functional future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map
  memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio regex
  scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept stop_token
  streambuf string string_view syncstream system_error thread tuple type_traits typeindex typeinfo
  unordered_map unordered_set utility valarray variant vector version cassert cctype cerrno cfenv cfloat
  cinttypes climits clocale cmath csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime
  cuchar cwchar cwctype "
std_headers=" $(tr -s '[:space:]' ' ' <<<"$std_headers") "

# Which folders may include a header that is not standard: the engine module that wraps the library
# (and app/, which starts SDL and writes JSON). Anything else is a breach.
owner() {
  case "$1" in
    unistd.h | fcntl.h | spawn.h | sys/* | immintrin.h) echo "engine/" ;;  # the operating system
    emscripten.h | emscripten/*) echo "engine/ app/" ;;                   # the browser (*_web.cpp)
    sqlite3.h) echo "engine/storage/" ;;
    curl/* | png.h | jpeglib.h | zlib.h) echo "engine/net/" ;;
    nlohmann/*) echo "engine/assets/ engine/net/ engine/kits/ app/" ;;
    GL/* | GLES*/* | EGL/* | KHR/*) echo "engine/render/" ;;
    SDL.h | SDL_*.h | SDL2/*) echo "engine/render/ engine/window/ engine/audio/ engine/storage/ app/" ;;
    stb_*.h | stb/*) echo "engine/render/ engine/window/" ;;
    bt*.h | BulletCollision/* | BulletDynamics/* | LinearMath/* | bullet/*) echo "engine/physics/" ;;
    Detour*.h | Recast*.h | recastnavigation/*) echo "engine/nav/" ;;
  esac
}

bad=()
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  line=${rest%%:*}
  [[ "${rest#*:}" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*(.*)$ ]] || continue
  inc=${BASH_REMATCH[1]}
  case "$inc" in
    \"*)
      name=${inc#\"}
      name=${name%%\"*}
      if [[ "$name" == /* || "/$name/" == */../* ]]; then
        bad+=("$file:$line: $inc climbs out of the include roots")
      fi
      ;;
    \<*)
      name=${inc#<}
      name=${name%%>*}
      [[ "$std_headers" == *" $name "* ]] && continue
      allowed=$(owner "$name")
      ok=0
      for folder in $allowed; do [[ "$file" == "$folder"* ]] && ok=1; done
      if [ $ok -eq 0 ]; then
        if [ -n "$allowed" ]; then
          bad+=("$file:$line: $inc belongs to ${allowed% }")
        else
          bad+=("$file:$line: $inc is neither standard nor a library header of this folder")
        fi
      fi
      ;;
  esac
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's#^\./##' | sort |
  xargs grep -nE '^[[:space:]]*#[[:space:]]*include' /dev/null)

if [ ${#bad[@]} -gt 0 ]; then
  echo "layering broken:"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "layering: ok"
