#!/usr/bin/env bash
# Sets up a Debian 12 machine for Quorvantile and then plays or tests it.
#
#   sudo bash tools/setup.sh play   install what is missing, build, start the game
#                                   (the desktop window when a display exists, else a headless run of the
#                                   game that prints its state)
#   sudo bash tools/setup.sh test   install what is missing, build with warnings as errors, run every test
#
# Works as root without sudo. Only packages that are not installed yet are fetched (apt-get update runs
# once, first). The build goes to build/. When started through sudo, building and playing run as the user
# who called sudo, so build/ stays theirs and the window opens on their display.
#
# The test run is a list of stages run in order (TEST_STAGES below); a stage is a shell function named
# stage_<name>. Add a stage by writing its function and appending its name to the list.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libstb-dev libpugixml-dev nlohmann-json3-dev zlib1g-dev
  libsdl2-dev libsdl2-mixer-dev libmpg123-dev libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
  openjdk-17-jdk-headless
  xvfb xauth xdotool openbox
  emscripten librapidxml-dev chromium
  python3 python3-pil python3-numpy lame fonts-dejavu-core appstream
  clang libclang-rt-14-dev clang-format
  # The arm64 stage: Debian's cross compiler, the user-mode emulator, and the arm64 libraries and JVM
  # the cross-built tests and the Java host check run with (multiarch, beside the machine's own).
  g++-aarch64-linux-gnu qemu-user-static
  libgtest-dev:arm64 libgmock-dev:arm64 libpugixml-dev:arm64 zlib1g-dev:arm64 libgles-dev:arm64 libegl-dev:arm64
  libegl-mesa0:arm64 libgl1-mesa-dri:arm64 openjdk-17-jre-headless:arm64
)

TEST_STAGES=(
  fast
  build_all
  other_tests
  format
  phone
  arm64
  resources
  desktop
  web
  reliability
)

BUILD_DIR=build

# Each heading carries the time of day, so a log shows what each stage took.
say() { printf '\n== %s   [%s]\n' "$*" "$(date +%T)"; }
die() { printf 'setup: %s\n' "$*" >&2; exit 1; }

# Runs a command as the user who called sudo (or as ourselves).
as_user() {
  if [[ $(id -u) -eq 0 && -n "${SUDO_USER:-}" && "${SUDO_USER}" != root ]]; then
    sudo -u "$SUDO_USER" -H --preserve-env=DISPLAY,WAYLAND_DISPLAY,XAUTHORITY,XDG_RUNTIME_DIR "$@"
  else
    "$@"
  fi
}

# Whether a package is installed. A name without an architecture is the machine's own: once the same
# package is installed for arm64 too, dpkg wants the architecture named.
installed() {
  local status
  status=$(dpkg -s "$1" 2>/dev/null || dpkg -s "$1:$(dpkg --print-architecture)" 2>/dev/null) || return 1
  grep -q '^Status: install ok installed' <<<"$status"
}

