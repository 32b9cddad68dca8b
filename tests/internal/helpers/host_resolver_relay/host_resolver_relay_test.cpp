// The host resolver relay over the stand-in host's DNS services: how it is built, what it traces,
// what it answers, and when it says that DNS is slow.
#include "host/core_services.h"
#include "host/dns.h"
#include "internal/helpers/host_resolver_relay/host_class.h"
#include "internal/helpers/host_resolver_relay/host_resolver_relay.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/module_lock.h"
#include "internal/platform/clock.h"
#include "tests/support/pattern_matchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Field;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using wz::helpers::host_resolver::CreateHostResolverRelay;
using wz::host::DnsSide;
using wz::host::DnsStep;
using wz::host::TraceRecord;

constexpr std::uint32_t Error = oxa::trace_level::Error;
constexpr std::uint32_t Warning = oxa::trace_level::Warning;
constexpr std::uint32_t Info = oxa::trace_level::Info;
// Injected as the host's answer and expected back unchanged, either as the code of the exception
// or as the result of a lookup.
constexpr oxa::result_t HostFailure = static_cast<oxa::result_t>(0x80000221U);
// The clock counts in steps of 100 nanoseconds, so the waits below are written as multiples of
// this.
constexpr std::int64_t TicksPerSecond = 10'000'000;

constexpr const char* Initialize = "wz::helpers::host_resolver::HostResolverRelay::Initialize";
constexpr const char* Forward = "wz::helpers::host_resolver::HostResolverRelay::CreateCachedForwardResolver";
constexpr const char* Reverse = "wz::helpers::host_resolver::HostResolverRelay::CreateCachedReverseLookuper";
constexpr const char* Lookup = "wz::helpers::host_resolver::HostResolverRelay::Lookup";
constexpr const char* ReverseLookup = "wz::helpers::host_resolver::HostResolverRelay::ReverseLookup";

// The whole trace of an Initialize that succeeds, in order. The failure table counts into this
// list and LookupRecords skips as many records as it holds, so a line added or moved here also
// changes the counts in that table.
std::vector<TraceRecord> InitializeRecords()
{
    return {
        {Info, std::string(Initialize) + " acquiring dns cache.."},
        {Info, std::string(Forward) + " creating forward resolver.."},
        {Info, std::string(Forward) + " configuring forward resolver.."},
        {Info, std::string(Forward) + " creating cached forward resolver.."},
        {Info, std::string(Reverse) + " creating reverse lookuper.."},
        {Info, std::string(Reverse) + " configuring reverse lookuper.."},
        {Info, std::string(Reverse) + " creating cached reverse lookuper.."},
        {Info, std::string(Initialize) + " succeeded"},
    };
}

// "bücher.example.com" in UTF-8.
constexpr const char* UnicodeName = "b\xC3\xBC"
                                    "cher.example.com";

wz::host::DnsTable Table()
{
    return {
        {"www.example.org", {"192.0.2.10"}},
        {"static.example.org", {"192.0.2.11", "192.0.2.10"}},
        {"example.com", {"192.0.2.1"}},
        {UnicodeName, {"192.0.2.30"}},
    };
}

// Copies the texts into standard strings, so that the matchers compare and print plain standard
// types.
std::vector<std::string> Texts(const oxa::types::vector_t<oxa::string8_t>& texts)
{
    std::vector<std::string> result;
    for (const oxa::string8_t& text : texts) {
        result.emplace_back(text.view());
    }
    return result;
}

class HostResolverRelay : public ::testing::Test
{
protected:
    HostResolverRelay()
    {
        // The relay reaches the DNS cache and the factory provider through the locator, so they
        // have to be published before a test creates a relay.
        m_dns.PublishIn(m_host.locator);
    }

    // Creates a relay and checks its start-up trace on the spot. The comparison covers every
    // record written so far, so a test must call this before anything else traces, and once at
    // most.
    oxa::objptr_t<wz::services::IHostResolver> Create(std::uint32_t value = 5000)
    {
        auto relay = CreateHostResolverRelay(&m_host.locator, value);
        EXPECT_EQ(m_host.tracer.Records(), InitializeRecords());
        return relay;
    }

