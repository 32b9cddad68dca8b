#!/bin/sh
# Instructions per operation of the cases of wz_instructions, counted by callgrind, for machines
# without hardware counters; docs/performance.md says what each case does. Only the measured loop
# is collected, and each operation runs once before it so that symbol binding does not count; the
# set-up runs uninstrumented. Prints one row per figure, tab-separated: case, figure, unit.
# Valgrind is not part of the build; the script says so when it is missing.
#   bench/instructions.sh [build folder, default build/release] [GROUP...]
# GROUP is scans, cloud_hit, whole_request, engine_page, anti_banner, categorization_lookup,
# web_site_control_chunk, whole_road or growth; all of them by default. anti_banner and whole_road
# need the shared data folder beside the repository and are left out, with a line, without it.
# WZ_ROAD_FEATURES, when set, names the roads of whole_road: "all" and features of wz_host check.
set -eu

here=$(dirname "$0")
build=${1:-build/release}
[ $# -eq 0 ] || shift
groups=${*:-scans cloud_hit whole_request engine_page anti_banner categorization_lookup web_site_control_chunk whole_road growth}
driver=$build/bench/wz_instructions
requestsFile=$here/../../shared/data/requests.tsv

if ! command -v valgrind >/dev/null 2>&1; then
    echo "valgrind is not installed: no instruction counts" >&2
    exit 1
fi
if [ ! -x "$driver" ]; then
    echo "$driver is missing: build the wz_instructions target (it needs valgrind's headers)" >&2
    exit 1
fi

out=$(mktemp)
trap 'rm -f "$out"' EXIT

# count CASE SIZE REPEATS: runs the case under callgrind; its line goes to standard output and the
# instructions collected are left in $out.
count() {
    # The cloud-hit fixture's set-up checks a lookup that another thread answers, and valgrind's
    # serialized threads need the time of an instrumented run for it.
    instrument=no
    [ "$1" != cloud_hit ] || instrument=yes
    valgrind -q --tool=callgrind --instr-atstart=$instrument --collect-atstart=no --callgrind-out-file="$out" \
        "$driver" "$1" "$2" "$3"
}

collected() {
    sed -n 's/^summary: *//p' "$out"
}

row() {
    printf '%s\t%s\t%s\n' "$1" "$2" "$3"
}

# divide A B: A / B with two decimals.
divide() {
    awk "BEGIN { printf \"%.2f\", $1 / $2 }"
}

ratio() {
    awk "BEGIN { printf \"%.3f\", $1 / $2 }"
}

# scan CASE SIZE REPEATS: instructions per operation and per character of the input.
scan() {
    length=$(count "$1" "$2" "$3")
    length=${length#length=}
    instructions=$(($(collected) / $3))
    row "$1/$2" "$length" characters
    row "$1/$2" "$instructions" instructions
    row "$1/$2" "$(divide "$instructions" "$length")" "instructions per character"
}

scans() {
    for size in 128 256 512 1024; do scan url $size 100; done
    for size in 1024 2048 4096 8192; do scan appends $size 10; done
    for size in 64 256 1024 4096; do scan wildcard $size 100; done
    for size in 150 1500; do scan content_type $size 100; done
    for page in meta meta_keys meta_tags; do
        for size in 100000 1000000; do scan $page $size 3; done
    done
}

# per CASE SIZE REPEATS UNIT: the row of instructions per operation; they stay in $instructions.
per() {
    count "$1" "$2" "$3" >/dev/null
    instructions=$(($(collected) / $3))
    row "$1/$2" "$instructions" "$4"
}

# sized CASE SMALL LARGE REPEATS UNIT: the case at two sizes and the ratio of the two, which shows
# whether the larger costs more.
sized() {
    per "$1" "$2" "$4" "$5"
    first=$instructions
    per "$1" "$3" "$4" "$5"
    row "$1 $3/$2" "$(ratio "$instructions" "$first")" ratio
}

cloud_hit() {
    # Size 0: the three known zones and no lookup pending; 1000: that many zones and lookups pending.
    sized cloud_hit 0 1000 1000 "instructions per hit"
}

whole_request() {
    # The exchanges made before the count.
    sized whole_request 1000 100000 100 "instructions per exchange"
}

engine_page() {
    for size in 65536 1048576; do
        count engine_page $size 10 >/dev/null
        instructions=$(($(collected) / 10))
        row engine_page/$size "$instructions" "instructions per exchange"
        row engine_page/$size "$(divide "$instructions" $size)" "instructions per byte"
    done
}

anti_banner() {
    requests=$(wc -l <"$requestsFile")
    # Every line of the lists, and every tenth.
    for step in 1 10; do
        line=$(count anti_banner_analyze $step "$requests")
        row anti_banner_analyze/$step $(($(collected) / requests)) "instructions per request"
        blocked=${line##*blocked=}
        row anti_banner_analyze/$step "$blocked" "requests blocked"
        line=$(count anti_banner_load $step 1)
        row anti_banner_load/$step "$(collected)" "instructions per load"
        set -- $line
        row anti_banner_load/$step "${1#lines=}" "lines read"
        row anti_banner_load/$step "${2#retained=}" "bytes retained"
    done
}

categorization_lookup() {
    # The IDs of the category filter.
    sized categorization_lookup 10 10000 1000 "instructions per lookup"
}

web_site_control_chunk() {
    # The bytes of the chunk.
    sized web_site_control_chunk 1024 65536 1000 "instructions per OnData"
}

# The worst inputs of each parser of outside bytes (bench/growth_cases.h) at n and at ten times n
# repeats of their growing piece: a ratio above ten is a cost that grows faster than the input.
growth() {
    for name in url_authority trim_url content_type_parameters content_type_quoted utf8_from_charset utf8_broken \
        url_decode mail_sender mail_body mask_long_url mask_of_stars list_long_url list_rule_of_stars \
        list_load_domains page_placeholders link_token address_text http_date; do
        growing growth_$name 1000 10
    done
    # Each label is a name for the domain converter, and Boost.Regex backtracks over the run from
    # each place it starts at, so these inputs are shorter.
    growing growth_suffix_labels 100 3
    growing growth_list_regex 100 3
    for name in request_fields long_field cookies long_referer long_url response_fields set_cookies; do
        exchange growth_exchange_$name 100 3
    done
}

# growing CASE SIZE REPEATS: the case's input length and instructions at SIZE and ten times SIZE.
growing() {
    length=$(count "$1" "$2" "$3")
    small=$(($(collected) / $3))
    row "$1/$2" "${length#length=}" characters
    row "$1/$2" "$small" instructions
    length=$(count "$1" $(($2 * 10)) "$3")
    row "$1/$(($2 * 10))" "${length#length=}" characters
    row "$1/$(($2 * 10))" "$(($(collected) / $3))" instructions
    row "$1 $(($2 * 10))/$2" "$(ratio $(($(collected) / $3)) "$small")" ratio
}

# exchange CASE SIZE REPEATS: an exchange through the built module, at SIZE and ten times SIZE, in
# instructions and in those of the module's share (module_share.awk), with the ratio of each.
exchange() {
    smallTotal=
    for size in "$2" $(($2 * 10)); do
        length=$(count "$1" "$size" "$3")
        share=$(awk -v module=/wz_facade.so -v host='wz_instructions$|wz_heuristic_engine' \
            -f "$here/module_share.awk" "$out")
        total=$(shareOf total "$share")
        module=$(shareOf module "$share")
        row "$1/$size" "${length#length=}" characters
        row "$1/$size" $((total / $3)) "instructions per exchange"
        row "$1/$size" $((module / $3)) "instructions per exchange in the module"
        if [ -z "$smallTotal" ]; then
            smallTotal=$total
            smallModule=$module
        fi
    done
    row "$1 $(($2 * 10))/$2" "$(ratio "$total" "$smallTotal")" ratio
    row "$1 $(($2 * 10))/$2" "$(ratio "$module" "$smallModule")" "ratio in the module"
}

# shareOf NAME LINE: the figure NAME of a line of module_share.awk.
shareOf() {
    # shellcheck disable=SC2086 # the line splits into its figures
    printf '%s\n' $2 | sed -n "s/^$1=//p"
}

# One pass over every recorded request through each feature alone and through all of them, split
# between the module and the stand-in host by module_share.awk: the host is the driver, which holds
# the stand-in host, and the heuristic engine that it loads.
whole_road() {
    for features in ${WZ_ROAD_FEATURES:-all anti-malware anti-phishing anti-banner site-blocker harmful adware arenix dnt}; do
        name=whole_road
        [ $features = all ] || name=whole_road:$features
        line=$(count $name 0 1)
        set -- $line
        requests=${1#requests=}
        row $name "${2#blocked=}" "requests blocked of $requests"
        set -- $(awk -v module=/wz_facade.so -v host='wz_instructions$|wz_heuristic_engine' \
            -f "$here/module_share.awk" "$out")
        total=${1#total=}
        module=${2#module=}
        row $name $((total / requests)) "instructions per request"
        row $name $((module / requests)) "instructions per request in the module"
        row $name $(((total - module) / requests)) "instructions per request in the stand-in host"
        row $name "$(divide "${3#allocations=}" "$requests")" "module heap allocations per request"
        row $name "$(divide "${4#hostRequests=}" "$requests")" "host allocator requests per request"
    done
}

for group in $groups; do
    case $group in
    anti_banner | whole_road)
        if [ ! -f "$requestsFile" ]; then
            echo "$requestsFile is missing: no $group counts" >&2
            continue
        fi
        ;;
    esac
    $group
done