install_missing() {
  local missing=() p
  for p in "${PACKAGES[@]}"; do
    installed "$p" || missing+=("$p")
  done
  # Node.js and npm (the browser test's driver) may come from elsewhere than Debian; Debian's own packages
  # are installed only when the commands are missing, since they conflict with other builds of Node.js.
  command -v node >/dev/null || missing+=(nodejs)
  command -v npm >/dev/null || missing+=(npm)
  if [[ ${#missing[@]} -eq 0 ]]; then
    say "all packages are installed"
    return
  fi
  local apt=(apt-get)
  if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || die "installing ${missing[*]} needs root: run this script as root or with sudo"
    apt=(sudo apt-get)
  fi
  # Packages of another architecture (name:arch) need it known to dpkg before the one apt-get update.
  local arch root=()
  [[ $(id -u) -eq 0 ]] || root=(sudo)
  for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/^[^:]*:\(.*\)$/\1/p' | sort -u); do
    if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      say "adding the $arch architecture to dpkg"
      "${root[@]}" dpkg --add-architecture "$arch"
    fi
  done
  say "installing: ${missing[*]}"
  "${apt[@]}" update
  DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
}

# configure [extra cmake options...]
configure() {
  as_user cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}

# build_target TARGET...: builds only what is named (all of it with `all`)
build_target() {
  say "building $* in $BUILD_DIR/"
  as_user cmake --build "$BUILD_DIR" -j"$(nproc)" --target "$@"
}

have_display() {
  [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]
}

play() {
  install_missing
  configure -DQV_WERROR=OFF
  build_target quorvantile
  if have_display; then
    say "starting the game"
    as_user "./$BUILD_DIR/quorvantile"
  else
    say "no display: a headless run of the game (the start screen, then Play), printing its state"
    printf 'wait 1\ntap 240 415\nwait 1\n' |
      as_user "./$BUILD_DIR/quorvantile" --headless --script - --dump -
  fi
}

# ----- test stages

# The unit and flow suites first, built alone, so a broken rule fails the run within minutes.
stage_fast() {
  say "stage: fast (the unit and flow suites)"
  build_target fast_tests
  (cd "$BUILD_DIR" && as_user ctest --output-on-failure -j"$(nproc)" -L '^(unit|flow)$' --no-tests=error)
}

stage_build_all() {
  build_target all
}

# Every other ctest case: the reliability suite, the phone library's checks, the install, the desktop
# cases that need no display.
stage_other_tests() {
  say "stage: the other ctest suites (slow, phone, desktop)"
  (cd "$BUILD_DIR" && as_user ctest --output-on-failure -j"$(nproc)" -LE '^(unit|flow)$')
}

# Every C and C++ file in the layout of .clang-format.
stage_format() {
  say "stage: formatting of every C and C++ file"
  as_user bash tools/check_format.sh
}

# The phone's own configuration (-DQV_PHONE=ON, into build-phone/): only the native library, needing
# nothing but the C++ toolchain and GLESv2, without automation code, and the Java host check on it
# (tools/phone.sh).
stage_phone() {
  say "stage: the phone library's own configuration"
  as_user env QV_JOBS="$(nproc)" QV_CHECK_BUILD_DIR="$BUILD_DIR" bash tools/phone.sh
}

# The game on 64-bit ARM (tools/arm64.sh): the unit suites and the phone library cross-built for arm64
# with Debian's cross compiler and run under qemu, and the Java host check on the arm64 library in
# Debian's arm64 JVM.
stage_arm64() {
  say "stage: the unit suites and the phone library on arm64, under qemu"
  as_user env QV_JOBS="$(nproc)" bash tools/arm64.sh
}

# The committed resources: every name the game uses exists, the generator reproduces them byte for
# byte, and walking the screens headless logs no missing picture, particle file or sound.
stage_resources() {
  say "stage: resources complete and reproducible"
  as_user /usr/bin/python3 tools/check_resources.py --game "./$BUILD_DIR/quorvantile"
}

# The window itself, under Xvfb with Mesa's software GL: the renderer against the rasteriser,
# screenshots of scripted desktop runs against the same headless runs (windows of three shapes among
# them, so the screen holds a 1280 x 1000 window), the mixed sound of a burst-heavy run captured
# through SDL's disk audio driver, and the window losing the focus to another (with and without a
# window manager).
stage_desktop() {
  say "stage: the desktop window under Xvfb"
  as_user xvfb-run -a -s "-screen 0 1280x1024x24" env SDL_AUDIODRIVER=dummy bash -c \
    "./$BUILD_DIR/tests/desktop/desktop_tests && /usr/bin/python3 tests/desktop/screenshot_test.py $BUILD_DIR &&
     /usr/bin/python3 tests/desktop/sound_capture_test.py $BUILD_DIR &&
     /usr/bin/python3 tests/desktop/focus_loss_test.py $BUILD_DIR &&
     /usr/bin/python3 tests/desktop/typing_test.py $BUILD_DIR"
}

# The browser build (emscripten, into build-web/) in Debian's headless chromium: the page, WebGL against
# the rasteriser, sound, the menus to a shot, progress across a reload, the Back key.
stage_web() {
  say "stage: the browser build in headless chromium"
  as_user bash tools/web.sh
  if [[ ! -d tests/web/node_modules/playwright-core ]]; then
    (cd tests/web && as_user npm ci --no-audit --no-fund)
  fi
  as_user node tests/web/web_test.mjs build-web
}

# Sanitizer build with the whole suite and the autoplay, ThreadSanitizer over the threaded parts (the
# Java host test among them), the fuzzers, long play (tools/reliability.sh).
stage_reliability() {
  say "stage: reliability (sanitizers, fuzzing, long play)"
  as_user env QV_BUILD_DIR="$BUILD_DIR" bash tools/reliability.sh sanitize threads fuzz longplay
}

run_tests() {
  install_missing
  configure -DQV_WERROR=ON
  local stage
  for stage in "${TEST_STAGES[@]}"; do
    "stage_$stage"
  done
  say "every stage passed"
}

case "${1:-}" in
  play) play ;;
  test) run_tests ;;
  *)
    echo "usage: sudo bash tools/setup.sh play|test" >&2
    exit 2
    ;;
esac