    // The records written after Initialize's.
    std::vector<TraceRecord> LookupRecords() const
    {
        const auto records = m_host.tracer.Records();
        // Skips the eight records of Initialize. Create must have succeeded before, otherwise the
        // range would begin past the end of the list. Both iterators come from the one local copy
        // above.
        return {records.begin() + static_cast<std::ptrdiff_t>(InitializeRecords().size()), records.end()};
    }

    // Declared before the host, so it is destroyed after it: the locator in which these services
    // are published goes away while they still exist.
    wz::host::DnsServices m_dns{Table()};
    wz::host::CoreServices m_host;
};

TEST_F(HostResolverRelay, ConfiguresBothSidesWithTheValueItIsGiven)
{
    // Differs from the default of Create, so a relay that ignored its argument and used 5000 would
    // fail here. One entry for each side also shows that neither is configured twice.
    const auto relay = Create(1234);
    EXPECT_THAT(m_dns.Configurations(DnsSide::Forward), ElementsAre(1234U));
    EXPECT_THAT(m_dns.Configurations(DnsSide::Reverse), ElementsAre(1234U));

    void* found = nullptr;
    // The engines interface of the same name is not answered, although the relay is an
    // IHostResolver of the services namespace.
    EXPECT_EQ(relay->QueryInterface(wz::engines::IHostResolver::Iid, &found), oxa::result::NoInterface);
    // Id 0 asks for the plain IObject. The answer is the same address as the relay's own pointer,
    // and it carries a reference that the Release below gives back.
    ASSERT_EQ(relay->QueryInterface(0, &found), oxa::result::Ok);
    EXPECT_EQ(found, relay.Get());
    static_cast<oxa::IObject*>(found)->Release();
}

TEST_F(HostResolverRelay, NeedsALocator)
{
    // A missing locator is a failed check that throws, so the caller never gets an empty pointer
    // to test for.
    EXPECT_THROW(CreateHostResolverRelay(nullptr, 5000), oxa::CheckFailedException);
}

// What makes the host refuse one step of Initialize.
using Arrange = void (*)(wz::host::DnsServices& dns, wz::host::CoreServices& host);

// Refuses a single interface, so the steps before the one that needs it still run and leave their
// records.
template <oxa::iid_t Iid>
void MissingService(wz::host::DnsServices& /*dns*/, wz::host::CoreServices& host)
{
    host.locator.Fail(Iid, oxa::result::NotFound);
}

// Fails one step of one side with HostFailure. Side and step are template arguments because
// Arrange is a plain function pointer and could not carry them as captured values.
template <DnsSide Side, DnsStep Step>
void FailingStep(wz::host::DnsServices& dns, wz::host::CoreServices& /*host*/)
{
    dns.Fail(Side, Step, HostFailure);
}

// Here the object is created but does not offer its configuration, which is why the table expects
// NoInterface and not HostFailure for these rows.
template <DnsSide Side>
void NoConfiguration(wz::host::DnsServices& dns, wz::host::CoreServices& /*host*/)
{
    dns.OfferConfiguration(Side, false);
}

// One row for each way in which Initialize can stop. An empty text in names matches any string, so
// such a row leaves the text of the exception unchecked.
struct InitializeFailure
{
    const char* name;
    Arrange arrange;
    const char* exception;
    oxa::result_t code;
    // What the exception's text names, if anything.
    const char* names;
    // Initialize's records written before the failure.
    std::size_t records;

    friend void PrintTo(const InitializeFailure& value, std::ostream* out)
    {
        *out << value.name;
    }
};

class HostResolverRelayInitialize : public HostResolverRelay, public ::testing::WithParamInterface<InitializeFailure>
{};

