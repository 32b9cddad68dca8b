#include "host/tls_filters.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "traffic_processing/connection.h"
#include "traffic_processing/ssl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace ssl = traffic_processing::protocollers::ssl;
using ::testing::ElementsAre;
using wz::host::TlsBinding;
using wz::host::TlsDecision;
using wz::host::TlsFilters;
using wz::host::TlsStep;

constexpr std::uint32_t BrowserPid = 4100;
constexpr std::uint32_t FirstFilterId = 101;
constexpr std::uint32_t Pass = 0;
constexpr std::uint32_t AskAtCertificate = 1;
constexpr std::uint32_t Decode = 2;
constexpr std::uint32_t Block = 3;
constexpr oxa::result_t Failure = oxa::result::UnknownException;

// Owned by the test, which checks at the end that nobody holds a reference any more.
template <class I>
class Counted : public I
{
public:
    std::uint32_t AddRef() noexcept override
    {
        return static_cast<std::uint32_t>(++m_references);
    }
    std::uint32_t Release() noexcept override
    {
        return static_cast<std::uint32_t>(--m_references);
    }
    oxa::result_t QueryInterface(oxa::iid_t iid, void** out) noexcept override
    {
        if (iid != 0 && iid != I::Iid) {
            *out = nullptr;
            return oxa::result::NoInterface;
        }
        AddRef();
        *out = static_cast<I*>(this);
        return oxa::result::Ok;
    }
    std::int32_t References() const
    {
        return m_references.load();
    }

private:
    std::atomic<std::int32_t> m_references{0};
};

struct Answer
{
    oxa::result_t result = oxa::result::Ok;
    std::uint32_t action = Pass;
};

// Writes its action even when it fails, as a careless filter may.
class ConnectionFilter final : public Counted<ssl::IConnectionFilter>
{
public:
    oxa::result_t OnClientHello(ssl::ISslConnection* connection, const char* serverName,
                                std::uint32_t* action) noexcept override
    {
        serverNames.emplace_back(serverName);
        wz::http::ClientProcessInfo process;
        processAnswers.push_back(connection->GetClientProcess(&process));
        processIds.push_back(process.processId);
        *action = hello.action;
        return hello.result;
    }
    oxa::result_t OnServerCertificate(ssl::ISslConnection* /*connection*/, ssl::ISslConnectionInfo* info,
                                      std::uint32_t* action) noexcept override
    {
        oxa::string8_t domain;
        domainAnswers.push_back(info->GetCertificateDomain(&domain));
        domains.emplace_back(domain.view());
        *action = certificate.action;
        return certificate.result;
    }

    Answer hello;
    Answer certificate;
    std::vector<std::string> serverNames;
    std::vector<oxa::result_t> processAnswers;
    std::vector<std::uint32_t> processIds;
    std::vector<oxa::result_t> domainAnswers;
    std::vector<std::string> domains;
};

class FilterFactory final : public Counted<ssl::IConnectionFilterFactory>
{
public:
    oxa::result_t CreateFilter(ssl::ISslConnection* connection, ssl::IConnectionFilter** filter) noexcept override
    {
        connections.push_back(connection);
        if (oxa::Failed(failure)) {
            // A careless factory: the pointer carries no reference.
            *filter = &made;
            return failure;
        }
        made.AddRef();
        *filter = &made;
        return oxa::result::Ok;
    }

    ConnectionFilter made;
    oxa::result_t failure = oxa::result::Ok;
    std::vector<ssl::ISslConnection*> connections;
};

class TlsFiltersTest : public ::testing::Test
{
protected:
    ~TlsFiltersTest() override
    {
        m_registrar.Reset();
        m_tls.Clear();
        for (const ConnectionFilter& filter : m_filters) {
            EXPECT_EQ(filter.References(), 0);
        }
        for (const FilterFactory& factory : m_factories) {
            EXPECT_EQ(factory.References(), 0);
            EXPECT_EQ(factory.made.References(), 0);
        }
    }

