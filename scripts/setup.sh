#!/usr/bin/env bash
# Installs the Debian packages Korvane builds, tests and runs with, and only those missing.
# When they cannot be installed it names the missing packages and stops with status 1.
set -u

packages=(
  g++ cmake ninja-build pkg-config make clang-format
  libsdl2-dev libx11-dev libfreetype-dev libfontconfig-dev libharfbuzz-dev libfribidi-dev
  fonts-dejavu-core libpng-dev
  fonts-wqy-microhei fonts-symbola
  libutf8proc-dev
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool xauth openbox
  dpkg-dev desktop-file-utils
  zip unzip arj arc lhasa unar
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == *"install ok installed"* ]] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
if $sudo apt-get update -qq >/dev/null 2>&1 &&
   $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null 2>&1; then
  exit 0
fi

still=()
for p in "${missing[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == *"install ok installed"* ]] || still+=("$p")
done
[ ${#still[@]} -eq 0 ] && exit 0
echo "setup: these Debian packages are missing and could not be installed: ${still[*]}" >&2
echo "setup: install them (apt-get install ${still[*]}) and run make again." >&2
exit 1