TEST_P(HostResolverRelayInitialize, FailsWithTheExceptionOfTheStep)
{
    const InitializeFailure& failure = GetParam();
    // Must come before the creation, because Initialize already runs inside
    // CreateHostResolverRelay.
    failure.arrange(m_dns, m_host);
    // Taken after the failure is arranged and before the relay is made, so an equal count at the
    // end means that neither the relay nor a half-built resolver survived.
    const std::int32_t objects = oxa::detail::ModuleObjectCount();

    try {
        CreateHostResolverRelay(&m_host.locator, 5000);
        ADD_FAILURE() << "no exception";
    } catch (const oxa::ResultCodeException& exception) {
        // The handler takes the common base type, so the name from what() is what tells a failed
        // creation from a failed result check or a missing service.
        EXPECT_STREQ(exception.what(), failure.exception);
        EXPECT_EQ(exception.Code(), failure.code);
        EXPECT_THAT(std::string(exception.GetFullText().view()), HasSubstr(failure.names));
    }
    const auto initialize = InitializeRecords();
    // Each step traces before it acts, so the record of the failing step is present and none after
    // it. For ForwardCaching the first 4 records are expected, ending with "creating cached
    // forward resolver..".
    EXPECT_THAT(
        m_host.tracer.Records(),
        ElementsAreArray(initialize.begin(), initialize.begin() + static_cast<std::ptrdiff_t>(failure.records)));
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), objects) << "every object made on the way is gone";
    // Counting objects would miss plain memory such as texts and lists, so the blocks of the
    // host's allocator are checked as well.
    EXPECT_EQ(m_host.allocator.LiveBlocks(), 0U);
}

// The rows follow the order of the steps, and their counts rise from 1 to 7; the eighth record,
// "succeeded", is not reached by any of them. MissingProvider and ForwardCreation share the count
// 2, because creating the forward resolver is the first step that needs the provider.
INSTANTIATE_TEST_SUITE_P(
    Steps, HostResolverRelayInitialize,
    ::testing::Values(InitializeFailure{"MissingCache", MissingService<dns::IDnsCache::Iid>, "GetInterfaceException",
                                        oxa::result::NotFound, "iid = 0x4bc2df50", 1},
                      InitializeFailure{"MissingProvider", MissingService<oxa::IObjectFactoryProvider::Iid>,
                                        "CreateInstanceException", oxa::result::NotFound, "iid = 0xf092c894", 2},
                      InitializeFailure{"ForwardCreation", FailingStep<DnsSide::Forward, DnsStep::Creation>,
                                        "CreateInstanceException", HostFailure, "iid = 0xf092c894", 2},
                      InitializeFailure{"ForwardWithoutConfiguration", NoConfiguration<DnsSide::Forward>,
                                        "CheckResultFailedException", oxa::result::NoInterface, "", 3},
                      InitializeFailure{"ForwardConfiguration", FailingStep<DnsSide::Forward, DnsStep::Configuration>,
                                        "CheckResultFailedException", HostFailure, "", 3},
                      InitializeFailure{"ForwardCaching", FailingStep<DnsSide::Forward, DnsStep::Caching>,
                                        "CheckResultFailedException", HostFailure, "", 4},
                      InitializeFailure{"ReverseCreation", FailingStep<DnsSide::Reverse, DnsStep::Creation>,
                                        "CreateInstanceException", HostFailure, "iid = 0xe8e3bd9c", 5},
                      InitializeFailure{"ReverseWithoutConfiguration", NoConfiguration<DnsSide::Reverse>,
                                        "CheckResultFailedException", oxa::result::NoInterface, "", 6},
                      InitializeFailure{"ReverseConfiguration", FailingStep<DnsSide::Reverse, DnsStep::Configuration>,
                                        "CheckResultFailedException", HostFailure, "", 6},
                      InitializeFailure{"ReverseCaching", FailingStep<DnsSide::Reverse, DnsStep::Caching>,
                                        "CheckResultFailedException", HostFailure, "", 7}),
    [](const ::testing::TestParamInfo<InitializeFailure>& test) { return test.param.name; });

