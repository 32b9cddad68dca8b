#!/usr/bin/env bash
# Real curl through `wz_host proxy` to `wz_host origin`, both on loopback: www.example.org passes,
# a 100 MB download and a POST body arrive byte for byte, each sample name is stopped by its own
# feature with that feature's page, an advertising image gets the anti-banner's stub, the origin
# sees Do Not Track's header, a second origin on a port in use says so in one line, and SIGTERM
# stops the proxy and the origin with exit status 0.
#
#   curl_test.sh WZ_HOST DATA_FOLDER
set -uo pipefail

readonly test_name=curl_test
# shellcheck source=tests/host/proxy/programs.sh
source "$(dirname "${BASH_SOURCE[0]}")/programs.sh" "$@"

# How long, in seconds, a transfer may take.
readonly transfer_time=600
readonly download_size=104857600
readonly post_size=$((4 * 1024 * 1024 + 3))

command -v curl > /dev/null || give_up "curl is not installed (scripts/packages.txt lists it)"

# proxied CURL_ARGUMENTS...: curl through the proxy.
proxied() {
    curl -q -sS --max-time "$transfer_time" --proxy "http://$proxy_address" "$@"
}

# through URL CURL_ARGUMENTS...: curl through the proxy; prints the status code of the answer
# ("000" for none).
through() {
    local url=$1
    shift
    proxied -w '%{http_code}' "$@" "$url"
}

# The English text of KEY in the data's localization FILE, as the block pages show it.
localized() {
    sed -n "s/^ *\"$2\": \"\(.*\)\",\{0,1\}$/\1/p" "$work/data/localization/$1" | head -n 1
}

# blocked URL FEATURE TEXT [CURL_ARGUMENTS...]: the proxy's line blocks URL by FEATURE, and the page
# that the client gets holds TEXT.
blocked() {
    local url=$1 feature=$2 text=$3 status
    shift 3
    [[ -n $text ]] || give_up "nothing to look for on the page of $url"
    status=$(through "$url" -o "$work/page" "$@")
    expect_line block "$feature" "$url"
    grep -qF -- "$text" "$work/page" 2> /dev/null || fail "$url: the client's page ($status) lacks '$text'"
}

# refused URL FEATURE STATUS [CURL_ARGUMENTS...]: the proxy's line blocks URL by FEATURE, and the
# client's answer has STATUS, "000" for none at all.
refused() {
    local url=$1 feature=$2 expected=$3 status
    shift 3
    status=$(through "$url" -o /dev/null "$@" 2> /dev/null)
    expect_line block "$feature" "$url"
    [[ $status == "$expected" ]] || fail "$url: the client's answer has status $status, not $expected"
}

start_programs

# A second origin on the same port says so in one line, and exits with status 2.
"$wz_host" origin --port "${origin_address##*:}" > "$work/second.out" 2> "$work/second.err"
status=$?
((status == 2)) || fail "a second origin on $origin_address exited with status $status, not 2"
[[ $(wc -l < "$work/second.err") == 1 && $(cat "$work/second.err") == *"$origin_address: address in use" ]] ||
    fail "a second origin on $origin_address said '$(cat "$work/second.err")'"

# --- A page that passes, and bodies byte for byte --------------------------------------------------

status=$(through http://www.example.org/ -o "$work/page")
expect_line pass - http://www.example.org/
[[ $status == 200 ]] || fail "http://www.example.org/ answered $status, not 200"
grep -qF '<h1>www.example.org</h1>' "$work/page" || fail "http://www.example.org/ gave no page of the origin"

url=http://www.example.org/download/$download_size
direct=$(curl -q -sS --max-time "$transfer_time" "http://$origin_address/download/$download_size" | sha256sum)
[[ $direct != "$(sha256sum < /dev/null)" ]] || give_up "the origin itself sent nothing for /download/$download_size"
proxied=$(proxied "$url" | sha256sum)
expect_line pass - "$url"
[[ $proxied == "$direct" ]] || fail "$url arrived otherwise than the origin sends it"

head -c "$post_size" /dev/urandom > "$work/body"
url=http://www.example.org/echo
status=$(through "$url" -o "$work/echoed" -H 'Content-Type: application/octet-stream' --data-binary "@$work/body")
expect_line pass - "$url"
[[ $status == 200 ]] || fail "$url answered $status, not 200"
cmp -s "$work/body" "$work/echoed" || fail "$url: the body came back otherwise than it was sent"

# --- Each sample name stopped by its own feature -----------------------------------------------------

marker() {
    echo "<!-- ZT-WZ-ResponseTemplate $1 -->"
}
blocked http://malware.example.com/ anti-malware "$(marker AntiMalwareDatabase)"
blocked http://cloud-malware.example.com/ anti-malware "$(marker AntiMalwareCloud)"
blocked http://phishing.example.com/ anti-phishing "$(marker AntiPhishingDatabase)"
blocked http://cloud-phishing.example.com/ anti-phishing "$(marker AntiPhishingCloud)"
blocked http://prohibited.example.com/ site-blocker "$(marker ParentalControlCloud)"
# The harmful and online-game pages carry no marker: each shows its feature's own heading.
blocked http://harmful.example.com/ harmful "$(localized wz_harmful.json TqzrHeader)"
blocked http://arenix.example.com/ arenix "$(localized wz_arenix.json Action)"
# The adware blocker cuts the connection, and Do Not Track forbids a tracker of the page.
refused http://adware.example.com/ adware 000
refused http://tracker.example.net/t.gif dnt 403 -e 'http://www.example.org/news?id=1'

# The anti-banner's stub in place of an advertising image: a transparent GIF of one pixel.
url=http://ads.example.net/banner.gif
status=$(through "$url" -o "$work/image" -e http://www.example.org/)
expect_line block anti-banner "$url"
printf '\x47\x49\x46\x38\x39\x61\x01\x00\x01\x00\x80\x00\x00\xFF\xFF\xFF\x00\x00\x00\x21\xF9\x04\x01\x00\x00\x00\x00\x2C' \
    > "$work/stub"
printf '\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B' >> "$work/stub"
cmp -s "$work/stub" "$work/image" || fail "$url ($status) gave no anti-banner stub: $(od -A n -t x1 "$work/image" | head -n 3)"

# --- What the origin sees ------------------------------------------------------------------------

url=http://www.example.org/headers
status=$(through "$url" -o "$work/headers")
expect_line pass - "$url"
grep -qiE '^DNT: 1$' "$work/headers" || fail "$url ($status): the origin saw no 'DNT: 1' among: $(tr '\n' ' ' < "$work/headers")"

# --- Stopping ------------------------------------------------------------------------------------

stop_programs fail
finish
