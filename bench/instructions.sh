#!/bin/sh
# Instructions per operation of ParseUrl at 1, 2, 4 and 8 times the base length, of 1024 to 8192
# string appends, of WildcardMatch of *a*a*a*a*b against runs of 64 to 4096 'a', of the
# Content-Type and meta-charset scans on their worst inputs, on pages whose meta tags close (one
# tag of many keys, many tags) and on ten times each, and of a cache hit through the reputation
# analyzer with 3 zones and no lookup pending and with 1000 zones and 1000 pending, with the ratio
# of the two, and of a whole exchange for a clean URL with a cached good answer through the
# module's filters after 1,000 and after 100,000 exchanges, with the ratio of the two, and of a
# whole exchange of a page of 64 KiB and of 1 MiB that anti-phishing hands to the heuristic engine,
# per exchange and per byte, with the ratio of the two per byte, and of the
# anti-banner URL analyzer's verdict, with the partner list on, on each recorded request and of
# the rules provider factory's load of both filter lists of the shared data folder, with all the
# lines of the lists and with every tenth, with the ratio of the two analyses, and of a URL lookup
# of the categorizer facade over the local engine and the cloud cache through a category filter of
# 10 and of 10,000 IDs, with the ratio of the two, and of one chunk of 1 KiB and of 64 KiB through
# the web site control response filter while its verdict is pending, with the ratio of the two;
# counted by callgrind, for machines without hardware counters. Only the measured loop is
# collected; each operation runs once before it so that symbol binding does not count.
# Valgrind is not part of the build; the script says so when it is missing.
#   bench/instructions.sh [build folder, default build/release]
set -eu

build=${1:-build/release}
driver=$build/bench/wz_instructions
urlRepeats=100
appendRepeats=10
wildcardRepeats=100
contentTypeRepeats=100
metaRepeats=3
cloudHitRepeats=1000
# cloud_hit's size: the lookups pending and the zones (0: none pending and the 3 known zones).
cloudHitLoad=1000
wholeRequestRepeats=100
# whole_request's sizes: the exchanges made before the count.
wholeRequestEarly=1000
wholeRequestLate=100000
enginePageRepeats=10
# engine_page's sizes: the bytes of the page, 64 KiB and 1 MiB.
enginePageSmall=65536
enginePageLarge=1048576
categorizationRepeats=1000
# categorization_lookup's sizes: the IDs in the facade's category filter.
categorizationSmall=10
categorizationLarge=10000
chunkRepeats=1000
# web_site_control_chunk's sizes: the bytes of the chunk, 1 KiB and 64 KiB.
chunkSmall=1024
chunkLarge=65536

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

