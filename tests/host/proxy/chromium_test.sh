#!/usr/bin/env bash
# Headless Chromium through `wz_host proxy` to `wz_host origin`, driven over WebDriver: the
# anti-malware page renders with its link, following the link loads the site, another URL of the
# site is still blocked, and a URL that holds a script and quotes shows on the page as text and runs
# nothing.
#
#   chromium_test.sh WZ_HOST DATA_FOLDER
#
# Exits with 77, which CTest counts as skipped, when chromium or chromedriver is not installed
# (scripts/test.sh --all installs them).
set -uo pipefail

readonly test_name=chromium_test
# shellcheck source=tests/host/proxy/programs.sh
source "$(dirname "${BASH_SOURCE[0]}")/programs.sh" "$@"

readonly skipped=77
readonly browser=/usr/lib/chromium/chromium
for program in curl chromedriver "$browser"; do
    if ! command -v "$program" > /dev/null; then
        echo "$test_name: $program is not installed (scripts/packages.txt lists it)" >&2
        exit "$skipped"
    fi
done
# The key under which WebDriver names an element.
readonly element_key=element-6066-11e4-a52e-4f735466cecf

start_programs

# --- The browser ----------------------------------------------------------------------------------

start driver chromedriver --port=0
driver_pid=$started_pid
exec 5< "$work/driver.out"
driver_port=
while IFS= read -r -t "$patience" line <&5; do
    if [[ $line =~ started\ successfully\ on\ port\ ([0-9]+) ]]; then
        driver_port=${BASH_REMATCH[1]}
        break
    fi
done
[[ -n $driver_port ]] || give_up "chromedriver gave no port: $(cat "$work/driver.err")"
# The driver's further output is read by nobody; a fifo left unread would block it.
cat <&5 > /dev/null &
started_pids+=("$!")

# Only the sample names go to the proxy. The browser's own background requests go to a closed port
# of loopback: they stay off the network and out of the proxy's lines.
pac="function FindProxyForURL(url, host) {
  if (dnsDomainIs(host, 'example.com') || dnsDomainIs(host, 'example.net') || dnsDomainIs(host, 'example.org'))
    return 'PROXY $proxy_address';
  return 'PROXY 127.0.0.1:1';
}"
arguments=(--headless=new --disable-gpu --no-first-run --user-data-dir="$work/profile"
    "--proxy-pac-url=data:application/x-ns-proxy-autoconfig;base64,$(printf '%s' "$pac" | base64 -w 0)"
    # Plain http:// stays plain, and the browser asks no time server.
    --disable-features=HttpsUpgrades,NetworkTimeServiceQuerying
    --disable-background-networking --disable-component-update)
# The browser's sandbox refuses to run as root, and only then is it left out.
if ((EUID == 0)); then
    arguments+=(--no-sandbox)
fi
json_arguments=$(printf '"%s",' "${arguments[@]}")

# webdriver METHOD COMMAND [BODY]: the driver's answer to COMMAND of the session, "" for the
# session itself.
webdriver() {
    curl -q -sS --max-time "$patience" -X "$1" -H 'Content-Type: application/json' ${3:+-d "$3"} \
        "http://127.0.0.1:$driver_port/session/$session$2"
}

# The simple value of a driver's answer: a string without its quotes, or true, false, null, a number.
value_of() {
    sed -e 's/^{"value":\(.*\)}$/\1/' -e 's/^"\(.*\)"$/\1/'
}

session=
answer=$(curl -q -sS --max-time "$patience" -X POST -H 'Content-Type: application/json' \
    -d "{\"capabilities\":{\"alwaysMatch\":{\"goog:chromeOptions\":{\"binary\":\"$browser\",
    \"args\":[${json_arguments%,}]}}}}" "http://127.0.0.1:$driver_port/session")
session=$(sed -n 's/.*"sessionId":"\([^"]*\)".*/\1/p' <<< "$answer")
[[ -n $session ]] || give_up "chromedriver made no session: $answer"
# Finding an element waits for it, so that a page that is still loading fails no check.
webdriver POST /timeouts "{\"implicit\":$((patience * 1000))}" > /dev/null

