// The heuristic engine module as the heuristic component uses it: loaded by the host's file loader,
// its service factory made through its oxaGetObjectFactory, a service over a database text, and
// its HTTP and mail sessions. At the end of each test the engine has left the process.
#include "module_test_host.h"
#include "oxa/io.h"
#include "oxa/module.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "tests/support/latch.h"
#include "wz/anti_phishing/heuristic_engine.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace engine = wz::services::anti_phishing::heuristic;
using wz::anti_phishing_facade::HeuristicVerdictInfo;
using wz::tests::StreamOf;

// The stamp of the first phrase in Database; the second has one more, so the stamp alone tells
// which record the details came from. The sample database's phrases are expected to carry it too.
constexpr std::uint64_t Stamp = 133485408000000000;
// A named constant because the session factories take the level by pointer and refuse null.
constexpr engine::ProtectionLevel Level = 3;
constexpr const char* PageUrl = "http://www.example.com/login";

// Two phrases and a trusted host; the second phrase is silent.
constexpr std::string_view Database = "# test database\r\n"
                                      "\n"
                                      "phrase\tsign in to your bank\tbank.example.com\t0.93\t90\t133485408000000000\n"
                                      "phrase\tverify\\tnow\tpay.example.net\t0.5\t40\t133485408000000001\tsilent\n"
                                      "trusted\tWWW.Example.ORG\n";

// The details do not follow the order of the record. The text gives target, weight, confidence and
// stamp, here bank.example.com, 0.93, 90 and the stamp; the struct takes the silent flag,
// confidence, weight, target and stamp.
HeuristicVerdictInfo BankDetails()
{
    return {0, 90, 0.93, "bank.example.com", Stamp};
}
// The optional last field "silent" of the record becomes the leading 1.
HeuristicVerdictInfo SilentDetails()
{
    return {1, 40, 0.5, "pay.example.net", Stamp + 1};
}
// Value-initialized, so the numbers are zero and the target is empty. The engine must write
// exactly this when no phrase was found.
HeuristicVerdictInfo NoDetails()
{
    return {};
}

