#!/bin/sh
# The version a build says and its packages carry: the release's own (the
# argument, as CMakeLists.txt sets it), or, for a git checkout with commits
# after the release (the commit that set that version in CMakeLists.txt),
# the release's, then + the count of those commits, .g and the abbreviated
# hash of the commit built, as git describe gives them. Sources that are no
# checkout, or one without the release's commit (a shallow clone), say the
# release's version.
#   build_version.sh RELEASE_VERSION
set -eu
source=$(cd "$(dirname "$0")/.." && pwd)
release=$1
if command -v git >/dev/null 2>&1 &&
  [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" = "$source" ]; then
  commit=$(git -C "$source" log -1 --format=%H "-Sproject(telefonszamla VERSION $release " \
    -- CMakeLists.txt 2>/dev/null || true)
  if [ -n "$commit" ]; then
    since=$(git -C "$source" rev-list --count "$commit..HEAD")
    if [ "$since" -gt 0 ]; then
      echo "$release+$since.g$(git -C "$source" rev-parse --short=7 HEAD)"
      exit 0
    fi
  fi
fi
echo "$release"
