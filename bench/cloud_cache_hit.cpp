/*
 * Builds, checks and runs the cached lookup behind CloudCacheHit, keeping all its state in one
 * Host object whose member order fixes the teardown. SetUp publishes the host's services and then
 * runs four dependent steps: the component joins the locator, the analyzers are made from that
 * locator and one answer fills the cache, the cloud is held while other lookups queue, and a trial
 * hit is checked. A step returns an empty string for success or a text that stops the rest and
 * becomes the failure. Hit then repeats the trial's call without its checks.
 */
#include "bench/cloud_cache_hit.h"

#include "app_core/environment.h"
#include "app_core/service_manager/storage_update.h"
#include "app_core/url_normalization_service.h"
#include "app_core/url_text_normalizer.h"
#include "facade_desktop/url_reputation/cloud_analyzer_factories.h"
#include "host/core_services.h"
#include "host/data_tree_reader.h"
#include "host/environment.h"
#include "host/folder_data_storage.h"
#include "host/host_object.h"
#include "host/statistics_sender.h"
#include "host/unpacker.h"
#include "host/url_info_service.h"
#include "host/url_normalization_service.h"
#include "host/url_text_normalizer.h"
#include "internal/oxa/object_client.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "oxa/vector.h"
#include "pnx/qmr4urls/url_info_service.h"
#include "services/webnetstat/web_net_stat.h"
#include "storage/data_storage.h"
#include "storage/data_tree.h"
#include "webnetstat/web_net_stat.h"
#include "wz/url_reputation/async_request.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace wz::bench {

namespace {

namespace fs = std::filesystem;
namespace reputation = url_reputation::reputation;
using url_reputation::AnalyzerMode;

// Its host must stay the Good entry of CloudTable: the first Analyze caches this answer and the
// hits ask for the same URL.
constexpr std::u16string_view HitUrl = u"http://www.example.org/";
constexpr std::u16string_view ZoneFileName = u"webnetstat_zones.json";
constexpr std::uint32_t QmrTimeoutMs = 1000;
constexpr std::uint32_t HitTimeoutMs = 0;
constexpr std::string_view TemporaryPrefix = "wz_bench_cloud_hit_";

// The cloud's table: www.example.org is good, two names are bad, any other name is unknown.
host::UrlInfoTable CloudTable()
{
    // The hosts that PendingUrl makes, such as site0.example.com, must stay out of this table and
    // differ from the hit's host.
    return {
        {"www.example.org", pnx::qmr4urls::verdict::Good, {5, 12}, false, false},
        {"malware.example.com", pnx::qmr4urls::verdict::Bad, {}, false, true},
        {"phishing.example.com", pnx::qmr4urls::verdict::Bad, {}, true, false},
    };
}

// com, net and org, then generated zones up to `count`.
std::vector<std::string> Zones(std::size_t count)
{
    std::vector<std::string> zones{"com", "net", "org"};
    for (std::size_t index = zones.size(); index < count; ++index) {
        zones.push_back("zone" + std::to_string(index));
    }
    // Cuts the list when fewer than the three known zones are wanted: 2 leaves com and net, while
    // 5 gives com, net, org, zone3 and zone4.
    zones.resize(count);
    return zones;
}

// The zone configuration in the stand-in tree reader's form.
std::string ZoneFile(const std::vector<std::string>& zones)
{
    std::string children;
    for (const std::string& zone : zones) {
        // The comma goes before each entry but the first, since a trailing one would not be valid
        // JSON. Names are inserted unescaped, which holds for the letters and digits that Zones
        // produces.
        children += std::string(children.empty() ? "" : ",") + R"({"tag": "key", "children": [)" +
                    R"({"tag": "tSTRING", "attributes": {"name": "Name"}, "value": ")" + zone + R"("}]})";
    }
    return R"({"tag": "configuration", "children": [{"tag": "key", "attributes": {"name": "WebNetStat"},)"
           R"( "children": [{"tag": "key", "attributes": {"name": "Zones"}, "children": [)" +
           children + "]}]}]}";
}

oxa::string16_t Widened(std::string_view text)
{
    // Turns each char into one UTF-16 unit without decoding, so the text must be ASCII.
    const std::u16string wide(text.begin(), text.end());
    return oxa::string16_t(std::u16string_view(wide));
}

// A URL of its own for the pending lookup `index`, under one of the zones, in turn.
oxa::string16_t PendingUrl(std::size_t index, const std::vector<std::string>& zones)
{
    return Widened("http://site" + std::to_string(index) + ".example." + zones[index % zones.size()] + "/");
}

std::string Code(oxa::result_t code)
{
    // The size of the literal counts its terminating null, so the 11 bytes hold "0x", eight digits
    // and the end. The cast to unsigned keeps a negative code at eight digits.
    std::array<char, sizeof "0x00000000"> text{};
    std::snprintf(text.data(), text.size(), "0x%08x", static_cast<std::uint32_t>(code));
    return text.data();
}

bool IsGood(const reputation::Response& response)
{
    return response.isValid && response.verdict == reputation::Verdict::Good && response.threats.empty();
}

// A folder of its own under the system's temporary folder, removed at the end.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        std::random_device random;
        // create_directory returns false when the folder already exists, so a name that is taken
        // leads to another draw; other errors throw.
        do {
            m_root = fs::temp_directory_path() /
                     (std::string(TemporaryPrefix) + std::to_string(random()) + "_" + std::to_string(random()));
        } while (!fs::create_directory(m_root));
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder()
    {
        // The overload with an error code reports a failed removal there instead of throwing a
        // filesystem error out of a destructor.
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    const fs::path& Root() const noexcept
    {
        return m_root;
    }

private:
    fs::path m_root;
};

// The pending lookups' notifier: their ends are of no interest.
class IgnoringNotifier final : public host::HostObject<reputation::IResponseNotifier>
{
public:
    oxa::result_t OnResponseReceived(const reputation::Response& /*response*/) noexcept override
    {
        return oxa::result::Ok;
    }
    oxa::result_t
    OnBatchResponseReceived(const oxa::types::vector_t<reputation::Response>& /*responses*/) noexcept override
    {
        return oxa::result::Ok;
    }
    oxa::result_t OnRequestCancelled() noexcept override
    {
        return oxa::result::Ok;
    }
    oxa::result_t OnRequestFailed(oxa::result_t /*code*/) noexcept override
    {
        return oxa::result::Ok;
    }
};

} // namespace

