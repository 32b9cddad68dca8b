// The response provider: its creation and interfaces, its settings, how it finds and reads
// templates, the text direction, and the category view factory that it takes once.
#include "facade_desktop/common/response_provider/page_template.h"
#include "host/hex_text.h"
#include "host/host_call_faults.h"
#include "internal/oxa/module_lock.h"
#include "internal/platform/file.h"
#include "response_provider_test_host.h"
#include "wz/anti_malware/response_provider.h"
#include "wz/anti_phishing/response_provider.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace {

using namespace wz::tests;
namespace anti_banner_facade = wz::anti_banner_facade;
namespace personal_info_control = wz::personal_info_control;
namespace web_site_control = wz::web_site_control;
using wz::response_provider::IConstruct;
using wz::response_provider::ResponseProviderSettings;

// Runs the response provider on a host with real template files, each holding its own name, so a
// page's text tells which file it came from. A page takes several steps: the provider is created,
// gets its settings through Construct, hands out a page provider for a culture, and that fills the
// page from a request. The tests break one step at a time and look at the code, the trace and
// whether anything was handed out. The personal information page serves for the general rules,
// because it needs no category view. Tests on the shared fixture also end with a check that
// objects and heap blocks are back to their starting numbers.
constexpr oxa::result_t FileNotFound = static_cast<oxa::result_t>(0x80010102);
constexpr oxa::result_t OutOfMemory = static_cast<oxa::result_t>(0x80000041);
// Used in two ways: as the failure that the fakes are told to give, and as the code that comes
// from opening a folder as if it were a file.
constexpr oxa::result_t AccessDenied = static_cast<oxa::result_t>(0x80000045);
// The code for a missing argument (settings, verdict or culture), for an empty template folder,
// and for a template whose size does not fit 32 bits.
constexpr oxa::result_t Precondition = static_cast<oxa::result_t>(0x80000072);

// A page that shows its template's name and text direction, and nothing else to fill.
std::string NamedTemplate(std::u16string_view name)
{
    // Narrows the name character by character, which keeps the text only for ASCII names such as
    // those of the template files.
    return "<html %RTL_SUPPORT_TEXT_DIRECTION%>" + std::string(name.begin(), name.end()) + "</html>";
}

// The personal information control page of `provider` for `culture`, or the failure's code.
oxa::result_t PersonalInfoPage(const oxa::objptr_t<oxa::IObject>& provider, std::uint32_t culture, std::string& page)
{
    const auto service = As<personal_info_control::IResponseServiceProvider>(provider);
    const auto chosen = Culture(culture);
    oxa::objptr_t<personal_info_control::IResponseProvider> pageProvider;
    // The template is read in this call and not when the page is filled, so a missing or oversized
    // file shows up here.
    const oxa::result_t code = service->GetResponse(&chosen, pageProvider.Receive());
    if (oxa::Failed(code)) {
        // Tested before the pointer is given up. Detach then keeps the pointer from releasing
        // whatever a failed call may have left in it.
        EXPECT_FALSE(pageProvider) << "a failed call handed out a page provider";
        pageProvider.Detach();
        return code;
    }
    personal_info_control::PersonalInfoControlResponseRequest request;
    request.url = "http://example.com/";
    oxa::string8_t text;
    const oxa::result_t filled = pageProvider->GetResponse(&request, &text);
    // Set whether or not the filling succeeded; only the early return above leaves the caller's
    // text as it was.
    page = std::string(text.view());
    return filled;
}

class ResponseProviderTest : public testing::Test
{
protected:
    // The texts come in through the constructor because the host takes them when it is made; a
    // derived fixture passes its own table here.
    explicit ResponseProviderTest(wz::host::LocalizationTable texts = PageTexts()) : m_host(std::move(texts))
    {
        // Each page name gets a template file that names itself, so that a mix-up of two templates
        // shows in the page's text.
        for (const auto& name : PageNames()) {
            m_host.templates.Write(std::string(name.begin(), name.end()) + ".html", NamedTemplate(name));
        }
    }
    void TearDown() override
    {
        // The provider and its pages are locals of the test body and are gone by now, while the
        // host still lives. What is left over at this point was leaked by the code under test.
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_host.core.allocator.LiveBlocks(), 0U);
    }

    ResponseProviderHost m_host;
    // Has to stay below m_host: members are made in this order, so the host's own objects are
    // already in the count and do not look like leaks.
    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
};

