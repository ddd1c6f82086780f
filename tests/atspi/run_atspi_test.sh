#!/usr/bin/env bash
# Runs window_atspi_test.py against the program inside a private D-Bus session
# (the accessibility bus starts in it on demand), with Debian's own Python,
# which holds pyatspi; the script starts its own virtual X display. Exits 77 (skipped) only when one of
# these tools is missing; scripts/install-deps.sh installs them all.
# With openbox installed the checks run twice: once without a window manager
# and once under openbox.
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
missing=()
for tool in Xvfb xdotool dbus-run-session setpriv /usr/libexec/at-spi-bus-launcher \
    /usr/libexec/at-spi2-registryd; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ ! -x /usr/bin/python3 ] || ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
    missing+=("pyatspi for /usr/bin/python3")
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "SKIPPED: the AT-SPI window test needs ${missing[*]} (scripts/install-deps.sh installs them)"
    exit 77
fi
# The accessibility bus puts its socket in the runtime folder: a folder of
# this run's own keeps two runs at once apart. The program still finds the
# sound server of the test run, if there is one; without it it plays silently.
runtime=$(mktemp -d /tmp/kivo-atspi-runtime.XXXXXX)
chmod 0700 "$runtime"
# The test's result is what it checked: its own clean-up never changes it.
# Anything that still mounts itself in the runtime folder (a document portal
# started from elsewhere) is let go of first.
cleanup() {
    local mount
    for mount in $(awk -v root="$runtime" 'index($2, root) == 1 { print $2 }' /proc/mounts); do
        fusermount3 -u -z "$mount" 2>/dev/null || fusermount -u -z "$mount" 2>/dev/null \
            || umount -l "$mount" 2>/dev/null || true
    done
    rm -rf "$runtime" 2>/dev/null || true
}
trap 'cleanup || true' EXIT
if [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ]; then
    export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
fi
# The private bus starts only the accessibility bus on demand: no desktop
# portal (whose document store mounts a folder in the runtime folder) and no
# settings service join the test from the machine's own service files.
mkdir "$runtime/services"
cp /usr/share/dbus-1/services/org.a11y.Bus.service "$runtime/services/"
cat >"$runtime/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir=$runtime</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$runtime/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
# The bus and the checks end with this script however it ends (a time limit's
# kill included); the checks end their display and program with themselves.
cat >"$runtime/dbus-daemon" <<'EOF'
#!/bin/sh
exec setpriv --pdeathsig KILL dbus-daemon "$@"
EOF
chmod +x "$runtime/dbus-daemon"
run() {
    XDG_RUNTIME_DIR=$runtime setpriv --pdeathsig KILL dbus-run-session \
        --config-file="$runtime/bus.conf" --dbus-daemon="$runtime/dbus-daemon" -- \
        /usr/bin/python3 "$here/window_atspi_test.py" "$@" "$program"
}
status=0
run || status=$?
if command -v openbox >/dev/null 2>&1; then
    echo "--- the keyboard checks again, under a window manager (openbox) ---"
    managed=0
    run --window-manager openbox || managed=$?
    [ "$status" -ne 0 ] || status=$managed
fi
exit "$status"
