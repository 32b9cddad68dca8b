// Construct against GetResponse: every page is made from the folder, file and scope of one
// Construct, never a mixture of two; once with a Construct that comes while a page is being made,
// and then on several threads, which is meant for ThreadSanitizer as well.
#include "host/localization.h"
#include "localization_manager/localization_manager.h"
#include "response_provider_test_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace wz::tests;
namespace personal_info_control = wz::personal_info_control;

constexpr int Rounds = 500;
constexpr int Readers = 3;

// The host's texts; the first GetLocalizer after Interpose runs what it was given before it
// answers, as a host thread would that came in while a page was being made.
class InterposingLocalization final : public wz::host::HostObject<localization_manager::ILocalizationManager>
{
public:
    explicit InterposingLocalization(wz::host::LocalizationTable texts)
        : m_texts(wz::host::CreateLocalizationManager(std::move(texts)))
    {}

    oxa::result_t Reserved3() noexcept override
    {
        return m_texts->Reserved3();
    }
    oxa::result_t GetLocalizer(const oxa::string16_t& scope, const wz::helpers::ProcessCulture& culture,
                               localization_manager::IParamResolver* resolver,
                               localization_manager::ILocalizer** localizer) noexcept override
    {
        std::function<void()> interposed;
        {
            const std::lock_guard lock(m_mutex);
            interposed = std::exchange(m_interpose, {});
        }
        if (interposed) {
            interposed();
        }
        return m_texts->GetLocalizer(scope, culture, resolver, localizer);
    }

    void Interpose(std::function<void()> interpose)
    {
        const std::lock_guard lock(m_mutex);
        m_interpose = std::move(interpose);
    }

private:
    oxa::objptr_t<localization_manager::ILocalizationManager> m_texts;
    std::mutex m_mutex;
    std::function<void()> m_interpose;
};

wz::host::LocalizationTable TextsOfBothSettings()
{
    wz::host::LocalizationTable texts;
    texts[u"wz_first"][English] = {{u"Action", u"first"}, {u"PICReason", u"reason"}};
    texts[u"wz_second"][English] = {{u"Action", u"second"}, {u"PICReason", u"reason"}};
    return texts;
}

// Two settings of the personal information page whose folders, files and scopes exist only as a
// whole: the file of one is missing from the other's folder, and each scope names its own setting.
class TwoSettings : public testing::Test
{
protected:
    TwoSettings()
        : m_host({}, {}, oxa::objptr_t<localization_manager::ILocalizationManager>(&m_localization)),
          m_first(Record(u"first")),
          m_second(Record(u"second"))
    {
        for (const char* name : {"first", "second"}) {
            std::filesystem::create_directories(m_host.templates.Path() / name);
        }
        m_host.templates.Write("first/first.html", "1:$Action");
        m_host.templates.Write("second/second.html", "2:$Action");
        EXPECT_EQ(m_host.Create(0, m_provider), oxa::result::Ok);
        m_construct = As<wz::response_provider::IConstruct>(m_provider);
        m_service = As<personal_info_control::IResponseServiceProvider>(m_provider);
        EXPECT_EQ(m_construct->Construct(&m_first), oxa::result::Ok);
    }

    // The page as it is now, or "failed".
    std::string Page() const
    {
        const auto culture = Culture(English);
        const personal_info_control::PersonalInfoControlResponseRequest request{};
        oxa::objptr_t<personal_info_control::IResponseProvider> page;
        oxa::string8_t text;
        if (oxa::Failed(m_service->GetResponse(&culture, page.Receive())) ||
            oxa::Failed(page->GetResponse(&request, &text))) {
            return "failed";
        }
        return std::string(text.view());
    }

    static constexpr std::string_view FirstPage = "1:first";
    static constexpr std::string_view SecondPage = "2:second";

    InterposingLocalization m_localization{TextsOfBothSettings()};
    ResponseProviderHost m_host;
    const wz::response_provider::ResponseProviderSettings m_first;
    const wz::response_provider::ResponseProviderSettings m_second;
    oxa::objptr_t<oxa::IObject> m_provider;
    oxa::objptr_t<wz::response_provider::IConstruct> m_construct;
    oxa::objptr_t<personal_info_control::IResponseServiceProvider> m_service;

private:
    // The setting `name`: the folder, the template "<name>.html" and the scope "wz_<name>".
    wz::response_provider::ResponseProviderSettings Record(const std::u16string& name) const
    {
        auto record = SettingsFor((m_host.templates.Path() / name).u16string());
        record.personalInfoControlTemplate = oxa::string16_t(name + u".html");
        record.personalInfoControlScope = oxa::string16_t(u"wz_" + name);
        return record;
    }
};

TEST_F(TwoSettings, APageKeepsTheSettingsItStartedWith)
{
    m_localization.Interpose([this] { EXPECT_EQ(m_construct->Construct(&m_second), oxa::result::Ok); });
    EXPECT_EQ(Page(), FirstPage);
    EXPECT_EQ(Page(), SecondPage);
}

TEST_F(TwoSettings, PagesOnSeveralThreadsSeeTheSettingsOfOneConstruct)
{
    std::atomic<int> mixed{0};
    std::atomic<int> readersDone{0};
    std::vector<std::thread> threads;
    // Settings change for as long as pages are made.
    threads.emplace_back([&] {
        for (int round = 0; readersDone < Readers; ++round) {
            EXPECT_EQ(m_construct->Construct(round % 2 == 0 ? &m_second : &m_first), oxa::result::Ok);
        }
    });
    for (int reader = 0; reader < Readers; ++reader) {
        threads.emplace_back([&] {
            for (int round = 0; round < Rounds; ++round) {
                const std::string page = Page();
                if (page != FirstPage && page != SecondPage) {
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