struct CloudCacheHit::Host
{
    // Declared first, so removed last, after the component that was given a storage over it has
    // been released.
    TemporaryFolder folder;
    // Published in the locator, so declared before it.
    host::UrlTextNormalizer normalizer;
    host::UrlNormalizationService urlNormalization;
    host::StatisticsSender statistics;
    host::UrlInfoService cloud{CloudTable()};
    const oxa::objptr_t<app_core::IEnvironment> environment = host::CreateEnvironment({});
    const oxa::objptr_t<storage::IUnpacker> unpacker = host::CreateUnpacker();
    const oxa::objptr_t<storage::IDataTreeReader> treeReader = host::CreateDataTreeReader();
    host::CoreServices core;

    oxa::objptr_t<webnetstat::IWebNetStat2> component;
    oxa::objptr_t<reputation::ICloudAnalyzerFactory> factory;
    oxa::objptr_t<reputation::ICloudAnalyzer> analyzer;
    // Held by the pending requests, so declared before them.
    IgnoringNotifier notifier;
    oxa::objptr_t<reputation::ICloudAnalyzerAsync> asyncAnalyzer;
    // Declared last of the objects that take part in a lookup, so the requests are released before
    // the analyzer that started them and the notifier they report to.
    std::vector<oxa::objptr_t<url_reputation::IAsyncRequest>> pending;

    const oxa::string16_t url{HitUrl};
    reputation::Response response;
    std::string failure;

    Host() = default;
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    // The pending lookups are answered before anything goes.
    ~Host()
    {
        // The hold has to end before the wait, as the held lookups are answered only once the
        // cloud runs again. Both happen in the destructor's body, while all members still exist.
        cloud.Hold(false);
        cloud.WaitUntilIdle();
    }

