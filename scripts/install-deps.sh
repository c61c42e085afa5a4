#!/usr/bin/env bash
# Installs the Debian packages the build, the programs and the tests need.
# Quiet and quick when everything is already present.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ lld ccache pkg-config clang-format
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-serialport-dev qt6-multimedia-dev libgl-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libpq-dev postgresql postgresql-client
  libsqlite3-dev sqlite3
  zlib1g-dev libdeflate-dev libssl-dev libxlsxwriter-dev libical-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgmime-3.0-dev dovecot-core dovecot-pop3d python3-aiosmtpd
  fonts-noto-cjk adwaita-icon-theme xauth
  qt6-translations-l10n poppler-utils unzip xvfb xdotool x11-xserver-utils
  libfreexl-dev unixodbc-dev tdsodbc odbc-mdbtools odbc-postgresql libsqliteodbc
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || {
      echo "Installing packages needs root: run this as root or install sudo." >&2
      exit 1
    }
    SUDO="sudo"
  fi
  $SUDO apt-get update -qq
  # sudo drops the environment, so the front end is passed through env.
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
