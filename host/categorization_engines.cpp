/*
 * Gives verdicts on URLs, page text and finance sites from tables that are fixed at construction.
 * CategorizerEngine hands itself out as its own factories and URL categorizer, and makes a
 * ContentSession for each page; FinanceEngine works on its own. All of them share one EngineData,
 * which holds the tables, the failure codes and the records. Each engine call asks FailureOf
 * before it writes a result, so a failing call leaves the caller's output alone.
 * CategorizationEngines owns the pair of engines and publishes them in a ServiceLocator.
 */
#include "host/categorization_engines.h"

#include "host/ascii.h"
#include "host/host_call_faults.h"
#include "host/kept_records.h"
#include "host/module.h"
#include "host/module_offering.h"
#include "host/url_host.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string_view>
#include <utility>

namespace wz::host {

namespace {

namespace engine = wz::web_content_categorizer_engine;
namespace finance = wz::finance_url_categorizer_engine;

// Number of slots in the failure array. CategorizeUrl has the value 9, which gives 10 slots, so it
// must stay the last enumerator: a call added after it would make at() throw inside a noexcept
// method and end the process.
constexpr std::size_t Calls = static_cast<std::size_t>(CategorizationEngineCall::CategorizeUrl) + 1;

// Changes the text byte by byte, so the result is as long as the input and a word's size is the
// same before and after.
std::string LowerAsciiText(std::string_view text)
{
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), LowerAscii<char>);
    return lowered;
}

// The tables and what the engines keep of their calls, shared by every object the engines hand
// out, so that an object the module still holds outlives its owner's publication.
class EngineData
{
public:
    // Lowers the words once, so that a session has to lower only the page's bytes. Both word lists
    // keep the same indexes: entry 3 of m_loweredWords belongs to entry 3 of m_pageWords, and
    // ContentSession needs this to get from a word it found to its categories. With an empty table
    // m_longestWord stays 0.
    EngineData(WebCategoryTable webCategories, PageWordTable pageWords, FinanceSiteTable financeSites)
        : m_webCategories(std::move(webCategories)),
          m_pageWords(std::move(pageWords)),
          m_financeSites(std::move(financeSites))
    {
        m_loweredWords.reserve(m_pageWords.size());
        for (const PageWordEntry& entry : m_pageWords) {
            m_loweredWords.push_back(LowerAsciiText(entry.word));
            m_longestWord = std::max(m_longestWord, entry.word.size());
        }
    }

    // An injected fault takes precedence over a code set through Fail. Callers compare the answer
    // with Ok and do not use oxa::Failed, so a success code other than Ok also ends the call
    // early.
    oxa::result_t FailureOf(CategorizationEngineCall call) const noexcept
    {
        if (HostCallFaults::ThisCallFails()) {
            return HostCallFaults::InjectedFailure;
        }
        return m_failures.at(static_cast<std::size_t>(call)).load();
    }
    // The slot is atomic, so no lock is needed; a call that has already read its slot goes on with
    // the earlier code.
    void Fail(CategorizationEngineCall call, oxa::result_t code) noexcept
    {
        m_failures.at(static_cast<std::size_t>(call)) = code;
    }

    const WebCategoryTable& WebCategories() const noexcept
    {
        return m_webCategories;
    }
    const PageWordTable& PageWords() const noexcept
    {
        return m_pageWords;
    }
    const FinanceSiteTable& FinanceSites() const noexcept
    {
        return m_financeSites;
    }
    // The words of the page-word table in lower case, in its order.
    const std::vector<std::string>& LoweredWords() const noexcept
    {
        return m_loweredWords;
    }
    // In bytes, and 0 for an empty table; a session derives from it how much of the page's end it
    // has to remember.
    std::size_t LongestWord() const noexcept
    {
        return m_longestWord;
    }

    void KeepRecords(bool keep) noexcept
    {
        categorizedUrls.Keep(keep);
        sessionRequests.Keep(keep);
        financeUrls.Keep(keep);
    }

