#!/usr/bin/env bash
# The installed game: `cmake --install` into a temporary prefix places the program, its resources, the
# menu entry, the icon and the metainfo; the prefix moved elsewhere still runs the game headless with no
# flag for its resources; `cpack -G DEB` makes a package whose files, unpacked, run the same way.
#
#   bash tests/install/install_test.sh BUILD_DIR
set -euo pipefail
BUILD=$(cd "$1" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
ID=com.pellomirca.quorvantile
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$BUILD" --prefix "$WORK/prefix" >/dev/null
for f in bin/quorvantile share/quorvantile/bubblewelcome.plist share/quorvantile/sound/shoot.mp3 \
         share/applications/$ID.desktop share/icons/hicolor/256x256/apps/quorvantile.png \
         share/metainfo/$ID.metainfo.xml; do
  [[ -e "$WORK/prefix/$f" ]] || fail "cmake --install did not place $f"
done
python3 - "$WORK/prefix/share/icons/hicolor/256x256/apps/quorvantile.png" <<'PY' || fail "the icon is not a 256 x 256 PNG"
import struct, sys
head = open(sys.argv[1], "rb").read(24)
assert head[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", head[16:24]) == (256, 256)
PY
grep -q '^Exec=quorvantile$' "$WORK/prefix/share/applications/$ID.desktop" || fail "the menu entry does not start quorvantile"
grep -q '^Icon=quorvantile$' "$WORK/prefix/share/applications/$ID.desktop" || fail "the menu entry has no icon"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --pedantic "$WORK/prefix/share/metainfo/$ID.metainfo.xml" >/dev/null ||
    fail "the metainfo does not validate"
fi

# Runs an installed program headless from another folder, level 1 with one shot: it must print nothing,
# and its dump must show the play scene built from the installed pictures, no missing file in its log.
run_installed() {
  local program=$1 what=$2
  (cd "$WORK" && printf 'frames 30\ntap 240 600\nwait 1\n' | "$program" --headless --level 1 --script - \
     --dump "$WORK/state.json" 2>"$WORK/stderr.txt") || fail "$what exited with $?: $(cat "$WORK/stderr.txt")"
  [[ ! -s "$WORK/stderr.txt" ]] || fail "$what printed: $(cat "$WORK/stderr.txt")"
  python3 - "$WORK/state.json" "$what" <<'PY' || fail "$what did not play level 1 from its own resources"
import json, sys
state = json.load(open(sys.argv[1]))
assert state["game"]["level"] == 1 and state["game"]["shotCount"] == 2, state.get("game")
assert not [l for l in state["log"] if "not found" in l or "cannot load" in l], state["log"]
PY
}

mv "$WORK/prefix" "$WORK/moved"
run_installed "$WORK/moved/bin/quorvantile" "the installed game (prefix moved)"

(cd "$BUILD" && cpack -G DEB -B "$WORK/package" >/dev/null 2>&1) || fail "cpack -G DEB failed"
DEB=$(ls "$WORK"/package/quorvantile_*.deb 2>/dev/null | head -1)
[[ -n "$DEB" ]] || fail "cpack made no .deb"
INFO=$(dpkg-deb -I "$DEB")
for field in "Package: quorvantile" "Section: games" "Depends:.*libsdl2-2.0-0" "Depends:.*libsdl2-mixer-2.0-0"; do
  grep -q "$field" <<<"$INFO" || fail "the package lacks '$field'"
done
dpkg-deb -x "$DEB" "$WORK/unpacked"
[[ -e "$WORK/unpacked/usr/share/applications/$ID.desktop" ]] || fail "the package has no menu entry"
run_installed "$WORK/unpacked/usr/bin/quorvantile" "the packaged game"
echo "install test: ok ($(du -h "$DEB" | cut -f1) package)"
