// A feature's registrator against the stand-in host's pipeline: while it lives, every new exchange
// reaches its factories; once it is gone, none does, and nothing of the feature is left alive.
#include "host/core_services.h"
#include "host/http_common.h"
#include "host/http_exchange.h"
#include "host/http_pipeline.h"
#include "internal/helpers/pipeline/scoped_filter_registrator.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "traffic_processing/http_pipeline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

namespace pipeline = traffic_processing::protocollers::http::pipeline;
using wz::host::MakeHostObject;

// Counts the exchanges that reach it and lets each of them pass.
template <class FactoryInterface, class Session>
class CountingFactory : public FactoryInterface, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<FactoryInterface>;

    // The counter belongs to the test and must outlive the factory, which stores only a reference
    // to it.
    explicit CountingFactory(int& reached) : m_reached(reached)
    {}

    oxa::result_t CreateFilter(Session* /*session*/, pipeline::IFilter** filter) noexcept override
    {
        ++m_reached;
        *filter = nullptr;
        // With this answer and no filter the exchange passes untouched, so the client still gets a
        // complete response.
        return pipeline::SessionIgnored;
    }

private:
    int& m_reached;
};

TEST(RegistratorInThePipeline, ReachesNoNewExchangeOnceDestroyedAndLeavesNothingAlive)
{
    // Taken before anything is created, to be compared once the host itself is gone.
    const std::int32_t objectsBefore = oxa::detail::ModuleObjectCount();
    int requests = 0;
    int responses = 0;
    {
        wz::host::CoreServices core;
        // The host gets a class lookup that finds nothing, so the only factories it can use are
        // those registered below.
        wz::host::HttpPipeline host(&core.locator, [](oxa::clsid_t) { return oxa::objptr_t<oxa::IObjectFactory>(); });
        wz::host::ClientRequest request;
        request.url = "http://www.example.org/page";
        wz::host::ServerResponse response;
        response.fields = {{"Content-Type", "text/plain"}};
        // A second baseline, as the host may own counted objects itself. It isolates what the
        // registration adds.
        const std::int32_t objectsOfTheHost = oxa::detail::ModuleObjectCount();

        // The factories are temporaries that end with this statement, so the registration must
        // hold references of its own. Once it is gone, nothing else keeps them alive.
        auto registrator = std::make_unique<pipeline::ScopedFilterRegistrator2>(
            host.Service(), pipeline::FilterDescriptor{0x51F74BB3, 0, 10, {}},
            MakeHostObject<CountingFactory<pipeline::IRequestFilterFactory, pipeline::IRequestFilterSession>>(requests)
                .Get(),
            pipeline::FilterDescriptor{0x323B25B3, 2, 10, {}},
            MakeHostObject<CountingFactory<pipeline::IResponseFilterFactory, pipeline::IResponseFilterSession>>(
                responses)
                .Get(),
            pipeline::SslFilterBinding{});
        EXPECT_TRUE(host.Run(request, {}, response, {"body"}).client.complete);
        EXPECT_EQ(requests, 1);
        EXPECT_EQ(responses, 1);

        registrator.reset();
        EXPECT_EQ(host.RegistrationCount(), 0U);
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), objectsOfTheHost) << "the factories went with the registration";
        EXPECT_TRUE(host.Run(request, {}, response, {"body"}).client.complete);
        // The second exchange completed, yet both counters still show only the first one.
        EXPECT_EQ(requests, 1);
        EXPECT_EQ(responses, 1);
    }
    // Compared outside the block, after the host and everything it held have been destroyed.
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), objectsBefore);
}

} // namespace
