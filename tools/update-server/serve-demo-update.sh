#!/usr/bin/env bash
# Serves a made-up program update on 127.0.0.1, to try the update path of the
# settings page without the real server:
#
#   tools/update-server/serve-demo-update.sh [port] [version]
#   CLAVIO_UPDATE_URL=http://127.0.0.1:8765/ ./scripts/run.sh
#
# The package holds an "installer" that only says it ran. Ctrl+C stops the
# server and removes its folder.
set -euo pipefail
port=${1:-8765}
version=${2:-9.9.9}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

package="Keyboard-Software-$version"
printf '%s\n' "$version" > "$folder/version"
python3 - "$folder" "$package" "$version" <<'PY'
import os, stat, sys, zipfile
folder, package, version = sys.argv[1:]
installer = f"""#!/bin/sh
message="The update to version {version} was downloaded, unpacked and started."
zenity --info --title="Clavio update" --text="$message" 2>/dev/null || echo "$message"
"""
info = zipfile.ZipInfo(package)
info.external_attr = (stat.S_IFREG | 0o755) << 16
with zipfile.ZipFile(os.path.join(folder, package + ".zip"), "w", zipfile.ZIP_DEFLATED) as archive:
    archive.writestr(info, installer)
PY
(cd "$folder" && sha256sum "$package.zip" > "$package.zip.sha256")
echo "Serving version $version at http://127.0.0.1:$port/ (Ctrl+C to stop)"
cd "$folder" && python3 -m http.server --bind 127.0.0.1 "$port"
