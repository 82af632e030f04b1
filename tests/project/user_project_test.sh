#!/usr/bin/env bash
# A user's project against the installed SDK, as a new user makes one:
#   1. the host tools and both boards' firmware are installed into a temporary prefix, which
#      names no path of the source tree;
#   2. the source tree is hidden (a private mount over it) and the prefix is moved, so nothing
#      can reach back into either;
#   3. `tft32 new` writes a project that names no path outside itself; it builds and runs on
#      the emulator for both boards in MinSizeRel and in Debug, reports a stack that is too
#      small as an overflow, checks and refuses-or-sends its image in `make flash` and stops
#      in main under `make debug`.
#   user_project_test.sh HOST_BUILD IMAGE_DIR SOURCE_TREE
set -euo pipefail
host_build="$1" image_dir="$2" tree="$(cd "$3" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scratch="$(mktemp -d /tmp/tft32-sdk-test.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
case "$scratch" in "$tree"/*) echo "the scratch folder is inside the tree"; exit 1 ;; esac

echo "--- installing into $scratch/prefix"
for build in "$host_build" "$image_dir/sam7x" "$image_dir/lpc17xx"; do
    cmake --install "$build" --prefix "$scratch/prefix" > "$scratch/install.log" 2>&1 ||
        { cat "$scratch/install.log"; exit 1; }
done
for f in bin/tft32 bin/tft32-image bin/tft32-flash lib/cmake/tft32/tft32Config.cmake \
         lib/cmake/tft32/toolchain-sam7x.cmake lib/cmake/tft32/toolchain-lpc17xx.cmake \
         lib/tft32/sam7x/libtft32.a lib/tft32/lpc17xx/libtft32.a lib/tft32/sam7x/startup.o \
         lib/tft32/lpc17xx/lpc1768.ld include/tft32/sam7x/lcd.h include/tft32/lpc17xx/colour.h \
         include/tft32/lpc17xx/board/traits.h share/tft32/templates/application/CMakeLists.txt; do
    [ -e "$scratch/prefix/$f" ] || { echo "the SDK lacks $f"; exit 1; }
done
if grep -rl -- "$tree" "$scratch/prefix/lib/cmake" "$scratch/prefix/include" "$scratch/prefix/share/tft32/templates"; then
    echo "the SDK's CMake package, headers or template name the source tree"; exit 1
fi
# The prefix is used from elsewhere than where it was installed.
mv "$scratch/prefix" "$scratch/sdk"

# The rest runs with the tree out of reach: a private mount namespace with an empty folder
# over it, so a path into the tree fails as it would once the tree is gone.
cp "$here/user_project_steps.sh" "$scratch/steps.sh"
if unshare -m true 2>/dev/null; then
    unshare -m bash -c 'mount -t tmpfs -o size=1m tft32-hidden "$1" && shift && exec bash "$@"' hide \
        "$tree" "$scratch/steps.sh" "$scratch/sdk" "$scratch/work" "$tree"
else
    echo "NOTE: no private mount namespace here (unshare -m): the tree stays visible"
    bash "$scratch/steps.sh" "$scratch/sdk" "$scratch/work" "$tree"
fi
