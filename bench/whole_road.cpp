#include "bench/whole_road.h"

#include "host/check_exchange.h"
#include "host/feature_names.h"
#include "host/http_exchange.h"
#include "host/module.h"
#include "host/stand_in_host.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

namespace wz::bench {

namespace {

constexpr std::uint32_t TracingOff = 0;
// Where the anti-banner storage keeps its filter lists, and the workload's lists that go there.
constexpr std::pair<const char*, const char*> FilterLists[] = {
    {"easylist.txt", "storage/el0001.txt"},
    {"easyprivacy.txt", "storage/el0002.txt"},
};
constexpr std::string_view ResidentField = "VmRSS:";
constexpr std::size_t BytesPerKilobyte = 1024;

// What the first pass decided for a request: 0 for a pass, else the blocking filter's ID with
// this bit set.
constexpr std::uint64_t BlockedBit = std::uint64_t{1} << 32;

// Folds a report into one number that can be compared. A block by filter 5 gives 0x100000005, and
// one by filter 0 still differs from a pass because of the high bit. An HTTP decision takes
// precedence over a TLS block.
std::uint64_t VerdictOf(const host::ExchangeReport& report)
{
    if (report.decision) {
        return BlockedBit | report.decision->filterId;
    }
    if (report.tls == host::TlsDecision::Block && report.tlsBlockedBy) {
        return BlockedBit | *report.tlsBlockedBy;
    }
    return 0;
}

// A line of the workload: URL[TAB page[TAB Content-Type]], as `wz_host check -` reads it.
host::HeaderFields FieldsOfLine(std::string_view line, std::string& url)
{
    // getline leaves the carriage return of a CRLF line, which would otherwise end up in the last
    // part.
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    // The URL, the page and the Content-Type.
    std::array<std::string_view, 3> parts;
    // Without a tab, substr(0, npos) takes the whole rest and the later parts stay empty: a URL, a
    // tab and a page give no Content-Type. Anything after a third tab is dropped.
    for (auto& part : parts) {
        const std::size_t tab = line.find('\t');
        part = line.substr(0, tab);
        line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
    }
    url = parts[0];
    host::HeaderFields fields;
    if (!parts[1].empty()) {
        fields.push_back({"Referer", std::string(parts[1])});
    }
    if (!parts[2].empty()) {
        fields.push_back({"Content-Type", std::string(parts[2])});
    }
    return fields;
}

// A fresh folder below the system's temporary one.
std::filesystem::path NewFolder()
{
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto folder = base / ("wz_whole_road_" + std::to_string(random()));
        // False means that the folder already exists, so another number is drawn; other errors
        // throw and so end the loop.
        if (std::filesystem::create_directory(folder)) {
            return folder;
        }
    }
}

} // namespace

struct WholeRoad::Host
{
    std::filesystem::path dataFolder;
    host::Module module;
    std::unique_ptr<host::StandInHost> host;
    std::vector<host::ClientRequest> requests;
    // The entry at an index belongs to the request at the same index.
    std::vector<std::uint64_t> verdicts;
    std::size_t blocked = 0;
    std::string failure;

