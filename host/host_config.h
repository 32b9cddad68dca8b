// The stand-in host's settings and the tables that its services answer from, as the file
// host.json of its data folder holds them: one JSON object with one member per table.
//
//   {"dns": {"www.example.org": ["192.0.2.10"], ...},    each name with its addresses, in order
//    "environment": {"ProductType": "Standard", ...},    each variable with its value
//    "processes": [{"id": 4100, "uniqueId": 41, "image": "C:\\Browser\\browser.exe",
//                   "parent": 500, "commandLine": "browser.exe", "sid": "S-1-5-21-1-2-3-1001"}, ...],
//    "supportedProcesses": {"C:\\Browser\\browser.exe": {"type": 2, "major": 120, "minor": 0,
//                                                          "revision": 6099, "build": 71}},
//                                                   each supported image with its browser
//    "cultures": {"C:\\Browser\\browser.exe": {"culture": 10, "locale": "ar-SA", "uiLocale": "ar-SA"}},
//    "cloud": {"malware.example.com": {"verdict": 2, "categories": [], "phishing": false,
//                                      "malware": true}, ...},    each host name with the cloud's answer
//    "urlDatabase": {"malware.example.com": {"list": "black", "recordId": 1001,
//                                            "stamp": 133485408000000000},
//                    "http://www.example.com/bad/": {"list": "black"}, ...},
//                                                   each host name or URL with its list
//    "phishingUrlDatabase": {"phishing.example.com": {"list": "black"}, ...},
//                                                   the same for anti-phishing's database
//    "antiMalware": {"sendMalwareToPnx": true, "useAggregatedInfoAnalyzer": false},
//                                                   the settings of the anti-malware filters
//    "antiPhishing": {"useHeuristicAnalyzer": true, "acceptSilentHeuristicVerdicts": false,
//                     "sslFilterEnabled": true},   the settings of anti-phishing
//    "suspiciousDomains": {"domains": ["phishing.example.com", ...], "stamp": 133485408000000000},
//                                                   the domains suspected of phishing
//    "webCategories": {"shop.example.com": {"conclusive": [{"category": 7, "reason": 1}],
//                                           "possible": [{"category": 3, "reason": 1}]},
//                      "http://www.example.com/kids/": {"whitelisted": true}, ...},
//                                                   each host name or URL with the categorization
//                                                   engine's verdict on it
//    "pageWords": {"roulette": {"conclusive": [{"category": 9, "reason": 2}]}, ...},
//                                                   each word with the categories of a page that holds it
//    "financeSites": {"bank.example.com": {"kind": 1, "organization": "Example Bank",
//                                          "domain": "example.com"}, ...},
//                                                   each host name with the finance engine's answer
//    "refusedBlocks": {"harmful": ["shop.example.com"], "adware": []},
//                                                   the host names whose blocks the approver of
//                                                   the harmful-site monitor and of the adware
//                                                   blocker refuses
//    "dnt": {"processingMode": 1,
//            "trackingServices": {"tracker.example.net": {"name": "Example Analytics", "id": 2001,
//                                                         "category": 2, "atResponse": false}, ...},
//            "siteKinds": {"partner.example.com": 6, ...}}
//                                                   the Do Not Track task's first processing mode,
//                                                   the tracking-protection engine's services by
//                                                   host name and the site classifier's kinds
//    "proxyHosts": {"www.example.org": "127.0.0.1:8080", "example.net": "[::1]:8080",
//                   "x.example.com": "127.0.0.1"}     where wz_host's proxy connects for each host
//                                                   name, before it asks the system's resolver
//
// A process needs its ID (not 0), unique ID and image path, the full path of its executable; no
// two processes share an ID or a unique ID; a parent of 0, or none, is no parent; a SID is the text
// form of the user's security identifier. A supported image is the image of a process of the table
// and needs its type; its version numbers (each from 0 to 65535) may be left out. A culture needs
// its value; its two texts are the host's own and may be left out. A cloud entry needs its verdict;
// its categories (each from 0 to 65535) and its "phishing" and "malware" flags may be left out, and
// no two entries name one host, whatever the ASCII case. A database entry needs its list, "white"
// or "black"; its record ID and stamp (FILETIME ticks) come both or not at all. A key with "://"
// is a URL and needs a host; any other key is a host name and has no "/". No two entries name one
// URL, or one host whatever the ASCII case. A setting that is left out is false. A suspected
// domain is a name without "/", listed once whatever the ASCII case; the stamp (FILETIME ticks)
// may be left out. A web-category entry's key follows the rules of a database entry's; its flag
// and lists may be left out (not white-listed, no categories). A category needs its ID (from 0 to
// 4294967295) and its reason, one of the engine's codes (conclusive: 0 none, 1 URL database, 2
// heuristic; possible: 0 none, 1 heuristic), from 0 to 127 and handed on as it stands. A page word
// is not empty and is listed once whatever the ASCII case; its lists are those of a web-category
// entry. A finance site is a host name without "/", listed once whatever the ASCII case; it needs
// its kind, the engine's code (1 bank, 2 payment system, 3 shop), not 0 and handed on as it
// stands; its organization and domain may be left out. A refused host is a name without "/", listed once
// for its feature whatever the ASCII case; a feature left out refuses nothing. A tracking service
// and a site kind are each a host name without "/", listed once whatever the ASCII case; a
// tracking service needs its name, its ID and its category, from 1 to 4, and waits for the
// response only when "atResponse" says so; a site kind is not 0. The processing mode left out is
// the task's own default, 2. A proxy host is a name without "/", listed once whatever the ASCII
// case; its address is an IPv4 address, or an IPv6 one, in brackets when a port follows, with a
// port from 1 to 65535 after a ":" or none, which keeps the port of the request's URL.
//
// A table that the file leaves out is empty. A member that the host does not know is an error, so
// that a misspelt table does not pass for an empty one.
#pragma once

