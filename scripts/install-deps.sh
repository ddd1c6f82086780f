#!/usr/bin/env bash
# Installs every Debian package needed to build, run and test the program.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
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
# lock: wait for it a few minutes rather than fail at once.
lock_wait=(-o DPkg::Lock::Timeout=300)
echo "Installing ${missing[*]} (waiting up to 5 minutes for another package install to finish)."
# The package lists have a lock of their own, which some apt versions do not
# wait for: the update is tried again while that lock is what stops it.
waited=0
until output=$($SUDO apt-get "${lock_wait[@]}" update -qq 2>&1); do
    if ! grep -q "Could not get lock" <<<"$output" || [ "$waited" -ge 300 ]; then
        echo "$output" >&2
        exit 1
    fi
    if [ "$waited" -eq 0 ]; then
        echo "Another package install is updating the package lists; waiting for it."
    fi
    sleep 5
    waited=$((waited + 5))
done
if [ -n "$output" ]; then
    echo "$output"
fi
$SUDO apt-get "${lock_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
