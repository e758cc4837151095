#!/usr/bin/env bash
# Prepares, once, the libraries the Windows program and its tests are built
# with, cross-built by mingw-w64 into <folder>/prefix (include/, lib/):
#   nlohmann-json    Debian's headers, as they are
#   cpp-httplib      the whole header-only library from Debian's source package
#                    (/usr/include/httplib.h is only the declarations half)
#   GoogleTest       built from Debian's /usr/src/googletest
#   zlib             Debian's libz-mingw-w64-dev, found by the compiler itself
#   SQLite, PCRE2, expat, libzip  built from Debian's source packages
#   libcurl          Debian's curl source package: SMTP and HTTP(S) for the
#                    feedback delivery, TLS through Schannel (the system's own
#                    certificate store), static, no tool and no optional codecs
# Each library leaves a stamp, so a second run costs nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/windows-deps}
# Absolute: apt-get runs inside the unpacking folder and must find its state.
mkdir -p "$out"
out=$(cd "$out" && pwd)
prefix=$out/prefix
src=$out/src
toolchain=$root/cmake/mingw-w64.cmake
mkdir -p "$prefix/include" "$prefix/lib" "$src"

stamp() { [[ -f $out/.done-$1 ]]; }
done_with() { touch "$out/.done-$1"; }

# Debian's source packages through a private apt configuration: the machine's
# own lists carry no deb-src lines, and its apt state stays untouched. Only
# bookworm itself: the security archive's source files are not served here.
apt_dir=$out/apt
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=/dev/null"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
  -o "Dir::Cache::Archives=$apt_dir/cache/archives" -o "APT::Sandbox::User=root" -qq)
apt_ready=
debian_source() { # package=version → unpacked and patched into $src/<package>
  local name=${1%%=*}
  [[ -d $src/$name ]] && return
  if [[ -z $apt_ready ]]; then
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
      >"$apt_dir/sources.list"
    # apt-get update answers success even when a download failed, so look
    # for the source index itself, and try again on a passing network fault.
    for attempt in 1 2 3; do
      apt-get "${apt_opts[@]}" update || true
      compgen -G "$apt_dir/lists/*_Sources*" >/dev/null && break
      ((attempt == 3)) && { echo "cannot fetch Debian's source index" >&2; exit 1; }
      sleep 5
    done
    apt_ready=1
  fi
  local work=$src/.get-$name
  rm -rf "$work" && mkdir -p "$work"
  (cd "$work" && apt-get "${apt_opts[@]}" source "$1" >/dev/null)
  local dir
  dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  mv "$dir" "$src/$name"
  rm -rf "$work"
}

cmake_build() { # folder name [cmake options…] → configured, built, installed into $prefix
  local dir=$1 name=$2
  shift 2
  cmake -G Ninja -S "$dir" -B "$out/build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$out/build-$name" >/dev/null
  cmake --install "$out/build-$name" >/dev/null
}

if ! stamp json; then
  rm -rf "$prefix/include/nlohmann"
  cp -r /usr/include/nlohmann "$prefix/include/nlohmann"
  done_with json
fi

if ! stamp httplib; then
  debian_source cpp-httplib=0.11.4+ds-1+deb12u1
  cp "$src/cpp-httplib/httplib.h" "$prefix/include/httplib.h"
  done_with httplib
fi

if ! stamp gtest; then
  cmake_build /usr/src/googletest gtest -Dgtest_disable_pthreads=OFF
  done_with gtest
fi

if [[ -x $root/scripts/windows-source-libs.sh ]] || [[ -f $root/scripts/windows-source-libs.sh ]]; then
  source "$root/scripts/windows-source-libs.sh"
fi
if ! stamp curl; then
  debian_source curl=7.88.1-10+deb12u15
  # Only what delivery speaks (HTTP, HTTPS, SMTP, SMTPS, STARTTLS): the other
  # protocols stay out, which also keeps the build short.
  cmake_build "$src/curl" curl -Wno-dev \
    -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF -DCURL_STATICLIB=ON \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_MBEDTLS=OFF -DCURL_USE_WOLFSSL=OFF \
    -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF -DCURL_USE_GSSAPI=OFF -DCURL_USE_LIBPSL=OFF \
    -DCURL_ZLIB=OFF -DCURL_ZSTD=OFF -DCURL_BROTLI=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF \
    -DUSE_NGHTTP2=OFF -DENABLE_UNIX_SOCKETS=OFF \
    -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON -DCURL_DISABLE_FTP=ON -DCURL_DISABLE_FILE=ON \
    -DCURL_DISABLE_DICT=ON -DCURL_DISABLE_GOPHER=ON -DCURL_DISABLE_IMAP=ON -DCURL_DISABLE_POP3=ON \
    -DCURL_DISABLE_RTSP=ON -DCURL_DISABLE_SMB=ON -DCURL_DISABLE_TELNET=ON -DCURL_DISABLE_TFTP=ON \
    -DCURL_DISABLE_MQTT=ON
  done_with curl
fi

echo "Windows libraries ready in $prefix"
