# The parts that the tests of wz_host's proxy as a program share: `wz_host origin` and `wz_host
# proxy` started on free ports of loopback, the proxy's lines read as they come, and a stop by
# SIGTERM that must end each with exit status 0. Sourced with the test's arguments, WZ_HOST and
# DATA_FOLDER, after the caller has set test_name.
#
# start_programs gives the proxy a copy of DATA_FOLDER whose host.json sends every sample name to the
# origin. Each failed check says what it saw; finish exits 0 only when all of them held.

if (($# != 2)); then
    echo "usage: $test_name.sh WZ_HOST DATA_FOLDER" >&2
    exit 2
fi
readonly wz_host=$1 data=$2
# How long, in seconds, a program may take to print a line.
readonly patience=60
# The port that the sample host.json gives every sample name.
readonly sample_origin=127.0.0.1:8080

failures=0
fail() {
    echo "$test_name: FAILED: $*" >&2
    failures=$((failures + 1))
}
give_up() {
    echo "$test_name: $*" >&2
    exit 1
}

# The programs are reached as the test says, whatever the environment's proxies are.
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

work=$(mktemp -d) || give_up "cannot make a temporary folder"
started_pids=()
cleanup() {
    local pid
    for pid in "${started_pids[@]}"; do
        kill -KILL "$pid" 2> /dev/null
        wait "$pid" 2> /dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

# start NAME PROGRAM ARGUMENTS...: runs PROGRAM in the background, its standard output on the fifo
# NAME.out, its standard error in NAME.err; sets started_pid.
start() {
    local name=$1
    shift
    mkfifo "$work/$name.out" || give_up "cannot make a fifo in $work"
    "$@" > "$work/$name.out" 2> "$work/$name.err" &
    started_pid=$!
    started_pids+=("$started_pid")
}

# first_line FD NAME: reads the address that NAME prints first from FD into address.
first_line() {
    if ! IFS= read -r -t "$patience" address <&"$1"; then
        give_up "wz_host $2 printed no address: $(cat "$work/$2.err")"
    fi
    [[ $address =~ ^127\.0\.0\.1:[0-9]+$ ]] || give_up "wz_host $2 printed '$address', not 127.0.0.1:PORT"
}

# start_programs: the origin, its output on fd 3, and the proxy in front of it, its output on fd 4;
# sets origin_pid, origin_address, proxy_pid and proxy_address.
start_programs() {
    start origin "$wz_host" origin --port 0
    origin_pid=$started_pid
    exec 3< "$work/origin.out"
    first_line 3 origin
    origin_address=$address

    cp -R "$data" "$work/data" || give_up "cannot copy $data"
    grep -q "\"$sample_origin\"" "$work/data/host.json" || give_up "$data/host.json sends no name to $sample_origin"
    sed -i "s/\"$sample_origin\"/\"$origin_address\"/g" "$work/data/host.json"

    start proxy "$wz_host" proxy --port 0 --data "$work/data"
    proxy_pid=$started_pid
    exec 4< "$work/proxy.out"
    first_line 4 proxy
    proxy_address=$address
}

# next_proxy_line URL: reads the proxy's next line into line; false, after saying why, when none
# came within the patience.
next_proxy_line() {
    IFS= read -r -t "$patience" line <&4
    local read_status=$?
    if ((read_status > 128)); then
        fail "the proxy printed no line for $1 within ${patience}s"
        return 1
    elif ((read_status != 0)); then
        wait "$proxy_pid"
        local exit_status=$?
        give_up "the proxy ended with exit status $exit_status at $1: $(cat "$work/proxy.err")"
    fi
}

# expect_line ACTION FEATURE URL: the proxy's next line is the one for URL, and says so.
expect_line() {
    local expected
    expected=$(printf '%s\t%s\t%s' "$1" "$2" "$3")
    next_proxy_line "$3" || return
    [[ $line == "$expected" ]] || fail "the proxy's line for $3 is '$line', not '$expected'"
}

# expect_line_among ACTION FEATURE URL: one of the proxy's next lines is the one for URL and says
# so; the lines before it are of the client's other requests.
expect_line_among() {
    local expected
    expected=$(printf '%s\t%s\t%s' "$1" "$2" "$3")
    while next_proxy_line "$3"; do
        [[ $line != "$expected" ]] || return
        if [[ $line == *$'\t'"$3" ]]; then
            fail "the proxy's line for $3 is '$line', not '$expected'"
            return
        fi
    done
}

# stopped NAME PID FD LATE: sends SIGTERM to PID and checks that it ends with exit status 0. Its
# output on FD ends when it exits; a read that times out means that it went on. A line that it
# prints before it ends fails the test when LATE is "fail", and is of a client's background
# request when it is "ignore".
stopped() {
    local name=$1 pid=$2 fd=$3 late=$4 line status
    kill -TERM "$pid"
    while true; do
        IFS= read -r -t "$patience" line <&"$fd"
        status=$?
        ((status == 0)) || break
        [[ $late == ignore ]] || fail "the $name printed '$line' after the requests"
    done
    if ((status > 128)); then
        fail "the $name did not stop within ${patience}s of SIGTERM"
        return 1
    fi
    wait "$pid"
    status=$?
    ((status == 0)) || fail "the $name stopped with exit status $status, not 0: $(cat "$work/$name.err")"
}

# stop_programs LATE: the proxy, then the origin, each by SIGTERM; LATE as for stopped.
stop_programs() {
    stopped proxy "$proxy_pid" 4 "$1"
    stopped origin "$origin_pid" 3 fail
}

# finish: the test's outcome, as its exit status.
finish() {
    if ((failures > 0)); then
        echo "$test_name: $failures checks failed" >&2
        exit 1
    fi
    echo "$test_name: every check held"
    exit 0
}