    // The engine objects add to these records directly. They hold copies of the texts, since a
    // caller's strings need not outlive its call.
    KeptRecords<std::string> categorizedUrls;
    KeptRecords<ContentSessionRequest> sessionRequests;
    KeptRecords<std::string> financeUrls;

private:
    // The tables are const and the lowered words change only in the constructor, so any thread can
    // read them without a lock, and references to entries stay valid as long as this object.
    const WebCategoryTable m_webCategories;
    const PageWordTable m_pageWords;
    const FinanceSiteTable m_financeSites;
    std::vector<std::string> m_loweredWords;
    std::size_t m_longestWord = 0;
    // The empty braces set every slot to zero, the code that lets a call work.
    std::array<std::atomic<oxa::result_t>, Calls> m_failures{};
};

using SharedData = std::shared_ptr<EngineData>;

// Appends without looking for duplicates: two words found with the same category put it in the
// list twice.
void Append(oxa::types::vector_t<engine::CategoryEntry>& list, const EngineCategories& categories)
{
    list.append(categories.begin(), categories.end());
}

// Hands out `object` as I through `out`, which must point to null.
template <class I>
oxa::result_t HandOut(I* object, I** out) noexcept
{
    // A pointer that is not null may be a reference the caller still owns; overwriting it would
    // lose that reference.
    if (out == nullptr || *out != nullptr) {
        return oxa::result::InvalidArgument;
    }
    // Here the call answers Ok and leaves *out null, so a caller that looks only at the code ends
    // up with a null pointer.
    if (HostCallFaults::ThisObjectIsMissing()) {
        return oxa::result::Ok;
    }
    // This reference belongs to the caller, who has to release it.
    object->AddRef();
    *out = object;
    return oxa::result::Ok;
}

// One page: which words it has shown so far, and in which order.
class ContentSession : public engine::IContentSession,
                       public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                       oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<engine::IContentSession>;

    // m_found takes its size from the member m_data, because the parameter has been moved from by
    // then. This works only while m_data is declared before m_found.
    explicit ContentSession(SharedData data) : m_data(std::move(data)), m_found(m_data->PageWords().size(), false)
    {}

    oxa::result_t WantsContent(std::uint32_t /*receivedBytes*/, std::uint8_t* wants) noexcept override
    {
        if (wants == nullptr) {
            return oxa::result::InvalidArgument;
        }
        if (const oxa::result_t failure = m_data->FailureOf(CategorizationEngineCall::WantsContent);
            failure != oxa::result::Ok) {
            return failure;
        }
        // An index enters m_order once at most, so comparing the sizes tells whether a word is
        // still missing. With 3 words in the table, 2 found give 1 and 3 found give 0; an empty
        // table gives 0 from the start.
        const std::lock_guard lock(m_mutex);
        *wants = m_order.size() < m_found.size() ? 1 : 0;
        return oxa::result::Ok;
    }

    oxa::result_t AddContent(const std::uint8_t* data, std::uint32_t size) noexcept override
    {
        // A null pointer is accepted for an empty piece, which passes through Find without
        // changing what was found.
        if (data == nullptr && size != 0) {
            return oxa::result::InvalidArgument;
        }
        if (const oxa::result_t failure = m_data->FailureOf(CategorizationEngineCall::AddContent);
            failure != oxa::result::Ok) {
            return failure;
        }
        return oxa::AtBoundarySilently([&] {
            // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the page's bytes seen as text
            const std::string piece = LowerAsciiText({reinterpret_cast<const char*>(data), size});
            // The text was lowered before the lock was taken, so only the search runs under it.
            // Pieces have to arrive in page order, because Find joins each one to the end of those
            // before it.
            const std::lock_guard lock(m_mutex);
            Find(piece);
        });
    }

    oxa::result_t GetVerdict(engine::Verdict* verdict) noexcept override
    {
        if (verdict == nullptr) {
            return oxa::result::InvalidArgument;
        }
        if (const oxa::result_t failure = m_data->FailureOf(CategorizationEngineCall::GetVerdict);
            failure != oxa::result::Ok) {
            return failure;
        }
        return oxa::AtBoundarySilently([&] {
            // Built aside and moved to the caller only when complete, so an exception while the
            // lists grow leaves *verdict as it was.
            engine::Verdict made;
            {
                const std::lock_guard lock(m_mutex);
                for (const std::size_t index : m_order) {
                    Append(made.conclusiveCategories, m_data->PageWords()[index].conclusive);
                    Append(made.possibleCategories, m_data->PageWords()[index].possible);
                }
            }
            *verdict = std::move(made);
        });
    }

