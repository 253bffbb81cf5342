#!/usr/bin/env bash
# Builds and runs the whole test suite: installs what is missing, then runs every stage
# in scripts/stages/ in the order of their names. Each stage builds into its own folder
# under build/ and stops the run on its first failure.
# Usage: scripts/test.sh [STAGE-NAME-PATTERN]   (for example: scripts/test.sh unit; a
# pattern that matches no stage is an error)
set -euo pipefail
cd "$(dirname "$0")/.."

pattern=${1:-}
stages=()
for stage in scripts/stages/*.sh; do
  name=$(basename "$stage" .sh)
  [[ "$name" == *"$pattern"* ]] && stages+=("$stage")
done
if [ ${#stages[@]} -eq 0 ]; then
  echo "no stage in scripts/stages/ matches '$pattern'" >&2
  exit 1
fi

scripts/install-deps.sh

failed=0
for stage in "${stages[@]}"; do
  name=$(basename "$stage" .sh)
  echo "=== $name"
  start=$SECONDS
  if bash "$stage"; then
    echo "=== $name: passed in $((SECONDS - start)) s"
  else
    echo "=== $name: FAILED after $((SECONDS - start)) s"
    failed=1
    break
  fi
done
exit $failed