    // The fakes outlive the host's objects, which may still hold them when a test ends.
    ConnectionFilter& NewFilter(Answer hello = {}, Answer certificate = {})
    {
        ConnectionFilter& filter = m_filters.emplace_back();
        filter.hello = hello;
        filter.certificate = certificate;
        return filter;
    }
    FilterFactory& NewFactory()
    {
        return m_factories.emplace_back();
    }

    std::uint32_t Register(ConnectionFilter& filter, std::uint32_t filterId)
    {
        const ssl::SslFilterDescriptor descriptor{filterId, 1};
        std::uint32_t cookie = 0;
        EXPECT_EQ(m_registrar->RegisterFilter(&descriptor, &filter, &cookie), oxa::result::Ok);
        return cookie;
    }

    wz::host::TlsOutcome Handshake(const std::vector<TlsBinding>& bindings = {})
    {
        return m_tls.Handshake(bindings, {"www.example.org", BrowserPid, "*.example.org"});
    }

    std::deque<ConnectionFilter> m_filters;
    std::deque<FilterFactory> m_factories;
    TlsFilters m_tls;
    oxa::objptr_t<ssl::ISslFilterRegistrar> m_registrar = m_tls.Registrar();
};

struct Asked
{
    // A filter of a bound factory rather than a registered one.
    bool bound = false;
    Answer hello;
    Answer certificate;
    oxa::result_t factoryFailure = oxa::result::Ok;
};

struct DecisionCase
{
    const char* name;
    std::vector<Asked> filters;
    TlsDecision decision;
    // The index of the filter that blocked.
    std::optional<std::uint32_t> blockedBy;
    std::size_t certificateQuestions = 0;
};

void PrintTo(const DecisionCase& decisionCase, std::ostream* stream)
{
    *stream << decisionCase.name;
}

class TlsDecisionTest : public TlsFiltersTest, public ::testing::WithParamInterface<DecisionCase>
{};

TEST_P(TlsDecisionTest, DecidesAsTheTableSays)
{
    const DecisionCase& decisionCase = GetParam();
    std::vector<TlsBinding> bindings;
    std::vector<ConnectionFilter*> filters;
    for (std::uint32_t i = 0; i < decisionCase.filters.size(); ++i) {
        const Asked& asked = decisionCase.filters[i];
        if (asked.bound) {
            FilterFactory& factory = NewFactory();
            factory.failure = asked.factoryFailure;
            factory.made.hello = asked.hello;
            factory.made.certificate = asked.certificate;
            bindings.push_back({oxa::objptr_t<ssl::IConnectionFilterFactory>(&factory), FirstFilterId + i});
            filters.push_back(&factory.made);
        } else {
            filters.push_back(&NewFilter(asked.hello, asked.certificate));
            Register(*filters.back(), FirstFilterId + i);
        }
    }

    const auto outcome = Handshake(bindings);
    EXPECT_EQ(outcome.decision, decisionCase.decision);
    std::optional<std::uint32_t> blockedBy;
    if (decisionCase.blockedBy) {
        blockedBy = FirstFilterId + *decisionCase.blockedBy;
    }
    EXPECT_EQ(outcome.blockedBy, blockedBy);
    std::size_t certificateQuestions = 0;
    for (std::size_t i = 0; i < filters.size(); ++i) {
        const bool made = oxa::Succeeded(decisionCase.filters[i].factoryFailure);
        EXPECT_EQ(filters[i]->serverNames.size(), made ? 1U : 0U) << i;
        certificateQuestions += filters[i]->domains.size();
    }
    EXPECT_EQ(certificateQuestions, decisionCase.certificateQuestions);
}

Asked Registered(Answer hello, Answer certificate = {})
{
    return {false, hello, certificate, oxa::result::Ok};
}

Asked Bound(Answer hello, Answer certificate = {}, oxa::result_t factoryFailure = oxa::result::Ok)
{
    return {true, hello, certificate, factoryFailure};
}

constexpr Answer Answers(std::uint32_t action)
{
    return {oxa::result::Ok, action};
}

constexpr Answer Fails(std::uint32_t action)
{
    return {Failure, action};
}