TEST_F(HostResolverRelay, FailsWhenTheRelayItselfCannotBeBuilt)
{
    // The relay's own memory is the first that the host's allocator is asked for.
    m_host.allocator.FailRequest(1);
    // The same leak check as for the failing steps, here for a creation that stops before
    // Initialize.
    const std::int32_t objects = oxa::detail::ModuleObjectCount();
    try {
        CreateHostResolverRelay(&m_host.locator, 5000);
        ADD_FAILURE() << "no exception";
    } catch (const oxa::ResultCodeException& exception) {
        // Lack of memory for the relay is reported with the same exception type as a host class
        // that cannot be created; the iid in its text shows which interface was being made.
        EXPECT_STREQ(exception.what(), "CreateInstanceException");
        EXPECT_EQ(exception.Code(), oxa::result::OutOfMemory);
        EXPECT_THAT(std::string(exception.GetFullText().view()), HasSubstr("iid = 0x41856641"));
    }
    const auto records = m_host.tracer.Records();
    ASSERT_EQ(records.size(), 1U) << "Initialize never ran";
    // The one record comes from the construction itself and is an error, whereas Initialize would
    // have begun with an Info record. No configuration reaching the forward side confirms that.
    EXPECT_EQ(records[0].level, Error);
    EXPECT_THAT(records[0].text, HasSubstr("Exception during object construction: "));
    EXPECT_THAT(m_dns.Configurations(DnsSide::Forward), IsEmpty());
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), objects);
    EXPECT_EQ(m_host.allocator.LiveBlocks(), 0U);
}

TEST_F(HostResolverRelay, ReplacesItsCachedObjectsWhenInitializedAgain)
{
    const auto relay = Create();
    const std::int32_t objects = oxa::detail::ModuleObjectCount();

    // Initialize is called on the concrete class, hence the cast down from the interface pointer.
    // The value 7 differs from the first one, so the configurations below show both runs in order.
    static_cast<wz::helpers::host_resolver::HostResolverRelay*>(relay.Get())->Initialize(7);
    EXPECT_THAT(m_dns.Configurations(DnsSide::Forward), ElementsAre(5000U, 7U));
    EXPECT_THAT(m_dns.Configurations(DnsSide::Reverse), ElementsAre(5000U, 7U));
    // The second run makes a new resolver and a new lookuper. The count stays equal only if the
    // earlier pair is released; holding on to both would raise it.
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), objects) << "the objects held before are gone";

    oxa::types::vector_t<oxa::string8_t> answer;
    EXPECT_EQ(relay->Lookup("www.example.org", &answer), oxa::result::Ok);
    EXPECT_THAT(Texts(answer), ElementsAre("192.0.2.10"));
    EXPECT_EQ(relay->ReverseLookup("192.0.2.1", &answer), oxa::result::Ok);
    EXPECT_THAT(Texts(answer), ElementsAre("example.com"));
    // One question on each side counts once, so the relay asks a single cached object and does not
    // pass the question to the earlier one too.
    EXPECT_EQ(m_dns.CacheLookups(DnsSide::Forward), 1U);
    EXPECT_EQ(m_dns.CacheLookups(DnsSide::Reverse), 1U);
}