TEST_F(ResponseProviderTest, AnswersItsTenInterfacesAndTheFirstForIdZero)
{
    const auto provider = m_host.Constructed();
    for (const oxa::iid_t iid : {0x665DD2D2U, 0xC6479785U, 0x41E174A2U, 0x284E907FU, 0x5B3C7077U, 0x60FB69A2U,
                                 0x703CDDC0U, 0x098E90C2U, 0xB10DD388U, 0x225EE19CU}) {
        // A new pointer for each ID, so the reference from one query is given back before the
        // next.
        oxa::objptr_t<oxa::IObject> found;
        EXPECT_EQ(provider->QueryInterface(iid, found.ReceiveObject()), oxa::result::Ok) << std::hex << iid;
    }
    oxa::objptr_t<oxa::IObject> first;
    ASSERT_EQ(provider->QueryInterface(0, first.ReceiveObject()), oxa::result::Ok);
    // Compared as plain addresses: ID 0 must give the very interface pointer that a query for the
    // web site control service gives.
    EXPECT_EQ(static_cast<void*>(first.Get()),
              static_cast<void*>(As<web_site_control::IResponseServiceProvider>(provider).Get()));
}

TEST_F(ResponseProviderTest, CreationFailsWithoutLocalizationManager)
{
    // The lookup of the localization manager is made to fail before creation, and the code given
    // here must come out of creation unchanged.
    m_host.core.locator.Fail(localization_manager::ILocalizationManager::Iid, oxa::result::NotFound);
    oxa::objptr_t<oxa::IObject> provider;
    EXPECT_EQ(m_host.Create(0, provider), oxa::result::NotFound);
    EXPECT_FALSE(provider);
    ASSERT_EQ(m_host.ErrorRecords().size(), 1U);
    EXPECT_NE(m_host.ErrorRecords()[0].text.find("GetInterfaceException"), std::string::npos);
}

TEST_F(ResponseProviderTest, CreationFailsWhenItsParameterResolverCannotBeMade)
{
    // The response provider's own block, then the resolver's.
    m_host.core.allocator.FailRequest(2);
    oxa::objptr_t<oxa::IObject> provider;
    EXPECT_EQ(m_host.Create(0, provider), OutOfMemory);
    EXPECT_FALSE(provider);
    // The number of errors is left open here; what counts is that the last one names the failed
    // creation and the ID.
    ASSERT_FALSE(m_host.ErrorRecords().empty());
    EXPECT_NE(m_host.ErrorRecords().back().text.find("CreateInstanceException"), std::string::npos)
        << m_host.ErrorRecords().back().text;
    EXPECT_NE(m_host.ErrorRecords().back().text.find("0x571e794d"), std::string::npos)
        << m_host.ErrorRecords().back().text;
}

TEST_F(ResponseProviderTest, OnlyTheAntiPhishingPageLivesOnTheModuleHeap)
{
    const auto provider = m_host.Constructed();
    const auto culture = Culture(English);
    // Counted after the provider is built, so that the differences below belong to the pages
    // alone.
    const std::size_t blocks = m_host.core.allocator.LiveBlocks();
    oxa::objptr_t<wz::anti_phishing::IResponseProvider> phishing;
    ASSERT_EQ(As<wz::anti_phishing::IResponseServiceProvider>(provider)->GetResponse(&culture, phishing.Receive()),
              oxa::result::Ok);
    // The page is still held at this point, so an unchanged count means that it lives outside the
    // module heap and not that it has been freed. The anti-malware page, made next, adds exactly
    // one block.
    EXPECT_EQ(m_host.core.allocator.LiveBlocks(), blocks);
    oxa::objptr_t<wz::anti_malware::IResponseProvider> malware;
    ASSERT_EQ(As<wz::anti_malware::IResponseServiceProvider>(provider)->GetResponse(&culture, malware.Receive()),
              oxa::result::Ok);
    EXPECT_EQ(m_host.core.allocator.LiveBlocks(), blocks + 1);
}

