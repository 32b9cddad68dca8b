#!/usr/bin/env bash
# scripts/block_pages.sh OUT_DIR: renders every block page that the module makes for the sample
# names of host/data, in English and in Arabic, to OUT_DIR/LANGUAGE-PAGE.png, with the page
# itself beside it as OUT_DIR/LANGUAGE-PAGE.html. `wz_host check --page` makes each page, as the
# browser of the sample data would get it, and headless Chromium takes its picture.
#
# WZ_HOST=FILE takes that wz_host instead of building the release preset's; CHROMIUM=FILE takes
# that Chromium instead of the one on PATH (scripts/test.sh --all installs it); WINDOW_SIZE=W,H
# sets the window of the pictures (1280,900 by default).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

if (($# != 1)); then
    echo "usage: scripts/block_pages.sh OUT_DIR" >&2
    exit 2
fi
out=$1
window=${WINDOW_SIZE:-1280,900}

# LANGUAGE CULTURE DIRECTION: the languages of the sample data's texts, by the culture that host.json
# gives a browser, and the direction that their pages are written in.
languages=(
    "en 8 ltr"
    "ar 10 rtl"
)

# PAGE URL: a sample name that trips a feature, and what its page is called. Adware stops a site
# without a page; it is asked all the same, so that a page of its would show.
pages=(
    "anti-malware-database http://malware.example.com/"
    "anti-malware-cloud http://cloud-malware.example.com/"
    "anti-phishing-database http://phishing.example.com/"
    "anti-phishing-cloud http://cloud-phishing.example.com/"
    "harmful http://harmful.example.com/"
    "adware http://adware.example.com/"
    "arenix http://arenix.example.com/"
    "site-blocker http://prohibited.example.com/"
    # A URL longer than the pages show, with markup and quotes that must stand in them as text.
    'anti-malware-long-url http://malware.example.com/"><script>alert(1)</script>/downloads/setup.exe?campaign=newsletter&ref=mail'
)

chromium=${CHROMIUM:-$(command -v chromium || true)}
if [[ -z $chromium || ! -x $chromium ]]; then
    wz_say "no Chromium: install the chromium package (scripts/test.sh --all does) or set CHROMIUM=FILE"
    exit 2
fi
if [[ -n ${WZ_HOST:-} ]]; then
    wz_host=$WZ_HOST
else
    wz_install build
    wz_build release wz_host
    wz_host=$WZ_ROOT/build/release/bin/wz_host
fi
# Chromium's sandbox refuses to start as root.
sandbox=()
[[ $EUID == 0 ]] && sandbox=(--no-sandbox)

mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# data_for CULTURE: a copy of the sample data in which every browser has the culture record of
# CULTURE, so that the client of wz_host check, the first process with a culture, speaks its
# language. The sample browser is taken rather than the one that has that culture: the category
# blockers judge a user's traffic only, and the Arabic browser of the sample data runs for no user.
data_for() {
    local culture=$1 data=$work/data-$1 record
    cp -R "$WZ_ROOT/host/data" "$data"
    record=$(grep -o -E "\{\"culture\": *${culture}[,}][^}]*\}" "$data/host.json" | head -n 1)
    if [[ -z $record ]]; then
        wz_say "host/data/host.json has no browser of culture $culture"
        exit 1
    fi
    record=$(sed 's/[\/&]/\\&/g' <<<"$record")
    sed -i -E "s/\{\"culture\": *[0-9]+[,}][^}]*\}/$record/" "$data/host.json"
    echo "$data"
}

# render HTML PNG: one picture of one page, with a profile of its own that nothing has touched.
render() {
    local profile
    profile=$(mktemp -d "$work/profile.XXXXXX")
    if ! "$chromium" --headless --disable-gpu --no-first-run --disable-background-networking \
        --disable-component-update --disable-sync "${sandbox[@]}" --user-data-dir="$profile" \
        --hide-scrollbars --screenshot="$2" --window-size="$window" "file://$1" >"$work/chromium.log" 2>&1 ||
        [[ ! -s $2 ]]; then
        wz_say "Chromium made no picture of $1:"
        tail -n 20 "$work/chromium.log" >&2
        exit 1
    fi
    rm -rf "$profile"
}

without_page=()
for language in "${languages[@]}"; do
    read -r code culture direction <<<"$language"
    data=$(data_for "$culture")
    for page in "${pages[@]}"; do
        read -r name url <<<"$page"
        html=$out/$code-$name.html
        rm -f "$html"
        verdict=$("$wz_host" check --data "$data" --page "$html" "$url")
        if [[ $verdict != block* ]]; then
            wz_say "$url was not blocked: $verdict"
            exit 1
        fi
        if ! grep -q '<html' "$html"; then
            without_page+=("$code $url ($(cut -f 2 <<<"$verdict"))")
            rm -f "$html"
            continue
        fi
        if ! grep -qF "dir=\"$direction\"" "$html"; then
            wz_say "the $code page of $url is not written dir=\"$direction\": the client did not speak its language"
            exit 1
        fi
        # The templates hold no script, so one in the page came from the URL unescaped.
        if grep -q '<script' "$html"; then
            wz_say "the $code page of $url holds a script"
            exit 1
        fi
        render "$html" "$out/$code-$name.png"
        echo "$out/$code-$name.png"
    done
done
for page in "${without_page[@]}"; do
    wz_say "blocked without a page: $page"
done
