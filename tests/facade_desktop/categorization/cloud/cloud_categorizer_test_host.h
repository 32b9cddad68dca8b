// The hosts of the cloud categorizer tests. CloudCategorizerTest has the real cloud road with the
// module's category analyzer factory over the stand-in cloud, which answers on its own thread.
// ScriptedCloudTest has a category service of the test's own, for the ends the real one never
// gives: unknown URLs, failed lookups, late answers and failing cancels. Both end every test with
// nothing of the module alive or allocated beyond what the host itself holds.
#pragma once

#include "../verdict_printers.h"
#include "facade_desktop/categorization/cloud/cloud_categorizers.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "host/url_normalization_service.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "tests/support/cloud_road.h"
#include "wz/categorization/facade.h"
#include "wz/url_reputation/async_request.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace wz::test {

namespace facade = categorization::web_content_categorizer_facade;
namespace wcc = url_reputation::wcc;

using facade::ConclusiveCategoryReason;
using facade::OptionalVerdict;
using facade::Verdict;

inline constexpr oxa::result_t FailedPrecondition = oxa::result::UnknownException;

// Categories [7, 3] in the cloud.
inline constexpr const char* CategorizedUrl = "http://news.example.com/today";
// Known to the cloud, without categories.
inline constexpr const char* PlainUrl = "http://plain.example.com/";
// Text that the host's URL services refuse.
inline constexpr const char* BrokenUrl = "http://[broken/";

inline host::UrlInfoTable CategoryTable()
{
    return {
        {"news.example.com", pnx::qmr4urls::verdict::Good, {7, 3}},
        {"plain.example.com", pnx::qmr4urls::verdict::Good, {}},
    };
}

inline facade::CategoryEntry FromCloud(std::uint32_t category)
{
    return {category, static_cast<std::int8_t>(ConclusiveCategoryReason::Cloud)};
}

inline OptionalVerdict Present(Verdict verdict)
{
    return {1, std::move(verdict)};
}

inline std::shared_ptr<const facade::Settings> SettingsOf(std::uint8_t useCategoryFilter,
                                                          const std::vector<std::uint32_t>& categories)
{
    auto settings = std::make_shared<facade::Settings>();
    settings->useCategoryFilter = useCategoryFilter;
    for (const std::uint32_t category : categories) {
        settings->categories.push_back(category);
    }
    return settings;
}

// The one end that a request's callback heard, and on which thread; more than one is a fault.
class CallbackProbe final : public host::HostObject<facade::IUrlCategorizerAsyncCallback>
{
public:
    enum class End : std::uint8_t
    {
        Verdict,
        Cancelled,
        Failed,
    };
    struct Heard
    {
        End end;
        OptionalVerdict verdict;
        oxa::result_t code = oxa::result::Ok;
    };

    ~CallbackProbe()
    {
        WaitUntilUnreferenced();
    }

    oxa::result_t OnVerdict(const OptionalVerdict& verdict) noexcept override
    {
        return Hear({End::Verdict, verdict});
    }
    oxa::result_t OnCancelled() noexcept override
    {
        return Hear({End::Cancelled, {}});
    }
    oxa::result_t OnFailed(oxa::result_t code) noexcept override
    {
        return Hear({End::Failed, {}, code});
    }

    // Runs inside the first end, on the thread that brings it.
    void OnEnd(std::function<void()> action)
    {
        m_onEnd = std::move(action);
    }

    std::vector<Heard> Ends() const
    {
        const std::lock_guard lock(m_mutex);
        return m_heard;
    }
    std::size_t Count() const
    {
        const std::lock_guard lock(m_mutex);
        return m_heard.size();
    }

private:
    oxa::result_t Hear(Heard heard)
    {
        bool first = false;
        {
            const std::lock_guard lock(m_mutex);
            m_heard.push_back(std::move(heard));
            first = m_heard.size() == 1;
        }
        if (first && m_onEnd) {
            m_onEnd();
        }
        // Results are ignored: a failure shows that they are.
        return oxa::result::Unexpected;
    }