TEST_F(HostResolverRelay, CreatesAHostClassThroughTheProviderOrAnswersTheFirstFailure)
{
    using wz::helpers::host_resolver::CreateInstance;
    void* out = &m_host;
    // The result comes back through a plain pointer that carries a reference, so the test releases
    // it by hand.
    ASSERT_EQ(CreateInstance(&m_host.locator, dns::ForwardResolverClassId, dns::IForwardResolver::Iid, &out),
              oxa::result::Ok);
    ASSERT_NE(out, nullptr);
    static_cast<oxa::IObject*>(out)->Release();

    // Set to an address that is not null before this call and the next, so that the null checks
    // after them show that a failed creation clears the pointer.
    out = &m_host;
    EXPECT_EQ(CreateInstance(&m_host.locator, 0x12345678, dns::IForwardResolver::Iid, &out),
              oxa::result::NotImplemented);
    EXPECT_EQ(out, nullptr);
    out = &m_host;
    // The class is known but does not have the requested interface, which gives NoInterface; the
    // class id above, which the provider does not know, gives NotImplemented.
    EXPECT_EQ(CreateInstance(&m_host.locator, dns::ForwardResolverClassId, dns::IReverseLookuper::Iid, &out),
              oxa::result::NoInterface);
    EXPECT_EQ(out, nullptr);
    m_dns.Fail(DnsSide::Reverse, DnsStep::Creation, HostFailure);
    EXPECT_EQ(CreateInstance(&m_host.locator, dns::ReverseLookuperClassId, dns::IReverseLookuper::Iid, &out),
              HostFailure);
    EXPECT_EQ(out, nullptr);
    // Refused last, because without the provider no class can be created and the earlier cases
    // would not be reached. The locator's own code is passed on, not replaced by a general one.
    m_host.locator.Fail(oxa::IObjectFactoryProvider::Iid, oxa::result::AccessDenied);
    EXPECT_EQ(CreateInstance(&m_host.locator, dns::ForwardResolverClassId, dns::IForwardResolver::Iid, &out),
              oxa::result::AccessDenied);
    EXPECT_EQ(out, nullptr);
}

// One question together with all that the caller and the trace see of it: the result, the list and
// the records.
struct LookupCase
{
    const char* name;
    DnsSide side;
    std::string input;
    // What the host's lookup answers instead of the table; 0: the table answers.
    oxa::result_t failure;
    // Finding nothing is no failure: NameNotFound and AddressNotFound expect 0 with an empty list,
    // while ResolverFailed and LookuperFailed expect the very code that the host gave.
    oxa::result_t result;
    // The out list afterwards; it holds "kept" before the call.
    std::vector<std::string> answer;
    // Compared as a whole list, so a record too many or too few fails the case just as a wrong
    // text does.
    std::vector<TraceRecord> records;

    friend void PrintTo(const LookupCase& value, std::ostream* out)
    {
        *out << value.name;
    }
};

class HostResolverRelayLookup : public HostResolverRelay, public ::testing::WithParamInterface<LookupCase>
{};

