// A partner list and URLs through the partner-site list, with the stand-in host's URL text
// normalizer. The first line of the input holds URLs separated by TABs; the rest is the list file
// jx0001.txt, the only item of a storage in memory.
//
// Properties: SetStorage succeeds or calls the list unusable (0x80000069), and it is unusable
// exactly when a line does not normalize or no line is an ordinary entry; every answer of
// IsPartnerSite, for the given URLs, for each entry itself and for a name one label below it,
// is that of a plain matcher that tries every entry in turn, and a URL that the parser or the
// composer refuses fails with its code; an entry that is a host with a path, written as a URL,
// is always a partner; GetPartnerSites gives one site for each ordinary entry; an update gives
// the answers of SetStorage when the list loads and keeps the former answers when it does not,
// and so does a SetStorage that fails.
#include "fuzz/check.h"
#include "fuzz/list_storage.h"
#include "host/core_services.h"
#include "host/url_text_normalizer.h"
#include "internal/oxa/network/url_syntax.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "services/anti_banner/partner_information/partner_information.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using wz::anti_banner::IPartnerInformation;
using wz::anti_banner::PartnerInformation;
using wz::fuzz::ListStorage;
using wz::fuzz::Require;

constexpr oxa::result_t ParserRejected = oxa::result::UnknownException;
constexpr char LineFeed = '\n';
constexpr char UrlSeparator = '\t';
constexpr char HiddenMark = '#';
constexpr std::uint32_t MatchingForm = 0;
constexpr const char16_t* ListName = u"jx0001.txt";
// A list that the fuzzed URLs seldom match, so that an update which changes nothing shows.
constexpr std::string_view OtherList = "other.example\n#hidden.example/x\n";

// Records are formatted but go nowhere, so that memory does not grow from run to run.
struct Host
{
    std::ostream discard{nullptr};
    wz::host::UrlTextNormalizer normalizer;
    wz::host::CoreServices core{discard};

    Host()
    {
        core.locator.Publish<app_core::IUrlTextNormalizer>(&normalizer);
    }
};

Host& TheHost()
{
    static Host host;
    return host;
}

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (std::size_t begin = 0;;) {
        const std::size_t end = text.find(separator, begin);
        parts.push_back(text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
        if (end == std::string_view::npos) {
            return parts;
        }
        begin = end + 1;
    }
}

// The list as the plain matcher keeps it: every entry, hidden or not, and how many are ordinary;
// nothing when the list is unusable.
struct Reference
{
    std::vector<std::string> entries;
    std::size_t ordinary = 0;
};

std::optional<Reference> ReadList(std::string_view list)
{
    std::vector<std::string_view> lines = Split(list, LineFeed);
    // The line reader gives no empty last line.
    if (lines.back().empty()) {
        lines.pop_back();
    }
    Reference reference;
    for (std::string_view line : lines) {
        const bool hidden = !line.empty() && line.front() == HiddenMark;
        if (hidden) {
            line.remove_prefix(1);
        }
        std::uint32_t mode = MatchingForm;
        oxa::string8_t entry;
        if (oxa::Failed(TheHost().normalizer.Normalize(oxa::string8_t(line), &mode, &entry))) {
            return std::nullopt;
        }
        reference.entries.emplace_back(entry.view());
        reference.ordinary += hidden ? 0 : 1;
    }
    if (reference.ordinary == 0) {
        return std::nullopt;
    }
    return reference;
}