    mutable std::mutex m_mutex;
    std::vector<Heard> m_heard;
    std::function<void()> m_onEnd;
};

inline bool operator==(const CallbackProbe::Heard& left, const CallbackProbe::Heard& right)
{
    return left.end == right.end && left.verdict == right.verdict && left.code == right.code;
}

inline void PrintTo(const CallbackProbe::Heard& heard, std::ostream* out)
{
    static constexpr const char* Names[] = {"Verdict", "Cancelled", "Failed"};
    *out << Names[static_cast<std::size_t>(heard.end)] << ' ';
    facade::PrintTo(heard.verdict, out);
    *out << " code " << std::hex << heard.code << std::dec;
}

inline CallbackProbe::Heard VerdictHeard(OptionalVerdict verdict)
{
    return {CallbackProbe::End::Verdict, std::move(verdict)};
}
inline CallbackProbe::Heard CancelHeard()
{
    return {CallbackProbe::End::Cancelled, {}};
}
inline CallbackProbe::Heard FailureHeard(oxa::result_t code)
{
    return {CallbackProbe::End::Failed, {}, code};
}

inline oxa::result_t StartRequest(facade::IUrlCategorizerAsync2& categorizer, const std::string& url,
                                  facade::IUrlCategorizerAsyncCallback* callback,
                                  oxa::objptr_t<facade::IUrlCategorizerAsyncRequest>& request)
{
    return categorizer.CreateRequest(Wide(url), callback, request.Receive());
}

// The real cloud road with the module's category analyzer factory.
class CloudCategorizerTest : public ::testing::Test
{
protected:
    CloudCategorizerTest()
    {
        {
            oxa::objptr_t<oxa::IObjectFactory> classFactory;
            EXPECT_EQ(
                url_reputation::GetObjectFactory(Locator(), wcc::CloudAnalyzerFactoryClassId, classFactory.Receive()),
                oxa::result::Ok);
            m_road.core.locator.Publish(
                oxa::CreateInstance<wcc::ICloudAnalyzerFactory>(classFactory.Get(), Locator()).Get());
        }
        m_objectsBefore = oxa::detail::ModuleObjectCount();
        m_blocksBefore = m_road.core.allocator.LiveBlocks();
    }
    ~CloudCategorizerTest() override
    {
        m_road.Settle();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_road.core.allocator.LiveBlocks(), m_blocksBefore);
    }

    oxa::IServiceLocator* Locator()
    {
        return &m_road.core.locator;
    }

    static OptionalVerdict Lookup(facade::IUrlCategorizer2& categorizer, const std::string& url)
    {
        OptionalVerdict verdict;
        EXPECT_EQ(categorizer.GetVerdict(Wide(url), verdict), oxa::result::Ok) << url;
        return verdict;
    }

    oxa::objptr_t<facade::IUrlCategorizerAsync2>
    AsyncCategorizer(std::shared_ptr<const facade::Settings> settings = SettingsOf(0, {}))
    {
        return facade::CreateUrlCategorizerAsyncFacade(Locator(), std::move(settings));
    }

    std::vector<std::string> TracesAt(std::uint32_t level) const
    {
        return m_road.Traces(level);
    }

    CloudRoad m_road{CategoryTable()};
    std::int32_t m_objectsBefore = 0;
    std::size_t m_blocksBefore = 0;
};

// The host's URL normalization service, watched: it keeps what each NormalizeUrl was given, and
// fails every call with `failure` when told to.
class NormalizationProbe final : public host::HostObject<app_core::IUrlNormalizationService>
{
public:
    struct Call
    {
        std::string url;
        std::uint32_t state;
        std::uint32_t flags;

        friend bool operator==(const Call&, const Call&) = default;
    };

