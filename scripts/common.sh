# What every ./dev command shares: the cache folder, progress lines and logged steps.

cache=${XDG_CACHE_HOME:-$HOME/.cache}/vkcamera
logs=$cache/logs
mkdir -p "$logs"

# Progress goes to standard error: standard output belongs to the program that ./dev runs.
say() { printf 'dev: %s\n' "$*" >&2; }
die() { say "$*"; exit 1; }

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# step DESCRIPTION LOG COMMAND...: runs the command quietly; a failure names the step and its log.
step() {
    local description=$1 log=$2 status
    shift 2
    say "$description"
    # Not the condition of an `if`, where bash would ignore errexit inside the command.
    set +e
    (set -e; "$@") >"$log" 2>&1 </dev/null
    status=$?
    set -e
    if [ "$status" != 0 ]; then
        tail -n 40 "$log" >&2
        die "failed: $description (log: $log)"
    fi
}

# once NAME DESCRIPTION COMMAND...: a step whose result stays in $cache/NAME. The stamp is written
# last, so an interrupted step starts again from nothing; the lock lets two ./dev runs share it.
once() {
    local name=$1 description=$2
    shift 2
    [ -e "$cache/$name.done" ] && [ -d "$cache/$name" ] && return
    (
        flock 9
        [ -e "$cache/$name.done" ] && [ -d "$cache/$name" ] && exit
        rm -rf "${cache:?}/$name" 2>/dev/null || as_root rm -rf "${cache:?}/$name"
        step "$description" "$logs/$name.log" "$@" "$cache/$name" 9>&-
        touch "$cache/$name.done"
    ) 9>"$cache/$name.lock"
}
