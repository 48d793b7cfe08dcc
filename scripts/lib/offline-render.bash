# Shared by the scripts that render through tarnfx-render (scripts/demo, scripts/docs): the
# build folder and media, messages with timings, and getting the tool and the media ready.
# The sourcing script sets ROOT (the repository), NAME (its name in messages), LOGS (a folder
# for the logs) and MEDIA_FILES (the media it needs; empty: all) first, and TARGETS when it
# needs more tools built than tarnfx-render.
#   env: TARNFX_BUILD_DIR (default build/)

BUILD="${TARNFX_BUILD_DIR:-$ROOT/build}"
MEDIA="$ROOT/.cache/media"

export MESA_GL_VERSION_OVERRIDE=4.1 MESA_GLSL_VERSION_OVERRIDE=410

say() { echo "$NAME: $*" >&2; }
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }

build_tools() {
  local type=Release
  if [[ -f "$BUILD/CMakeCache.txt" ]]; then
    # Keep an optimised build folder as it is configured: switching would rebuild it all.
    local cached
    cached="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$BUILD/CMakeCache.txt")"
    [[ $cached == Release || $cached == RelWithDebInfo ]] && type="$cached"
  fi
  if ! cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE="$type" >"$LOGS/configure.log" 2>&1 ||
    ! cmake --build "$BUILD" -j2 --target "${TARGETS[@]:-tarnfx-render}" >"$LOGS/build.log" 2>&1; then
    tail -n 30 "$LOGS/configure.log" "$LOGS/build.log" >&2 2>/dev/null || true
    say "the build failed (logs in $LOGS)"
    exit 1
  fi
}

# Packages, the tools and the media.
get_ready() {
  mkdir -p "$LOGS"
  local t
  t=$(now)
  "$ROOT/scripts/install-deps" >"$LOGS/install-deps.log" 2>&1 || {
    tail -n 20 "$LOGS/install-deps.log" >&2
    say "installing the packages failed"
    exit 1
  }
  say "packages ready ($(since "$t") s)"
  t=$(now); build_tools; say "built ${TARGETS[*]:-tarnfx-render} in $BUILD ($(since "$t") s)"
  t=$(now)
  "$ROOT/scripts/fetch-media" "${MEDIA_FILES[@]}" 2>"$LOGS/fetch-media.log" || { cat "$LOGS/fetch-media.log" >&2; exit 1; }
  say "media ready ($(since "$t") s)"
}

tool() { "$BUILD/tarnfx-render" --quiet "$@"; }
