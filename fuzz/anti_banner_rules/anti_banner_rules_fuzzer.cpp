// A filter list, a request URL and its page through the anti-banner loader and checker, against
// the plain reference matcher of the tests, which tries every rule in list order. The input is a
// byte that picks the request's kinds, the list up to the first NUL byte, then the request URL up
// to the next LF and the page after it. The stand-in host's normalizer brings domains to their
// form; the public suffixes are a fixed few.
//
// Properties: a load never throws and gives storages exactly when a line was accepted; the
// engine and the reference agree on every verdict, on whether a URL is rejected, and on every
// "found rule" record up to the order of rules under one gram hash, for the request and for the
// page asked about itself with each page-level kind; nothing of the storages is left when they
// are released.
#include "../../tests/services/anti_banner/rules_provider/rules/reference_url_matcher.h"
#include "fuzz/check.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "host/url_text_normalizer.h"
#include "internal/oxa/io/memory_io.h"
#include "internal/oxa/network/url_syntax.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "services/anti_banner/rules_provider/parsing/filter_lists_loader.h"
#include "services/anti_banner/rules_provider/parsing/filter_rule_parser.h"
#include "services/anti_banner/rules_provider/rules/url_rule_checker.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>

namespace {

using wz::anti_banner::UrlVerdict;
using wz::anti_banner::rule_processing::ContentMask;
using wz::fuzz::Require;

// The kinds a request can have: each content type, alone and as an XMLHttpRequest.
constexpr std::array<ContentMask, 12> RequestKinds = {0x0800, 0x0001, 0x0002, 0x0008, 0x0080, 0x0100,
                                                      0x0040, 0x0041, 0x0042, 0x0048, 0x00C0, 0x0140};
constexpr char ListEnd = '\0';
constexpr char LineFeed = '\n';

class FixedPublicSuffixes final : public wz::host::HostObject<wz::IDomainPublicSuffix>
{
public:
    oxa::result_t IsPublicSuffix(const oxa::string8_t& domain, bool* isPublicSuffix) noexcept override
    {
        static const std::set<std::string, std::less<>> Suffixes = {"com", "net", "org", "example", "uk", "co.uk"};
        *isPublicSuffix = Suffixes.contains(domain.view());
        return oxa::result::Ok;
    }
};

// Records are formatted but go nowhere, so that memory does not grow from run to run.
struct Host
{
    std::ostream discard{nullptr};
    wz::host::UrlTextNormalizer normalizer;
    FixedPublicSuffixes publicSuffixes;
    wz::host::CoreServices core{discard};
};

Host& TheHost()
{
    static Host host;
    return host;
}

oxa::objptr_t<oxa::IIO> FileOf(std::string_view content)
{
    oxa::bytes_t bytes;
    bytes.append(content.begin(), content.end());
    oxa::objptr_t<oxa::memory_io::ReadOnlyVectorIO> io;
    Require(oxa::Succeeded(oxa::memory_io::CreateReadOnlyVectorIO(io.Receive())), "a stream can be made");
    Require(oxa::Succeeded(io->Init(bytes)), "a stream can be bound");
    return oxa::objptr_t<oxa::IIO>(io.Get());
}

struct Outcome
{
    bool rejected = false;
    UrlVerdict verdict = UrlVerdict::NotFound;
};

void CheckAgainstReference(const wz::anti_banner::rule_processing::UrlRuleStorage& storage,
                           const wz::tests::ReferenceUrlMatcher& reference, std::string_view url, std::string_view page,
                           ContentMask mask)
{
    Host& host = TheHost();
    wz::tests::RecordingTracer tracer;
    Outcome ours;
    try {
        ours.verdict =
            wz::anti_banner::rule_processing::CheckUrl(&tracer, host.publicSuffixes, storage, url, page, mask);
    } catch (const oxa::network::UrlSyntaxError&) {
        ours.rejected = true;
    }
    Outcome theirs;
    wz::tests::ReferenceUrlMatcher::Answer answer;
    try {
        answer = reference.Check(host.publicSuffixes, url, page, mask);
        theirs.verdict = answer.verdict;
    } catch (const oxa::network::UrlSyntaxError&) {
        theirs.rejected = true;
    }
    Require(ours.rejected == theirs.rejected, "the engine rejects the URLs the reference rejects");
    if (ours.rejected) {
        return;
    }
    Require(ours.verdict == theirs.verdict, "the engine's verdict is the reference's");
    Require(wz::tests::ReferenceUrlMatcher::SameFoundRules(answer, tracer.records),
            "the engine traces a rule that the reference finds first");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const ContentMask mask = RequestKinds[data[0] % RequestKinds.size()];
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libFuzzer hands over bytes.
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t listEnd = input.find(ListEnd);
    const std::string_view list = input.substr(0, listEnd);
    const std::string_view request = listEnd == std::string_view::npos ? std::string_view() : input.substr(listEnd + 1);
    const std::size_t lineEnd = request.find(LineFeed);
    const std::string_view url = request.substr(0, lineEnd);
    const std::string_view page = lineEnd == std::string_view::npos ? std::string_view() : request.substr(lineEnd + 1);

    Host& host = TheHost();
    std::weak_ptr<const wz::anti_banner::rule_processing::UrlRuleStorage> released;
    {
        wz::helpers::StorageFiles files;
        files.push_back(FileOf(list));
        const auto lists = wz::anti_banner::rule_processing::LoadFilterLists(files, &host.core.tracer, host.normalizer);
        Require((lists.urlRules == nullptr) == (lists.cssRules == nullptr), "a load gives both storages or none");

        wz::tests::ReferenceUrlMatcher reference;
        wz::anti_banner::rule_processing::FilterRuleParser parser(
            &host.core.tracer, host.normalizer, reference,
            std::make_shared<wz::anti_banner::rule_processing::CssRuleStorage>());
        const bool accepted =
            wz::anti_banner::rule_processing::ParseFilterStream(parser, &host.core.tracer, FileOf(list).Get());
        Require(accepted == (lists.urlRules != nullptr), "a load gives storages exactly when a line was accepted");
        if (lists.urlRules == nullptr) {
            return 0;
        }
        released = lists.urlRules;
        CheckAgainstReference(*lists.urlRules, reference, url, page, mask);
        for (const ContentMask kind :
             {ContentMask{0x1000}, ContentMask{0x2000}, ContentMask{0x4000}, ContentMask{0x8000}}) {
            CheckAgainstReference(*lists.urlRules, reference, page.empty() ? url : page, "", kind);
        }
    }
    Require(released.expired(), "nothing of the storages is left when they are released");
    return 0;
}
