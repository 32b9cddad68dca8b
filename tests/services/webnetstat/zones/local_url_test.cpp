#include "host/folder_data_storage.h"
#include "internal/oxa/network/url_syntax.h"
#include "oxa/string.h"
#include "services/webnetstat/zones/configuration.h"
#include "zones_test_host.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace webnetstat::tests {
namespace {

using namespace std::string_literals;

constexpr const char16_t* SampleFile = u"webnetstat_zones.json";

// The host's sample zones: com, net and org.
struct SampleZones
{
    ZonesHost host;
    UpdateableConfiguration configuration{host.Locator(), wz::host::CreateFolderDataStorage(WZ_HOST_STORAGE_DIR).Get(),
                                          SampleFile};
};

struct Case
{
    std::string url;
    bool local;
};

void PrintTo(const Case& url, std::ostream* out)
{
    *out << url.url;
}

class LocalUrl : public testing::TestWithParam<Case>
{};

TEST_P(LocalUrl, IsJudgedByItsAddressOrLastLabel)
{
    const auto& [url, local] = GetParam();
    SampleZones sample;
    EXPECT_EQ(IsLocalUrl(oxa::string8_t(url.data(), static_cast<oxa::string8_t::size_type>(url.size())),
                         sample.configuration),
              local)
        << url;
}

INSTANTIATE_TEST_SUITE_P(Local, LocalUrl,
                         testing::Values(Case{"http://127.1/", true}, Case{"http://127.0.0.1/", true},
                                         Case{"http://127.255.1.2:8080/a", true}, Case{"http://0x7f.0.0.1/", true},
                                         Case{"http://169.254.10.1/", true}, Case{"http://[::1]/", true},
                                         Case{"http://[fe80::1]/", true}, Case{"https://[fe80::abcd:1%3]:443/", true},
                                         Case{"http://intranet/", true}, Case{"http://localhost/", true},
                                         // No host is one empty label.
                                         Case{"file:///c:/x", true}, Case{"http:///path", true},
                                         Case{"http://a.example.test/", true}, Case{"http://a.example.test./", true},
                                         Case{"http://intranet./", true},
                                         // A second trailing dot leaves an empty last label, which no
                                         // zone is.
                                         Case{"http://www.example.com../", true}));

INSTANTIATE_TEST_SUITE_P(Cloud, LocalUrl,
                         testing::Values(Case{"http://10.0.0.1/", false}, Case{"http://192.168.1.1/", false},
                                         Case{"http://172.16.0.1/", false}, Case{"http://3221225985/", false},
                                         Case{"http://126.255.255.255/", false}, Case{"http://169.255.0.1/", false},
                                         Case{"http://[fe80:0:0:1::1]/", false},
                                         Case{"http://[::ffff:127.0.0.1]/", false},
                                         Case{"http://www.example.org/", false}, Case{"http://WWW.EXAMPLE.ORG/", false},
                                         // The root's dot ends a fully qualified name.
                                         Case{"http://www.example.org./", false},
                                         // Names are judged by their last label alone.
                                         Case{"http://localhost.com/", false}, Case{"http://127.0.0.1.com/", false},
                                         // Only a whole host is an address.
                                         Case{"http://127.0.0.1\0.example.com/"s, false}));

struct ZoneCase
{
    std::vector<std::string> zones;
    std::string url;
    bool local;
};

TEST(LocalUrlZones, DecideForNames)
{
    const ZoneCase cases[] = {
        {{"com"}, "http://a.example.test/", true},
        {{"com", "test"}, "http://a.example.test/", false},
        {{"test"}, "http://a.example.TEST/", false},
        // Zones are compared as written.
        {{"TEST"}, "http://a.example.TEST/", true},
        {{""}, "http://www.example.com../", false},
        {{}, "http://www.example.com/", true},
        // A name without a dot is local whatever the zones.
        {{"intranet"}, "http://intranet/", true},
    };
    for (const auto& [zones, url, local] : cases) {
        ZonesHost host;
        host.Write("zones.json", ZoneFile(zones));
        const UpdateableConfiguration configuration(host.Locator(), host.Storage().Get(), u"zones.json");
        EXPECT_EQ(IsLocalUrl(oxa::string8_t(url.c_str()), configuration), local) << url;
    }
}

TEST(LocalUrlZones, FailsForAUrlThatTheParserRejects)
{
    SampleZones sample;
    EXPECT_THROW(IsLocalUrl("http://[::1", sample.configuration), oxa::network::UrlSyntaxError);
}

} // namespace
} // namespace webnetstat::tests
