#!/usr/bin/env bash
# Checks that layers only point down: a file may include headers of its own
# folder and of the layers below it, never of a higher layer or of another
# folder of its own layer. A folder's CMakeLists.txt may likewise link only
# the libraries (orv_FOLDER) of lower layers. The order is the one drawn in
# the top README.
#
#   scripts/check-layers.sh [ROOT]     check the tree at ROOT (default: this checkout)
#   scripts/check-layers.sh --self-test
#
# Tests follow their code: tests/unit/X/... sits on the layer of X and may
# include X and the test helpers of lower folders (tests/unit/store's
# fixtures serve the mail tests); tests/support sits on base; tests/integration
# and tests/service sit above the programs, and tests/ui (which uses the
# integration tests' service process) above them. A subfolder on a line of
# its own (service/net) is a wing of its folder: the wings keep their order
# among themselves, and from outside the folder a wing counts as high as the
# folder, so that no other program reaches it. Exits 1 and names every
# violation.
set -euo pipefail

# From the bottom up; folders on one line form one layer. Names not yet in
# the tree are reserved for the folders to come.
readonly LAYERS='
platform
base
device
config
events
transport
engine
store
store/memory
store/maildir
mailstore
pim
sms
protocol/pim
protocol
app
service/base
service/store
service/mail
service/gateway
service/families
service/net
service/cli
ui setup service demo sendmail headless bench
fuzz
tests/integration tests/service
tests/ui
'

# Prints "FILE<TAB>INCLUDED" for every project include of every C++ file,
# and "FILE<TAB>@LIBRARY" for every orv_ library a folder's CMakeLists.txt
# names.
list_uses() {
  local files
  if git -C "$1" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    files=$(git -C "$1" ls-files '*.h' '*.hpp' '*.cpp' '*.cc' '*/CMakeLists.txt')
  else
    files=$(cd "$1" && find . -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \
      -o -name '*.cc' -o -name CMakeLists.txt \) | sed 's#^\./##')
  fi
  (cd "$1" && for f in $files; do
    case "$f" in
      */CMakeLists.txt)
        grep -o 'orv_[a-z0-9_]*' "$f" | sed "s#^orv_#$f\t@#" || true ;;
      *)
        sed -n 's#^[[:space:]]*\#[[:space:]]*include[[:space:]]*"\([^"]*\)".*#\1#p' "$f" |
          sed "s#^#$f\t#" || true ;;
    esac
  done)
}

