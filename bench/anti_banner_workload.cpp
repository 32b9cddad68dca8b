/*
 * Prepares one anti-banner setup in memory and then offers two repeatable operations on it, the
 * verdict on a recorded request and a reload of both lists. The constructor runs SetUp, which
 * reads the files, publishes the services in the locator, loads the lists into a rules factory,
 * takes an analyzer from it and tries the partner list once. A step that fails returns a text; the
 * later steps are then left out and the text is kept as the failure. Callers need to find it empty
 * before they analyze or load, because the analyzer and the factory may otherwise not exist.
 */
#include "bench/anti_banner_workload.h"

#include "app_core/service_manager/storage_update.h"
#include "facade_desktop/anti_banner/blocker/verdict_mapping.h"
#include "host/core_services.h"
#include "host/folder_data_storage.h"
#include "host/host_object.h"
#include "host/url_text_normalizer.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/io/memory_io.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "services/anti_banner/partner_information/partner_information.h"
#include "services/anti_banner/rules_provider/rules_provider_factory.h"
#include "services/domain_public_suffix/domain_public_suffix.h"
#include "storage/data_storage.h"
#include "wz/anti_banner/partner_information.h"
#include "wz/anti_banner/rules_provider_factory.h"

#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

namespace wz::bench {
namespace {

namespace fs = std::filesystem;
using anti_banner::ContentType;
using anti_banner::UrlVerdict;
using app_core::service_manager::IStorageObjectState;

// The shared lists, and the names under which the factory finds them in its storage.
constexpr std::pair<const char*, const char*> Lists[] = {{"easylist.txt", "el0001.txt"},
                                                         {"easyprivacy.txt", "el0002.txt"}};
constexpr const char* RequestsName = "requests.tsv";
constexpr char FieldSeparator = '\t';
constexpr char PathSeparator = '/';
// A request from the host's sample partner site, which the partner list must leave alone.
constexpr const char* PartnerPage = "http://partner.example.org/";
constexpr const char* AdvertisingUrl = "http://ads.example.net/b.png";

// One line of the recorded requests, with both URLs already lowered, so that Analyze passes them
// on without any conversion.
struct Request
{
    std::string url;
    std::string page;
    ContentType type;
};

// Heap bytes in use, in the arenas and in the blocks the C library maps on their own.
std::size_t HeapInUse() noexcept
{
    // glibc may serve a large request with a mapping of its own, which uordblks leaves out, so
    // hblkhd is added; a big rule table would otherwise be missed.
    const struct mallinfo2 heap = ::mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

std::string LowerAscii(std::string text)
{
    // Works on bytes and without the locale: 'Q' becomes 'q', while digits and the bytes of
    // multi-byte characters stay as they are.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

// Every `step`-th line of the file, from the first; empty when it cannot be read.
std::string ReadLines(const fs::path& path, std::size_t step, std::size_t& lines)
{
    std::ifstream file(path, std::ios::binary);
    std::string kept;
    std::size_t number = 0;
    for (std::string line; std::getline(file, line); ++number) {
        if (number % step == 0) {
            kept += line;
            // getline drops the line end, so it is put back; the last kept line gets one even if
            // the file ends without it.
            kept += '\n';
            ++lines;
        }
    }
    return kept;
}

// A storage whose root holds files kept in memory, each opened as a stream over a copy of it, as
// the host's storage opens a file.
class MemoryStorage final : public host::HostObject<storage::IDataStorage>
{
public:
    // Names are not checked for duplicates: GetItems would list both entries, but OpenItem finds
    // only the one added first.
    void Add(std::string name, std::string content)
    {
        m_files.emplace_back(std::move(name), std::move(content));
    }

    oxa::result_t OpenItem(const oxa::string16_t& path, std::uint32_t /*flags*/, oxa::IIO** io) noexcept override
    {
        if (io == nullptr) {
            return oxa::result::InvalidArgument;
        }
        // The body can throw, from CheckResult or from an allocation, and an exception that left
        // this noexcept method would end the program, so it runs inside the boundary helper.
        return oxa::AtBoundarySilently([&] {
            const std::u16string_view text = path.view();
            // Only the part after the last slash counts, whatever folder stands before it. Without
            // a slash, find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
            // path.
            const std::u16string_view name = text.substr(text.find_last_of(PathSeparator) + 1);
            const auto file = std::find_if(m_files.begin(), m_files.end(), [&](const auto& entry) {
                // Compares UTF-16 units with chars, which is enough for the ASCII names in Lists.
                // Passing both ends makes the lengths count too, so a mere prefix of a name does
                // not match.
                return std::equal(name.begin(), name.end(), entry.first.begin(), entry.first.end());
            });
            if (file == m_files.end()) {
                return oxa::result::FileNotFound;
            }
            oxa::bytes_t bytes;
            bytes.append(file->second.begin(), file->second.end());
            oxa::objptr_t<oxa::memory_io::ReadOnlyVectorIO> stream;
            oxa::CheckResult(oxa::memory_io::CreateReadOnlyVectorIO(stream.Receive()));
            // The stream is filled before the caller gets it; `*io` is written only after this
            // succeeds, so a failure leaves it untouched.
            oxa::CheckResult(stream->Init(bytes));
            *io = oxa::objptr_t<oxa::IIO>(stream.Get()).Detach();
            return oxa::result::Ok;
        });
    }
    oxa::result_t Reserved4() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved5() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetItems(const oxa::string16_t& folder,
                           oxa::types::vector_t<storage::DataStorageItem>* items) noexcept override
    {
        if (items == nullptr) {
            return oxa::result::InvalidArgument;
        }
        // There are no subfolders: the empty path is the root, and any other is reported as not
        // found.
        if (!folder.empty()) {
            return oxa::result::PathNotFound;
        }
        return oxa::AtBoundarySilently([&] {
            oxa::types::vector_t<storage::DataStorageItem> found;
            for (const auto& file : m_files) {
                found.push_back(storage::DataStorageItem{oxa::string16_t(file.first.begin(), file.first.end())});
            }
            // The list is built aside and swapped in last, so the caller's vector keeps its old
            // content if building it throws.
            items->swap(found);
            return oxa::result::Ok;
        });
    }

private:
    std::vector<std::pair<std::string, std::string>> m_files;
};

} // namespace

// Members are destroyed in reverse order, so the analyzer and the components go before the core
// whose locator they were created with, and before the storage the lists were loaded from. Keep
// that order when adding a member.
struct AntiBannerWorkload::Data
{
    // Published in the locator, so declared before it.
    host::UrlTextNormalizer hostNormalizer;
    MemoryStorage lists;
    host::CoreServices core;
    oxa::objptr_t<IDomainPublicSuffix> publicSuffix;
    oxa::objptr_t<anti_banner::IPartnerInformation> partners;
    // The rules factory, held by its storage interface, through which Load fills it again;
    // MakeAnalyzer queries the same object for the interface that creates analyzers.
    oxa::objptr_t<IStorageObjectState> rules;
    oxa::objptr_t<anti_banner::IUrlAnalyzer> analyzer;
    std::size_t lines = 0;
    std::vector<Request> requests;
    std::size_t retained = 0;
    std::string failure;

    // Empty when every step went as planned; otherwise the first that did not.
    std::string SetUp(std::size_t lineStep, app_core::IUrlTextNormalizer& normalizer);

private:
    void ReadRequests(const fs::path& file);
    std::string MakeServices();
    std::string MakeAnalyzer();
    std::string CheckPartnerList() const;
};

std::string AntiBannerWorkload::Data::SetUp(std::size_t lineStep, app_core::IUrlTextNormalizer& normalizer)
{
    core.tracer.TraceUpTo(0);
    core.locator.KeepRequests(false);
    // Comes before any component is created, since each of them is given this locator.
    core.locator.Publish<app_core::IUrlTextNormalizer>(&normalizer);

    const fs::path folder = WZ_SHARED_DATA_DIR;
    // All the files are looked for before any is read, so a missing one ends the set-up early with
    // a text that names it.
    for (const auto& [file, name] : Lists) {
        if (!fs::exists(folder / file)) {
            return "skipped: " + (folder / file).string() + " is missing";
        }
    }
    if (!fs::exists(folder / RequestsName)) {
        return "skipped: " + (folder / RequestsName).string() + " is missing";
    }
    for (const auto& [file, name] : Lists) {
        // A line step of 0 is raised to 1, which keeps every line.
        lists.Add(name, ReadLines(folder / file, std::max<std::size_t>(lineStep, 1), lines));
    }
    ReadRequests(folder / RequestsName);
    if (std::string failed = MakeServices(); !failed.empty()) {
        return failed;
    }
    if (std::string failed = MakeAnalyzer(); !failed.empty()) {
        return failed;
    }
    return CheckPartnerList();
}

void AntiBannerWorkload::Data::ReadRequests(const fs::path& file)
{
    std::ifstream input(file, std::ios::binary);
    for (std::string line; std::getline(input, line);) {
        // The fields are URL, page and content type, split at tabs. A field that is absent stays
        // empty and the request is still added, so indexes follow the lines of the file.
        std::istringstream fields(line);
        std::string url;
        std::string page;
        std::string type;
        std::getline(fields, url, FieldSeparator);
        std::getline(fields, page, FieldSeparator);
        std::getline(fields, type, FieldSeparator);
        requests.push_back({LowerAscii(url), LowerAscii(page), anti_banner::ContentTypeOf(oxa::string8_t(type))});
    }
}

std::string AntiBannerWorkload::Data::MakeServices()
{
    const auto hostStorage = host::CreateFolderDataStorage(WZ_HOST_STORAGE_DIR);
    // One object serves three interfaces: it is created by the first, filled through
    // IStorageObjectState and published as IDomainPublicSuffix. It is loaded before it is
    // published, so nobody gets it from the locator without its list.
    auto getter = oxa::CreateInstance<IPrimaryDomainGetter, DomainPublicSuffix>(&core.locator);
    if (oxa::Failed(oxa::query_interface_cast<IStorageObjectState>(getter.Get())->SetStorage(hostStorage.Get()))) {
        return "the host's list " WZ_HOST_STORAGE_DIR "/dps0001.txt does not load";
    }
    publicSuffix = oxa::query_interface_cast<IDomainPublicSuffix>(getter.Get());
    core.locator.Publish<IDomainPublicSuffix>(publicSuffix.Get());

    partners = oxa::CreateInstance<anti_banner::IPartnerInformation, anti_banner::PartnerInformation>(&core.locator);
    if (oxa::Failed(oxa::query_interface_cast<IStorageObjectState>(partners.Get())->SetStorage(hostStorage.Get()))) {
        return "the host's partner list " WZ_HOST_STORAGE_DIR "/jx0001.txt does not load";
    }
    core.locator.Publish<anti_banner::IPartnerInformation>(partners.Get());
    return {};
}

std::string AntiBannerWorkload::Data::MakeAnalyzer()
{
    // A first load, into a factory let go, warms what the host keeps of its own (the
    // normalizer's tables), so that the count is the lists' alone.
    {
        const auto warm = oxa::CreateInstance<IStorageObjectState, anti_banner::RulesProviderFactory>(&core.locator);
        if (oxa::Failed(warm->SetStorage(&lists))) {
            return "the lists hold no rule";
        }
    }
    rules = oxa::CreateInstance<IStorageObjectState, anti_banner::RulesProviderFactory>(&core.locator);
    // Taken after the warm-up factory is gone and the new one exists, so neither object is part of
    // the difference. The figure covers the whole process: what other threads allocate meanwhile
    // would be counted too.
    const std::size_t before = HeapInUse();
    if (oxa::Failed(rules->SetStorage(&lists))) {
        return "the lists hold no rule";
    }
    // Memory that the load frees again before it returns does not show. With 5,000,000 bytes
    // before and 9,000,000 after, 4,000,000 are retained.
    retained = HeapInUse() - before;

    const bool usePartnerList = true;
    anti_banner::ICssRulesEvents* const events = nullptr;
    // CreateProviders hands out both providers; this one is let go on return and only the analyzer
    // is kept.
    oxa::objptr_t<anti_banner::ICssRulesProvider> css;
    const auto factory = oxa::query_interface_cast<anti_banner::IRulesProviderFactory>(rules.Get());
    if (const oxa::result_t code =
            factory->CreateProviders(&usePartnerList, &events, analyzer.Receive(), css.Receive());
        oxa::Failed(code)) {
        return "CreateProviders failed with " + std::to_string(code);
    }
    return {};
}

std::string AntiBannerWorkload::Data::CheckPartnerList() const
{
    // Starts as another verdict than the expected one, so a call that succeeds without setting it
    // fails the check as well.
    UrlVerdict verdict = UrlVerdict::NotFound;
    if (oxa::Failed(analyzer->AnalyzeUrl(AdvertisingUrl, PartnerPage, ContentType::Image,
                                         anti_banner::RequestType::Default, &verdict)) ||
        verdict != UrlVerdict::BelongsToPartnerPage) {
        return std::string("the partner list does not leave ") + PartnerPage + " alone";
    }
    return {};
}

AntiBannerWorkload::AntiBannerWorkload(std::size_t lineStep, app_core::IUrlTextNormalizer* normalizer)
    : m_data(std::make_unique<Data>())
{
    // Data is complete by now, so its own normalizer can be passed by reference. A failed step
    // does not throw here; its text is stored for Failure().
    m_data->failure = m_data->SetUp(lineStep, normalizer != nullptr ? *normalizer : m_data->hostNormalizer);
}

// Defined here because destroying the unique_ptr needs the complete Data, which the header only
// declares.
AntiBannerWorkload::~AntiBannerWorkload() = default;

const std::string& AntiBannerWorkload::Failure() const noexcept
{
    return m_data->failure;
}

std::size_t AntiBannerWorkload::Requests() const noexcept
{
    return m_data->requests.size();
}

UrlVerdict AntiBannerWorkload::Analyze(std::size_t index) const
{
    // The index is not checked. The requests do not change after SetUp, so the pointers passed
    // below stay valid during the call.
    const Request& request = m_data->requests[index];
    UrlVerdict verdict = UrlVerdict::NotFound;
    oxa::CheckResult(m_data->analyzer->AnalyzeUrl(request.url.c_str(), request.page.c_str(), request.type,
                                                  anti_banner::RequestType::Default, &verdict));
    return verdict;
}

oxa::result_t AntiBannerWorkload::Load()
{
    // Uses the lines already in memory, so no file is read; the line count and the retained bytes
    // keep their values from the set-up.
    return m_data->rules->SetStorage(&m_data->lists);
}

std::size_t AntiBannerWorkload::RetainedBytes() const noexcept
{
    return m_data->retained;
}

std::size_t AntiBannerWorkload::Lines() const noexcept
{
    return m_data->lines;
}

} // namespace wz::bench