TEST(ResponseProviderSettings, PagesBeforeConstructFindNoTemplate)
{
    // A host that knows the empty scope, so that the empty file name is what fails.
    auto texts = PageTexts();
    texts[u""][English] = EnglishTexts();
    ResponseProviderHost host(std::move(texts));
    oxa::objptr_t<oxa::IObject> provider;
    // Construct is left out, so the folder and the file name are both empty and there is nothing
    // to open, which gives "file not found". With a folder set and the file name alone empty, the
    // code is "access denied" instead.
    ASSERT_EQ(host.Create(0, provider), oxa::result::Ok);
    const auto culture = Culture(English);
    oxa::objptr_t<personal_info_control::IResponseProvider> page;
    EXPECT_EQ(As<personal_info_control::IResponseServiceProvider>(provider)->GetResponse(&culture, page.Receive()),
              FileNotFound);
}

TEST_F(ResponseProviderTest, MissingTemplateFailsTheCallAndTraces)
{
    const auto provider = m_host.Constructed();
    // Removed only after Construct has succeeded: the settings are taken without the template
    // being needed, and its absence shows when a page provider is asked for.
    std::filesystem::remove(m_host.templates.Path() / "personal_info_control.html");
    std::string page;
    EXPECT_EQ(PersonalInfoPage(provider, English, page), FileNotFound);
    EXPECT_EQ(m_host.ErrorRecords().size(), 1U);
}

TEST_F(ResponseProviderTest, ATemplateOfMoreThan32BitsFailsWithTheOverflow)
{
    const auto provider = m_host.Constructed();
    // 4294967296 bytes is the smallest size that no longer fits, one above the largest 32-bit
    // value of 4294967295.
    std::filesystem::resize_file(m_host.templates.Path() / "personal_info_control.html", std::uintmax_t{1} << 32U);
    std::string page;
    EXPECT_EQ(PersonalInfoPage(provider, English, page), Precondition);
    ASSERT_EQ(m_host.ErrorRecords().size(), 1U);
    // The searched text ends right after "At ", so the place that follows in the trace may change
    // without breaking the test.
    EXPECT_NE(m_host.ErrorRecords()[0].text.find("RuntimeError - bad numeric conversion: positive overflow. At "),
              std::string::npos)
        << m_host.ErrorRecords()[0].text;
}

TEST_F(ResponseProviderTest, ReadsTheTemplateAgainForEachPageProvider)
{
    const auto provider = m_host.Constructed();
    std::string page;
    ASSERT_EQ(PersonalInfoPage(provider, English, page), oxa::result::Ok);
    EXPECT_EQ(page, "<html dir=\"ltr\">personal_info_control</html>");
    // The provider stays the same while the file changes, so the new text can only come from a
    // second reading.
    m_host.templates.Write("personal_info_control.html", "changed");
    ASSERT_EQ(PersonalInfoPage(provider, English, page), oxa::result::Ok);
    EXPECT_EQ(page, "changed");
    // An empty file is a valid template and gives an empty page with a success, not a failure.
    m_host.templates.Write("personal_info_control.html", "");
    ASSERT_EQ(PersonalInfoPage(provider, English, page), oxa::result::Ok);
    EXPECT_EQ(page, "");
}

struct DirectionCase
{
    // The number goes into the culture of the request and alone decides the direction; no other
    // part of the case changes.
    std::uint32_t culture;
    const char* direction;
};

class TextDirection : public ResponseProviderTest, public testing::WithParamInterface<DirectionCase>
{};

TEST_P(TextDirection, FollowsTheCulture)
{
    // The variable stands here twice, so a replacement that stopped after the first one would
    // leave the second in the page.
    m_host.templates.Write("personal_info_control.html",
                           "<html %RTL_SUPPORT_TEXT_DIRECTION%><p %RTL_SUPPORT_TEXT_DIRECTION%>");
    const auto provider = m_host.Constructed();
    std::string page;
    ASSERT_EQ(PersonalInfoPage(provider, GetParam().culture, page), oxa::result::Ok);
    const std::string direction = GetParam().direction;
    EXPECT_EQ(page, "<html " + direction + "><p " + direction + ">");
}

// Culture 10 runs right to left while its neighbour 11 does not, and neither does 8. The direction
// thus hangs on single numbers and not on a range. Culture 0 counts as right to left too.
INSTANTIATE_TEST_SUITE_P(Cultures, TextDirection,
                         testing::Values(DirectionCase{0, "dir=\"rtl\""}, DirectionCase{10, "dir=\"rtl\""},
                                         DirectionCase{8, "dir=\"ltr\""}, DirectionCase{1, "dir=\"ltr\""},
                                         DirectionCase{11, "dir=\"ltr\""}));

