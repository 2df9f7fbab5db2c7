#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo data folder when there is none, starts
# orv-server on 127.0.0.1 (port 5902 when free), prints the demo catalog of every menu category
# through orv-cli, and runs orv-setup against it in silent mode: a category listed, one application
# installed into a temporary folder and run. Then orv-setup's window opens on an X server of its own
# (Xvfb), is photographed into build/gallery/ and closed; with a display it opens there too, until
# the user closes it. At a terminal the server then keeps running until Ctrl-C; otherwise it stops.
#   ORV_DEMO_DATA=DIR ./run.sh     use another data folder (default ~/.local/share/orv-demo)
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh default >&2

server=build/server/orv-server
cli=build/tools/cli/orv-cli
data="${ORV_DEMO_DATA:-${XDG_DATA_HOME:-${HOME:-.}/.local/share}/orv-demo}"

# A demo folder made before the support desk had its agents' folder, before TLS or before its packages
# were signed, is made again (its signing key and data kept).
if [ ! -f "$data/server.ini" ] || ! grep -q '^agents = ' "$data/server.ini" || [ ! -f "$data/tls/ca.crt" ] ||
  [ ! -f "$data/signing/orv-signing.key.pub" ]; then
  mkdir -p "$(dirname "$data")"
  "$server" demo "$data"
fi
# orv-setup trusts the demo maker's key for the packages it installs.
signing_key="SigningKey=$(cat "$data/signing/orv-signing.key.pub")"

output="$(mktemp)"
server_pid=""
stop_server() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  server_pid=""
  rm -f "$output"
}
trap stop_server EXIT

# Starts the server on a port (0: one the system picks); sets port, or fails when it does not listen.
start_server() {
  : >"$output"
  "$server" serve "$data" --listen 127.0.0.1 --port "$1" --quiet >"$output" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do
    port="$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$output" | head -n 1)"
    [ -n "$port" ] && return 0
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.05
  done
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
  return 1
}

if ! start_server 5902; then
  echo "Port 5902 is taken; orv-server takes a free one instead." >&2
  start_server 0 || { cat "$output" >&2; echo "orv-server did not start." >&2; exit 1; }
fi
supervisor="127.0.0.1:$port"

echo
echo "orv-server serves the demo data folder $data on $supervisor"
echo "(its log: $data/logs/orv-server.log)"
echo

# The catalog of a menu category: its "Category" values, and its catalog password.
show_category() {
  local title="$1" password="$2"
  shift 2
  local conditions=()
  for value in "$@"; do conditions+=("Category=$value"); done
  echo "== $title =="
  if ! "$cli" --supervisor "$supervisor" --ca-file "$data/tls/ca.crt" query "ORV_Application Updates" \
    --fields "Application Name,Lastest Update,Category" --sort "Category,Application Name" \
    "${conditions[@]}" "Pw for Custom=$password" |
    tr -d '\r' | awk -F'\t' 'NR == 1 { $1 = "Application"; $2 = "Version" } { printf "    %-26s %-9s %s\n", $1, $2, $3 } END { if (NR < 2) print "    (no applications)" }'
  then
    echo "    (the query failed)"
  fi
  echo
}

show_category "Zelto RAP" "" 1
show_category "Zelto Media" "" 4 5
show_category "Server side" "" 2
show_category "Custom made applications (catalog password orv-demo)" "orv-demo" 3 7 9
show_category "Freeware tools" "" 6

# The main job, silently: the catalog of a category, then one application installed into a temporary
# folder (the steps and a progress bar shown) and its installed program run once.
setup=build/tools/setup/orv-setup
echo "orv-setup shows the main job in silent mode first."
install_folder="$(mktemp -d)"
echo "== orv-setup -Silent -Category=1 =="
"$setup" "Supervisor=$supervisor" "CaFile=$data/tls/ca.crt" "$signing_key" -Silent -Category=1 || echo "    (the listing failed)"
echo
echo "== orv-setup -Silent -Category=1 -Install=\"ORV Hello\" -Folder=$install_folder -NoMenu =="
if "$setup" "Supervisor=$supervisor" "CaFile=$data/tls/ca.crt" "$signing_key" -Silent -Category=1 -Install="ORV Hello" -Folder="$install_folder" -NoMenu; then
  echo "Installed files:"
  ls -l "$install_folder/ORV Hello" | sed 's/^/    /'
  echo "Running the installed program once:"
  env -u DISPLAY "$install_folder/ORV Hello/hello.sh" </dev/null | sed 's/^/    /' || true
else
  echo "    (the installation failed)"
fi
echo "(installed into $install_folder)"
echo

