#include "services/anti_banner/partner_information/partner_information.h"

#include "internal/helpers/storage/data_storage_helper.h"
#include "internal/helpers/storage/io_string_reader.h"
#include "internal/helpers/url/url_normalization.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/network/url_syntax.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/tracer.h"

#include <cstdint>
#include <string_view>
#include <utility>

namespace wz::anti_banner {
namespace {

using Storage = PartnerInformation::PartnerInformationStorage;

// The normalizer's form in which lists and the URLs asked about meet, and the form people read.
constexpr std::uint32_t MatchingForm = 0;
constexpr std::uint32_t ReadableForm = 1;
constexpr const char16_t* ListFolder = u"";
constexpr const char16_t* ListFileMask = u"jx????.txt";
constexpr std::string_view HiddenMark = "#";
constexpr char PathSeparator = '/';
constexpr char LabelSeparator = '.';

// Fills `lists` from every list file of `storage`, in the storage's order; false when a line does
// not normalize (the lines after it are not read) or when no line was an ordinary entry.
bool LoadStorage(oxa::ITracer* tracer, app_core::IUrlTextNormalizer& normalizer, storage::IDataStorage* storage,
                 Storage& lists)
{
    oxa::Check(storage != nullptr);
    helpers::StorageFiles files;
    helpers::FindStorageFiles(tracer, storage, ListFolder, ListFileMask, files);
    oxa::string8_t line;
    oxa::string8_t site;
    oxa::string8_t entry;
    for (const auto& file : files) {
        helpers::IoStringReader reader(file.Get());
        for (std::uint32_t number = 1; reader.ReadLine(line); ++number) {
            const bool hidden = line.view().starts_with(HiddenMark);
            site.assign(line.begin() + (hidden ? HiddenMark.size() : 0), line.end());
            std::uint32_t mode = MatchingForm;
            const oxa::result_t result = normalizer.Normalize(site, &mode, &entry);
            if (oxa::Failed(result)) {
                oxa::tracer::Trace(tracer, oxa::trace_level::Warning, "Can't normalize url ", site, " result ",
                                   oxa::tracer::Code{result});
                oxa::tracer::Trace(tracer, oxa::trace_level::Warning, "Partner site ", site, " at line ", number,
                                   " was not added to partner list");
                return false;
            }
            (hidden ? lists.hiddenPartners : lists.partners).Add(entry.view());
        }
    }
    if (lists.partners.Empty()) {
        return false;
    }
    lists.partners.Sort();
    lists.hiddenPartners.Sort();
    return true;
}

// The host and the path of `url`, whose parts are `parts`, as the URL composer writes them: a view
// of `url` where its text holds them side by side, as it does without a port, and otherwise the
// text composed into `composed`. An empty URL gives an empty text; one that the composer refuses
// throws its syntax error.
std::string_view HostAndPath(std::string_view url, const oxa::network::UrlComponents<char>& parts,
                             oxa::string8_t& composed)
{
    if (url.empty()) {
        return {};
    }
    const auto& host = parts.host;
    const auto& path = parts.path;
    if (!host.Empty() && path.Empty()) {
        return host.View();
    }
    if (!host.Empty() && host.end + 1 == path.begin && *host.end == '/') {
        return {host.begin, static_cast<std::size_t>(path.end - host.begin)};
    }
    oxa::network::UrlComponents<char> hostAndPath;
    hostAndPath.host = host;
    hostAndPath.path = path;
    composed = oxa::network::ComposeUrl(hostAndPath);
    return composed.view();
}

// Whether an entry of `list` matches `candidate`, whose host has the hash `hostHash`.
bool ListMatches(const PartnerSiteList& list, std::string_view candidate, std::uint64_t hostHash) noexcept
{
    return list.MayHaveHost(hostHash) && list.Matches(candidate);
}

// The candidate, then the same with each parent domain of its host in turn, down to the last
// label; the path stays attached. The host is read once, from its end, which gives the hash of
// each parent on the way, and only a parent that some entry has as its host is searched for.
bool IsOnPartnerSite(const Storage& lists, std::string_view candidate) noexcept
{
    const std::string_view host = candidate.substr(0, candidate.find(PathSeparator));
    HostHash hash;
    for (std::size_t start = host.size();; hash.Prepend(host[--start])) {
        if (start == 0 || host[start - 1] == LabelSeparator) {
            const std::string_view parent = candidate.substr(start);
            if (ListMatches(lists.partners, parent, hash.Value()) ||
                ListMatches(lists.hiddenPartners, parent, hash.Value())) {
                return true;
            }
        }
        if (start == 0) {
            return false;
        }
    }
}

} // namespace

PartnerInformation::PartnerInformation(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator), m_normalizer(oxa::GetInterface<app_core::IUrlTextNormalizer>(locator))
{}

oxa::result_t PartnerInformation::GetPartnerSites(oxa::types::vector_t<oxa::string16_t>* sites) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(sites != nullptr);
        const auto lists = m_lists.Current();
        oxa::types::vector_t<oxa::string16_t> shown;
        if (lists != nullptr) {
            const PartnerSiteList& partners = lists->partners;
            shown.reserve(static_cast<oxa::types::vector_t<oxa::string16_t>::size_type>(partners.Size()));
            for (std::size_t index = 0; index < partners.Size(); ++index) {
                const oxa::string8_t entry(partners.At(index));
                shown.push_back(helpers::text::ToUtf16(helpers::NormalizeUrl(*m_normalizer, entry, ReadableForm)));
            }
        }
        *sites = std::move(shown);
    });
}