# open URL: the browser goes to URL and waits until it is loaded.
open() {
    webdriver POST /url "{\"url\":\"$1\"}" > /dev/null
}

# script JAVASCRIPT: the value that JAVASCRIPT, a function body without double quotes, returns on
# the page.
script() {
    webdriver POST /execute/sync "{\"script\":\"$1\",\"args\":[]}" | value_of
}

# element CSS: the driver's name of the first element that CSS selects, waiting for it.
element() {
    webdriver POST /element "{\"using\":\"css selector\",\"value\":\"$1\"}" | sed -n "s/.*\"$element_key\":\"\([^\"]*\)\".*/\1/p"
}

# is_block_page URL: the browser shows the anti-malware page for URL.
is_block_page() {
    local marker=' ZT-WZ-ResponseTemplate AntiMalwareDatabase '
    [[ $(script "return new XMLSerializer().serializeToString(document).includes('<!--$marker-->')") == true ]] ||
        fail "$1: the browser shows no anti-malware page but '$(script 'return document.title')'"
}

# is_site URL: the browser shows the origin's page of URL's host.
is_site() {
    local host=${1#http://}
    host=${host%%/*}
    [[ $(script "return document.querySelector('h1') ? document.querySelector('h1').textContent : ''") == "$host" ]] ||
        fail "$1: the browser shows '$(script 'return document.title')', not the site"
}

# --- The block page, its link, and the site ---------------------------------------------------------

url=http://malware.example.com/
open "$url"
expect_line_among block anti-malware "$url"
is_block_page "$url"
link=$(element a.report)
if [[ -z $link ]]; then
    fail "$url: the page has no link"
else
    [[ $(webdriver GET "/element/$link/displayed" | value_of) == true ]] || fail "$url: the page's link is not shown"
    [[ $(script "return document.querySelector('a.report').getBoundingClientRect().height > 0") == true ]] ||
        fail "$url: the page's link takes no room, the page is not laid out"
    # A picture of the page as the browser drew it; PNG's signature starts with byte 0x89 and "PNG".
    webdriver GET /screenshot | value_of | base64 -d > "$work/block-page.png" 2> /dev/null
    [[ $(head -c 4 "$work/block-page.png" | od -A n -t x1 | tr -d ' ') == 89504e47 ]] ||
        fail "$url: the browser drew no picture of the page"

    target=$(script "return document.querySelector('a.report').href")
    webdriver POST "/element/$link/click" '{}' > /dev/null
    # The link's answer sends the browser back to the page, which passes now.
    expect_line_among pass - "$target"
    expect_line_among pass - "$url"
    is_site "$url"
fi

# The link let that one URL through; another URL of the same site is still stopped.
url=http://malware.example.com/other
open "$url"
expect_line_among block anti-malware "$url"
is_block_page "$url"

# --- A URL that tries to put a script on the page ----------------------------------------------------

# The browser sends "<", ">" and '"' escaped; the single quotes and the rest arrive as they stand.
url="http://malware.example.com/<script>document.title='ran'</script>?q=\\\"'<img src=x onerror=document.title='ran'>"
open "$url"
is_block_page "$url"
[[ $(script 'return document.title') != ran ]] || fail "$url: a script of the URL ran on the page"
# The pages have no script of their own, so any script or image is the URL's.
[[ $(script "return document.scripts.length + document.images.length") == 0 ]] ||
    fail "$url: the URL put elements on the page"
shown=$(script "return document.querySelector('.url').getAttribute('title')")
[[ $shown == *"document.title='ran'"* ]] || fail "$url: the page shows the URL as '$shown'"

# --- Stopping ------------------------------------------------------------------------------------

webdriver DELETE "" > /dev/null
kill -TERM "$driver_pid"
# The browser asks for icons and the like on its own; their lines are not the test's.
stop_programs ignore
finish
