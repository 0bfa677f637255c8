#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libtinyxml2-dev zlib1g-dev libsqlite3-dev libssl-dev libcli11-dev libboost-dev
  libgmime-3.0-dev libxml2-dev libcanberra-dev python3 neomutt
  clang libclang-rt-14-dev clang-format
  qt6-base-dev fonts-wqy-microhei libglib2.0-dev dbus-daemon
  libical-dev khard khal todoman vdirsyncer radicale curl
  dpkg-dev file lintian
  dovecot-imapd dovecot-pop3d openssl
)

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# Another package manager at work (unattended upgrades on a fresh machine)
# holds the lock for a while: wait for it, up to ten minutes, rather than fail.
lock=(-o DPkg::Lock::Timeout=600)
echo "== installing the packages (apt-get waits for the package manager's lock)"
"${sudo[@]}" apt-get "${lock[@]}" update -qq
"${sudo[@]}" apt-get "${lock[@]}" install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