// The host and the path of `url`, composed; nothing when the parser or the composer refuses it.
std::optional<std::string> Candidate(const std::string& url)
{
    if (url.empty()) {
        return std::string();
    }
    try {
        oxa::network::UrlComponents<char> parts;
        oxa::network::ParseUrl(std::string_view(url), parts);
        oxa::network::UrlComponents<char> hostAndPath;
        hostAndPath.host = parts.host;
        hostAndPath.path = parts.path;
        return std::string(oxa::network::ComposeUrl(hostAndPath).view());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool EntryMatches(std::string_view entry, std::string_view candidate)
{
    const std::size_t host = std::min(candidate.find('/'), candidate.size());
    return entry.size() >= host && candidate.starts_with(entry) &&
           (candidate.size() == entry.size() || candidate[entry.size()] == '/');
}

// Every entry against the candidate and each of its parent domains.
bool ReferenceAnswer(const Reference& reference, std::string_view candidate)
{
    for (;;) {
        for (const auto& entry : reference.entries) {
            if (EntryMatches(entry, candidate)) {
                return true;
            }
        }
        const std::size_t separator = candidate.find_first_of("./");
        if (separator == std::string_view::npos || candidate[separator] == '/') {
            return false;
        }
        candidate.remove_prefix(separator + 1);
    }
}

struct Answer
{
    oxa::result_t result;
    bool isPartner;

    bool operator==(const Answer&) const = default;
};

Answer Ask(IPartnerInformation& partners, const std::string& url)
{
    Answer answer{oxa::result::Ok, false};
    answer.result = partners.IsPartnerSite(oxa::string8_t(std::string_view(url)), &answer.isPartner);
    return answer;
}

void CheckAnswer(const std::optional<Reference>& reference, const std::string& url, const Answer& answer)
{
    const auto candidate = Candidate(url);
    if (!candidate) {
        Require(answer.result == ParserRejected, "a URL the parser or the composer refuses fails with its code");
        return;
    }
    Require(answer.result == oxa::result::Ok, "a URL that parses is answered");
    const bool expected = reference && ReferenceAnswer(*reference, *candidate);
    Require(answer.isPartner == expected, "the answer is the plain matcher's");
}

// The entry written as a URL, when it is a host with an optional path and nothing else.
std::optional<std::string> AsUrl(const std::string& entry)
{
    const auto candidate = Candidate("http://" + entry);
    if (!candidate || *candidate != entry || entry.empty() || entry.front() == '/') {
        return std::nullopt;
    }
    return "http://" + entry;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libFuzzer hands over bytes.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find(LineFeed);
    const std::string_view list = lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);
    std::vector<std::string> urls;
    for (const std::string_view url : Split(input.substr(0, lineEnd), UrlSeparator)) {
        urls.emplace_back(url);
    }

    Host& host = TheHost();
    const std::optional<Reference> reference = ReadList(list);
    if (reference) {
        for (const auto& entry : reference->entries) {
            urls.push_back(entry);
            urls.push_back("x." + entry);
        }
    }
    ListStorage storage(ListName, list);
    ListStorage other(ListName, OtherList);
    const std::optional<Reference> otherReference = ReadList(OtherList);

    const auto set = oxa::CreateInstance<IPartnerInformation, PartnerInformation>(&host.core.locator);
    const auto setState = oxa::query_interface_cast<app_core::service_manager::IStorageObjectState>(set.Get());
    const oxa::result_t setResult = setState->SetStorage(&storage);
    Require(setResult == (reference ? oxa::result::Ok : oxa::result::BasesCorrupted),
            "SetStorage refuses exactly the lists with a line that does not normalize or no ordinary entry");
    for (const auto& url : urls) {
        CheckAnswer(reference, url, Ask(*set, url));
    }
    if (reference) {
        for (const auto& entry : reference->entries) {
            if (const auto url = AsUrl(entry)) {
                Require(Ask(*set, *url) == Answer{oxa::result::Ok, true}, "an entry's own URL is a partner");
            }
        }
        oxa::types::vector_t<oxa::string16_t> sites;
        const oxa::result_t shown = set->GetPartnerSites(&sites);
        Require(oxa::Failed(shown) || sites.size() == reference->ordinary, "one site for each ordinary entry");
    }

    // The updated list holds another list first, so that only the commit can give it the answers
    // of the fuzzed one; a failed SetStorage keeps the other one too.
    const auto updated = oxa::CreateInstance<IPartnerInformation, PartnerInformation>(&host.core.locator);
    const auto state = oxa::query_interface_cast<app_core::service_manager::IStorageObjectState>(updated.Get());
    const auto updates = oxa::query_interface_cast<app_core::service_manager::IStorageUpdateDelegate>(updated.Get());
    Require(state->SetStorage(&other) == oxa::result::Ok, "the other list loads");
    Require(updates->VerifyUpdate(&storage) == setResult, "VerifyUpdate judges the list as SetStorage does");
    Require(updates->CommitUpdate() == oxa::result::Ok, "CommitUpdate answers 0");
    const std::optional<Reference>& inForce = reference ? reference : otherReference;
    for (const auto& url : urls) {
        CheckAnswer(inForce, url, Ask(*updated, url));
    }
    if (!reference) {
        Require(state->SetStorage(&storage) == oxa::result::BasesCorrupted, "SetStorage refuses the list again");
        for (const auto& url : urls) {
            CheckAnswer(otherReference, url, Ask(*updated, url));
        }
    }

    Require(storage.References() == 0 && other.References() == 0, "the list keeps no reference to a storage");
    return 0;
}