std::string ReadFile(const fs::path& path)
{
    // Binary mode keeps the bytes and line ends as they are in the file. A file that cannot be
    // opened reads as an empty string, not as an error.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class HeuristicEngine : public ::testing::Test
{
protected:
    // Uses EXPECT and not ASSERT because a fatal assertion returns from its function, which
    // GoogleTest cannot do in a constructor.
    HeuristicEngine()
    {
        EXPECT_EQ(m_host.fileLoader.LoadModule(wz::tests::Text16(wz::tests::EnginePath()), 0, m_module.Receive()),
                  oxa::result::Ok);
        void* exported = nullptr;
        EXPECT_EQ(m_module->GetExport(oxa::module_exports::GetObjectFactoryName, &exported), oxa::result::Ok);
        // GetExport yields an untyped address, so only this cast gives the function its signature;
        // the type must be the one that belongs to the name asked for.
        const auto getFactory =
            reinterpret_cast<oxa::module_exports::GetObjectFactoryFunction>(exported); // NOLINT(*-reinterpret-cast)
        oxa::objptr_t<oxa::IObjectFactory> classFactory;
        EXPECT_EQ(getFactory(Locator(), engine::EngineServiceFactoryClassId, classFactory.Receive()), oxa::result::Ok);
        EXPECT_EQ(classFactory->CreateInstance(Locator(), engine::IAntiPhishingServiceFactory::Iid,
                                               m_serviceFactory.ReceiveObject()),
                  oxa::result::Ok);
    }
    ~HeuristicEngine() override
    {
        // The factory is an object of the module and must go first: a module whose objects are
        // alive at its last release stays loaded, and the checks below would fail. The services
        // and sessions of a test are its locals, already released when this runs.
        m_serviceFactory.Reset();
        m_module.Reset();
        const auto loads = m_host.loads->All();
        EXPECT_EQ(loads.size(), 1U);
        for (const auto& load : loads) {
            EXPECT_TRUE(load.couldUnload && load.unloaded) << "every object of the engine is gone";
        }
        // The host's allocator must have no block left either, so memory still held shows even
        // when the module itself could unload.
        EXPECT_EQ(m_host.core.allocator.LiveBlocks(), 0U);
    }

    oxa::IServiceLocator* Locator() noexcept
    {
        return &m_host.core.locator;
    }
    // Each call makes a service of its own. The temporary stream lives to the end of the full
    // expression, and so through the whole of CreateService.
    oxa::objptr_t<engine::IAntiPhishingService> Service(std::string_view database = Database)
    {
        oxa::objptr_t<engine::IAntiPhishingService> service;
        EXPECT_EQ(m_serviceFactory->CreateService(StreamOf(database).Get(), service.Receive()), oxa::result::Ok);
        return service;
    }
    // The factory reference is dropped on return, so the session given back has to work without
    // the caller holding its factory. The empty header list is likewise a local that ends here.
    oxa::objptr_t<engine::IHttpSession> HttpSession(engine::IAntiPhishingService& service)
    {
        oxa::objptr_t<engine::IHttpSessionFactory> factory;
        EXPECT_EQ(service.GetHttpSessionFactory(factory.Receive()), oxa::result::Ok);
        const engine::HeaderList headers;
        oxa::objptr_t<engine::IHttpSession> session;
        EXPECT_EQ(factory->CreateSession(&Level, PageUrl, &headers, session.Receive()), oxa::result::Ok);
        return session;
    }
    oxa::objptr_t<engine::IMailSession> MailSession(engine::IAntiPhishingService& service)
    {
        oxa::objptr_t<engine::IMailSessionFactory> factory;
        EXPECT_EQ(service.GetMailSessionFactory(factory.Receive()), oxa::result::Ok);
        oxa::objptr_t<engine::IMailSession> session;
        EXPECT_EQ(factory->CreateSession(&Level, session.Receive()), oxa::result::Ok);
        return session;
    }

    // Declared first and so destroyed last: the loader, locator and allocator in it must outlive
    // the module and the factory, also when the pointers are released by the members' own
    // destruction.
    wz::tests::ModuleHost m_host;
    oxa::objptr_t<app_core::ILoadedModule> m_module;
    oxa::objptr_t<engine::IAntiPhishingServiceFactory> m_serviceFactory;
};

// Serves HTTP and mail sessions alike. The starting value is neither of the expected verdicts, 0
// and 1, so a GetVerdict that gave Ok without writing would be noticed.
template <class Session>
std::uint16_t VerdictOf(Session& session)
{
    std::uint16_t verdict = 0xFFFF;
    EXPECT_EQ(session.GetVerdict(&verdict), oxa::result::Ok);
    return verdict;
}

// Each field starts with a value that no test expects, so one that GetVerdictDetails left
// unwritten makes the comparison fail. This matters most for a page without a phrase, where zeros
// must be written and not just assumed.
template <class Session>
HeuristicVerdictInfo DetailsOf(Session& session)
{
    HeuristicVerdictInfo details{7, 7, 7.0, "before", 7};
    EXPECT_EQ(session.GetVerdictDetails(&details), oxa::result::Ok);
    return details;
}

// The range is half-open, so an empty piece has equal ends. The engine must accept it: the first
// and the last two-way split both contain such a piece.
oxa::result_t Append(engine::IHttpSession& session, std::string_view piece)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(piece.data()); // NOLINT(*-reinterpret-cast)
    const engine::ByteRange range{bytes, bytes + piece.size()};
    return session.AppendData(&range);
}