TEST_P(HostResolverRelayLookup, AnswersAndTracesAsTheTableSays)
{
    const LookupCase& test = GetParam();
    const auto relay = Create();
    // Set after Create, so the relay is already built when the lookup starts to fail. With the
    // code 0 the host answers from its table.
    m_dns.Fail(test.side, DnsStep::Lookup, test.failure);

    // Starts with one entry, so a list that was merely appended to, or left alone, is noticed. No
    // row expects "kept" afterwards: a lookup that reaches the host replaces the old content even
    // when it fails.
    oxa::types::vector_t<oxa::string8_t> answer{"kept"};
    const oxa::string8_t input(std::string_view(test.input));
    const oxa::result_t result =
        test.side == DnsSide::Forward ? relay->Lookup(input, &answer) : relay->ReverseLookup(input, &answer);
    EXPECT_EQ(result, test.result);
    EXPECT_EQ(Texts(answer), test.answer);
    EXPECT_EQ(LookupRecords(), test.records);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostResolverRelayLookup,
    ::testing::Values(LookupCase{"OneAddress",
                                 DnsSide::Forward,
                                 "www.example.org",
                                 0,
                                 0,
                                 {"192.0.2.10"},
                                 {{Info, std::string(Lookup) + " resolving 'www.example.org'.."},
                                  {Info, std::string(Lookup) + " found 1 IP addresses: 192.0.2.10"}}},
                      LookupCase{"TwoAddresses",
                                 DnsSide::Forward,
                                 "static.example.org",
                                 0,
                                 0,
                                 {"192.0.2.11", "192.0.2.10"},
                                 {{Info, std::string(Lookup) + " resolving 'static.example.org'.."},
                                  {Info, std::string(Lookup) + " found 2 IP addresses: 192.0.2.11, 192.0.2.10"}}},
                      LookupCase{"UnicodeName",
                                 DnsSide::Forward,
                                 UnicodeName,
                                 0,
                                 0,
                                 {"192.0.2.30"},
                                 {{Info, std::string(Lookup) + " resolving '" + UnicodeName + "'.."},
                                  {Info, std::string(Lookup) + " found 1 IP addresses: 192.0.2.30"}}},
                      LookupCase{"NameNotFound",
                                 DnsSide::Forward,
                                 "unknown.example.net",
                                 0,
                                 0,
                                 {},
                                 {{Info, std::string(Lookup) + " resolving 'unknown.example.net'.."},
                                  {Info, std::string(Lookup) + " found 0 IP addresses"}}},
                      LookupCase{"ResolverFailed",
                                 DnsSide::Forward,
                                 "www.example.org",
                                 HostFailure,
                                 HostFailure,
                                 {},
                                 {{Info, std::string(Lookup) + " resolving 'www.example.org'.."},
                                  {Error, "Can't resolve 'www.example.org' due to forward resolver fail!"}}},
                      LookupCase{"TwoNames",
                                 DnsSide::Reverse,
                                 "192.0.2.10",
                                 0,
                                 0,
                                 {"www.example.org", "static.example.org"},
                                 {{Info, std::string(ReverseLookup) + " resolving '192.0.2.10'.."},
                                  {Info, std::string(ReverseLookup) +
                                             " found 2 domain names: www.example.org, static.example.org"}}},
                      LookupCase{"UnicodeAnswer",
                                 DnsSide::Reverse,
                                 "192.0.2.30",
                                 0,
                                 0,
                                 {UnicodeName},
                                 {{Info, std::string(ReverseLookup) + " resolving '192.0.2.30'.."},
                                  {Info, std::string(ReverseLookup) + " found 1 domain names: " + UnicodeName}}},
                      LookupCase{"AddressNotFound",
                                 DnsSide::Reverse,
                                 "192.0.2.99",
                                 0,
                                 0,
                                 {},
                                 {{Info, std::string(ReverseLookup) + " resolving '192.0.2.99'.."},
                                  {Info, std::string(ReverseLookup) + " found 0 domain names"}}},
                      LookupCase{"LookuperFailed",
                                 DnsSide::Reverse,
                                 "192.0.2.10",
                                 oxa::result::AccessDenied,
                                 oxa::result::AccessDenied,
                                 {},
                                 {{Info, std::string(ReverseLookup) + " resolving '192.0.2.10'.."},
                                  {Error, "Can't resolve '192.0.2.10' due to reverse lookuper fail!"}}}),
    [](const ::testing::TestParamInfo<LookupCase>& test) { return test.param.name; });