TEST_F(ResponseProviderTest, ConstructRefusesNoSettingsAndAnEmptyFolderAndKeepsTheOldOnes)
{
    const auto provider = m_host.Constructed();
    const auto construct = As<IConstruct>(provider);
    EXPECT_EQ(construct->Construct(nullptr), Precondition);
    ResponseProviderSettings noFolder = SettingsFor(u"");
    // Besides the empty folder the settings carry a new file name. Had the refused call stored
    // even that much, the page below would look for elsewhere.html and fail.
    noFolder.personalInfoControlTemplate = oxa::string16_t(u"elsewhere.html");
    EXPECT_EQ(construct->Construct(&noFolder), Precondition);
    std::string page;
    // The page still comes from the template of the first Construct, so both refusals left the
    // settings whole.
    ASSERT_EQ(PersonalInfoPage(provider, English, page), oxa::result::Ok);
    EXPECT_EQ(page, "<html dir=\"ltr\">personal_info_control</html>");
}

// The page texts, and some under a scope whose name reads like a variable of the environment
// (and would read "wz_Home" if it were expanded).
wz::host::LocalizationTable TextsOfAScopeWithAVariableName()
{
    auto texts = PageTexts();
    texts[u"wz_%ProductType%"][English] = {{u"Action", u"from the scope as named"}, {u"PICReason", u"reason"}};
    return texts;
}

class ResponseProviderWithAScopeOfAVariableName : public ResponseProviderTest
{
protected:
    ResponseProviderWithAScopeOfAVariableName() : ResponseProviderTest(TextsOfAScopeWithAVariableName())
    {}
};

TEST_F(ResponseProviderWithAScopeOfAVariableName, ConstructExpandsFolderAndFileNamesButNotScopes)
{
    // One page proves both halves of the rule: this file is found only if the variable in the file
    // name becomes "Home", and the text is found only if the same variable in the scope stays as
    // it is written.
    m_host.templates.Write("Home.html", "<p>$Action</p>");
    oxa::objptr_t<oxa::IObject> provider;
    ASSERT_EQ(m_host.Create(0, provider), oxa::result::Ok);
    auto settings = SettingsFor(u"%Templates%");
    settings.personalInfoControlTemplate = oxa::string16_t(u"%ProductType%.html");
    settings.personalInfoControlScope = oxa::string16_t(u"wz_%ProductType%");
    ASSERT_EQ(As<IConstruct>(provider)->Construct(&settings), oxa::result::Ok);
    std::string page;
    ASSERT_EQ(PersonalInfoPage(provider, English, page), oxa::result::Ok);
    EXPECT_EQ(page, "<p>from the scope as named</p>");
}

// The host's environment, but a text that names %Broken% fails to expand.
class BreakableEnvironment final : public wz::host::HostObject<app_core::IEnvironment>
{
public:
    oxa::result_t Expand(const oxa::string16_t& text, oxa::string16_t* expanded) noexcept override
    {
        // Refused before the inner environment is asked, with the output untouched. Any other text
        // goes straight through.
        if (text.view().find(u"%Broken%") != std::u16string_view::npos) {
            return AccessDenied;
        }
        return inner->Expand(text, expanded);
    }

    // Must be set before the first text is expanded, because Expand goes through it for each text
    // that it does not refuse.
    oxa::objptr_t<app_core::IEnvironment> inner;
};

TEST(ResponseProviderEnvironment, AFailedConstructKeepsTheSettingsOfTheLastGoodOne)
{
    // Declared before the host that is given a pointer to it, so it is destroyed after the host.
    BreakableEnvironment environment;
    ResponseProviderHost host(PageTexts(), oxa::objptr_t<app_core::IEnvironment>(&environment));
    // The host wants its environment when it is made, but the standard one comes from the host.
    // The link can therefore be closed only here, and it must be closed before Constructed expands
    // its first name.
    environment.inner = host.StandardEnvironment();
    host.templates.Write("personal_info_control.html", NamedTemplate(u"personal_info_control"));
    const auto provider = host.Constructed();
    const auto construct = As<IConstruct>(provider);

    // Every name before the last one expands, and the folder and file names are new.
    auto settings = SettingsFor(u"elsewhere");
    settings.personalInfoControlTemplate = oxa::string16_t(u"other.html");
    // Names that are expanded before this one already have their new values when the failure
    // comes, so settings that were stored one by one would now be half new.
    settings.strictProhibitedTemplate = oxa::string16_t(u"%Broken%.html");
    EXPECT_EQ(construct->Construct(&settings), AccessDenied);
    // Fails one step earlier than before: the environment itself cannot be had, and the locator's
    // code comes back instead of that of the expansion.
    host.core.locator.Fail(app_core::IEnvironment::Iid, oxa::result::NotFound);
    EXPECT_EQ(construct->Construct(&settings), oxa::result::NotFound);

    std::string page;
    // Settings taken over in part would lead to other.html or to the folder "elsewhere", neither
    // of which was written. A good page shows that they change all together or not at all.
    ASSERT_EQ(PersonalInfoPage(provider, English, page), oxa::result::Ok);
    EXPECT_EQ(page, "<html dir=\"ltr\">personal_info_control</html>");
}