TEST_F(HeuristicEngine, FindsAPhraseInsideAPieceAndAcrossAnySplitOfThePage)
{
    const std::string page = "<html><body><p>Please sign in to your bank today</p></body></html>";
    const auto service = Service();
    // Every way of cutting the page in two, and the page byte by byte.
    std::vector<std::vector<std::string>> splits;
    // The page has 66 bytes, so this gives 67 splits, with an empty piece at either extreme. The
    // phrase takes up bytes 22 to 41, so the 19 cuts from 23 to 41 fall inside it, and the others
    // leave it whole in one piece.
    for (std::size_t cut = 0; cut <= page.size(); ++cut) {
        splits.push_back({page.substr(0, cut), page.substr(cut)});
    }
    std::vector<std::string> bytes;
    for (const char byte : page) {
        bytes.emplace_back(1, byte);
    }
    splits.push_back(bytes);

    for (const auto& pieces : splits) {
        // A new session for each split, so a phrase found in one cannot answer for the next, while
        // the service is shared by them all.
        const auto session = HttpSession(*service);
        for (const auto& piece : pieces) {
            ASSERT_EQ(Append(*session, piece), oxa::result::Ok);
        }
        EXPECT_EQ(VerdictOf(*session), 1U) << pieces.front().size() << " bytes first, " << pieces.size() << " pieces";
        EXPECT_EQ(DetailsOf(*session), BankDetails());
    }
}

TEST_F(HeuristicEngine, APageWithoutAPhraseIsCleanWithEmptyDetails)
{
    const auto service = Service();
    const auto session = HttpSession(*service);
    // The phrase's parts, apart.
    ASSERT_EQ(Append(*session, "sign in to "), oxa::result::Ok);
    // The first piece ends after 11 of the phrase's 20 characters and this one goes on
    // differently. The started match must be given up, and the later "your bank" must not complete
    // it.
    ASSERT_EQ(Append(*session, "the shop, not your bank"), oxa::result::Ok);
    EXPECT_EQ(VerdictOf(*session), 0U);
    EXPECT_EQ(DetailsOf(*session), NoDetails());
}

TEST_F(HeuristicEngine, TheFirstPhraseFoundGivesTheDetailsAndSilentOnesSaySo)
{
    const auto service = Service();
    const auto session = HttpSession(*service);
    // A real tab, which the database has to write as an escape because a raw tab there separates
    // fields. This phrase is the second in the database but the first on the page, and it is the
    // page that decides; being silent, it still gives verdict 1.
    ASSERT_EQ(Append(*session, "verify\tnow"), oxa::result::Ok);
    ASSERT_EQ(Append(*session, " and sign in to your bank"), oxa::result::Ok);
    EXPECT_EQ(VerdictOf(*session), 1U);
    EXPECT_EQ(DetailsOf(*session), SilentDetails());
}

TEST_F(HeuristicEngine, WrongArgumentsAreRefused)
{
    const auto service = Service();
    const auto session = HttpSession(*service);
    const std::uint8_t byte = 0;
    // The end lies before the start. One past a single object is a valid pointer to form, so only
    // the order of the two is wrong.
    const engine::ByteRange backwards{&byte + 1, &byte};
    EXPECT_EQ(session->AppendData(nullptr), oxa::result::InvalidArgument);
    EXPECT_EQ(session->AppendData(&backwards), oxa::result::InvalidArgument);
    EXPECT_EQ(session->GetVerdict(nullptr), oxa::result::InvalidArgument);
    EXPECT_EQ(session->GetVerdictDetails(nullptr), oxa::result::InvalidArgument);
    oxa::objptr_t<engine::IHttpSessionFactory> factory;
    ASSERT_EQ(service->GetHttpSessionFactory(factory.Receive()), oxa::result::Ok);
    // A raw pointer, not a smart one, so the check after the calls shows directly that a refused
    // call gave out nothing.
    engine::IHttpSession* none = nullptr;
    EXPECT_EQ(factory->CreateSession(nullptr, PageUrl, nullptr, &none), oxa::result::InvalidArgument);
    EXPECT_EQ(factory->CreateSession(&Level, nullptr, nullptr, &none), oxa::result::InvalidArgument);
    EXPECT_EQ(none, nullptr);
    engine::IAntiPhishingService* noService = nullptr;
    EXPECT_EQ(m_serviceFactory->CreateService(nullptr, &noService), oxa::result::InvalidArgument);
    EXPECT_EQ(noService, nullptr);
}

