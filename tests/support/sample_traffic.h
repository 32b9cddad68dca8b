// The sample data's traffic: each feature's tripping name and a name that passes them all, with
// the line that `wz_host check` prints for each, judged through a started stand-in host; and the
// user of the browser that the host sends it from.
#pragma once

#include "host/feature_names.h"
#include "host/http_exchange.h"
#include "host/stand_in_host.h"
#include "oxa/vector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace wz::testing {

struct SampleRequest
{
    const char* url;
    const char* referer;
    const char* verdict;
};

inline constexpr SampleRequest SampleTraffic[] = {
    {"http://malware.example.com/", nullptr, "block\tanti-malware\thttp://malware.example.com/"},
    {"http://cloud-malware.example.com/", nullptr, "block\tanti-malware\thttp://cloud-malware.example.com/"},
    {"http://phishing.example.com/", nullptr, "block\tanti-phishing\thttp://phishing.example.com/"},
    {"http://cloud-phishing.example.com/", nullptr, "block\tanti-phishing\thttp://cloud-phishing.example.com/"},
    {"http://prohibited.example.com/", nullptr, "block\tsite-blocker\thttp://prohibited.example.com/"},
    {"http://harmful.example.com/", nullptr, "block\tharmful\thttp://harmful.example.com/"},
    {"http://adware.example.com/", nullptr, "block\tadware\thttp://adware.example.com/"},
    {"http://arenix.example.com/", nullptr, "block\tarenix\thttp://arenix.example.com/"},
    {"http://ads.example.net/b.png", "http://www.example.org/", "block\tanti-banner\thttp://ads.example.net/b.png"},
    {"http://tracker.example.net/t.gif", "http://www.example.org/news?id=1",
     "block\tdnt\thttp://tracker.example.net/t.gif"},
    {"http://www.example.org/", nullptr, "pass\t-\thttp://www.example.org/"},
};

// The verdict line of each sample request through `host`, in turn.
inline std::vector<std::string> SampleVerdicts(wz::host::StandInHost& host)
{
    std::vector<std::string> verdicts;
    for (const SampleRequest& sample : SampleTraffic) {
        wz::host::HeaderFields fields;
        if (sample.referer != nullptr) {
            fields.push_back({"Referer", sample.referer});
        }
        verdicts.push_back(wz::host::VerdictLine(host.Check(host.RequestFor(sample.url, fields)), sample.url));
    }
    return verdicts;
}

// The lines that the sample traffic must get.
inline std::vector<std::string> RightSampleVerdicts()
{
    std::vector<std::string> verdicts;
    for (const SampleRequest& sample : SampleTraffic) {
        verdicts.emplace_back(sample.verdict);
    }
    return verdicts;
}

// The SID of the user of the browser that `host` sends its requests from.
inline oxa::bytes_t ClientUserSid(const wz::host::StandInHost& host)
{
    const std::uint32_t client = host.RequestFor("http://www.example.org/").processId;
    for (const wz::host::ProcessRecord& process : host.config.processes) {
        if (process.processId == client) {
            oxa::bytes_t sid;
            sid.append(process.userSid.begin(), process.userSid.end());
            return sid;
        }
    }
    ADD_FAILURE() << "no client process";
    return {};
}

} // namespace wz::testing