TEST_F(ResponseProviderTest, AnEmptyFileNameOpensTheFolderAndFails)
{
    oxa::objptr_t<oxa::IObject> provider;
    ASSERT_EQ(m_host.Create(0, provider), oxa::result::Ok);
    auto settings = SettingsFor(u"%Templates%");
    // Construct accepts the empty name. Joined to the folder it leaves the bare folder path, and
    // the failure comes only when that is opened as a template.
    settings.personalInfoControlTemplate = {};
    ASSERT_EQ(As<IConstruct>(provider)->Construct(&settings), oxa::result::Ok);
    std::string page;
    EXPECT_EQ(PersonalInfoPage(provider, English, page), AccessDenied);
}

TEST_F(ResponseProviderTest, AScopeUnknownToTheLocalizationManagerFailsThePage)
{
    oxa::objptr_t<oxa::IObject> provider;
    ASSERT_EQ(m_host.Create(0, provider), oxa::result::Ok);
    auto settings = SettingsFor(u"%Templates%");
    // The scope is not checked by Construct either. It is looked up when a page is wanted, and the
    // localization manager's "not found" becomes the code of the page.
    settings.personalInfoControlScope = oxa::string16_t(u"wz_unknown");
    ASSERT_EQ(As<IConstruct>(provider)->Construct(&settings), oxa::result::Ok);
    std::string page;
    EXPECT_EQ(PersonalInfoPage(provider, English, page), oxa::result::NotFound);
}

struct JoinCase
{
    const char16_t* folder;
    const char16_t* file;
    // Null where the system's own separator stands between the two.
    const char16_t* path;
};

class PathJoining : public testing::TestWithParam<JoinCase>
{};

TEST_P(PathJoining, PutsOneSeparatorBetween)
{
    const auto& [folder, file, path] = GetParam();
    // The null path is replaced by one built with the platform's separator, so that this case
    // holds on any system.
    const std::u16string expected =
        path != nullptr ? std::u16string(path)
                        : std::u16string(folder) + oxa::platform::PathSeparator() + std::u16string(file);
    EXPECT_EQ(wz::response_provider::JoinPath(oxa::string16_t(folder), oxa::string16_t(file)).view(), expected);
}

// A folder that already ends in a slash of either kind gets no second separator. No separator is
// added next to an empty part either: an empty folder leaves the bare file name, and an empty file
// name the bare folder.
INSTANTIATE_TEST_SUITE_P(Paths, PathJoining,
                         testing::Values(JoinCase{u"/data/templates", u"page.html", nullptr},
                                         JoinCase{u"/data/templates/", u"page.html", u"/data/templates/page.html"},
                                         JoinCase{u"C:\\templates\\", u"page.html", u"C:\\templates\\page.html"},
                                         JoinCase{u"", u"page.html", u"page.html"},
                                         JoinCase{u"/data/templates", u"", u"/data/templates"}));

TEST_F(ResponseProviderTest, FolderWithItsSeparatorFindsTheTemplate)
{
    oxa::objptr_t<oxa::IObject> provider;
    ASSERT_EQ(m_host.Create(0, provider), oxa::result::Ok);
    const auto settings = SettingsFor(u"%Templates%/");
    ASSERT_EQ(As<IConstruct>(provider)->Construct(&settings), oxa::result::Ok);
    std::string page;
    // The code is enough here, since a path that missed the template would have failed the call.
    EXPECT_EQ(PersonalInfoPage(provider, English, page), oxa::result::Ok);
}

