#!/usr/bin/env bash
# The layers of lib/ hold by the build: a layer's include roots reach only the layers it
# links, so including a header of a layer above or beside it fails to compile, while a
# layer's own header compiles (the control case, so a failure is never a broken probe).
#   layers_test.sh BUILD_DIR LAYER:HEADER:TARGET...
set -uo pipefail
build="$1"
shift
failed=0
for probe in "$@"; do
    IFS=: read -r layer header target <<<"$probe"
    out="$(cmake --build "$build" --target "$target" 2>&1)"
    status=$?
    if [[ "$header" == "$layer/"* ]]; then
        if [[ $status -ne 0 ]]; then
            echo "FAIL: $layer cannot include its own $header:"; echo "$out"; failed=1
        fi
    elif [[ $status -eq 0 ]]; then
        echo "FAIL: $layer includes $header and builds"; failed=1
    elif ! grep -q "$header: No such file" <<<"$out"; then
        echo "FAIL: $layer including $header fails for another cause:"; echo "$out"; failed=1
    else
        echo "ok: $layer cannot include $header"
    fi
done
exit $failed
