// The engine against the plain reference matcher over the recorded workload: both filter lists of
// the shared data folder and every recorded request, with its page and the kind its Content-Type
// gives. Every verdict must agree, and so must every "found rule" record, but for the order of the
// rules under one gram hash, which the lookup leaves free. Without the data folder the test is
// skipped with a line that says so.
//
// The reference walks every rule of a set for each request, which an unoptimized, instrumented
// build makes slow: there the engine still judges every request, and the reference every
// sixteenth.

#include "../rules_test_host.h"
#include "app_core/service_manager/storage_update.h"
#include "facade_desktop/anti_banner/blocker/verdict_mapping.h"
#include "host/core_services.h"
#include "host/folder_data_storage.h"
#include "host/url_text_normalizer.h"
#include "internal/oxa/network/url_syntax.h"
#include "internal/oxa/object_client.h"
#include "oxa/tracer.h"
#include "reference_url_matcher.h"
#include "services/anti_banner/rules_provider/parsing/filter_rule_parser.h"
#include "services/anti_banner/rules_provider/rules/request_kind.h"
#include "services/anti_banner/rules_provider/rules/url_rule_checker.h"
#include "services/domain_public_suffix/domain_public_suffix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using wz::anti_banner::RequestType;
using wz::anti_banner::UrlVerdict;
using wz::anti_banner::rule_processing::ContentMask;
using wz::anti_banner::rule_processing::ContentMaskOf;

constexpr const char* DataFolder = WZ_SHARED_DATA_DIR;
constexpr const char* ListNames[] = {"easylist.txt", "easyprivacy.txt"};
constexpr const char* RequestsName = "requests.tsv";
constexpr std::size_t MismatchesShown = 20;
constexpr std::size_t MostThreads = 4;
#ifdef NDEBUG
constexpr std::size_t ReferenceStep = 1;
#else
// Only the indexes 0, 16, 32 and so on are compared with the reference.
constexpr std::size_t ReferenceStep = 16;
#endif

// Reads the bytes as they are; a file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The host brings URLs to their lower-case form before they are checked; the recorded requests
// keep the case they were seen in, so their ASCII letters are lowered here as the host would.
std::string LowerAscii(std::string_view text)
{
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lowered;
}

struct Request
{
    std::string url;
    std::string page;
    ContentMask mask;
};

std::vector<Request> ReadRequests(const fs::path& path)
{
    std::vector<Request> requests;
    std::istringstream lines(ReadFile(path));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t first = line.find('\t');
        const std::size_t second = first == std::string::npos ? std::string::npos : line.find('\t', first + 1);
        const std::string url = line.substr(0, first);
        // With no second tab the length, npos - first - 1, is huge and substr cuts it at the end
        // of the line: a line of "u", a tab and "p" gives the page "p" and an empty type.
        const std::string page = first == std::string::npos ? "" : line.substr(first + 1, second - first - 1);
        const std::string type = second == std::string::npos ? "" : line.substr(second + 1);
        // The request kind as the blocker derives it from the Content-Type.
        requests.push_back({LowerAscii(url), LowerAscii(page),
                            ContentMaskOf(wz::anti_banner::ContentTypeOf(oxa::string8_t(type)), RequestType::Default)});
    }
    return requests;
}

// The host's public-suffix service over the host's list.
struct PublicSuffixes
{
    // The locator is given this object's address, so it stands before the core and is destroyed
    // after it; the service pointers come last and are released first.
    wz::host::UrlTextNormalizer converter;
    wz::host::CoreServices core;
    oxa::objptr_t<wz::IPrimaryDomainGetter> getter;
    oxa::objptr_t<wz::IDomainPublicSuffix> suffixes;

    PublicSuffixes()
    {
        core.tracer.TraceUpTo(0);
        core.locator.Publish<app_core::IUrlTextNormalizer>(&converter);
        getter = oxa::CreateInstance<wz::IPrimaryDomainGetter, wz::DomainPublicSuffix>(&core.locator);
        suffixes = oxa::query_interface_cast<wz::IDomainPublicSuffix>(getter.Get());
        const auto storage = wz::host::CreateFolderDataStorage(WZ_HOST_STORAGE_DIR);
        // A constructor cannot use ASSERT, which returns from the function, so a failed load is
        // recorded and the run goes on.
        EXPECT_EQ(oxa::query_interface_cast<app_core::service_manager::IStorageObjectState>(getter.Get())
                      ->SetStorage(storage.Get()),
                  oxa::result::Ok);
    }
};

// Both fields are compared, since a check that threw keeps NotFound as its verdict: only `threw`
// tells it from a check that found nothing.
struct Outcome
{
    bool threw = false;
    UrlVerdict verdict = UrlVerdict::NotFound;
};

std::string Describe(const Request& request)
{
    return request.url + " from " + request.page + " with " + std::to_string(request.mask);
}