    oxa::result_t NormalizeUrl(const oxa::string8_t& url, std::uint32_t* state, std::uint32_t flags,
                               oxa::string8_t* normalized) noexcept override
    {
        calls.push_back({std::string(url.view()), state == nullptr ? 0 : *state, flags});
        return oxa::Failed(failure) ? failure : m_service.NormalizeUrl(url, state, flags, normalized);
    }
    oxa::result_t NormalizeMask(const oxa::string8_t& mask, const char* base, std::uint32_t* state, std::uint32_t flags,
                                oxa::string8_t* normalized) noexcept override
    {
        return m_service.NormalizeMask(mask, base, state, flags, normalized);
    }

    oxa::result_t failure = oxa::result::Ok;
    std::vector<Call> calls;

private:
    host::UrlNormalizationService m_service;
};

// A lookup of the scripted service: it ends when the test says, through the notifier it keeps.
class ScriptedRequest final : public host::HostObject<url_reputation::IAsyncRequest>
{
public:
    ~ScriptedRequest()
    {
        WaitUntilUnreferenced();
    }

    oxa::result_t Cancel() noexcept override
    {
        ++cancels;
        if (cancelTellsEnd && notifier) {
            static_cast<void>(notifier->OnRequestCancelled());
        }
        return cancelAnswer;
    }
    oxa::result_t Detach() noexcept override
    {
        return oxa::result::NotImplemented;
    }

    // Set before the lookup starts.
    oxa::result_t cancelAnswer = oxa::result::Ok;
    // Whether Cancel tells the notifier, as the real service does.
    bool cancelTellsEnd = false;

    // What the lookup holds; read by the test once it has started.
    oxa::objptr_t<wcc::IResponseNotifier> notifier;
    std::string url;
    std::uint32_t cancels = 0;
};

// A category service whose answers, failures and lookups the test scripts. Synchronous lookups
// answer `answer` or fail with `analyzeAnswer`; asynchronous ones start the one ScriptedRequest.
class ScriptedCategories final : public host::HostObject<wcc::ICloudAnalyzerFactory>
{
public:
    class Analyzer final : public host::HostObject<wcc::ICloudAnalyzer>
    {
    public:
        explicit Analyzer(ScriptedCategories& service) : m_service(service)
        {}
        ~Analyzer()
        {
            WaitUntilUnreferenced();
        }

        oxa::result_t Analyze(const oxa::string16_t& url, wcc::Response& response) noexcept override
        {
            return oxa::AtBoundarySilently([&] {
                m_service.asked.emplace_back(url.view());
                if (oxa::Succeeded(m_service.analyzeAnswer)) {
                    response = m_service.answer;
                }
                return m_service.analyzeAnswer;
            });
        }
        oxa::result_t AnalyzeBatch(const url_reputation::BatchRequest& /*request*/,
                                   oxa::types::vector_t<wcc::Response>& /*responses*/) noexcept override
        {
            return oxa::result::NotImplemented;
        }
        oxa::result_t AnalyzeWithTimeout(const oxa::string16_t& /*url*/, wcc::Response& /*response*/,
                                         std::uint32_t /*timeoutMs*/) noexcept override
        {
            return oxa::result::NotImplemented;
        }
        oxa::result_t AnalyzeBatchWithTimeout(const url_reputation::BatchRequest& /*request*/,
                                              oxa::types::vector_t<wcc::Response>& /*responses*/,
                                              std::uint32_t /*timeoutMs*/) noexcept override
        {
            return oxa::result::NotImplemented;
        }

    private:
        ScriptedCategories& m_service;
    };

    class AsyncAnalyzer final : public host::HostObject<wcc::ICloudAnalyzerAsync>
    {
    public:
        explicit AsyncAnalyzer(ScriptedCategories& service) : m_service(service)
        {}
        ~AsyncAnalyzer()
        {
            WaitUntilUnreferenced();
        }