    // The host goes before the folder that it was started on, and before the module, which is
    // destroyed after this body. The error code keeps a failed removal from throwing out of the
    // destructor.
    ~Host()
    {
        host.reset();
        if (!dataFolder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dataFolder, ignored);
        }
    }

    // The sample data folder with the workload's filter lists, in a folder of the fixture's own.
    bool CopyData()
    {
        const std::filesystem::path shared = WZ_SHARED_DATA_DIR;
        for (const auto& [list, stored] : FilterLists) {
            // Tested before the folder is made, so a missing list leaves nothing on the disk.
            if (!std::filesystem::is_regular_file(shared / list)) {
                failure = std::string("skipped: no ") + list + " in the shared data folder";
                return false;
            }
        }
        std::error_code error;
        const std::filesystem::path folder = NewFolder();
        // Kept before the copying starts, so that the destructor also removes a partial copy.
        dataFolder = folder;
        std::filesystem::copy(WZ_HOST_DATA_DIR, folder / "data", std::filesystem::copy_options::recursive, error);
        for (const auto& [list, stored] : FilterLists) {
            // Stops at the first error, since a later successful copy would clear it.
            if (error) {
                break;
            }
            std::filesystem::copy_file(shared / list, folder / "data" / stored,
                                       std::filesystem::copy_options::overwrite_existing, error);
        }
        if (error) {
            failure = "cannot copy the data folder: " + error.message();
            return false;
        }
        return true;
    }

    bool ReadRequests(std::size_t limit)
    {
        std::ifstream file(std::filesystem::path(WZ_SHARED_DATA_DIR) / "requests.tsv");
        if (!file) {
            failure = "skipped: no requests.tsv in the shared data folder";
            return false;
        }
        std::string line;
        // A limit of 0 reads the whole file. Otherwise the size is tested before the next line is
        // read, so a limit of 2 reads two lines.
        while ((limit == 0 || requests.size() < limit) && std::getline(file, line)) {
            std::string url;
            host::HeaderFields fields = FieldsOfLine(line, url);
            requests.push_back(host->RequestFor(url, std::move(fields)));
        }
        if (requests.empty()) {
            failure = "requests.tsv holds no request";
            return false;
        }
        return true;
    }
};

WholeRoad::WholeRoad(const std::string& features, std::size_t limit) : m_host(std::make_unique<Host>())
{
    Host& road = *m_host;
    host::FeatureSet offered;
    // An empty list means all features.
    if (std::string unknown; features.empty()) {
        offered = host::AllFeatures();
    } else if (!host::FeaturesOfList(features, offered, unknown)) {
        road.failure = "no such feature: " + unknown;
        return;
    }
    if (!road.CopyData() || oxa::Failed(host::Module::Load(WZ_MODULE_PATH, road.module, road.failure))) {
        return;
    }
    host::StandInHostOptions options;
    options.dataFolder = road.dataFolder / "data";
    options.traceLevel = TracingOff;
    options.keepRecords = false;
    host::OfferFeatures(offered, options);
    // The host must be running before the requests are read, because it builds each of them.
    if (oxa::Failed(host::StandInHost::Start(road.module, options, road.host, road.failure)) ||
        !road.ReadRequests(limit)) {
        return;
    }
    for (const auto& request : road.requests) {
        const std::uint64_t verdict = VerdictOf(road.host->Check(request));
        road.verdicts.push_back(verdict);
        road.blocked += verdict != 0 ? 1 : 0;
    }
}

WholeRoad::~WholeRoad() = default;

const std::string& WholeRoad::Failure() const noexcept
{
    return m_host->failure;
}

std::size_t WholeRoad::Requests() const noexcept
{
    return m_host->requests.size();
}

std::size_t WholeRoad::Blocked() const noexcept
{
    return m_host->blocked;
}

bool WholeRoad::Run(std::size_t index) const
{
    // The index wraps, so a caller can count on without end: with 5 requests, index 12 replays
    // request 2. The list must not be empty, which ReadRequests ensures by failing when it finds
    // no request.
    const std::size_t at = index % m_host->requests.size();
    return VerdictOf(host::RunCheckExchange(m_host->host->Pipeline(), nullptr, m_host->requests[at])) ==
           m_host->verdicts[at];
}

std::uint32_t WholeRoad::HostAllocations() const
{
    return m_host->host->Core().allocator.Requests();
}

std::size_t WholeRoad::LiveBlocks() const
{
    // An answer on its way holds blocks of its own.
    m_host->host->Cloud()->WaitUntilIdle();
    return m_host->host->Core().allocator.LiveBlocks() + m_host->host->Drovan().LiveBlocks();
}

std::size_t WholeRoad::CloudLookups() const
{
    return m_host->host->Cloud()->Lookups();
}

std::size_t ResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(ResidentField)) {
            // stoull skips the blanks before the number and stops at the unit: "VmRSS:  1234 kB"
            // gives 1234 * 1024 = 1263616.
            return std::stoull(line.substr(ResidentField.size())) * BytesPerKilobyte;
        }
    }
    // Reached when the status file cannot be opened or has no such field.
    return 0;
}

} // namespace wz::bench