TEST_F(ResponseProviderTest, WebSiteControlChoosesItsTemplateByVerdictAndForTheBlocker)
{
    const auto provider = m_host.Constructed();
    const auto service = As<web_site_control::IResponseServiceProvider>(provider);
    const auto culture = Culture(English);
    // The service call is written as the first argument, so it has finished before this body runs,
    // and the page, taken by reference, is already the new one.
    const auto pageOf = [&](oxa::result_t code, oxa::objptr_t<web_site_control::IResponseProvider>& page) {
        EXPECT_EQ(code, oxa::result::Ok);
        web_site_control::WebSiteControlResponseRequest request;
        // The black list as reason lets the page be filled although the request names no
        // categories.
        request.verdict.serviceVerdict.verdictReason = web_site_control::VerdictReason::BlackList;
        oxa::string8_t text;
        EXPECT_EQ(page->GetResponse(&request, &text), oxa::result::Ok);
        return std::string(text.view());
    };

    web_site_control::ResponseVerdict verdict;
    oxa::objptr_t<web_site_control::IResponseProvider> page;
    EXPECT_NE(pageOf(service->GetResponse(&culture, &verdict, page.Receive()), page).find(">web_site_control<"),
              std::string::npos);
    // Only the flag changes in the same verdict, so the other template can have no other cause.
    verdict.isStrictProhibitedResource = true;
    EXPECT_NE(pageOf(service->GetResponse(&culture, &verdict, page.Receive()), page).find(">strict_prohibited<"),
              std::string::npos);
    EXPECT_NE(pageOf(service->GetBlockerResponse(&culture, page.Receive()), page).find(">web_site_blocker<"),
              std::string::npos);
    // The culture is valid, so the refusal is owed to the missing verdict alone. The blocker's
    // call above has no verdict to pass.
    EXPECT_EQ(service->GetResponse(&culture, nullptr, page.Receive()), Precondition);
}

TEST_F(ResponseProviderTest, TakesTheCategoryViewFactoryOnceAndAViewPerPage)
{
    const auto provider = m_host.Constructed();
    const auto culture = Culture(English);
    // Walks the locator's whole list of requests on each call, so the result is the total since
    // the host was made and not the number since the last look.
    const auto countFactoryRequests = [&] {
        std::size_t count = 0;
        for (const oxa::iid_t iid : m_host.core.locator.Requests()) {
            count += iid == wz::categorization::wcc_view::ICategoryViewFactory::Iid ? 1 : 0;
        }
        return count;
    };

    std::string page;
    ASSERT_EQ(PersonalInfoPage(provider, English, page), oxa::result::Ok);
    EXPECT_EQ(countFactoryRequests(), 0U) << "a page without categories took the factory";

    // Two rounds over two features make four pages. They must lead to four views but a single
    // request for the factory, which shows that the provider keeps it and shares it between
    // features.
    for (int call = 0; call < 2; ++call) {
        oxa::objptr_t<wz::harmful::IResponseProvider> harmful;
        EXPECT_EQ(As<wz::harmful::IResponseServiceProvider>(provider)->GetResponse(&culture, harmful.Receive()),
                  oxa::result::Ok);
        oxa::objptr_t<wz::arenix::IResponseProvider> arenix;
        EXPECT_EQ(As<wz::arenix::IResponseServiceProvider>(provider)->GetResponse(&culture, arenix.Receive()),
                  oxa::result::Ok);
    }
    EXPECT_EQ(countFactoryRequests(), 1U);
    EXPECT_EQ(m_host.categoryViews.views, 4U);

    // Set in the factory that the provider already holds, so it strikes the next view without
    // another trip to the locator. The factory's code must come back and no page be handed out.
    m_host.categoryViews.failure = AccessDenied;
    oxa::objptr_t<wz::harmful::IResponseProvider> harmful;
    EXPECT_EQ(As<wz::harmful::IResponseServiceProvider>(provider)->GetResponse(&culture, harmful.Receive()),
              AccessDenied);
    EXPECT_FALSE(harmful);
}

// A page of the feature whose service is `Service` for English: the code, and a page handed out
// exactly when the call succeeds.
template <class Service, class Page>
oxa::result_t EnglishPageOf(const oxa::objptr_t<oxa::IObject>& provider)
{
    const auto culture = Culture(English);
    oxa::objptr_t<Page> page;
    const oxa::result_t code = As<Service>(provider)->GetResponse(&culture, page.Receive());
    // Success and a page must go together: a success with nothing handed out fails this check, and
    // so does a failure that hands a page out. The page itself is released on return, so callers
    // see the code alone.
    EXPECT_EQ(oxa::Succeeded(code), static_cast<bool>(page)) << wz::host::Hex(code);
    return code;
}