        oxa::result_t AnalyzeAsync(const oxa::string16_t& url, wcc::IResponseNotifier* notifier,
                                   url_reputation::IAsyncRequest** started) noexcept override
        {
            ScriptedRequest& lookup = m_service.request;
            lookup.url.assign(url.begin(), url.end());
            if (oxa::Failed(m_service.startAnswer)) {
                return m_service.startAnswer;
            }
            lookup.notifier = oxa::objptr_t<wcc::IResponseNotifier>(notifier);
            if (!m_service.startWithoutRequest) {
                lookup.AddRef();
                *started = &lookup;
            }
            return oxa::result::Ok;
        }
        oxa::result_t AnalyzeBatchAsync(const url_reputation::BatchRequest& /*request*/,
                                        wcc::IResponseNotifier* /*notifier*/,
                                        url_reputation::IAsyncRequest** /*asyncRequest*/) noexcept override
        {
            return oxa::result::NotImplemented;
        }

    private:
        ScriptedCategories& m_service;
    };

    oxa::result_t CreateAnalyzer(const url_reputation::AnalyzerMode& mode,
                                 wcc::ICloudAnalyzer** analyzer) noexcept override
    {
        modes.push_back(mode);
        if (oxa::Failed(createAnswer) || handOutNothing) {
            return createAnswer;
        }
        m_analyzer.AddRef();
        *analyzer = &m_analyzer;
        return oxa::result::Ok;
    }
    oxa::result_t CreateAsyncAnalyzer(const url_reputation::AnalyzerMode& mode,
                                      wcc::ICloudAnalyzerAsync** analyzer) noexcept override
    {
        modes.push_back(mode);
        if (oxa::Failed(createAnswer) || handOutNothing) {
            return createAnswer;
        }
        m_asyncAnalyzer.AddRef();
        *analyzer = &m_asyncAnalyzer;
        return oxa::result::Ok;
    }

    // What the test scripts, before the service is used.
    wcc::Response answer;
    oxa::result_t analyzeAnswer = oxa::result::Ok;
    oxa::result_t createAnswer = oxa::result::Ok;
    // Creation answers success without an analyzer.
    bool handOutNothing = false;
    oxa::result_t startAnswer = oxa::result::Ok;
    // A lookup starts, but nothing is handed out to cancel it with.
    bool startWithoutRequest = false;

    // What the service saw.
    std::vector<url_reputation::AnalyzerMode> modes;
    std::vector<std::u16string> asked;

    // Declared before the analyzers, which hand it out: it goes after them.
    ScriptedRequest request;

private:
    Analyzer m_analyzer{*this};
    AsyncAnalyzer m_asyncAnalyzer{*this};
};

class ScriptedCloudTest : public ::testing::Test
{
protected:
    // The locator holds each service published in it.
    static constexpr std::int32_t LocatorReference = 1;

    ScriptedCloudTest()
    {
        m_core.locator.Publish<app_core::IUrlNormalizationService>(&m_urlNormalization);
        m_core.locator.Publish<wcc::ICloudAnalyzerFactory>(&m_categories);
    }
    ~ScriptedCloudTest() override
    {
        // A lookup lets go of its notifier once it has ended; here the test plays the service.
        m_categories.request.notifier.Reset();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_core.allocator.LiveBlocks(), 0U);
        EXPECT_EQ(m_categories.References(), LocatorReference);
    }

    oxa::IServiceLocator* Locator()
    {
        return &m_core.locator;
    }

    oxa::objptr_t<facade::IUrlCategorizerAsync2>
    AsyncCategorizer(std::shared_ptr<const facade::Settings> settings = SettingsOf(0, {}))
    {
        return facade::CreateUrlCategorizerAsyncFacade(Locator(), std::move(settings));
    }

    // Declared before the core services, whose locator holds them.
    NormalizationProbe m_urlNormalization;
    ScriptedCategories m_categories;
    host::CoreServices m_core;
    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
};

} // namespace wz::test
