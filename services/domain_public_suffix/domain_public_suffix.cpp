#include "services/domain_public_suffix/domain_public_suffix.h"

#include "internal/helpers/storage/data_storage_helper.h"
#include "internal/helpers/storage/io_string_reader.h"
#include "internal/helpers/url/url_host.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/tracer.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

namespace wz {
namespace {

using Kind = DomainPublicSuffixStorage::Kind;

// The converter's mode that turns a domain name into its punycode (ASCII) form.
constexpr std::uint32_t DomainToPunycode = 0;
constexpr const char16_t* ListFolder = u"";
constexpr const char16_t* ListFileMask = u"dps????.txt";
constexpr std::string_view ExceptionPrefix = "!";
constexpr std::string_view WildcardPrefix = "*.";
constexpr char16_t LabelSeparator = u'.';
constexpr char16_t LastAscii = 0x7F;
constexpr std::uint8_t PublicSuffixKinds = Kind::Rule | Kind::Wildcard;

std::pair<Kind, std::string_view> Classify(std::string_view line) noexcept
{
    if (line.starts_with(ExceptionPrefix)) {
        return {Kind::Exception, line.substr(ExceptionPrefix.size())};
    }
    if (line.starts_with(WildcardPrefix)) {
        return {Kind::Wildcard, line.substr(WildcardPrefix.size())};
    }
    return {Kind::Rule, line};
}

oxa::result_t Convert(app_core::IUrlTextNormalizer& converter, const oxa::string8_t& name, oxa::string8_t& key)
{
    std::uint32_t mode = DomainToPunycode;
    return converter.Normalize(name, &mode, &key);
}

// `name` in UTF-8, surrogate pairs joined. Host names are mostly ASCII, which is copied as it is.
void ToUtf8(std::u16string_view name, oxa::string8_t& utf8)
{
    if (std::all_of(name.begin(), name.end(), [](char16_t unit) { return unit <= LastAscii; })) {
        utf8.resize(static_cast<oxa::string8_t::size_type>(name.size()));
        std::transform(name.begin(), name.end(), utf8.begin(), [](char16_t unit) { return static_cast<char>(unit); });
        return;
    }
    oxa::CheckResult(helpers::ConvertUtf16ToUtf8(name.data(), name.data() + name.size(), utf8));
}

// The lookup key of a name in UTF-8; a failing converter throws its code.
void ToPunycode(app_core::IUrlTextNormalizer& converter, const oxa::string8_t& name, oxa::string8_t& key)
{
    oxa::CheckResult(Convert(converter, name, key));
}

// Fills `lists` from every list file of `storage`, in the storage's order; false when a line does
// not convert (the lines after it are not read) or when no line was a rule.
bool LoadStorage(oxa::ITracer* tracer, app_core::IUrlTextNormalizer& converter, storage::IDataStorage* storage,
                 DomainPublicSuffixStorage& lists)
{
    oxa::Check(storage != nullptr);
    helpers::StorageFiles files;
    helpers::FindStorageFiles(tracer, storage, ListFolder, ListFileMask, files);
    oxa::string8_t line;
    oxa::string8_t name;
    oxa::string8_t key;
    for (const auto& file : files) {
        helpers::IoStringReader reader(file.Get());
        while (reader.ReadLine(line)) {
            const auto [kind, text] = Classify(line.view());
            name.assign(text.begin(), text.end());
            if (oxa::Failed(Convert(converter, name, key))) {
                oxa::tracer::Trace(tracer, oxa::trace_level::Warning, "Can't convert domain to punicode: ", line);
                return false;
            }
            lists.Add(kind, key.view());
        }
    }
    return lists.HasRules();
}

std::uint8_t KindsOf(const DomainPublicSuffixStorage* lists, std::string_view name) noexcept
{
    return lists == nullptr ? std::uint8_t{Kind::Unlisted} : lists->Find(name);
}

bool Has(std::uint8_t kinds, std::uint8_t wanted) noexcept
{
    return (kinds & wanted) != 0;
}

} // namespace

DomainPublicSuffix::DomainPublicSuffix(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator), m_converter(oxa::GetInterface<app_core::IUrlTextNormalizer>(locator))
{}

oxa::result_t DomainPublicSuffix::GetPrimaryDomain(const oxa::string16_t& url, oxa::string16_t* primaryDomain) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(primaryDomain != nullptr);
        const auto lists = m_lists.Current();
        // The walk goes from the whole host down to its last label, on the 16-bit name for the
        // answer and on its UTF-8 form for the converter: a '.' is the same in both, so the
        // parent's UTF-8 is what follows the first '.' of the name's.
        std::u16string_view name = helpers::ExtractUrlHostView(url.view());
        oxa::string8_t utf8;
        ToUtf8(name, utf8);
        oxa::string8_t key;
        ToPunycode(*m_converter, utf8, key);
        std::uint8_t kinds = KindsOf(lists.get(), key.view());