#include "host/block_approvers.h"
#include "host/categorization_engines.h"
#include "host/dns.h"
#include "host/dnt_engine.h"
#include "host/dnt_host_services.h"
#include "host/environment.h"
#include "host/process_culture.h"
#include "host/process_monitor.h"
#include "host/proxy_host.h"
#include "host/supported_process_registry.h"
#include "host/suspicious_domains.h"
#include "host/url_database.h"
#include "host/url_info_service.h"

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace wz::host {

inline constexpr const char* HostConfigFileName = "host.json";

// What the host constructs the anti-malware filter factory provider with.
struct AntiMalwareConfig
{
    bool sendMalwareToPnx = false;
    bool useAggregatedInfoAnalyzer = false;

    friend bool operator==(const AntiMalwareConfig&, const AntiMalwareConfig&) = default;
};

// What the host configures anti-phishing with: its monitor session, the facades' silent-verdict
// rule and the monitor's TLS filter.
struct AntiPhishingConfig
{
    bool useHeuristicAnalyzer = false;
    bool acceptSilentHeuristicVerdicts = false;
    bool sslFilterEnabled = false;

    friend bool operator==(const AntiPhishingConfig&, const AntiPhishingConfig&) = default;
};

// What the host offers Do Not Track with.
struct DntConfig
{
    // The task's processing mode on its first start: 1 blocks, 2 only watches.
    std::uint32_t processingMode = 2;
    TrackingServiceTable trackingServices;
    DntSiteKindTable siteKinds;

    friend bool operator==(const DntConfig&, const DntConfig&) = default;
};

struct HostConfig
{
    DnsTable dns;
    EnvironmentTable environment;
    ProcessTable processes;
    SupportedProcessTable supportedProcesses;
    CultureTable cultures;
    UrlInfoTable cloud;
    UrlDatabaseTable urlDatabase;
    UrlDatabaseTable phishingUrlDatabase;
    AntiMalwareConfig antiMalware;
    AntiPhishingConfig antiPhishing;
    SuspiciousDomainTable suspiciousDomains;
    WebCategoryTable webCategories;
    PageWordTable pageWords;
    FinanceSiteTable financeSites;
    RefusedBlocks refusedBlocks;
    DntConfig dnt;
    ProxyHostTable proxyHosts;
};

// Settings that cannot be used. The text is one line that says where and what:
// "host.json:3: syntax error", "host.json: dns: www.example.org: expected a list of addresses".
class HostConfigError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The settings in the text `json`, which errors call `source`.
HostConfig ParseHostConfig(std::string_view json, std::string_view source);
// The settings in `file`, which errors call by its path; a file that cannot be read is an error too.
HostConfig LoadHostConfig(const std::filesystem::path& file);

} // namespace wz::host