TEST_F(HeuristicEngine, AMailIsJudgedByEachOfItsParts)
{
    const auto service = Service();
    struct Case
    {
        const char* name;
        // A plain function pointer, which the lambdas below convert to because they capture
        // nothing. Each gives the session one part and returns the engine's result.
        oxa::result_t (*give)(engine::IMailSession& session);
        std::uint16_t verdict;
    };
    // The pairs show the limits of a match. Case counts: "Sign in to your bank" gives 0 and "sign
    // in to your bank" gives 1. A header is searched in its value but not in its name.
    const Case cases[] = {
        {"a body in pieces",
         [](engine::IMailSession& session) {
             // Beyond the engine's first read of a stream.
             std::string body(5000, ' ');
             body.append("sign in to your bank");
             return session.AppendBody("windows-1251", StreamOf(body).Get());
         },
         1},
        {"the subject", [](engine::IMailSession& session) { return session.AppendSubject("Sign in to your bank"); }, 0},
        {"the subject, exactly",
         [](engine::IMailSession& session) { return session.AppendSubject("sign in to your bank"); }, 1},
        {"a header value",
         [](engine::IMailSession& session) { return session.AppendHeader("X-Note", "sign in to your bank", 1); }, 1},
        {"a header name",
         [](engine::IMailSession& session) { return session.AppendHeader("sign in to your bank", "", 1); }, 0},
        {"the sender",
         [](engine::IMailSession& session) { return session.SetObjectOrigin("sign in to your bank <a@example.com>"); },
         1},
        {"an attachment",
         [](engine::IMailSession& session) { return session.AppendAttachmentName("sign in to your bank.pdf"); }, 1},
        {"a URL",
         [](engine::IMailSession& session) {
             // Starts as neither 0 nor 1, so the engine must really write 0. A wrong flag is
             // turned into Unexpected, which the loop's check for Ok then reports under the case's
             // name.
             std::uint8_t ignored = 7;
             const auto code = session.AddUrl("http://www.example.com/sign in to your bank", &ignored);
             return ignored == 0 ? code : oxa::result::Unexpected;
         },
         1},
        {"a URL of a trusted host",
         [](engine::IMailSession& session) {
             std::uint8_t ignored = 0;
             const auto code = session.AddUrl("https://user@www.example.org:443/sign in to your bank", &ignored);
             return ignored == 1 ? code : oxa::result::Unexpected;
         },
         0},
    };
    for (const auto& [name, give, verdict] : cases) {
        const auto session = MailSession(*service);
        EXPECT_EQ(give(*session), oxa::result::Ok) << name;
        EXPECT_EQ(VerdictOf(*session), verdict) << name;
        EXPECT_EQ(DetailsOf(*session), verdict != 0 ? BankDetails() : NoDetails()) << name;
    }
}

TEST_F(HeuristicEngine, AMailSessionTakesPartsAndAnswersOnTwoThreadsAtOnce)
{
    const auto service = Service();
    const auto session = MailSession(*service);
    // A count of two, one for each thread, so neither starts before the other is ready and their
    // calls have a chance to overlap.
    wz::test::Latch start(2);
    std::thread parts([&] {
        start.arrive_and_wait();
        for (int part = 0; part < 200; ++part) {
            EXPECT_EQ(session->AppendSubject("nothing to see"), oxa::result::Ok);
            std::uint8_t ignored = 0;
            EXPECT_EQ(session->AddUrl("http://www.example.com/", &ignored), oxa::result::Ok);
        }
        // The only part with a phrase comes last, so the answer may change from none to found at
        // some moment while the other thread is asking.
        EXPECT_EQ(session->AppendBody("utf-8", StreamOf("sign in to your bank").Get()), oxa::result::Ok);
    });
    start.arrive_and_wait();
    for (int question = 0; question < 200; ++question) {
        const HeuristicVerdictInfo details = DetailsOf(*session);
        // Both answers are right, depending on the moment, but nothing between them is: a mixture
        // of fields would mean that the details were read while being written.
        EXPECT_TRUE(details == NoDetails() || details == BankDetails());
        // The verdict is not compared with the details just read, because the phrase may arrive
        // between the two calls. VerdictOf still checks that the call succeeds.
        static_cast<void>(VerdictOf(*session));
    }
    parts.join();
    // After join all the parts are in, so only one answer is left.
    EXPECT_EQ(VerdictOf(*session), 1U);
    EXPECT_EQ(DetailsOf(*session), BankDetails());
}

