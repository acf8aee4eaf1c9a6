#!/usr/bin/env bash
# Sets up, builds and starts the drawing sheet, with the ruler and the help page beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "La feuille de dessin a besoin d'une session graphique : aucun affichage n'est disponible." >&2
  exit 1
fi
scripts/setup.sh
# Only the programs: the tests and benchmarks are the test command's business.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target Zeridaz regle aide
exec build/bin/Zeridaz "$@"
