#!/usr/bin/env bash
# The game's behaviours see only platform/ and the standard library; no library type crosses into them.
src=${1:?source dir}
bad=$(grep -rnE '#include\s*[<"](engine/|content/|app/|SDL|bullet|Bullet|btBullet|Detour|Recast|sqlite3|curl/|nlohmann|GL/|stb_)' "$src/game" "$src/platform" 2>/dev/null)
if [ -n "$bad" ]; then
  echo "layering broken:"; echo "$bad"; exit 1
fi
echo "layering: ok"
