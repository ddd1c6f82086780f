#!/usr/bin/env bash
# Installs every Debian package needed to build, run and test the program.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
    cmake ninja-build make g++ pkg-config
    qt6-base-dev qt6-multimedia-dev libqt6multimedia6 qt6-l10n-tools
    qcoro-qt6-dev
    libtag1-dev libxcb1-dev
    libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
    nlohmann-json3-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    libpulse-dev ffmpeg pulseaudio pulseaudio-utils
    clang-format
    xvfb xauth
    libicu-dev fonts-inter fonts-dejavu-core fonts-material-design-icons-iconfont
    # The portal test's private bus.
    dbus-daemon
    # The program's icon (Qt SVG) and the validators of its installed files.
    qt6-svg-dev desktop-file-utils appstream
)
# The AT-SPI window test: a private D-Bus session, the accessibility bus and
# registry, the client library for Debian's own Python, and real X key presses.
packages+=(dbus-daemon at-spi2-core python3-pyatspi xdotool)
# Its keyboard checks run once more under a window manager, which also reads
# the root window's properties (xprop) to tell when it has taken over.
packages+=(openbox x11-utils)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

export DEBIAN_FRONTEND=noninteractive
# On a fresh machine the system's own updates often hold the package manager's
# locks for minutes. apt waits for its install lock without a word and not at
# all for the package lists' lock, so the waiting is done here: up to 5
# minutes of real time for both steps together, said once a minute.
wait_limit=300
wait_started=""
last_notice=0
apt_errors=$(mktemp)
trap 'rm -f "$apt_errors"' EXIT

# Runs apt-get with the given arguments, again every 5 seconds while another
# program holds one of the package manager's locks. Fails with apt-get's
# status, or 1 once the wait has lasted wait_limit seconds.
run_apt() {
    local status holder lock now
    while true; do
        status=0
        $SUDO apt-get -o DPkg::Lock::Timeout=0 "$@" 2>"$apt_errors" || status=$?
        if [ "$status" -eq 0 ] || ! grep -q "Could not get lock" "$apt_errors"; then
            cat "$apt_errors" >&2
            return "$status"
        fi
        lock=$(sed -n 's/.*Could not get lock \([^ ]*[^ .]\).*/\1/p;T;q' "$apt_errors")
        holder=$(sed -n 's/.*It is held by process \([0-9]*\) (\(.*\)).*/\2 (process \1)/p;T;q' \
            "$apt_errors")
        holder=${holder:-another program}
        now=$SECONDS
        if [ -z "$wait_started" ]; then
            wait_started=$now
            last_notice=$now
            echo "Waiting for $holder to finish with the package manager" \
                "(it holds ${lock:-its lock}); giving up after 5 minutes."
        elif [ $((now - wait_started)) -ge "$wait_limit" ]; then
            echo "Gave up after 5 minutes of waiting for $holder, which still holds the" \
                "package manager's lock: let it finish, or stop it, and run $0 again." >&2
            return 1
        elif [ $((now - last_notice)) -ge 60 ]; then
            last_notice=$now
            echo "Still waiting for $holder to finish with the package manager" \
                "($(((now - wait_started) / 60)) min so far)."
        fi
        sleep $((wait_limit - (now - wait_started) < 5 ? wait_limit - (now - wait_started) : 5))
    done
}

echo "Installing ${missing[*]}."
run_apt update -qq
run_apt install -y -qq --no-install-recommends "${missing[@]}"
