# A private desktop for the scripts that drive real windows. Sourced, it gives
#   start_desktop WIDTHxHEIGHT
# which starts an X server on a display no one uses (DISPLAY is exported) and a window
# manager, and returns once the manager has taken the screen: a window mapped before that
# is left unmanaged for good, and gets no focus and no close key. The process ids of what
# it starts are added to the caller's array `pids`, for the caller to stop.

start_desktop() {
  local ready write read number wm server
  # The server writes its display's number once it takes clients, into a file that is gone
  # from the folder as soon as it is open: nothing is left behind, however this ends.
  ready=$(mktemp)
  exec {write}>"$ready" {read}<"$ready"
  rm -f "$ready"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>&"$write" {read}<&- >/dev/null 2>&1 &
  server=$!
  pids+=("$server")
  exec {write}>&-
  for _ in $(seq 200); do
    [[ -s /dev/fd/$read ]] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
  done
  number=$(tr -dc 0-9 <&"$read")
  exec {read}<&-
  if [[ -z $number ]] || ! kill -0 "$server" 2>/dev/null; then
    echo "the X server did not start" >&2
    return 1
  fi
  export DISPLAY=:$number

  # The manager names itself on the root window when it is ready. Now and then it cannot
  # open a display just started, and exits: it is started again.
  for _ in 1 2 3; do
    openbox >/dev/null 2>&1 &
    wm=$!
    for _ in $(seq 200); do
      if [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *"window id"* ]]; then
        pids+=("$wm")
        return 0
      fi
      kill -0 "$wm" 2>/dev/null || break
      sleep 0.05
    done
    kill "$wm" 2>/dev/null || true
    wait "$wm" 2>/dev/null || true
  done
  echo "the window manager did not start" >&2
  return 1
}