private:
    // Looks for the words not found yet in the text so far, of which `piece` is the newest part.
    void Find(std::string_view piece)
    {
        // A word that crosses into the piece has at least one byte there, so at most its length
        // minus 1 lies before it. If the longest word is "casino", keep is 5: after "xxcasi" the
        // tail is "xcasi", and with "no yy" the joined text "xcasino yy" contains the word.
        const std::size_t keep = m_data->LongestWord() == 0 ? 0 : m_data->LongestWord() - 1;
        // A word that crosses into the piece starts in the tail; the tail itself held none.
        const std::string joined = m_tail + std::string(piece.substr(0, keep));
        const auto& words = m_data->LoweredWords();
        for (std::size_t index = 0; index < words.size(); ++index) {
            // The joined text covers words that cross the boundary, the piece itself those wholly
            // inside it. Words already found are skipped, which keeps each index in m_order
            // unique. The loop follows the table, so of two words new in one piece the earlier
            // entry comes first, even if it stands later in the text.
            if (!m_found[index] && (joined.find(words[index]) != std::string::npos ||
                                    piece.find(words[index]) != std::string_view::npos)) {
                m_found[index] = true;
                m_order.push_back(index);
            }
        }
        // The piece is added to the old tail and does not replace it, so that very short pieces
        // add up. With keep at 5, "ca" and "si" leave the tail "casi", and "no" then completes
        // "casino"; afterwards the tail is cut from the front to "asino".
        m_tail.append(piece);
        m_tail.erase(0, m_tail.size() > keep ? m_tail.size() - keep : 0);
    }

    const SharedData m_data;
    // Guards m_found, m_order and m_tail, which AddContent changes while another thread may ask
    // for the verdict.
    std::mutex m_mutex;
    // One flag for each page word, under the same index as in the table.
    std::vector<bool> m_found;
    // The indexes of the words found, in the order they were.
    std::vector<std::size_t> m_order;
    // The last bytes of the page so far, already in lower case, and never more than the longest
    // word's length minus 1 once Find returns.
    std::string m_tail;
};

// The categorization engine with its two factories and its URL categorizer, which keep no state.
class CategorizerEngine : public engine::IWebContentCategorizer,
                          public engine::IContentSessionFactory,
                          public engine::IUrlCategorizerFactory,
                          public engine::IUrlCategorizer,
                          public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                          oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<engine::IWebContentCategorizer, engine::IContentSessionFactory,
                                          engine::IUrlCategorizerFactory, engine::IUrlCategorizer>;

    explicit CategorizerEngine(SharedData data) : m_data(std::move(data))
    {}

    oxa::result_t GetContentSessionFactory(engine::IContentSessionFactory** factory) noexcept override
    {
        // The failure is asked for before HandOut checks the pointer, so a code that was set is
        // returned even when factory is null.
        if (const oxa::result_t failure = m_data->FailureOf(CategorizationEngineCall::GetContentSessionFactory);
            failure != oxa::result::Ok) {
            return failure;
        }
        // The engine is its own factory: the caller gets this same object through another
        // interface, with a reference of its own that keeps the whole engine alive.
        return HandOut<engine::IContentSessionFactory>(this, factory);
    }

    oxa::result_t GetUrlCategorizerFactory(engine::IUrlCategorizerFactory** factory) noexcept override
    {
        if (const oxa::result_t failure = m_data->FailureOf(CategorizationEngineCall::GetUrlCategorizerFactory);
            failure != oxa::result::Ok) {
            return failure;
        }
        return HandOut<engine::IUrlCategorizerFactory>(this, factory);
    }

    oxa::result_t CreateUrlCategorizer(engine::IUrlCategorizer** categorizer) noexcept override
    {
        if (const oxa::result_t failure = m_data->FailureOf(CategorizationEngineCall::CreateUrlCategorizer);
            failure != oxa::result::Ok) {
            return failure;
        }
        return HandOut<engine::IUrlCategorizer>(this, categorizer);
    }

    oxa::result_t CreateContentSession(const services::categorization::web::ResponseSessionRequest* request,
                                       const engine::ContentDescriptor* descriptor,
                                       engine::IContentSession** session) noexcept override
    {
        // As in HandOut, *session must be null on entry. A call refused here leaves no record.
        if (request == nullptr || descriptor == nullptr || session == nullptr || *session != nullptr) {
            return oxa::result::InvalidArgument;
        }
        return oxa::AtBoundarySilently([&] {
            // Recorded ahead of the failure check, so that a test can see what was asked even when
            // it made the call fail.
            m_data->sessionRequests.Add({std::string(request->url.view()), std::string(request->engineText.view()),
                                         request->engineValue, static_cast<std::int8_t>(descriptor->code),
                                         descriptor->isDocument});
            if (const oxa::result_t failure = m_data->FailureOf(CategorizationEngineCall::CreateContentSession);
                failure != oxa::result::Ok) {
                return failure;
            }
            *session = oxa::CreateObject<engine::IContentSession, ContentSession>(nullptr, m_data).Detach();
            return oxa::result::Ok;
        });
    }

    oxa::result_t Categorize(const oxa::string8_t* url, engine::Verdict* verdict) noexcept override
    {
        if (url == nullptr || verdict == nullptr) {
            return oxa::result::InvalidArgument;
        }
        return oxa::AtBoundarySilently([&] {
            m_data->categorizedUrls.Add(std::string(url->view()));
            if (const oxa::result_t failure = m_data->FailureOf(CategorizationEngineCall::Categorize);
                failure != oxa::result::Ok) {
                return failure;
            }
            // Without an entry this stays at its defaults and still replaces *verdict, so nothing
            // of an earlier answer remains there. CategorizeUrl differs: it leaves its output
            // untouched for an unknown site.
            engine::Verdict made;
            if (const WebCategoryEntry* entry = FindUrlEntry(m_data->WebCategories(), url->view())) {
                made.whitelisted = entry->whitelisted ? 1 : 0;
                Append(made.conclusiveCategories, entry->conclusive);
                Append(made.possibleCategories, entry->possible);
            }
            *verdict = std::move(made);
            return oxa::result::Ok;
        });
    }

