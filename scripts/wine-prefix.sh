# The Windows build's private wine prefix, made ready for many programs in a row. Sourced
# after scripts/prologue.sh, it gives
#   start_wine BUILD WARM-UP...   WINEPREFIX exported (BUILD/wineprefix unless set) and made
#                                 when missing, with wine's Tahoma; then one persistent wine
#                                 server for the programs that follow, warmed up by running
#                                 the command WARM-UP once
#   stop_wine                     ends that server if start_wine started it: one already
#                                 running for the prefix is left as it is
# The caller sets `trap stop_wine EXIT` (or calls it from its own trap) before start_wine.
wine_server_started=false

start_wine() {
  local build=$1 fonts font
  shift
  export WINEPREFIX=${WINEPREFIX:-$PWD/$build/wineprefix}
  if [[ ! -f $WINEPREFIX/system.reg ]]; then
    mkdir -p "$WINEPREFIX"
    wineboot --init > /dev/null 2>&1
    wineserver -w
  fi
  # Wine's own Tahoma: wine 8 does not load it from /usr/share/wine/fonts.
  fonts=$WINEPREFIX/drive_c/windows/Fonts
  if [[ -d /usr/share/wine/fonts && -d $fonts ]]; then
    for font in /usr/share/wine/fonts/*.ttf; do [[ -f $fonts/${font##*/} ]] || cp "$font" "$fonts/"; done
  fi
  # One server for all the programs: otherwise each waits for a new one to start (about 2.5 s).
  if wineserver -p 2> /dev/null; then wine_server_started=true; fi
  # The first program of a new server starts wine's services, which keep its output open:
  # started here, they hold /dev/null rather than a pipe the caller waits on.
  "$@" > /dev/null 2>&1 || true
}

stop_wine() {
  if $wine_server_started; then
    wineserver -k 2> /dev/null || true
    wine_server_started=false
  fi
}
