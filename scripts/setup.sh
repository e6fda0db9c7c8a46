#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config mold
  clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libxml2-dev zlib1g-dev libpng-dev libjpeg62-turbo-dev libgif-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core libfribidi-dev libharfbuzz-dev
  fonts-liberation2 fonts-ipafont-gothic fonts-wqy-zenhei fonts-urw-base35
  ghostscript locales python3 python3-pil hp2xx
  libsnmp-dev snmpd snmp
  libcurl4-openssl-dev libssl-dev libcjson-dev
  libxcb1-dev x11proto-dev xvfb xauth xdotool
  libegl-dev libegl-mesa0 libgl1-mesa-dri libgl-dev libglu1-mesa-dev
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}"
fi
# The SNMP agent is only run by the tests, each with its own configuration on
# a loopback port: stop and disable a service the install started.
if [[ " ${missing[*]:-} " == *" snmpd "* ]]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  if [ -d /run/systemd/system ]; then
    $SUDO systemctl disable --now snmpd >/dev/null 2>&1 || true
  elif command -v service >/dev/null 2>&1; then
    $SUDO service snmpd stop >/dev/null 2>&1 || true
    command -v update-rc.d >/dev/null 2>&1 && { $SUDO update-rc.d snmpd disable >/dev/null 2>&1 || true; }
  fi
fi
# The C library's locales of a few user-interface languages (the driver lists
# the languages whose locales are installed).
for l in en_US de_DE fr_FR; do
  if ! locale -a 2>/dev/null | grep -qi "^$l\.utf-\?8$"; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO localedef -i "$l" -f UTF-8 "$l.UTF-8" || echo "setup: the locale $l.UTF-8 could not be made" >&2
  fi
done
