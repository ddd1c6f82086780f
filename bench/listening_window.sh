#!/usr/bin/env bash
# Runs the window bench (its arguments given to it) with a screen reader
# listening: the window on the X display in $DISPLAY (start one, e.g.
# `Xvfb :N -screen 0 1600x1000x24 &`), Qt's AT-SPI bridge on, inside a
# private D-Bus session whose accessibility bus starts on demand, with
# listening_reader.py registered for events before the bench starts
# (KIVO_LISTENER=orca: Orca itself, installed apart, instead).
#   DISPLAY=:N bench/listening_window.sh build/release/bench/bench_window_scale_bench \
#       --songs 200000 --one-session --only 'press Down'
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" != --inside ]; then
    : "${DISPLAY:?set DISPLAY to an X display the window can use}"
    runtime=$(mktemp -d /tmp/kivo-listening.XXXXXX)
    chmod 0700 "$runtime"
    trap 'rm -rf "$runtime"' EXIT
    mkdir "$runtime/services"
    cp /usr/share/dbus-1/services/org.a11y.Bus.service "$runtime/services/"
    cat >"$runtime/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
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
    XDG_RUNTIME_DIR=$runtime dbus-run-session --config-file="$runtime/bus.conf" -- \
        "$0" --inside "$@"
    exit
fi
shift
log=$XDG_RUNTIME_DIR/listener.log
if [ "${KIVO_LISTENER:-}" = orca ]; then
    # Orca itself, speech or not: it asks the program about every event it hears.
    HOME=$XDG_RUNTIME_DIR orca --replace >"$log" 2>&1 &
else
    /usr/bin/python3 -u "$here/listening_reader.py" >"$log" 2>&1 &
fi
listener=$!
trap 'kill $listener 2>/dev/null; wait $listener 2>/dev/null; tail -n 3 "$log"' EXIT
if [ "${KIVO_LISTENER:-}" = orca ]; then
    sleep 5
else
    for _ in $(seq 100); do
        grep -q listening "$log" 2>/dev/null && break
        sleep 0.1
    done
fi
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@"