check() {
  list_uses "$1" | awk -F'\t' -v layers="$LAYERS" '
    BEGIN {
      n = split(layers, lines, "\n"); rank = 0
      for (i = 1; i <= n; i++) {
        if (lines[i] == "") continue
        rank++; m = split(lines[i], names, " ")
        for (j = 1; j <= m; j++) {
          layerOf[names[j]] = rank
          # The library of a subfolder is named after its path: service/net is
          # orv_service_net.
          library = names[j]; gsub("/", "_", library); layerOfLibrary[library] = names[j]
        }
      }
      # Shared test helpers sit just above base; every test may use them.
      layerOf["tests/support"] = layerOf["base"] + 0.5
    }
    # The longest layer name that parts[first..k-1] (the folders of a path)
    # begin with, or "".
    function deepest(parts, first, k,    name, best, i) {
      best = ""; name = ""
      for (i = first; i < k; i++) {
        name = (name == "" ? "" : name "/") parts[i]
        if (name in layerOf) best = name
      }
      return best
    }
    # The folder a path belongs to, as a layer name; "" when it is outside
    # the layers (the top CMakeLists.txt, scripts). A subfolder that is a
    # layer of its own (service/net) is its home; any other subfolder belongs
    # to the nearest folder above it that is one.
    function home(path,    parts, k) {
      k = split(path, parts, "/")
      if (parts[1] == "tests") {
        if (parts[2] == "unit" && k > 3) return deepest(parts, 3, k)
        if (k > 2 && (("tests/" parts[2]) in layerOf)) return "tests/" parts[2]
        return ""
      }
      return deepest(parts, 1, k)
    }
    # The folder whose wing a layer is (service for service/net), or "".
    function owner(name,    top) {
      top = name; sub("/.*", "", top)
      return (top != name && (top in layerOf)) ? top : ""
    }
    function fault(text) { print text; bad++ }
    {
      file = $1; used = $2; from = home(file)
      if (from == "") next
      isTest = file ~ /^tests\//
      if (substr(used, 1, 1) == "@") {
        # Only the CMakeLists.txt of the folder itself names its library.
        if (file !~ ("^" from "/CMakeLists.txt$")) next
        to = substr(used, 2)
        if (!(to in layerOfLibrary)) next
        to = layerOfLibrary[to]
      } else {
        to = home(used)
        if (to == "") next
        if (used ~ /^tests\// && !isTest) { fault(file ": code includes a test header: " used); next }
        if (to == "tests/support" && isTest) next
      }
      if (to == from) next
      # A wing belongs to its folder: from outside the folder it counts as high
      # as the folder, so that no other program reaches the wings of the service.
      wingOf = owner(to)
      if (wingOf != "" && from != wingOf && owner(from) != wingOf && layerOf[to] < layerOf[wingOf]) {
        if (layerOf[wingOf] < layerOf[from]) next
        fault(sprintf("%s: %s (layer %g) uses %s, a wing of %s (layer %g): layers only point down",
                      file, from, layerOf[from], used, wingOf, layerOf[wingOf]))
        next
      }
      if (layerOf[to] < layerOf[from]) next
      fault(sprintf("%s: %s (layer %g) uses %s (layer %g): layers only point down",
                    file, from, layerOf[from], used, layerOf[to]))
    }
    END { exit bad > 0 ? 1 : 0 }'
}

# A tree where config/ includes an engine header and links the engine, or a
# lower wing of the service includes or links a higher one, must fail; the
# same tree without those lines must pass.
self_test() {
  local tree
  tree=$(mktemp -d)
  trap 'rm -rf "$tree"' RETURN
  mkdir -p "$tree"/{platform,config,engine,demo,ui,service/{store,net,cli},tests/unit/config}
  mkdir -p "$tree"/tests/support
  printf '#pragma once\n' >"$tree/platform/Clock.h"
  printf '#pragma once\n#include "platform/Clock.h"\n' >"$tree/engine/SyncEngine.h"
  printf '#include "config/Settings.h"\n#include "platform/Clock.h"\n' >"$tree/config/Settings.cpp"
  printf '#include "config/Settings.h"\n#include "tests/support/TempDir.h"\n' \
    >"$tree/tests/unit/config/SettingsTest.cpp"
  printf 'orv_library(orv_config PUBLIC orv_platform)\n' >"$tree/config/CMakeLists.txt"
  printf '#include "engine/SyncEngine.h"\n' >"$tree/demo/main.cpp"
  printf '#pragma once\n' >"$tree/ui/MainWindow.h"
  printf '#pragma once\n' >"$tree/service/store/Store.h"
  printf '#pragma once\n#include "service/store/Store.h"\n' >"$tree/service/net/Service.h"
  printf '#pragma once\n#include "service/net/Service.h"\n' >"$tree/service/cli/Cli.h"
  printf '#include "service/cli/Cli.h"\n' >"$tree/service/main.cpp"
  printf 'orv_library(orv_service_store PUBLIC orv_platform)\n' >"$tree/service/store/CMakeLists.txt"
  printf 'orv_library(orv_service_net PUBLIC orv_service_store)\n' >"$tree/service/net/CMakeLists.txt"
  if ! check "$tree" >/dev/null; then
    echo "self-test: a tree that keeps to the layers was refused" >&2
    return 1
  fi
  local -a faults=(
    'config/Settings.cpp:#include "engine/SyncEngine.h"'
    'platform/Clock.h:#include "config/Settings.h"'
    'tests/unit/config/SettingsTest.cpp:#include "engine/SyncEngine.h"'
    'config/CMakeLists.txt:target_link_libraries(orv_config PRIVATE orv_engine)'
    'demo/main.cpp:#include "ui/MainWindow.h"'
    'demo/main.cpp:#include "service/cli/Cli.h"'
    'service/store/Store.h:#include "service/net/Service.h"'
    'service/store/CMakeLists.txt:target_link_libraries(orv_service_store PRIVATE orv_service_net)'
    'engine/SyncEngine.h:#include "tests/support/TempDir.h"'
  )
  local fault file line
  for fault in "${faults[@]}"; do
    file=${fault%%:*}
    line=${fault#*:}
    cp "$tree/$file" "$tree/$file.orig"
    printf '%s\n' "$line" >>"$tree/$file"
    if check "$tree" >/dev/null; then
      echo "self-test: not refused: $file with $line" >&2
      return 1
    fi
    mv "$tree/$file.orig" "$tree/$file"
  done
  echo "layer check self-test: ok"
}

if [ "${1:-}" = "--self-test" ]; then
  self_test
else
  root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
  check "$root"
  echo "layer check: ok"
fi