        // The first name that is a public suffix, by a rule or under a wildcard that no exception
        // lifts, ends the walk, and the name before it is the one its owner registered.
        std::u16string_view previous;
        while (!Has(kinds, PublicSuffixKinds)) {
            const auto separator = name.find(LabelSeparator);
            if (separator == std::u16string_view::npos) {
                oxa::tracer::Trace(Tracer(), oxa::trace_level::Warning, "Can't extract primary domain for: ", url);
                break;
            }
            const std::u16string_view parent = name.substr(separator + 1);
            utf8.erase(0, utf8.find(static_cast<char>(LabelSeparator)) + 1);
            ToPunycode(*m_converter, utf8, key);
            const std::uint8_t parentKinds = KindsOf(lists.get(), key.view());
            if (Has(parentKinds, Kind::Wildcard) && !Has(kinds, Kind::Exception)) {
                break;
            }
            previous = name;
            name = parent;
            kinds = parentKinds;
        }

        const std::u16string_view answer = previous.empty() ? name : previous;
        primaryDomain->assign(answer.begin(), answer.end());
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Got primaryDomain=", *primaryDomain, " for url ", url);
    });
}

oxa::result_t DomainPublicSuffix::IsPublicSuffix(const oxa::string8_t& domain, bool* isPublicSuffix) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(isPublicSuffix != nullptr);
        const auto lists = m_lists.Current();
        const std::string_view text = domain.view();
        const std::uint8_t kinds = KindsOf(lists.get(), text);
        const char* detail = "";
        const char* kindOfName = " for domain ";
        if (Has(kinds, PublicSuffixKinds)) {
            *isPublicSuffix = true;
        } else if (Has(kinds, Kind::Exception)) {
            *isPublicSuffix = false;
            detail = " (found in domain exclusion list)";
        } else if (const auto separator = text.find('.'); separator == std::string_view::npos) {
            *isPublicSuffix = true;
            kindOfName = " for unlisted top-level domain ";
        } else {
            *isPublicSuffix = Has(KindsOf(lists.get(), text.substr(separator + 1)), Kind::Wildcard);
            detail = " (after looking willcards)";
        }
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Got isPublicSuffix=", *isPublicSuffix, kindOfName, domain,
                           detail);
    });
}

oxa::result_t DomainPublicSuffix::SetStorage(storage::IDataStorage* storage) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        // Checked before the lists in force are replaced: a call without a storage changes nothing.
        oxa::Check(storage != nullptr);
        const bool loaded = m_lists.Set(
            [&](DomainPublicSuffixStorage& lists) { return LoadStorage(Tracer(), *m_converter, storage, lists); });
        if (!loaded) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Error, "Bad databases on SetStorage");
            return oxa::result::BasesCorrupted;
        }
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Set storage ok");
        return oxa::result::Ok;
    });
}

oxa::result_t DomainPublicSuffix::VerifyUpdate(storage::IDataStorage* storage) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        const bool loaded = m_lists.Verify(
            [&](DomainPublicSuffixStorage& lists) { return LoadStorage(Tracer(), *m_converter, storage, lists); });
        if (!loaded) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Error, "Bad databases on VerifyUpdate");
            return oxa::result::BasesCorrupted;
        }
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Update data loaded from storage");
        return oxa::result::Ok;
    });
}

oxa::result_t DomainPublicSuffix::CommitUpdate() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        m_lists.Commit();
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Update commited");
    });
}

oxa::result_t DomainPublicSuffix::RollbackUpdate() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        m_lists.Rollback();
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Update rolled back");
    });
}

} // namespace wz
