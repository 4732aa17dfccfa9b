# What ./dev test runs: the format check, the unit tests of both kinds and the system tests. Each
# leaves a JUnit report in $results, and the summary counts them all.

results=$root/build/test-results

# A report of one case, for the checks that are no test runner.
report_check() {
    local name=$1 failure=$2
    {
        echo "<testsuite name=\"$name\" tests=\"1\" failures=\"$([ -z "$failure" ] && echo 0 || echo 1)\">"
        echo "<testcase classname=\"checks\" name=\"$name\">"
        [ -z "$failure" ] || echo "<failure message=\"$failure\"/>"
        echo "</testcase></testsuite>"
    } >"$results/$name.xml"
}

check_format() {
    local unformatted
    unformatted=$(cpp_sources | xargs -d '\n' clang-format --dry-run 2>&1 | grep -oE '^[^:]+\.(cpp|h)' | sort -u || true)
    if [ -n "$unformatted" ]; then
        say "these files differ from their layout (./dev format mends them):"
        sed 's/^/  /' <<<"$unformatted" >&2
        report_check format "files differ from their layout"
    else
        report_check format ""
    fi
}

# The recordings that the Windows tests write are judged natively afterwards, where ffmpeg runs.
judged_by_windows=EncoderOutput.*

run_native_tests() {
    say "running the native unit tests"
    "$root/build/native/unit_tests" --gtest_filter="-$judged_by_windows" --gtest_output="xml:$results/native.xml" \
        >"$logs/native-tests.log" 2>&1 || tail -n 40 "$logs/native-tests.log" >&2
}

# judge_windows_output BUILD
judge_windows_output() {
    say "judging what the $1 unit tests recorded"
    VK_ENCODER_OUTPUT=$root/build/$1 "$root/build/native/unit_tests" --gtest_filter="$judged_by_windows" \
        --gtest_output="xml:$results/judged-$1.xml" >"$logs/judged-$1-tests.log" 2>&1 ||
        tail -n 40 "$logs/judged-$1-tests.log" >&2
}

# run_windows_tests BUILD: on a screen and sound server of their own, which end with the subshell.
run_windows_tests() {
    say "running the $1 unit tests under Wine"
    (
        use_private_desktop
        wine "$root/build/$1/unit_tests.exe" --gtest_output="xml:Z:$results/windows-$1.xml"
    ) >"$logs/windows-$1-tests.log" 2>&1 || tail -n 40 "$logs/windows-$1-tests.log" >&2
}

# run_system_tests BUILD...: the builds side by side, each with its own workers and desktops.
run_system_tests() {
    local build workers=$(($(nproc) / 4)) runs=()
    workers=$((workers < 1 ? 1 : workers))
    for build in "$@"; do
        say "running the system tests through the $build DLL"
        VKCAMERA_BUILD=$build with_harness -m pytest -c "$root/tests/pytest.ini" "$root/tests/system" \
            -n "$workers" --junitxml="$results/system-$build.xml" >"$logs/system-$build-tests.log" 2>&1 &
        runs+=($!)
    done
    for build in "$@"; do
        wait "${runs[0]}" || tail -n 60 "$logs/system-$build-tests.log" >&2
        runs=("${runs[@]:1}")
    done
}

# summarize BUILD...: prints the failures and "N passed, N failed"; fails when a test failed or a
# runner left no report.
summarize() {
    local build reports=(native format)
    for build in "$@"; do reports+=("windows-$build" "judged-$build" "system-$build"); done
    "$python" "$root/scripts/summary.py" "$results" "${reports[@]}"
}

# ./dev fuzz: every fuzz target for the seconds given, as many at once as there are cores. Each
# grows a working corpus of its own in the cache from the kept seeds; an input that crashes a
# target, or hangs it, is left in build/fuzz-crashes/TARGET/ and fails the command.
fuzz_corpus=$cache/fuzz-corpus
fuzz_crashes=$root/build/fuzz-crashes

fuzz_one() {
    local name=$1 seconds=$2
    mkdir -p "$fuzz_corpus/$name" "$fuzz_crashes/$name"
    "$root/build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$fuzz_crashes/$name/" \
        "$fuzz_corpus/$name" "$root/tests/fuzz/corpus/$name" >"$logs/fuzz-$name.log" 2>&1
}

run_fuzzers() {
    local seconds=$1 cores name names=() faults failed=0
    cores=$(nproc)
    for name in "$root"/tests/fuzz/corpus/*/; do names+=("$(basename "$name")"); done
    rm -rf "$fuzz_crashes"
    say "fuzzing ${#names[@]} targets for $seconds s each, $cores at a time (logs: $logs/fuzz-*.log)"
    for name in "${names[@]}"; do
        while [ "$(jobs -rp | wc -l)" -ge "$cores" ]; do wait -n || true; done
        fuzz_one "$name" "$seconds" &
    done
    wait || true
    for name in "${names[@]}"; do
        faults=$(find "$fuzz_crashes/$name" -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' \
            -o -name 'leak-*' \) 2>/dev/null)
        if [ -n "$faults" ]; then
            failed=1
            say "$name found a fault (log: $logs/fuzz-$name.log); reproduce it with:"
            sed "s|^|  build/fuzz/fuzz_$name |" <<<"$faults" >&2
        else
            say "$name: $(sed -n 's/^stat::number_of_executed_units: //p' "$logs/fuzz-$name.log") runs," \
                "$(grep -o 'cov: [0-9]*' "$logs/fuzz-$name.log" | tail -n 1)"
        fi
    done
    [ "$failed" = 0 ] || die "the fuzzers found faults"
}