# count CASE SIZE REPEATS: prints the size, the driver's length line and instructions per run.
count() {
    length=$(valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out" \
        "$driver" "$1" "$2" "$3" 2>/dev/null)
    total=$(sed -n 's/^summary: *//p' "$out")
    echo "$1 $2 ${length#length=} $((total / $3))"
}

printf '%-12s %7s %8s %14s %12s\n' case size length instructions "per char"
for factor in 1 2 4 8; do
    count url $((128 * factor)) $urlRepeats
done | while read -r name size length instructions; do
    printf '%-12s %7s %8s %14s %12s\n' "$name" "$size" "$length" "$instructions" \
        "$(awk "BEGIN { printf \"%.2f\", $instructions / $length }")"
done
for factor in 1 2 4 8; do
    count appends $((1024 * factor)) $appendRepeats
done | while read -r name size length instructions; do
    printf '%-12s %7s %8s %14s %12s\n' "$name" "$size" "$length" "$instructions" \
        "$(awk "BEGIN { printf \"%.2f\", $instructions / $length }")"
done
for factor in 1 4 16 64; do
    count wildcard $((64 * factor)) $wildcardRepeats
done | while read -r name size length instructions; do
    printf '%-12s %7s %8s %14s %12s\n' "$name" "$size" "$length" "$instructions" \
        "$(awk "BEGIN { printf \"%.2f\", $instructions / $length }")"
done
for size in 150 1500; do
    count content_type $size $contentTypeRepeats
done | while read -r name size length instructions; do
    printf '%-12s %7s %8s %14s %12s\n' "$name" "$size" "$length" "$instructions" \
        "$(awk "BEGIN { printf \"%.2f\", $instructions / $length }")"
done
for page in meta meta_keys meta_tags; do
    for size in 100000 1000000; do
        count $page $size $metaRepeats
    done
done | while read -r name size length instructions; do
    printf '%-12s %7s %8s %14s %12s\n' "$name" "$size" "$length" "$instructions" \
        "$(awk "BEGIN { printf \"%.2f\", $instructions / $length }")"
done

# hit SIZE: the driver's line (the zones and the lookups pending) and the instructions per cache
# hit. Should the driver's check of the hit fail, its complaint reaches standard error.
hit() {
    load=$(valgrind -q --tool=callgrind --collect-atstart=no --callgrind-out-file="$out" \
        "$driver" cloud_hit "$1" $cloudHitRepeats)
    total=$(sed -n 's/^summary: *//p' "$out")
    echo "$load $((total / cloudHitRepeats))"
}

# "zones=Z pending=P N" as the table's row.
row() {
    set -- $1
    printf '%-12s %7s %8s %14s\n' cloud_hit "${1#zones=}" "${2#pending=}" "$3"
}

idle=$(hit 0)
loaded=$(hit $cloudHitLoad)
printf '\n%-12s %7s %8s %14s\n' case zones pending instructions
row "$idle"
row "$loaded"
printf 'cloud_hit ratio %s\n' "$(awk "BEGIN { printf \"%.3f\", ${loaded##* } / ${idle##* } }")"

# request SIZE: the instructions of one exchange after SIZE exchanges.
request() {
    valgrind -q --tool=callgrind --collect-atstart=no --callgrind-out-file="$out" \
        "$driver" whole_request "$1" $wholeRequestRepeats >/dev/null
    total=$(sed -n 's/^summary: *//p' "$out")
    echo $((total / wholeRequestRepeats))
}

early=$(request $wholeRequestEarly)
late=$(request $wholeRequestLate)
printf '\n%-14s %9s %14s\n' case after instructions
printf '%-14s %9s %14s\n' whole_request $wholeRequestEarly "$early"
printf '%-14s %9s %14s\n' whole_request $wholeRequestLate "$late"
printf 'whole_request ratio %s\n' "$(awk "BEGIN { printf \"%.3f\", $late / $early }")"

# page SIZE: the instructions of one exchange of an engine page of SIZE bytes.
page() {
    valgrind -q --tool=callgrind --collect-atstart=no --callgrind-out-file="$out" \
        "$driver" engine_page "$1" $enginePageRepeats >/dev/null
    total=$(sed -n 's/^summary: *//p' "$out")
    echo $((total / enginePageRepeats))
}

small=$(page $enginePageSmall)
large=$(page $enginePageLarge)
printf '\n%-14s %9s %14s %10s\n' case bytes instructions "per byte"
for figures in "$enginePageSmall $small" "$enginePageLarge $large"; do
    set -- $figures
    printf '%-14s %9s %14s %10s\n' engine_page "$1" "$2" "$(awk "BEGIN { printf \"%.2f\", $2 / $1 }")"
done
printf 'engine_page ratio per byte %s\n' \
    "$(awk "BEGIN { printf \"%.3f\", ($large / $enginePageLarge) / ($small / $enginePageSmall) }")"

# Anti-banner's URL analyzer on the shared data folder's workload, when it is there.
requestsFile=$(dirname "$0")/../../shared/data/requests.tsv

# anti_banner CASE STEP REPEATS: the driver's line and the instructions of one operation, with
# every STEP-th line of the lists.
anti_banner() {
    line=$(valgrind -q --tool=callgrind --collect-atstart=no --callgrind-out-file="$out" \
        "$driver" "$1" "$2" "$3")
    total=$(sed -n 's/^summary: *//p' "$out")
    echo "$line $((total / $3))"
}

if [ -f "$requestsFile" ]; then
    requests=$(wc -l <"$requestsFile")
    allLines=$(anti_banner anti_banner_analyze 1 "$requests")
    tenthLines=$(anti_banner anti_banner_analyze 10 "$requests")
    printf '\n%-19s %6s %9s %8s %14s\n' case lines requests blocked instructions
    for figures in "1 $allLines" "10 $tenthLines"; do
        set -- $figures
        printf '%-19s %6s %9s %8s %14s\n' anti_banner_analyze "1/$1" "${2#requests=}" "${3#blocked=}" "$4"
    done
    printf 'anti_banner_analyze ratio %s\n' "$(awk "BEGIN { printf \"%.3f\", ${allLines##* } / ${tenthLines##* } }")"

    printf '\n%-19s %6s %9s %14s %14s\n' case lines read "retained bytes" instructions
    for step in 1 10; do
        set -- $(anti_banner anti_banner_load $step 1)
        printf '%-19s %6s %9s %14s %14s\n' anti_banner_load "1/$step" "${1#lines=}" "${2#retained=}" "$3"
    done
else
    echo "$requestsFile is missing: no anti-banner counts" >&2
fi

# lookup SIZE: the instructions of one URL lookup through a category filter of SIZE IDs. Should the
# driver's check of the lookup fail, its complaint reaches standard error.
lookup() {
    valgrind -q --tool=callgrind --collect-atstart=no --callgrind-out-file="$out" \
        "$driver" categorization_lookup "$1" $categorizationRepeats >/dev/null
    total=$(sed -n 's/^summary: *//p' "$out")
    echo $((total / categorizationRepeats))
}

few=$(lookup $categorizationSmall)
many=$(lookup $categorizationLarge)
printf '\n%-21s %7s %14s\n' case filter instructions
printf '%-21s %7s %14s\n' categorization_lookup $categorizationSmall "$few"
printf '%-21s %7s %14s\n' categorization_lookup $categorizationLarge "$many"
printf 'categorization_lookup ratio %s\n' "$(awk "BEGIN { printf \"%.3f\", $many / $few }")"

# chunk SIZE: the instructions of one OnData of a chunk of SIZE bytes. Should the driver's check of
# the filter fail, its complaint reaches standard error.
chunk() {
    valgrind -q --tool=callgrind --collect-atstart=no --callgrind-out-file="$out" \
        "$driver" web_site_control_chunk "$1" $chunkRepeats >/dev/null
    total=$(sed -n 's/^summary: *//p' "$out")
    echo $((total / chunkRepeats))
}

smallChunk=$(chunk $chunkSmall)
largeChunk=$(chunk $chunkLarge)
printf '\n%-22s %7s %14s\n' case bytes instructions
printf '%-22s %7s %14s\n' web_site_control_chunk $chunkSmall "$smallChunk"
printf '%-22s %7s %14s\n' web_site_control_chunk $chunkLarge "$largeChunk"
printf 'web_site_control_chunk ratio %s\n' "$(awk "BEGIN { printf \"%.3f\", $largeChunk / $smallChunk }")"
