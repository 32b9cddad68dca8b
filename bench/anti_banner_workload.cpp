#include "bench/anti_banner_workload.h"

#include "app_core/service_manager/storage_update.h"
#include "host/core_services.h"
#include "host/folder_data_storage.h"
#include "host/tracer.h"
#include "host/url_text_normalizer.h"
#include "internal/oxa/io/memory_io.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "services/anti_banner/rules_provider/rules/url_rule_checker.h"
#include "services/domain_public_suffix/domain_public_suffix.h"

#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace wz::bench {
namespace {

namespace fs = std::filesystem;
using anti_banner::rule_processing::ContentMask;

constexpr const char* ListNames[] = {"easylist.txt", "easyprivacy.txt"};
constexpr const char* RequestsName = "requests.tsv";
constexpr char FieldSeparator = '\t';

struct Request
{
    std::string url;
    std::string page;
    ContentMask mask;
};

// Heap bytes in use, in the arenas and in the blocks the C library maps on their own.
std::size_t HeapInUse() noexcept
{
    const struct mallinfo2 heap = ::mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

std::string LowerAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

// The request kind of a Content-Type, as the anti-banner session derives it.
ContentMask MaskOf(std::string_view contentType)
{
    constexpr ContentMask Script = 0x0001;
    constexpr ContentMask Stylesheet = 0x0002;
    constexpr ContentMask Image = 0x0008;
    constexpr ContentMask Media = 0x0080;
    constexpr ContentMask Font = 0x0100;
    constexpr ContentMask Other = 0x0800;
    if (contentType.starts_with("image/")) {
        return Image;
    }
    if (contentType.starts_with("video/") || contentType.starts_with("audio/")) {
        return Media;
    }
    if (contentType == "text/css") {
        return Stylesheet;
    }
    if (contentType == "text/javascript") {
        return Script;
    }
    if (contentType.find("/x-font") != std::string_view::npos) {
        return Font;
    }
    return Other;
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
            kept += '\n';
            ++lines;
        }
    }
    return kept;
}

oxa::objptr_t<oxa::IIO> FileOf(const std::string& content)
{
    oxa::bytes_t bytes;
    bytes.append(content.begin(), content.end());
    oxa::objptr_t<oxa::memory_io::ReadOnlyVectorIO> io;
    oxa::CheckResult(oxa::memory_io::CreateReadOnlyVectorIO(io.Receive()));
    oxa::CheckResult(io->Init(bytes));
    return oxa::objptr_t<oxa::IIO>(io.Get());
}

} // namespace

struct AntiBannerWorkload::Data
{
    host::UrlTextNormalizer hostNormalizer;
    app_core::IUrlTextNormalizer* normalizer = nullptr;
    host::CoreServices core;
    host::Tracer quiet;
    oxa::objptr_t<IPrimaryDomainGetter> getter;
    oxa::objptr_t<IDomainPublicSuffix> publicSuffix;
    std::vector<std::string> lists;
    std::size_t lines = 0;
    std::vector<Request> requests;
    anti_banner::rule_processing::FilterLists loaded;
    std::size_t retained = 0;
    std::string failure;
};

AntiBannerWorkload::AntiBannerWorkload(std::size_t lineStep, app_core::IUrlTextNormalizer* normalizer)
    : m_data(std::make_unique<Data>())
{
    Data& data = *m_data;
    data.normalizer = normalizer != nullptr ? normalizer : &data.hostNormalizer;
    data.core.tracer.TraceUpTo(0);
    data.quiet.TraceUpTo(0);
    data.core.locator.Publish<app_core::IUrlTextNormalizer>(&data.hostNormalizer);

    const fs::path folder = WZ_SHARED_DATA_DIR;
    for (const char* name : {ListNames[0], ListNames[1], RequestsName}) {
        if (!fs::exists(folder / name)) {
            data.failure = "skipped: " + (folder / name).string() + " is missing";
            return;
        }
    }
    for (const char* name : ListNames) {
        data.lists.push_back(ReadLines(folder / name, std::max<std::size_t>(lineStep, 1), data.lines));
    }
    std::ifstream requests(folder / RequestsName, std::ios::binary);
    for (std::string line; std::getline(requests, line);) {
        std::istringstream fields(line);
        std::string url;
        std::string page;
        std::string type;
        std::getline(fields, url, FieldSeparator);
        std::getline(fields, page, FieldSeparator);
        std::getline(fields, type, FieldSeparator);
        data.requests.push_back({LowerAscii(url), LowerAscii(page), MaskOf(type)});
    }

    data.getter = oxa::CreateInstance<IPrimaryDomainGetter, DomainPublicSuffix>(&data.core.locator);
    data.publicSuffix = oxa::query_interface_cast<IDomainPublicSuffix>(data.getter.Get());
    const auto storage = host::CreateFolderDataStorage(WZ_HOST_STORAGE_DIR);
    if (oxa::Failed(oxa::query_interface_cast<app_core::service_manager::IStorageObjectState>(data.getter.Get())
                        ->SetStorage(storage.Get()))) {
        data.failure = "the host's list " WZ_HOST_STORAGE_DIR "/dps0001.txt does not load";
        return;
    }

    // A first load, let go, warms what the host keeps of its own (the normalizer's tables), so
    // that the count is the lists' alone.
    if (Load().urlRules == nullptr) {
        data.failure = "the lists hold no rule";
        return;
    }
    const std::size_t before = HeapInUse();
    data.loaded = Load();
    data.retained = HeapInUse() - before;
    if (data.loaded.urlRules == nullptr) {
        data.failure = "the lists hold no rule";
    }
}

AntiBannerWorkload::~AntiBannerWorkload() = default;

const std::string& AntiBannerWorkload::Failure() const noexcept
{
    return m_data->failure;
}

std::size_t AntiBannerWorkload::Requests() const noexcept
{
    return m_data->requests.size();
}

anti_banner::UrlVerdict AntiBannerWorkload::Check(std::size_t index) const
{
    const Request& request = m_data->requests[index];
    return anti_banner::rule_processing::CheckUrl(&m_data->quiet, *m_data->publicSuffix, *m_data->loaded.urlRules,
                                                  request.url, request.page, request.mask);
}

anti_banner::rule_processing::FilterLists AntiBannerWorkload::Load() const
{
    helpers::StorageFiles files;
    for (const std::string& list : m_data->lists) {
        files.push_back(FileOf(list));
    }
    return anti_banner::rule_processing::LoadFilterLists(files, &m_data->quiet, *m_data->normalizer);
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
