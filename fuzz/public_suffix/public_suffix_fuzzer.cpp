// A list file and a host through the public-suffix service, with the stand-in host's domain
// converter. The first line of the input is the URL or host; the rest is the list file
// dps0001.txt, the only item of a storage in memory. A first line that is no UTF-8 is taken byte
// by byte, as Latin-1.
//
// Properties: SetStorage succeeds or says the list is unusable (0x80000069); a primary domain is
// the host itself or the tail of the host after one of its dots, and a URL that the parser
// rejects fails with the parser's code; IsPublicSuffix always answers; and a service that holds
// other lists gives, after VerifyUpdate and CommitUpdate of the storage, the same answers as
// through SetStorage when the list loads, and its former answers when it does not, since a failed
// update leaves nothing to commit.
#include "fuzz/check.h"
#include "fuzz/list_storage.h"
#include "host/core_services.h"
#include "host/url_text_normalizer.h"
#include "internal/helpers/url/url_host.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "services/domain_public_suffix/domain_public_suffix.h"
#include "storage/data_storage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>

namespace {

using wz::fuzz::ListStorage;
using wz::fuzz::Require;

constexpr oxa::result_t ParserRejected = oxa::result::UnknownException;
constexpr char LineFeed = '\n';
constexpr char16_t LabelSeparator = u'.';
constexpr const char16_t* ListName = u"dps0001.txt";
// Lists that the fuzzed ones seldom match, so that an update which changes nothing shows.
constexpr std::string_view OtherList = "net\n*.net\n!www.net\n";

// Records are formatted but go nowhere, so that memory does not grow from run to run.
struct Host
{
    std::ostream discard{nullptr};
    wz::host::UrlTextNormalizer converter;
    wz::host::CoreServices core{discard};

    Host()
    {
        core.locator.Publish<app_core::IUrlTextNormalizer>(&converter);
    }
};

Host& TheHost()
{
    static Host host;
    return host;
}

oxa::string16_t HostText(std::string_view line)
{
    oxa::string16_t text;
    if (oxa::Succeeded(wz::helpers::ConvertUtf8ToUtf16(line.data(), line.data() + line.size(), text))) {
        return text;
    }
    text.clear();
    for (const char byte : line) {
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(byte)));
    }
    return text;
}

struct Answers
{
    oxa::result_t primaryResult;
    oxa::string16_t primary;
    bool isPublicSuffix;

    bool operator==(const Answers&) const = default;
};

Answers Ask(const oxa::objptr_t<wz::IPrimaryDomainGetter>& service, const oxa::string16_t& url)
{
    Answers answers{};
    answers.primaryResult = service->GetPrimaryDomain(url, &answers.primary);
    const auto suffixes = oxa::query_interface_cast<wz::IDomainPublicSuffix>(service.Get());
    const oxa::string8_t domain = wz::helpers::text::ToUtf8(url);
    Require(suffixes->IsPublicSuffix(domain, &answers.isPublicSuffix) == oxa::result::Ok, "IsPublicSuffix answers");
    return answers;
}

std::optional<oxa::string16_t> ParsedHost(const oxa::string16_t& url)
{
    try {
        return wz::helpers::ExtractUrlHost(url);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void CheckPrimary(const oxa::string16_t& url, const Answers& answers)
{
    const auto host = ParsedHost(url);
    if (!host) {
        Require(answers.primaryResult == ParserRejected, "a URL the parser rejects fails with its code");
        return;
    }
    if (oxa::Failed(answers.primaryResult)) {
        // Only the converter may refuse a name that the parser took.
        return;
    }
    const std::u16string_view whole = host->view();
    const std::u16string_view primary = answers.primary.view();
    Require(whole.ends_with(primary), "the primary domain ends the host");
    Require(primary.size() == whole.size() || whole[whole.size() - primary.size() - 1] == LabelSeparator,
            "the primary domain is the host or follows one of its dots");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libFuzzer hands over bytes.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find(LineFeed);
    const oxa::string16_t url = HostText(input.substr(0, lineEnd));
    const std::string_view list = lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);

    Host& host = TheHost();
    ListStorage storage(ListName, list);

    const auto set = oxa::CreateInstance<wz::IPrimaryDomainGetter, wz::DomainPublicSuffix>(&host.core.locator);
    const oxa::result_t setResult =
        oxa::query_interface_cast<app_core::service_manager::IStorageObjectState>(set.Get())->SetStorage(&storage);
    Require(setResult == oxa::result::Ok || setResult == oxa::result::BasesCorrupted,
            "SetStorage loads or calls the list unusable");
    const Answers afterSet = Ask(set, url);
    CheckPrimary(url, afterSet);

    // The updated service holds other lists first, so that only the commit can give it the
    // answers of the list.
    ListStorage other(ListName, OtherList);
    const auto updated = oxa::CreateInstance<wz::IPrimaryDomainGetter, wz::DomainPublicSuffix>(&host.core.locator);
    const auto updates = oxa::query_interface_cast<app_core::service_manager::IStorageUpdateDelegate>(updated.Get());
    const auto state = oxa::query_interface_cast<app_core::service_manager::IStorageObjectState>(updated.Get());
    Require(state->SetStorage(&other) == oxa::result::Ok, "the other lists load");
    const Answers beforeUpdate = Ask(updated, url);
    Require(updates->VerifyUpdate(&storage) == setResult, "VerifyUpdate judges the list as SetStorage does");
    Require(updates->CommitUpdate() == oxa::result::Ok, "CommitUpdate answers 0");
    const Answers afterUpdate = Ask(updated, url);
    if (setResult == oxa::result::Ok) {
        Require(afterUpdate == afterSet, "an update answers as SetStorage did");
    } else {
        Require(afterUpdate == beforeUpdate, "a failed update changes no answer");
    }

    Require(storage.References() == 0, "the service keeps no reference to the storage");
    return 0;
}
