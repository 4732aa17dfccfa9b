# The screen, the sound server and the Wine prefix that Windows programs run on.

private_folder=
private_processes=()

export WINEDEBUG=${WINEDEBUG:--all}
# Nothing prompts, and a crash ends the process instead of opening a debugger.
export WINEDLLOVERRIDES='mscoree=;mshtml=;winedbg.exe=d;winemenubuilder.exe=d'

# Wine takes the encoding of file names from the locale, and this one exists in every root.
wine() { LC_ALL=C.UTF-8 "${wine_jail[@]}" /usr/lib/wine/wine64 "$@"; }
wineserver() { "${wine_jail[@]}" /usr/lib/wine/wineserver "$@"; }

end_private_desktop() {
    if [[ ${WINEPREFIX:-} == "$private_folder"/* ]]; then
        wineserver -k 2>/dev/null || true
        wineserver -w || true
    fi
    if [ ${#private_processes[@]} != 0 ]; then
        kill "${private_processes[@]}" 2>/dev/null || true
        wait "${private_processes[@]}" 2>/dev/null || true
    fi
    rm -rf "$private_folder" "$socket_folder"
}

need_private_folder() {
    [ -z "$private_folder" ] || return 0
    # Beside the cache, for hard links into it; sockets need a short path instead.
    private_folder=$(mktemp -d "$cache/desktop.XXXXXX")
    socket_folder=$(mktemp -d)
    trap end_private_desktop EXIT
    trap 'exit 130' INT TERM HUP
}

# await_file PATH WHAT LOG
await_file() {
    for _ in $(seq 600); do
        [ -S "$1" ] || [ -s "$1" ] && return
        sleep 0.05
    done
    die "failed: starting $2 (log: $3)"
}

start_screen() {
    need_private_folder
    Xvfb -displayfd 3 -screen 0 "${VKCAMERA_SCREEN:-1280x1024}x24" -nolisten tcp -noreset \
        3>"$private_folder/display" >"$logs/xvfb.log" 2>&1 </dev/null &
    private_processes+=($!)
    await_file "$private_folder/display" Xvfb "$logs/xvfb.log"
    DISPLAY=:$(cat "$private_folder/display")
    export DISPLAY
}

# The null sink's monitor doubles as the microphone.
start_sound() {
    need_private_folder
    # Not "pulse": PulseAudio makes a folder of that name here.
    local socket=$socket_folder/sound
    HOME=$socket_folder XDG_RUNTIME_DIR=$socket_folder XDG_CONFIG_HOME=$socket_folder \
        pulseaudio -n --exit-idle-time=-1 --use-pid-file=no --realtime=no \
        -L 'module-null-sink norewinds=1' -L "module-native-protocol-unix auth-anonymous=1 socket=$socket" \
        >"$logs/pulseaudio.log" 2>&1 </dev/null &
    private_processes+=($!)
    await_file "$socket" PulseAudio "$logs/pulseaudio.log"
    export PULSE_SERVER=unix:$socket
}

create_prefix() {
    # Without a screen, so that no set-up window appears.
    unset DISPLAY WAYLAND_DISPLAY
    export WINEPREFIX=$1
    wine wineboot -i
    wineserver -w
}

# A prefix made without the 32-bit side cannot start 32-bit programs, so each kind has its own.
prefix_name() { if runs_32bit; then echo prefix-2; else echo prefix-1; fi; }

need_prefix() {
    need_wine
    once "$(prefix_name)" "creating the Wine prefix" create_prefix
    export WINEPREFIX=$cache/$(prefix_name)
}

# One Wine server serves one screen, so a private screen gets a prefix of its own. With `shared` its
# drive C: is the project's, where recordings outlive the run; with `fresh` it has an empty profile.
use_private_prefix() {
    local project=$cache/$(prefix_name)
    need_private_folder
    export WINEPREFIX=$private_folder/prefix
    mkdir "$WINEPREFIX"
    cp -a "$project"/{*.reg,.update-timestamp,dosdevices} "$WINEPREFIX"
    if [ "$1" = shared ]; then
        ln -s "$project/drive_c" "$WINEPREFIX/drive_c"
    else
        mkdir -p "$WINEPREFIX/drive_c/users/$(id -un)/AppData"/{Roaming,Local/Temp}
        cp -al "$project/drive_c/windows" "$WINEPREFIX/drive_c"
    fi
    # Started now, the server and its services hold none of the caller's pipes open.
    { wineserver -p && wine cmd /c exit; } >"$logs/wine-start.log" 2>&1 </dev/null ||
        die "failed: starting Wine (log: $logs/wine-start.log)"
}

# The caller's screen and sound server where there is one, private ones otherwise.
use_desktop() {
    need_prefix
    [ -n "${PULSE_SERVER:-}" ] || pactl info >/dev/null 2>&1 || start_sound
    if [ -z "${DISPLAY:-}" ]; then
        start_screen
        use_private_prefix shared
    fi
}

use_private_desktop() {
    need_prefix
    start_sound
    start_screen
    use_private_prefix fresh
}
