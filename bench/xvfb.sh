# Sourced by the desktop benchmarks: an X server of our own (Xvfb, Mesa's software GL) on a free display,
# stopped on exit, so its CPU time can be read too. Sets DISPLAY, XPID and TMP (a scratch folder removed
# on exit); the caller names itself in BENCH_NAME for its messages.
command -v Xvfb >/dev/null || { echo "$BENCH_NAME: needs Xvfb (apt-get install xvfb)" >&2; exit 1; }
TMP=$(mktemp -d)
XPID=
bench_cleanup() {
  if [[ -n $XPID ]]; then kill "$XPID" 2>/dev/null || true; wait "$XPID" 2>/dev/null || true; fi
  rm -rf "$TMP"
}
trap bench_cleanup EXIT
for n in $(seq 90 150); do
  if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then DISP=:$n; break; fi
done
[[ -n ${DISP:-} ]] || { echo "$BENCH_NAME: no free X display number" >&2; exit 1; }
# -noreset: between two runs no client is connected, and a server that resets then may refuse the next one.
Xvfb "$DISP" -screen 0 1024x1024x24 -nolisten tcp -noreset >"$TMP/xvfb.log" 2>&1 &
XPID=$!
for _ in $(seq 100); do [[ -e /tmp/.X11-unix/X${DISP#:} ]] && break; sleep 0.05; done
export DISPLAY=$DISP
# CPU ticks (user + system) a process has used so far, and how many ticks make a second.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
TICKS=$(getconf CLK_TCK)
