#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libtinyxml2-dev zlib1g-dev libsqlite3-dev libssl-dev libcli11-dev libboost-dev
  libgmime-3.0-dev libcanberra-dev python3 neomutt
  clang libclang-rt-14-dev clang-format
  qt6-base-dev fonts-wqy-microhei libglib2.0-dev dbus-daemon
  dovecot-imapd dovecot-pop3d openssl
)

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
