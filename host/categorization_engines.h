// The host's two categorization engines, which answer from tables of its host.json
// (host_config.h): the web content categorization engine (0xA7C52643) and the finance engine
// (0x23BB7D39).
//
// The categorization engine's URL categorizer answers a URL with the verdict of its entry: the
// entry of the URL itself (a key with "://", byte for byte), else that of its host name (without
// regard to ASCII case, not its subdomains); a URL without an entry gets the default verdict. A
// content session looks for the words of the page-word table in the bytes that AddContent hands
// it, without regard to ASCII case and across the pieces of the page, and its verdict lists the
// categories of every word found so far, in the order they were found (words of one piece in the
// order of the table), never white-listed; it wants more of the page until it has found every
// word. The request and content descriptor of a session are kept, not read. The finance engine
// answers a URL with the entry of its host name, found as above; HasSitesOfKind tells whether an
// entry has that kind. Reason codes and kinds are handed on as the tables hold them.
//
// Every object is handed out with one reference, and lives in the host's copy of the runtime as
// long as someone holds it. A test can make any call fail, and sees every URL and session request
// that reached the engines. Any thread.
#pragma once

#include "host/service_locator.h"
#include "oxa/result.h"
#include "wz/categorization/finance_url_categorizer_engine.h"
#include "wz/categorization/web_content_categorizer_engine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wz::host {

class Module;

using EngineCategories = std::vector<web_content_categorizer_engine::CategoryEntry>;

struct WebCategoryEntry
{
    // A host name, or a URL when it holds "://".
    std::string key;
    bool whitelisted = false;
    EngineCategories conclusive;
    EngineCategories possible;

    friend bool operator==(const WebCategoryEntry&, const WebCategoryEntry&) = default;
};

using WebCategoryTable = std::vector<WebCategoryEntry>;

struct PageWordEntry
{
    // Not empty.
    std::string word;
    EngineCategories conclusive;
    EngineCategories possible;

    friend bool operator==(const PageWordEntry&, const PageWordEntry&) = default;
};

using PageWordTable = std::vector<PageWordEntry>;

struct FinanceSiteEntry
{
    std::string host;
    // The engine's kind: 1 bank, 2 payment system, 3 shop.
    std::uint32_t kind = 0;
    std::string organization;
    std::string domain;

    friend bool operator==(const FinanceSiteEntry&, const FinanceSiteEntry&) = default;
};

using FinanceSiteTable = std::vector<FinanceSiteEntry>;

enum class CategorizationEngineCall : std::uint8_t
{
    GetContentSessionFactory,
    GetUrlCategorizerFactory,
    CreateUrlCategorizer,
    CreateContentSession,
    // The URL categorizer's Categorize.
    Categorize,
    WantsContent,
    AddContent,
    // A content session's GetVerdict.
    GetVerdict,
    HasSitesOfKind,
    // The finance engine's CategorizeUrl.
    CategorizeUrl,
};

// A content session's request and descriptor, as the engine was given them.
struct ContentSessionRequest
{
    std::string url;
    std::string engineText;
    std::uint32_t engineValue = 0;
    std::int8_t contentCode = 0;
    std::uint8_t isDocument = 0;

    friend bool operator==(const ContentSessionRequest&, const ContentSessionRequest&) = default;
};

class CategorizationEnginesState;

class CategorizationEngines
{
public:
    CategorizationEngines(WebCategoryTable webCategories, PageWordTable pageWords, FinanceSiteTable financeSites);
    CategorizationEngines(const CategorizationEngines&) = delete;
    CategorizationEngines& operator=(const CategorizationEngines&) = delete;
    ~CategorizationEngines();

    web_content_categorizer_engine::IWebContentCategorizer* Categorizer() const noexcept;
    finance_url_categorizer_engine::IFinanceUrlCategorizer* Finance() const noexcept;

    // Publishes the finance engine and, as the categorization engine, this host's, or `replacement`
    // when it is not null.
    void PublishIn(ServiceLocator& locator,
                   web_content_categorizer_engine::IWebContentCategorizer* replacement = nullptr) const;

    // `call` answers `code` from now on and does nothing else; 0 makes it work again.
    void Fail(CategorizationEngineCall call, oxa::result_t code);

    // Whether the three records below are kept: at first they are.
    void KeepRecords(bool keep) noexcept;
    // Every URL that the URL categorizers were asked, in order, failed calls included.
    std::vector<std::string> CategorizedUrls() const;
    // Every content session asked for, in order, failed ones included.
    std::vector<ContentSessionRequest> SessionRequests() const;
    // Every URL that the finance engine was asked, in order, failed calls included.
    std::vector<std::string> FinanceUrls() const;

private:
    std::shared_ptr<CategorizationEnginesState> m_state;
};

// Publishes `engines` in `locator` as PublishIn does; with `useModuleStub` the categorization
// engine is the module's engine stub (class 0x7836C2C4), made through the module's factory with
// `locator`. On failure `reason` says in one line what failed, and nothing is published.
oxa::result_t OfferCategorizationEngines(const Module& module, ServiceLocator& locator,
                                         const CategorizationEngines& engines, bool useModuleStub, std::string& reason);

} // namespace wz::host