TEST_F(HeuristicEngine, EscapesStandForTheirBytes)
{
    // Past the C++ escaping, the text field is a, two backslashes, b and three \x escapes, which
    // stand for six bytes: a, one backslash, b, 00, D0 and 9F. Hex digits are taken in either
    // case.
    const auto service = Service("phrase\ta\\\\b\\x00\\xd0\\x9F\tt\t1\t2\t3\n");
    const auto session = MailSession(*service);
    // The length is given because the text contains a zero byte; built from the literal alone, the
    // string would end after three bytes.
    const std::string body("a\\b\0\xD0\x9F", 6);
    ASSERT_EQ(session->AppendBody("", StreamOf(body).Get()), oxa::result::Ok);
    EXPECT_EQ(VerdictOf(*session), 1U);
    // The record's t, 1, 2 and 3 are target, weight, confidence and stamp. The outer parentheses
    // keep the macro from splitting its argument at the commas inside the braces.
    EXPECT_EQ(DetailsOf(*session), (HeuristicVerdictInfo{0, 2, 1.0, "t", 3}));
}

TEST_F(HeuristicEngine, AMalformedDatabaseIsRefused)
{
    for (const std::string_view line : {
             "phrase\ttext\ttarget\t0.5\t40",          // a field short
             "phrase\ttext\ttarget\t0.5\t40\t1\tloud", // not "silent"
             "phrase\t\ttarget\t0.5\t40\t1",           // no text
             "phrase\tbroken\\q\ttarget\t0.5\t40\t1",  // an unknown escape
             "phrase\tbroken\\x4\ttarget\t0.5\t40\t1", // a short byte
             "phrase\ttext\ttarget\theavy\t40\t1",     // no weight
             "phrase\ttext\ttarget\t0.5\t256\t1",      // confidence beyond 255
             "phrase\ttext\ttarget\t0.5\t40\t-1",      // no stamp
             "trusted",                                // no host
             "trusted\ta.example.com\tb.example.com",  // two hosts
             "phrases\ttext\ttarget\t0.5\t40\t1",      // no such record
         }) {
        oxa::objptr_t<engine::IAntiPhishingService> service;
        EXPECT_EQ(m_serviceFactory->CreateService(StreamOf(std::string("# first\n") + std::string(line)).Get(),
                                                  service.Receive()),
                  oxa::result::BasesCorrupted)
            << line;
        EXPECT_FALSE(service) << line;
    }
    const auto traces = m_host.core.tracer.Records();
    ASSERT_FALSE(traces.empty());
    EXPECT_NE(traces.back().text.find("line 2: "), std::string::npos) << traces.back().text;
}

TEST_F(HeuristicEngine, TheHostsSampleDatabaseKnowsItsMarkers)
{
    // Unlike the other tests this reads the database the host is supplied with, so a change to its
    // marker phrases or their stamps has to be matched here.
    const auto service = Service(ReadFile(fs::path(WZ_HOST_DATA_PATH) / "storage" / "heuristic" / "heuristics.txt"));
    struct Case
    {
        const char* page;
        std::uint16_t verdict;
        std::uint8_t silent;
    };
    for (const auto& [page, verdict, silent] : {
             Case{"<p>wz-heuristic-phishing-text</p>", 1, 0},
             Case{"<p>wz-heuristic-silent-text</p>", 1, 1},
             Case{"<p>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82</p>", 1, 0},
             Case{"<p>An example page.</p>", 0, 0},
         }) {
        const auto session = HttpSession(*service);
        ASSERT_EQ(Append(*session, page), oxa::result::Ok);
        EXPECT_EQ(VerdictOf(*session), verdict) << page;
        const auto details = DetailsOf(*session);
        EXPECT_EQ(details.silent, silent) << page;
        // A silent phrase carries a stamp like any other match; only a page without a phrase has
        // zero.
        EXPECT_EQ(details.dbStamp, verdict != 0 ? Stamp : 0U) << page;
    }
}

} // namespace