TEST_F(HostResolverRelay, FailsTheCheckOnAnEmptyTextAndAsksNoHost)
{
    const auto relay = Create();
    int lookups = 0;
    m_dns.OnLookup([&lookups] { ++lookups; });
    // Counted after the creation, since building the relay asks the locator itself.
    const auto asked = m_host.locator.Requests().size();

    oxa::types::vector_t<oxa::string8_t> answer{"kept"};
    // The failed check does not leave the call as an exception: the caller gets UnknownException
    // as a result, and the detail goes to the trace. An empty text and a missing list are treated
    // alike on both sides.
    EXPECT_EQ(relay->Lookup("", &answer), oxa::result::UnknownException);
    EXPECT_EQ(relay->ReverseLookup("", &answer), oxa::result::UnknownException);
    EXPECT_EQ(relay->Lookup("www.example.org", nullptr), oxa::result::UnknownException);
    EXPECT_EQ(relay->ReverseLookup("192.0.2.10", nullptr), oxa::result::UnknownException);
    // A failed check leaves the caller's list as it was, unlike a failed lookup, which empties it.
    EXPECT_THAT(Texts(answer), ElementsAre("kept"));

    EXPECT_EQ(lookups, 0);
    EXPECT_EQ(m_dns.CacheLookups(DnsSide::Forward) + m_dns.CacheLookups(DnsSide::Reverse), 0U);
    EXPECT_EQ(m_host.locator.Requests().size(), asked);
    // One record at level 300 for each call: the relay's own check, where it stands.
    const auto failedCheck =
        AllOf(Field(&TraceRecord::level, Error),
              Field(&TraceRecord::text,
                    wz::test::MatchesPattern("CheckFailedException - \\. At "
                                             "internal/helpers/host_resolver_relay/host_resolver_relay\\.cpp"
                                             "\\([0-9]+\\) ")));
    // There is no "resolving" record among the four, so the check comes before the first trace of
    // a lookup.
    EXPECT_THAT(LookupRecords(), ElementsAre(failedCheck, failedCheck, failedCheck, failedCheck));
}

TEST_F(HostResolverRelay, FailsOnAHostThatIsNoUtf8BeforeAskingTheResolver)
{
    const auto relay = Create();
    oxa::types::vector_t<oxa::string8_t> addresses;
    // The byte FF cannot occur in UTF-8, so the name is refused as an invalid argument. This is a
    // different result from that of an empty name, which fails the check.
    EXPECT_EQ(relay->Lookup("\xFF.example.org", &addresses), oxa::result::InvalidArgument);
    EXPECT_EQ(m_dns.CacheLookups(DnsSide::Forward), 0U);
}

TEST_F(HostResolverRelay, LooksUpThroughTheHostsCache)
{
    const auto relay = Create();
    oxa::types::vector_t<oxa::string8_t> answer;
    EXPECT_EQ(relay->Lookup("www.example.org", &answer), oxa::result::Ok);
    EXPECT_EQ(relay->Lookup("www.example.org", &answer), oxa::result::Ok);
    EXPECT_THAT(Texts(answer), ElementsAre("192.0.2.10"));
    EXPECT_EQ(relay->ReverseLookup("192.0.2.1", &answer), oxa::result::Ok);
    EXPECT_EQ(relay->ReverseLookup("192.0.2.1", &answer), oxa::result::Ok);
    EXPECT_THAT(Texts(answer), ElementsAre("example.com"));
    // Every question counts at the cache, whether or not it already holds the answer: two on each
    // side.
    EXPECT_EQ(m_dns.CacheLookups(DnsSide::Forward), 2U);
    EXPECT_EQ(m_dns.CacheLookups(DnsSide::Reverse), 2U);
    // The table is asked once for two equal questions, so the second answer came from the cache.
    EXPECT_EQ(m_dns.TableLookups(DnsSide::Forward), 1U);
    EXPECT_EQ(m_dns.TableLookups(DnsSide::Reverse), 1U);
}

// One distance for the clock to move and the warning expected from it. Ticks are signed, because a
// clock can also be set back.
struct Wait
{
    const char* name;
    // How far the clock moves during each lookup of the host.
    std::int64_t ticks;
    // The seconds that the warning reports; 0: no warning.
    std::uint64_t reported;

    friend void PrintTo(const Wait& value, std::ostream* out)
    {
        *out << value.name;
    }
};

class HostResolverRelaySlowDns : public HostResolverRelay, public ::testing::WithParamInterface<Wait>
{};