// Loads the lists twice, into the engine and through a parser into the reference, then lets a few
// threads judge the recorded requests. The threads only collect differences; the checks on them
// come after the join.
TEST(RealWorkload, EveryVerdictAndFoundRuleAgreesWithTheReference)
{
    for (const char* name : {ListNames[0], ListNames[1], RequestsName}) {
        if (!fs::exists(fs::path(DataFolder) / name)) {
            GTEST_SKIP() << "skipped: " << (fs::path(DataFolder) / name).string() << " is missing";
        }
    }

    wz::tests::FakeNormalizer normalizer;
    wz::host::Tracer quiet;
    quiet.TraceUpTo(0);
    std::vector<std::string> lists;
    wz::helpers::StorageFiles files;
    for (const char* name : ListNames) {
        lists.push_back(ReadFile(fs::path(DataFolder) / name));
        files.push_back(wz::tests::FileOf(lists.back()));
    }
    const auto engine = wz::anti_banner::rule_processing::LoadFilterLists(files, &quiet, normalizer);
    // The threads dereference this pointer, so the test must stop here when it is null.
    ASSERT_NE(engine.urlRules, nullptr);

    wz::tests::ReferenceUrlMatcher reference;
    {
        // The parser writes URL rules into the reference. Selector rules go to a storage that
        // nobody reads, as only URL verdicts are compared.
        wz::anti_banner::rule_processing::FilterRuleParser parser(
            &quiet, normalizer, reference, std::make_shared<wz::anti_banner::rule_processing::CssRuleStorage>());
        for (const std::string& list : lists) {
            wz::anti_banner::rule_processing::ParseFilterStream(parser, &quiet, wz::tests::FileOf(list).Get());
        }
    }
    ASSERT_GT(reference.Rules(), 0U);

    const std::vector<Request> requests = ReadRequests(fs::path(DataFolder) / RequestsName);
    ASSERT_FALSE(requests.empty());
    PublicSuffixes publicSuffixes;

    std::mutex mismatchLock;
    std::vector<std::string> mismatches;
    std::atomic<std::size_t> blocked{0};
    // Each worker starts at its own index and steps by the number of workers: of four, the second
    // takes 1, 5, 9 and so on, so each request is judged by one worker. Of the captured locals the
    // body itself changes two: `blocked`, an atomic, and `mismatches`, under its lock.
    const auto judge = [&](std::size_t first, std::size_t step) {
        wz::tests::RecordingTracer tracer;
        for (std::size_t index = first; index < requests.size(); index += step) {
            const Request& request = requests[index];
            // The found rules of one request are compared as a whole, so records left from the
            // previous one would count as extra.
            tracer.records.clear();
            Outcome ours;
            Outcome theirs;
            wz::tests::ReferenceUrlMatcher::Answer expected;
            // A URL the engine cannot parse is an outcome to compare. Another type of exception
            // would leave the thread function and end the process.
            try {
                ours.verdict = wz::anti_banner::rule_processing::CheckUrl(
                    &tracer, *publicSuffixes.suffixes, *engine.urlRules, request.url, request.page, request.mask);
            } catch (const oxa::network::UrlSyntaxError&) {
                ours.threw = true;
            }
            // Counted before the sampling below, so that the figure covers the requests the
            // reference does not see.
            if (ours.verdict == UrlVerdict::FoundInBlackList) {
                ++blocked;
            }
            if (index % ReferenceStep != 0) {
                continue;
            }
            try {
                expected = reference.Check(*publicSuffixes.suffixes, request.url, request.page, request.mask);
                theirs.verdict = expected.verdict;
            } catch (const oxa::network::UrlSyntaxError&) {
                theirs.threw = true;
            }
            std::string problem;
            // Found rules are compared only when both sides ended alike and without a throw;
            // otherwise the verdicts are reported and the records are not.
            if (ours.threw != theirs.threw || ours.verdict != theirs.verdict) {
                problem = "verdict " + std::to_string(static_cast<int>(ours.verdict)) + (ours.threw ? " (threw)" : "") +
                          ", the reference's " + std::to_string(static_cast<int>(theirs.verdict)) +
                          (theirs.threw ? " (threw)" : "");
            } else if (!ours.threw && !wz::tests::ReferenceUrlMatcher::SameFoundRules(expected, tracer.records)) {
                problem = std::to_string(tracer.records.size()) + " found rules, the reference " +
                          std::to_string(expected.found.size());
                for (const std::string& record : tracer.records) {
                    problem += "\n    traced \"" + record + '"';
                }
                for (const auto& found : expected.found) {
                    problem += "\n    the reference \"" + found.texts.front() + '"';
                }
            }
            if (!problem.empty()) {
                const std::lock_guard lock(mismatchLock);
                mismatches.push_back(Describe(request) + ": " + problem);
            }
        }
    };
    // Half the hardware threads, between one and four: 16 give 4, 6 give 3. hardware_concurrency
    // may return 0, which the lower bound turns into 1, so there is a worker even then.
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, MostThreads);
    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (std::size_t thread = 0; thread < threads; ++thread) {
        // Each thread gets a copy of the closure, but its captures are references to this test's
        // locals, so the joins below must come before they go out of scope.
        workers.emplace_back(judge, thread, threads);
    }
    for (auto& worker : workers) {
        // After the joins `mismatches` can be read without its lock.
        worker.join();
    }

    // Agreement alone could mean that both sides found nothing.
    EXPECT_GT(blocked.load(), 0U) << "the lists block nothing: the comparison shows nothing";
    EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " requests differ, among them:\n"
                                    <<
        [&] {
            std::string shown;
            // Runs only when the check fails. The order of the texts depends on the threads, so
            // the 20 shown need not be the first in the file.
            for (std::size_t index = 0; index < std::min(mismatches.size(), MismatchesShown); ++index) {
                shown += mismatches[index] + "\n";
            }
            return shown;
        }();
}

} // namespace