# The window on a private X server: a picture of it on the welcome page and on a catalog, then
# closed with its own close button (the window ends only that way, cleaning up after itself).
#   window_pictures NAME CA_FILE PROGRAM...    pictures build/gallery/NAME-welcome.png, NAME-catalog.png
window_pictures() {
  local name="$1" ca_file="$2"
  shift 2
  command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v xwd >/dev/null || {
    echo "(Xvfb, xdotool or xwd missing: no pictures of the window)"
    return 0
  }
  local display_file screen setup_pid window x y gallery=build/gallery
  mkdir -p "$gallery"
  display_file="$(mktemp)"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$display_file" 2>/dev/null &
  local xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.05; done
  screen=":$(head -n 1 "$display_file")"
  rm -f "$display_file"
  DISPLAY="$screen" ORV_WINE_DISPLAY="$screen" XDG_RUNTIME_DIR="$(mktemp -d)" \
    "$@" "Supervisor=$supervisor" "CaFile=$ca_file" "$signing_key" &
  setup_pid=$!
  # Wine makes its prefix on first use: the window may take a minute then.
  window="$(DISPLAY="$screen" timeout 90 xdotool search --sync --name '^ORV Setup$' | head -n 1)" || true
  if [ -n "$window" ]; then
    eval "$(DISPLAY="$screen" xdotool getwindowgeometry --shell "$window")"
    x="$X"; y="$Y"
    sleep 1
    DISPLAY="$screen" xwd -id "$window" -silent >"$gallery/$name-welcome.xwd"
    # The first menu button, "Zelto CRM & ERP": its catalog.
    DISPLAY="$screen" xdotool mousemove $((x + 100)) $((y + 60)) click 1
    sleep 2
    DISPLAY="$screen" xwd -id "$window" -silent >"$gallery/$name-catalog.xwd"
    # close_application, the rightmost button of the title bar.
    DISPLAY="$screen" xdotool mousemove $((x + 850)) $((y + 20)) click 1
  fi
  for _ in $(seq 100); do kill -0 "$setup_pid" 2>/dev/null || break; sleep 0.1; done
  # The window refuses to be ended other than by its close button; a window that did not close goes.
  kill -KILL "$setup_pid" 2>/dev/null || true
  wait "$setup_pid" 2>/dev/null || true
  kill -TERM "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  if convert -version 2>/dev/null | grep -q ImageMagick; then
    for picture in "$gallery/$name"-*.xwd; do
      convert "xwd:$picture" "${picture%.xwd}.png" 2>/dev/null && rm -f "$picture"
    done
  fi
  echo "Pictures of the window (xwud -in FILE shows an .xwd): $(ls "$gallery/$name"-* 2>/dev/null | tr '\n' ' ')"
}
echo "== orv-setup's window on a private X server =="
window_pictures run "$data/tls/ca.crt" "$setup"
echo

# The same window of orv-setup.exe, the Windows build, under Wine, when 64-bit Wine is installed.
if [ -x /usr/lib/wine/wine64 ]; then
  echo "== orv-setup.exe's window under Wine on a private X server =="
  cmake --preset windows >/dev/null && cmake --build --preset windows --target orv-setup >&2
  prefix="$PWD/build-windows/wineprefix"
  window_pictures run-windows "Z:$data/tls/ca.crt" scripts/wine-run.sh "$prefix" build-windows/tools/setup/orv-setup.exe
  WINEPREFIX="$prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
  echo
fi

if [ -n "${DISPLAY:-}" ]; then
  echo "orv-setup opens its window on $DISPLAY; close it with its own close button (top right)."
  "$setup" "Supervisor=$supervisor" "CaFile=$data/tls/ca.crt" "$signing_key" || true
  echo
fi

cat <<EOF
Try orv-cli against it, for example:
  $cli --supervisor $supervisor --ca-file "$data/tls/ca.crt" files "Uploaded from Setup"
  $cli --supervisor $supervisor --ca-file "$data/tls/ca.crt" --profile "$data/profiles/ORV Agents.orvprofile" --user kvmControl_Me listen
  $cli --supervisor $supervisor --ca-file "$data/tls/ca.crt" send kvmControl_Me 116 "hello"
EOF

if [ -t 0 ]; then
  echo
  echo "The server keeps running; press Ctrl-C to stop it."
  trap 'echo; echo "Stopping orv-server..."; stop_server; exit 0' INT TERM
  wait "$server_pid" || true
  server_pid=""
  echo "orv-server has stopped."
else
  echo
  echo "Not at a terminal: stopping orv-server."
fi