private:
    const SharedData m_data;
};

// Looks sites up in the shared table and changes nothing but the record of URLs, so it needs no
// mutex of its own.
class FinanceEngine : public finance::IFinanceUrlCategorizer,
                      public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                      oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<finance::IFinanceUrlCategorizer>;

    explicit FinanceEngine(SharedData data) : m_data(std::move(data))
    {}

    oxa::result_t HasSitesOfKind(std::uint32_t kind, std::uint8_t* has) noexcept override
    {
        if (has == nullptr) {
            return oxa::result::InvalidArgument;
        }
        if (const oxa::result_t failure = m_data->FailureOf(CategorizationEngineCall::HasSitesOfKind);
            failure != oxa::result::Ok) {
            return failure;
        }
        // Kinds are compared as plain numbers, so a kind that no entry has, or an empty table,
        // gives 0 with the code Ok.
        const auto& sites = m_data->FinanceSites();
        *has =
            std::any_of(sites.begin(), sites.end(), [kind](const FinanceSiteEntry& site) { return site.kind == kind; })
                ? 1
                : 0;
        return oxa::result::Ok;
    }

    // A site that the table lacks writes nothing.
    oxa::result_t CategorizeUrl(const char* url, finance::UrlInfo* info) noexcept override
    {
        if (url == nullptr || info == nullptr) {
            return oxa::result::InvalidArgument;
        }
        return oxa::AtBoundarySilently([&] {
            // The length comes from the terminating zero, so url has to be a zero-terminated
            // string.
            const std::string_view asked(url);
            m_data->financeUrls.Add(std::string(asked));
            if (const oxa::result_t failure = m_data->FailureOf(CategorizationEngineCall::CategorizeUrl);
                failure != oxa::result::Ok) {
                return failure;
            }
            const std::string_view host = HostOfUrl(asked);
            const auto& sites = m_data->FinanceSites();
            // The first matching entry wins if a host is listed twice. An empty host matches
            // nothing, not even an entry whose own host is empty, so text without a host counts as
            // an unknown site.
            const auto site = std::find_if(sites.begin(), sites.end(), [host](const FinanceSiteEntry& entry) {
                return !host.empty() && EqualIgnoringAsciiCase(entry.host, host);
            });
            if (site != sites.end()) {
                // Both strings are made before info is touched. If making the second one throws,
                // info still holds what the caller passed, not a new kind beside old names.
                oxa::string8_t organization(std::string_view(site->organization));
                oxa::string8_t domain(std::string_view(site->domain));
                info->kind = static_cast<finance::SiteKind>(site->kind);
                info->organization = std::move(organization);
                info->domain = std::move(domain);
            }
            return oxa::result::Ok;
        });
    }