oxa::result_t PartnerInformation::IsPartnerSite(const oxa::string8_t& url, bool* isPartner) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(isPartner != nullptr);
        oxa::network::UrlComponents<char> parts;
        if (!url.empty()) {
            oxa::network::ParseUrl(url.view(), parts);
        }
        *isPartner = Answer(url.view(), parts);
    });
}

oxa::result_t PartnerInformation::IsPartnerPage(std::string_view url, const oxa::network::UrlComponents<char>& parts,
                                                bool* isPartner) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(isPartner != nullptr);
        *isPartner = Answer(url, parts);
    });
}

bool PartnerInformation::Answer(std::string_view url, const oxa::network::UrlComponents<char>& parts) const
{
    const auto lists = m_lists.Current();
    oxa::string8_t composed;
    const std::string_view candidate = HostAndPath(url, parts, composed);
    const bool isPartner = lists != nullptr && IsOnPartnerSite(*lists, candidate);
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                       isPartner ? "isPartnerSite=true for url=" : "isPartnerSite=false for url=", url);
    return isPartner;
}

oxa::result_t PartnerInformation::SetStorage(storage::IDataStorage* storage) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        const bool loaded =
            m_lists.Replace([&](Storage& lists) { return LoadStorage(Tracer(), *m_normalizer, storage, lists); });
        if (!loaded) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Error, "Bad databases on SetStorage");
            return oxa::result::BasesCorrupted;
        }
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Set storage ok");
        return oxa::result::Ok;
    });
}

oxa::result_t PartnerInformation::VerifyUpdate(storage::IDataStorage* storage) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        const bool loaded =
            m_lists.Verify([&](Storage& lists) { return LoadStorage(Tracer(), *m_normalizer, storage, lists); });
        if (!loaded) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Error, "Bad databases on VerifyUpdate");
            return oxa::result::BasesCorrupted;
        }
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Update data loaded from storage");
        return oxa::result::Ok;
    });
}

oxa::result_t PartnerInformation::CommitUpdate() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        m_lists.Commit();
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Update commited");
    });
}

oxa::result_t PartnerInformation::RollbackUpdate() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        m_lists.Rollback();
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Update rolled back");
    });
}

} // namespace wz::anti_banner