TEST_P(HostResolverRelaySlowDns, WarnsAfterMoreThanFiveWholeSecondsWhateverTheAnswer)
{
    const auto relay = Create();
    // Large enough that the three steps of ClockWentBack, 60 seconds back each, keep the time far
    // above 0.
    oxa::platform::filetime_t now = 133'000'000'000'000'000;
    // The override reads the variable by reference, so a change made during a lookup is what the
    // relay sees at its next reading. The variable is declared first and therefore outlives the
    // override.
    const oxa::platform::ClockOverride clock([&now] { return now; }, {});
    // The sum is formed in signed 64-bit arithmetic, because the ticks may be negative, and only
    // then turned back into a file time.
    m_dns.OnLookup(
        [&now] { now = static_cast<oxa::platform::filetime_t>(static_cast<std::int64_t>(now) + GetParam().ticks); });

    oxa::types::vector_t<oxa::string8_t> answer;
    EXPECT_EQ(relay->Lookup("www.example.org", &answer), oxa::result::Ok);
    EXPECT_EQ(relay->ReverseLookup("192.0.2.1", &answer), oxa::result::Ok);
    // The forward side has not been asked for example.com before, so no cached answer can take the
    // place of the failing lookup.
    m_dns.Fail(DnsSide::Forward, DnsStep::Lookup, HostFailure);
    EXPECT_EQ(relay->Lookup("example.com", &answer), HostFailure);

    std::vector<TraceRecord> warnings;
    for (const TraceRecord& record : LookupRecords()) {
        // The other levels are left out here; their texts and order are checked by the table of
        // lookups.
        if (record.level == Warning) {
            warnings.push_back(record);
        }
    }
    if (GetParam().reported == 0) {
        EXPECT_THAT(warnings, IsEmpty());
        return;
    }
    const std::string text =
        " We have waited for " + std::to_string(GetParam().reported) + " seconds! Something is wrong with DNS?";
    // One warning for each question, under the name of the method that waited. The third belongs
    // to the lookup that failed, so the wait is measured before the result is judged.
    EXPECT_THAT(warnings, ElementsAre(TraceRecord{Warning, std::string(Lookup) + text},
                                      TraceRecord{Warning, std::string(ReverseLookup) + text},
                                      TraceRecord{Warning, std::string(Lookup) + text}));
}

// The wait is cut down to whole seconds and has to be more than 5. JustUnderSix gives 59,999,999
// ticks, which is 5 whole seconds and no warning; 60,000,000 ticks are 6 and warn. A clock that
// went back counts as no wait, where an unsigned difference would have become a huge one.
INSTANTIATE_TEST_SUITE_P(Table, HostResolverRelaySlowDns,
                         ::testing::Values(Wait{"None", 0, 0}, Wait{"FiveSeconds", 5 * TicksPerSecond, 0},
                                           Wait{"JustUnderSix", 6 * TicksPerSecond - 1, 0},
                                           Wait{"SixSeconds", 6 * TicksPerSecond, 6},
                                           Wait{"SixtyFiveSeconds", 65 * TicksPerSecond, 65},
                                           Wait{"ClockWentBack", -60 * TicksPerSecond, 0}),
                         [](const ::testing::TestParamInfo<Wait>& test) { return test.param.name; });

TEST_F(HostResolverRelay, WarnsBetweenTheQuestionAndTheAnswer)
{
    const auto relay = Create();
    oxa::platform::filetime_t now = 133'000'000'000'000'000;
    const oxa::platform::ClockOverride clock([&now] { return now; }, {});
    m_dns.OnLookup([&now] { now += 7 * TicksPerSecond; });

    oxa::types::vector_t<oxa::string8_t> addresses;
    EXPECT_EQ(relay->Lookup("static.example.org", &addresses), oxa::result::Ok);
    // The relay traces the warning once the host has answered, ahead of the "found" record. It
    // therefore tells of a wait that is already over, and the lookup still succeeds with its full
    // answer.
    EXPECT_THAT(LookupRecords(),
                ElementsAre(TraceRecord{Info, std::string(Lookup) + " resolving 'static.example.org'.."},
                            TraceRecord{Warning, std::string(Lookup) +
                                                     " We have waited for 7 seconds! Something is wrong with DNS?"},
                            TraceRecord{Info, std::string(Lookup) + " found 2 IP addresses: 192.0.2.11, 192.0.2.10"}));
}

} // namespace
