# Sourced by tools/test and tools/demo: a private Wine prefix inside the build
# folder and an Xvfb display of our own, stopped again when the caller exits.

zerka_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

export WINEPREFIX="$zerka_root/build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

xvfb_pid=""

stop_test_bed() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}

start_xvfb() {
  local display
  for display in $(seq 91 140); do
    [ -e "/tmp/.X$display-lock" ] && continue
    [ -e "/tmp/.X11-unix/X$display" ] && continue
    Xvfb ":$display" -screen 0 2560x1440x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    local i
    for i in $(seq 1 50); do
      if [ -e "/tmp/.X11-unix/X$display" ]; then export DISPLAY=":$display"; return 0; fi
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
  echo "could not start Xvfb on any display from :91 to :140" >&2
  return 1
}

prepare_wine_prefix() {
  mkdir -p "$zerka_root/build"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "creating Wine prefix in $WINEPREFIX (takes a while the first time)"
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
  # Keep one server alive for the whole run instead of one per test program,
  # and start Wine's own services now: started later, they would inherit a
  # test runner's output pipe and keep it open after the tests end.
  wineserver -p >/dev/null 2>&1 || true
  wine cmd /c exit >/dev/null 2>&1 </dev/null || true
  apply_wine_settings
}

# The registry values the tests need, imported again only when they change.
# Font replacements: Wine knows none of the Windows faces the product names;
# these map the faces of the documents' defaults and common choices to the
# installed free fonts, and leave the dialog faces ("Segoe UI", "Meiryo UI")
# unmapped so the product's own replacement rule is exercised.
# Unmanaged windows, for every program of the prefix: without a window
# manager under Xvfb every managed dialog takes about 2 s to close.
# No automatic debugger, in the registry views of 64- and 32-bit programs:
# Wine's default attaches winedbg to a crashed test, which then hangs holding
# the runner's output pipe. A debugger command that cannot start ends the
# crashed program at once.
apply_wine_settings() {
  local settings="$zerka_root/build/wine-settings.reg"
  local applied="$WINEPREFIX/zerka-settings.applied"
  {
    printf 'REGEDIT4\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
    printf '"Arial"="Liberation Sans"\r\n'
    printf '"Times New Roman"="Liberation Serif"\r\n'
    printf '"Courier New"="Liberation Mono"\r\n'
    printf '"MS Gothic"="Noto Sans Mono CJK JP"\r\n'
    printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n'
    printf '"Managed"="N"\r\n'
    printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug]\r\n'
    printf '"Auto"="1"\r\n'
    printf '"Debugger"="false"\r\n'
  } > "$settings"
  if [ -f "$applied" ] && cmp -s "$settings" "$applied"; then return 0; fi
  local file
  file=$(winepath -w "$settings" 2>/dev/null)
  wine reg import "$file" /reg:64 >/dev/null 2>&1 </dev/null &&
    wine reg import "$file" /reg:32 >/dev/null 2>&1 </dev/null &&
    cp "$settings" "$applied"
}

start_test_bed() {
  trap stop_test_bed EXIT
  start_xvfb
  prepare_wine_prefix
}