// The pages that name categories take a view from the factory for each page: a call that the host
// fails fails the page with the host's code, and a view that it does not hand out with "not
// found"; nothing is handed out either way, and the next page is made again.
TEST_F(ResponseProviderTest, ACategoryViewThatTheHostFailsOrDoesNotHandOutFailsThePage)
{
    using wz::host::HostCallFaults;
    const auto provider = m_host.Constructed();
    // The first page takes the factory from the locator; the next call of a host service on a
    // page's way is then the factory's.
    ASSERT_EQ((EnglishPageOf<wz::harmful::IResponseServiceProvider, wz::harmful::IResponseProvider>(provider)),
              oxa::result::Ok);
    // Both instantiations have the same signature, so their addresses fit into one list and go
    // through the same steps.
    for (const auto page : {&EnglishPageOf<wz::harmful::IResponseServiceProvider, wz::harmful::IResponseProvider>,
                            &EnglishPageOf<wz::arenix::IResponseServiceProvider, wz::arenix::IResponseProvider>}) {
        const std::uint32_t viewsBefore = m_host.categoryViews.views;
        // The next host call is the one to fail. As the factory is already held, that is its call
        // for a view.
        HostCallFaults::FailCall(1);
        EXPECT_EQ(wz::host::Hex(page(provider)), wz::host::Hex(HostCallFaults::InjectedFailure));
        // Each fault is switched off before the next is set, so that a page meets only one of
        // them.
        HostCallFaults::FailCall(0);
        HostCallFaults::EmptyObjectCall(1);
        EXPECT_EQ(wz::host::Hex(page(provider)), wz::host::Hex(oxa::result::NotFound));
        HostCallFaults::EmptyObjectCall(0);
        // Both failed pages reached the factory, which counted them. The check stands before the
        // good page, which would add a third view.
        EXPECT_EQ(m_host.categoryViews.views, viewsBefore + 2) << "the faults fell on another call";
        EXPECT_EQ(page(provider), oxa::result::Ok);
    }
}

TEST_F(ResponseProviderTest, MissingCategoryViewFactoryFailsTheCategoryPages)
{
    // Set before the provider is made, and yet Constructed succeeds: the factory is not asked for
    // until a page needs categories.
    m_host.core.locator.Fail(wz::categorization::wcc_view::ICategoryViewFactory::Iid, oxa::result::NotFound);
    const auto provider = m_host.Constructed();
    const auto culture = Culture(English);
    oxa::objptr_t<web_site_control::IResponseProvider> page;
    EXPECT_EQ(As<web_site_control::IResponseServiceProvider>(provider)->GetBlockerResponse(&culture, page.Receive()),
              oxa::result::NotFound);
    std::string text;
    // A page without categories still works on the same provider, so the missing factory harms
    // only the pages that use it.
    EXPECT_EQ(PersonalInfoPage(provider, English, text), oxa::result::Ok);
}

TEST_F(ResponseProviderTest, PagesNeedACulture)
{
    const auto provider = m_host.Constructed();
    oxa::objptr_t<personal_info_control::IResponseProvider> page;
    // The settings are in place, so the null culture is the only thing left to refuse.
    EXPECT_EQ(As<personal_info_control::IResponseServiceProvider>(provider)->GetResponse(nullptr, page.Receive()),
              Precondition);
}

TEST_F(ResponseProviderTest, AntiBannerMakesANewStubEachTimeWithoutCultureOrSettings)
{
    oxa::objptr_t<oxa::IObject> provider;
    ASSERT_EQ(m_host.Create(0, provider), oxa::result::Ok);
    const auto service = As<anti_banner_facade::IResponseServiceProvider>(provider);
    oxa::objptr_t<anti_banner_facade::IResponseProvider> first;
    oxa::objptr_t<anti_banner_facade::IResponseProvider> second;
    // Neither a culture nor Construct is needed here, while the personal information service
    // refuses a null culture even with its settings in place.
    ASSERT_EQ(service->GetResponse(nullptr, first.Receive()), oxa::result::Ok);
    ASSERT_EQ(service->GetResponse(nullptr, second.Receive()), oxa::result::Ok);
    // Both stubs are held at the same time, so different addresses prove two objects; had the
    // first been released, its memory could have been used again.
    EXPECT_NE(first.Get(), second.Get());
}

} // namespace