private:
    const SharedData m_data;
};

} // namespace

// The data, and the two engines over it that the owner publishes.
class CategorizationEnginesState
{
public:
    // m_data comes first because both engines are created from it. Each engine holds its own share
    // of the data, so one that the module still uses after this state is gone keeps the tables
    // alive.
    explicit CategorizationEnginesState(SharedData data)
        : m_data(std::move(data)),
          m_categorizer(oxa::CreateObject<engine::IWebContentCategorizer, CategorizerEngine>(nullptr, m_data)),
          m_finance(oxa::CreateObject<finance::IFinanceUrlCategorizer, FinanceEngine>(nullptr, m_data))
    {}

    // The reference is not const although the method is: m_data is a const pointer to data that
    // can change, and Fail and KeepRecords depend on that.
    EngineData& Data() const noexcept
    {
        return *m_data;
    }
    // Returned without adding a reference, so the pointer is good only while this state lives,
    // unless the caller takes a reference of its own.
    engine::IWebContentCategorizer* Categorizer() const noexcept
    {
        return m_categorizer.Get();
    }
    finance::IFinanceUrlCategorizer* Finance() const noexcept
    {
        return m_finance.Get();
    }

private:
    const SharedData m_data;
    const oxa::objptr_t<engine::IWebContentCategorizer> m_categorizer;
    const oxa::objptr_t<finance::IFinanceUrlCategorizer> m_finance;
};

CategorizationEngines::CategorizationEngines(WebCategoryTable webCategories, PageWordTable pageWords,
                                             FinanceSiteTable financeSites)
    : m_state(std::make_shared<CategorizationEnginesState>(
          std::make_shared<EngineData>(std::move(webCategories), std::move(pageWords), std::move(financeSites))))
{}

CategorizationEngines::~CategorizationEngines() = default;

engine::IWebContentCategorizer* CategorizationEngines::Categorizer() const noexcept
{
    return m_state->Categorizer();
}

finance::IFinanceUrlCategorizer* CategorizationEngines::Finance() const noexcept
{
    return m_state->Finance();
}

void CategorizationEngines::PublishIn(ServiceLocator& locator, engine::IWebContentCategorizer* replacement) const
{
    locator.Publish<engine::IWebContentCategorizer>(replacement != nullptr ? replacement : Categorizer());
    locator.Publish<finance::IFinanceUrlCategorizer>(Finance());
}

void CategorizationEngines::Fail(CategorizationEngineCall call, oxa::result_t code)
{
    m_state->Data().Fail(call, code);
}

void CategorizationEngines::KeepRecords(bool keep) noexcept
{
    m_state->Data().KeepRecords(keep);
}

std::vector<std::string> CategorizationEngines::CategorizedUrls() const
{
    return m_state->Data().categorizedUrls.All();
}

std::vector<ContentSessionRequest> CategorizationEngines::SessionRequests() const
{
    return m_state->Data().sessionRequests.All();
}

std::vector<std::string> CategorizationEngines::FinanceUrls() const
{
    return m_state->Data().financeUrls.All();
}

oxa::result_t OfferCategorizationEngines(const Module& module, ServiceLocator& locator,
                                         const CategorizationEngines& engines, bool useModuleStub, std::string& reason)
{
    // Stays null without useModuleStub, and PublishIn takes null as the wish for the host's own
    // engine.
    oxa::objptr_t<engine::IWebContentCategorizer> stub;
    if (useModuleStub) {
        Offering offering(module, locator, reason);
        // The stub is made before anything is published, so returning here leaves the locator
        // without a half-finished pair of engines.
        if (!offering.Create("categorization engine stub", engine::WebContentCategorizerClassId, stub)) {
            return offering.Code();
        }
    }
    engines.PublishIn(locator, stub.Get());
    return oxa::result::Ok;
}

} // namespace wz::host