constexpr std::optional<std::uint32_t> None = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Answers, TlsDecisionTest,
    ::testing::Values(
        DecisionCase{"no filter", {}, TlsDecision::Pass, None, 0},
        DecisionCase{"pass", {Registered(Answers(Pass))}, TlsDecision::Pass, None, 0},
        DecisionCase{"decode", {Registered(Answers(Decode))}, TlsDecision::Decode, None, 0},
        DecisionCase{"bound decode", {Registered(Answers(Pass)), Bound(Answers(Decode))}, TlsDecision::Decode, None, 0},
        DecisionCase{"any block blocks",
                     {Registered(Answers(Decode)), Registered(Answers(Block)), Bound(Answers(Block))},
                     TlsDecision::Block,
                     1,
                     0},
        DecisionCase{"bound block", {Registered(Answers(Pass)), Bound(Answers(Block))}, TlsDecision::Block, 1, 0},
        DecisionCase{"decode at the certificate",
                     {Registered(Answers(AskAtCertificate), Answers(Decode))},
                     TlsDecision::Decode,
                     None,
                     1},
        DecisionCase{"block at the certificate",
                     {Registered(Answers(Decode)), Bound(Answers(AskAtCertificate), Answers(Block))},
                     TlsDecision::Block,
                     1,
                     1},
        DecisionCase{"asked again at the certificate",
                     {Registered(Answers(AskAtCertificate), Answers(AskAtCertificate))},
                     TlsDecision::Pass,
                     None,
                     1},
        DecisionCase{"failure at the certificate",
                     {Registered(Answers(AskAtCertificate), Fails(Decode))},
                     TlsDecision::Pass,
                     None,
                     1},
        DecisionCase{"failure at the hello", {Registered(Fails(Block))}, TlsDecision::Pass, None, 0},
        DecisionCase{"no such action", {Registered(Answers(7))}, TlsDecision::Pass, None, 0},
        DecisionCase{"a block at the hello ends it",
                     {Registered(Answers(AskAtCertificate), Answers(Decode)), Registered(Answers(Block))},
                     TlsDecision::Block,
                     1,
                     0},
        DecisionCase{"failed factory",
                     {Bound(Answers(Block), {}, Failure), Registered(Answers(Decode))},
                     TlsDecision::Decode,
                     None,
                     0}),
    [](const ::testing::TestParamInfo<DecisionCase>& param) {
        std::string name = param.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(TlsFiltersTest, AsksEachFilterAndFactoryOnce)
{
    ConnectionFilter& registered = NewFilter({0, AskAtCertificate});
    Register(registered, 5);
    FilterFactory& shared = NewFactory();
    FilterFactory& other = NewFactory();
    const oxa::objptr_t<ssl::IConnectionFilterFactory> sharedPointer(&shared);
    shared.made.hello = {0, Block};

    const auto outcome = Handshake(
        {{sharedPointer, 7}, {oxa::objptr_t<ssl::IConnectionFilterFactory>(&other), 8}, {sharedPointer, 9}, {}});

    EXPECT_EQ(outcome.decision, TlsDecision::Block);
    // The first binding of the factory names it.
    EXPECT_EQ(outcome.blockedBy, 7U);
    ASSERT_EQ(shared.connections.size(), 1U);
    ASSERT_EQ(other.connections.size(), 1U);
    EXPECT_EQ(shared.connections[0], other.connections[0]);
    for (const ConnectionFilter* filter : {&registered, &shared.made, &other.made}) {
        EXPECT_THAT(filter->serverNames, ElementsAre("www.example.org"));
        EXPECT_THAT(filter->processAnswers, ElementsAre(oxa::result::Ok));
        EXPECT_THAT(filter->processIds, ElementsAre(BrowserPid));
    }
}

TEST_F(TlsFiltersTest, GivesTheHelloAndTheCertificateAsTheyCame)
{
    ConnectionFilter& filter = NewFilter({0, AskAtCertificate}, {0, Decode});
    Register(filter, 5);

    EXPECT_EQ(m_tls.Handshake({}, {"", BrowserPid, "*.example.org"}).decision, TlsDecision::Decode);
    EXPECT_EQ(m_tls.Handshake({}, {"www.example.org", BrowserPid, ""}).decision, TlsDecision::Decode);

    EXPECT_THAT(filter.serverNames, ElementsAre("", "www.example.org"));
    EXPECT_THAT(filter.domains, ElementsAre("*.example.org", ""));
    EXPECT_THAT(filter.domainAnswers, ElementsAre(oxa::result::Ok, oxa::result::Ok));
}

TEST_F(TlsFiltersTest, KeepsFiltersAsLongAsTheirConnection)
{
    ConnectionFilter& registered = NewFilter();
    const std::uint32_t cookie = Register(registered, 5);
    FilterFactory& factory = NewFactory();

    auto outcome = Handshake({{oxa::objptr_t<ssl::IConnectionFilterFactory>(&factory), 7}});
    EXPECT_GT(factory.made.References(), 0);
    EXPECT_EQ(m_registrar->UnregisterFilter(cookie), oxa::result::Ok);
    EXPECT_GT(registered.References(), 0);

    outcome.connection.reset();
    EXPECT_EQ(factory.made.References(), 0);
    EXPECT_EQ(registered.References(), 0);

    // A removed filter is asked no more.
    Handshake();
    EXPECT_EQ(registered.serverNames.size(), 1U);
}

TEST_F(TlsFiltersTest, RegistrarKeepsFiltersUntilRemoved)
{
    ConnectionFilter& first = NewFilter();
    ConnectionFilter& second = NewFilter();
    const std::uint32_t firstCookie = Register(first, 5);
    const std::uint32_t secondCookie = Register(second, 6);
    EXPECT_NE(firstCookie, 0U);
    EXPECT_NE(firstCookie, secondCookie);
    EXPECT_EQ(first.References(), 1);

    EXPECT_EQ(m_registrar->UnregisterFilter(firstCookie), oxa::result::Ok);
    EXPECT_EQ(first.References(), 0);
    EXPECT_EQ(m_registrar->UnregisterFilter(firstCookie), oxa::result::NotFound);
    EXPECT_EQ(second.References(), 1);

    m_tls.Clear();
    EXPECT_EQ(second.References(), 0);
    EXPECT_EQ(m_registrar->UnregisterFilter(secondCookie), oxa::result::NotFound);
    Handshake();
    EXPECT_TRUE(first.serverNames.empty());
    EXPECT_TRUE(second.serverNames.empty());
}

TEST_F(TlsFiltersTest, RefusesWhatItCannotTake)
{
    ConnectionFilter& filter = NewFilter();
    const ssl::SslFilterDescriptor descriptor{5, 1};
    std::uint32_t cookie = 0;
    EXPECT_EQ(m_registrar->RegisterFilter(nullptr, &filter, &cookie), oxa::result::InvalidArgument);
    EXPECT_EQ(m_registrar->RegisterFilter(&descriptor, nullptr, &cookie), oxa::result::InvalidArgument);
    EXPECT_EQ(m_registrar->RegisterFilter(&descriptor, &filter, nullptr), oxa::result::InvalidArgument);
    EXPECT_EQ(filter.References(), 0);
}

TEST_F(TlsFiltersTest, StepsFailAsTold)
{
    constexpr oxa::result_t Refusal = oxa::result::InsufficientResources;
    ConnectionFilter& filter = NewFilter({0, AskAtCertificate}, {0, Decode});

    m_tls.Fail(TlsStep::Registration, Refusal);
    const ssl::SslFilterDescriptor descriptor{5, 1};
    std::uint32_t cookie = 0;
    EXPECT_EQ(m_registrar->RegisterFilter(&descriptor, &filter, &cookie), Refusal);
    EXPECT_EQ(filter.References(), 0);
    m_tls.Fail(TlsStep::Registration, oxa::result::Ok);
    Register(filter, 5);

    m_tls.Fail(TlsStep::ClientProcess, Refusal);
    m_tls.Fail(TlsStep::CertificateDomain, Refusal);
    Handshake();
    m_tls.Fail(TlsStep::ClientProcess, oxa::result::Ok);
    m_tls.Fail(TlsStep::CertificateDomain, oxa::result::Ok);
    Handshake();

    EXPECT_THAT(filter.processAnswers, ElementsAre(Refusal, oxa::result::Ok));
    EXPECT_THAT(filter.domainAnswers, ElementsAre(Refusal, oxa::result::Ok));
}

} // namespace