    // Empty when every step went as planned; otherwise the first that did not.
    std::string SetUp(CloudHitSetting setting);
    // The errors that the module traced, one a line.
    std::string TracedErrors() const;

private:
    std::string MakeComponent(const std::vector<std::string>& zones);
    std::string MakeAnalyzers();
    std::string StartPendingLookups(const std::vector<std::string>& zones, std::size_t count);
    std::string CheckHit();
};

std::string CloudCacheHit::Host::SetUp(CloudHitSetting setting)
{
    // Set before anything else, so that errors from every later step are recorded for
    // TracedErrors.
    core.tracer.TraceUpTo(oxa::trace_level::Error);
    core.locator.Publish<app_core::IUrlTextNormalizer>(&normalizer);
    core.locator.Publish<app_core::IUrlNormalizationService>(&urlNormalization);
    statistics.PublishIn(core.locator);
    cloud.PublishIn(core.locator);
    core.locator.Publish<app_core::IEnvironment>(environment.Get());
    core.locator.Publish<storage::IUnpacker>(unpacker.Get());
    core.locator.Publish<storage::IDataTreeReader>(treeReader.Get());

    // The same list goes into the zone file and into the pending URLs, so each pending URL lies
    // under a configured zone.
    const std::vector<std::string> zones = Zones(setting.zones);
    if (std::string failed = MakeComponent(zones); !failed.empty()) {
        return failed;
    }
    if (std::string failed = MakeAnalyzers(); !failed.empty()) {
        return failed;
    }
    if (std::string failed = StartPendingLookups(zones, setting.pending); !failed.empty()) {
        return failed;
    }
    return CheckHit();
}

std::string CloudCacheHit::Host::MakeComponent(const std::vector<std::string>& zones)
{
    // The stream is a temporary that closes at the end of this statement, so the file is written
    // out before the storage is handed over.
    std::ofstream(folder.Root() / fs::path(ZoneFileName), std::ios::binary | std::ios::trunc) << ZoneFile(zones);
    component = oxa::CreateInstance<webnetstat::IWebNetStat2, webnetstat::WebNetStat>(&core.locator);
    const auto storage = host::CreateFolderDataStorage(folder.Root());
    const auto state = oxa::query_interface_cast<app_core::service_manager::IStorageObjectState>(component.Get());
    // The storage comes before Construct, whose settings name the zone file only by its name
    // within that storage.
    if (const oxa::result_t code = state->SetStorage(storage.Get()); oxa::Failed(code)) {
        return "SetStorage failed with " + Code(code);
    }
    webnetstat::WebNetStatSettings settings;
    settings.qmrTimeoutMs = QmrTimeoutMs;
    settings.configFile = oxa::string16_t(ZoneFileName);
    const auto construct = oxa::query_interface_cast<webnetstat::IWebNetStatConstruct>(component.Get());
    if (const oxa::result_t code = construct->Construct(&settings); oxa::Failed(code)) {
        return "Construct failed with " + Code(code);
    }
    // Published only once constructed, and before MakeAnalyzers passes this locator to the
    // reputation factory. Both interfaces belong to the one component.
    core.locator.Publish<webnetstat::IWebNetStat2>(component.Get());
    core.locator.Publish<webnetstat::IUrlReputation>(
        oxa::query_interface_cast<webnetstat::IUrlReputation>(component.Get()).Get());
    return {};
}

std::string CloudCacheHit::Host::MakeAnalyzers()
{
    oxa::objptr_t<oxa::IObjectFactory> classFactory;
    // Two stages: the class ID gives a class factory, which in turn creates the analyzer factory.
    if (const oxa::result_t code = url_reputation::GetObjectFactory(
            &core.locator, reputation::CloudAnalyzerFactoryClassId, classFactory.Receive());
        oxa::Failed(code)) {
        return "the reputation factory's class factory failed with " + Code(code);
    }
    if (const oxa::result_t code = classFactory->CreateInstance(&core.locator, reputation::ICloudAnalyzerFactory::Iid,
                                                                factory.ReceiveObject());
        oxa::Failed(code)) {
        return "the reputation factory failed with " + Code(code);
    }
    if (const oxa::result_t code = factory->CreateAnalyzer(AnalyzerMode::CacheAndCloud, analyzer.Receive());
        oxa::Failed(code)) {
        return "CreateAnalyzer failed with " + Code(code);
    }
    // This analyzer uses the cloud alone, so its lookups go there whatever the cache holds; the
    // synchronous one above must include the cache, as the hits depend on it.
    if (const oxa::result_t code = factory->CreateAsyncAnalyzer(AnalyzerMode::CloudOnly, asyncAnalyzer.Receive());
        oxa::Failed(code)) {
        return "CreateAsyncAnalyzer failed with " + Code(code);
    }
    // The cache misses and the cloud answers, which fills the host's cache.
    if (const oxa::result_t code = analyzer->Analyze(url, response); oxa::Failed(code)) {
        return "the first Analyze failed with " + Code(code);
    }
    if (!IsGood(response)) {
        return "the cloud's answer for www.example.org is not a valid Good";
    }
    return {};
}

