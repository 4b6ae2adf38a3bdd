# Sourced by the window tests: start_xvfb FOLDER starts an X server on a free
# display that Xvfb picks and names itself (so a server left over by another
# run can never be mistaken for this one), and sets `xvfb` (its process) and
# `display`. Returns non-zero when the server does not come up.
start_xvfb() {
  local folder=$1
  Xvfb -displayfd 3 -screen 0 1400x900x24 -noreset 3>"$folder/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    [ -s "$folder/display" ] && break
    sleep 0.1
  done
  [ -s "$folder/display" ] || { echo "Xvfb did not start"; return 1; }
  display=:$(head -n1 "$folder/display")
}
