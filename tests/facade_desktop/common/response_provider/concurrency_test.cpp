// Construct against GetResponse on several threads: every page is made from the folder, file and
// scope of one Construct, never a mixture of two. Meant for ThreadSanitizer as well.
#include "response_provider_test_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace wz::tests;
namespace personal_info_control = wz::personal_info_control;

constexpr int Rounds = 500;
constexpr int Readers = 3;

// Two settings whose folders, files and scopes exist only as a whole: the file of one is missing
// from the other's folder, and each scope names its own setting.
struct Setting
{
    std::u16string folder;
    std::u16string file;
    std::u16string scope;
    std::string page;
};

TEST(ResponseProviderThreads, PagesSeeTheSettingsOfOneConstruct)
{
    wz::host::LocalizationTable texts;
    texts[u"wz_first"][English] = {{u"Action", u"first"}, {u"PICReason", u"reason"}};
    texts[u"wz_second"][English] = {{u"Action", u"second"}, {u"PICReason", u"reason"}};
    ResponseProviderHost host(std::move(texts));
    const auto firstFolder = host.templates.Path() / "first";
    const auto secondFolder = host.templates.Path() / "second";
    std::filesystem::create_directories(firstFolder);
    std::filesystem::create_directories(secondFolder);
    host.templates.Write("first/first.html", "1:$Action");
    host.templates.Write("second/second.html", "2:$Action");
    const Setting settings[] = {{firstFolder.u16string(), u"first.html", u"wz_first", "1:first"},
                                {secondFolder.u16string(), u"second.html", u"wz_second", "2:second"}};
    const auto recordFor = [](const Setting& setting) {
        auto record = SettingsFor(setting.folder);
        record.personalInfoControlTemplate = oxa::string16_t(setting.file);
        record.personalInfoControlScope = oxa::string16_t(setting.scope);
        return record;
    };

    oxa::objptr_t<oxa::IObject> provider;
    ASSERT_EQ(host.Create(0, provider), oxa::result::Ok);
    const auto construct = As<wz::response_provider::IConstruct>(provider);
    const auto first = recordFor(settings[0]);
    const auto second = recordFor(settings[1]);
    ASSERT_EQ(construct->Construct(&first), oxa::result::Ok);

    std::atomic<int> mixed{0};
    std::atomic<int> readersDone{0};
    std::vector<std::thread> threads;
    // Settings change for as long as pages are made.
    threads.emplace_back([&] {
        for (int round = 0; readersDone < Readers; ++round) {
            EXPECT_EQ(construct->Construct(round % 2 == 0 ? &second : &first), oxa::result::Ok);
        }
    });
    const auto service = As<personal_info_control::IResponseServiceProvider>(provider);
    for (int reader = 0; reader < Readers; ++reader) {
        threads.emplace_back([&] {
            const auto culture = Culture(English);
            personal_info_control::PersonalInfoControlResponseRequest request;
            for (int round = 0; round < Rounds; ++round) {
                oxa::objptr_t<personal_info_control::IResponseProvider> page;
                oxa::string8_t text;
                if (oxa::Failed(service->GetResponse(&culture, page.Receive())) ||
                    oxa::Failed(page->GetResponse(&request, &text)) ||
                    (text.view() != settings[0].page && text.view() != settings[1].page)) {
                    ++mixed;
                }
            }
            ++readersDone;
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mixed, 0);
}

} // namespace