std::string CloudCacheHit::Host::StartPendingLookups(const std::vector<std::string>& zones, std::size_t count)
{
    // What the set-up asked is answered first, however slowly the cloud's thread runs.
    cloud.WaitUntilIdle();
    // Held even when `count` is 0, so that CheckHit can see a stray lookup waiting in that case
    // too.
    cloud.Hold(true);
    pending.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        oxa::objptr_t<url_reputation::IAsyncRequest> request;
        if (const oxa::result_t code =
                asyncAnalyzer->AnalyzeAsync(PendingUrl(index, zones), &notifier, request.Receive());
            oxa::Failed(code)) {
            return "AnalyzeAsync failed with " + Code(code);
        }
        // Keeps the request referenced until the fixture goes; otherwise the local pointer would
        // release it at the end of this pass.
        pending.push_back(std::move(request));
    }
    // An exact match is needed: a lookup that was answered, merged or never sent would leave the
    // measured load smaller than the setting says.
    if (cloud.Pending() != count) {
        return std::to_string(cloud.Pending()) + " lookups wait at the cloud, not " + std::to_string(count);
    }
    return {};
}

std::string CloudCacheHit::Host::CheckHit()
{
    const std::size_t before = cloud.Pending();
    // Clears the Good answer left by the first Analyze, which could otherwise pass for the answer
    // of this hit.
    response = {};
    // Compared with Ok rather than tested with Failed, so a success code other than 0 is also
    // refused.
    if (const oxa::result_t code = analyzer->AnalyzeWithTimeout(url, response, HitTimeoutMs); code != oxa::result::Ok) {
        return "the cache hit gave " + Code(code) + ", not 0";
    }
    if (!IsGood(response)) {
        return "the cache's answer for www.example.org is not a valid Good";
    }
    // The cloud is still held, so a lookup started by the hit would remain in this count: from
    // 1000 it would rise to 1001.
    if (cloud.Pending() != before) {
        return "the cache hit started a cloud lookup";
    }
    return {};
}

std::string CloudCacheHit::Host::TracedErrors() const
{
    std::string errors;
    for (const host::TraceRecord& record : core.tracer.Records()) {
        // Each record brings its own leading line break, so the result can be appended to a
        // failure as it is, and is empty without records.
        errors += "\n  traced: " + record.text;
    }
    return errors;
}

CloudCacheHit::CloudCacheHit(CloudHitSetting setting) : m_host(std::make_unique<Host>())
{
    // Covers SetUp only; an exception from making the Host itself leaves the constructor.
    try {
        m_host->failure = m_host->SetUp(setting);
    } catch (const std::exception& error) {
        m_host->failure = std::string("the set-up threw: ") + error.what();
    }
    // Traced errors are added only to an existing failure; on their own they do not make a set-up
    // fail.
    if (!m_host->failure.empty()) {
        m_host->failure += m_host->TracedErrors();
    }
}

// Defined here because destroying the unique_ptr needs the complete Host, which the header only
// declares.
CloudCacheHit::~CloudCacheHit() = default;

const std::string& CloudCacheHit::Failure() const noexcept
{
    return m_host->failure;
}

oxa::result_t CloudCacheHit::Hit()
{
    // The response is reused and not cleared or checked, which keeps the measured work to this one
    // call.
    return m_host->analyzer->AnalyzeWithTimeout(m_host->url, m_host->response, HitTimeoutMs);
}

} // namespace wz::bench
