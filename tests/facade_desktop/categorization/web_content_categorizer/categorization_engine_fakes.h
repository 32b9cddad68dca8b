// Host engines for the categorizer's tests: a categorization engine and a finance engine that
// answer what each test tells them, keep what they were asked, and can be told to fail at any
// step; and a subscriber that keeps the categorizations it is told of. They live on the test's
// stack and count the references others hold (host::HostObject), so a test can check that
// everything was given back. Answers are set before the code under test runs; the calls may come
// from any thread.
#pragma once

#include "host/host_object.h"
#include "oxa/object.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "wz/categorization/categorizer_core.h"
#include "wz/categorization/finance_url_categorizer_engine.h"
#include "wz/categorization/web_content_categorizer_engine.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace wz::services::categorization::web {

// GoogleTest finds PrintTo through the namespace of its argument, so this must stay in the
// namespace of Verdict. Elsewhere a failed comparison would not use it.
inline void PrintTo(const Verdict& verdict, std::ostream* out)
{
    // Writes one list: a single entry of category 5 with reason 1 gives [ {5, 1} ], and an empty
    // list gives [ ]. The casts to int make the values print as numbers.
    const auto list = [out](const oxa::types::vector_t<CategoryEntry>& entries) {
        *out << "[";
        for (const CategoryEntry& entry : entries) {
            *out << " {" << entry.category << ", " << static_cast<int>(entry.reason) << "}";
        }
        *out << " ]";
    };
    *out << "{whitelisted " << static_cast<int>(verdict.whitelisted) << ", conclusive ";
    list(verdict.conclusiveCategories);
    *out << ", possible ";
    list(verdict.possibleCategories);
    *out << "}";
}

} // namespace wz::services::categorization::web

namespace wz::test {

// NOLINTBEGIN(bugprone-exception-escape): the fakes keep what they are asked, which may allocate.

namespace categorization_engine = web_content_categorizer_engine;
namespace finance_engine = finance_url_categorizer_engine;

// What a content session was made for.
struct ContentSessionQuestion
{
    // The first three fields come from the session request and the last two from the content
    // descriptor. The texts are copies, so a record outlives the request it was made from.
    std::string url;
    std::string engineText;
    std::uint32_t engineValue;
    std::int8_t code;
    std::uint8_t isDocument;

    // Compares the five fields one by one, so a test can match a whole record at once.
    friend bool operator==(const ContentSessionQuestion&, const ContentSessionQuestion&) = default;
};

// Two chains start here. For a URL, the factory gives a categorizer whose Categorize looks the URL
// up; for a page, the factory gives a session that is asked whether it wants content, is fed bytes
// and then gives a verdict. The objects of both chains are members of the engine, refer back to it
// for their answers and write what they are asked into its lists under m_mutex.
class FakeCategorizationEngine final : public host::HostObject<categorization_engine::IWebContentCategorizer>
{
public:
    // What the engine finds: per URL (nothing for others), and in every page.
    std::map<std::string, categorization_engine::Verdict> urlVerdicts;
    // The session answers with this whatever content it was given, even none.
    categorization_engine::Verdict pageVerdict;
    // The answers of each step.
    oxa::result_t urlFactoryCode = oxa::result::Ok;
    // The codes for handing out objects are read without the mutex, so changing one while a call
    // may be running would be a data race.
    oxa::result_t createUrlCategorizerCode = oxa::result::Ok;
    oxa::result_t categorizeCode = oxa::result::Ok;
    oxa::result_t contentFactoryCode = oxa::result::Ok;
    oxa::result_t createContentSessionCode = oxa::result::Ok;
    // Returned along with wantsContent, which is written out even when this code is a failure.
    oxa::result_t wantsContentCode = oxa::result::Ok;
    std::uint8_t wantsContent = 1;
    oxa::result_t addContentCode = oxa::result::Ok;
    oxa::result_t pageVerdictCode = oxa::result::Ok;

    // Success adds a reference that the caller has to release; until then AllReferences stays
    // above zero.
    oxa::result_t GetContentSessionFactory(categorization_engine::IContentSessionFactory** factory) noexcept override
    {
        return HandOut(contentFactoryCode, m_contentFactory, factory);
    }
    oxa::result_t GetUrlCategorizerFactory(categorization_engine::IUrlCategorizerFactory** factory) noexcept override
    {
        return HandOut(urlFactoryCode, m_urlFactory, factory);
    }

    // This and the other readers of what was recorded return a copy made under the lock, so a test
    // can look at it while calls still come in from other threads.
    std::vector<std::string> CategorizedUrls() const
    {
        const std::lock_guard lock(m_mutex);
        return m_categorizedUrls;
    }
    std::vector<ContentSessionQuestion> ContentSessions() const
    {
        const std::lock_guard lock(m_mutex);
        return m_contentSessions;
    }
    // The arguments of WantsContent and the bytes of AddContent, in the order they came.
    std::vector<std::uint32_t> WantsContentCalls() const
    {
        const std::lock_guard lock(m_mutex);
        return m_wantsContentCalls;
    }
    // The chunks are joined without a mark between them: ab followed by cd reads abcd, and how the
    // bytes were split is not kept.
    std::string AddedContent() const
    {
        const std::lock_guard lock(m_mutex);
        return m_addedContent;
    }
    // Counts requests that were answered with a failure as well.
    std::uint32_t PageVerdictRequests() const
    {
        const std::lock_guard lock(m_mutex);
        return m_pageVerdictRequests;
    }
    // The references others hold to the engine and to every object it handed out.
    std::int32_t AllReferences() const
    {
        // The five counts are read one after another, so the sum is exact only when no other
        // thread is taking or releasing references.
        return References() + m_urlFactory.References() + m_urlCategorizer.References() +
               m_contentFactory.References() + m_contentSession.References();
    }

private:
    // The common end of each step that gives out an object. A failure code returns before the
    // count or the output is touched, so the caller has nothing to release. Otherwise one
    // reference is added for the caller. The object is an existing member, so repeated calls give
    // the same address.
    template <class I>
    static oxa::result_t HandOut(oxa::result_t code, host::HostObject<I>& object, I** out) noexcept
    {
        if (oxa::Failed(code)) {
            return code;
        }
        object.AddRef();
        *out = &object;
        return oxa::result::Ok;
    }

    // Keeps no state besides the engine it belongs to, so callers that were each given a
    // categorizer share this one and its list of URLs.
    class UrlCategorizer final : public host::HostObject<categorization_engine::IUrlCategorizer>
    {
    public:
        explicit UrlCategorizer(FakeCategorizationEngine& engine) : m_engine(engine)
        {}
        oxa::result_t Categorize(const oxa::string8_t* url, categorization_engine::Verdict* verdict) noexcept override
        {
            const std::lock_guard lock(m_engine.m_mutex);
            // Recorded before the failure check, so a test also sees the URLs whose categorization
            // was made to fail.
            m_engine.m_categorizedUrls.emplace_back(url->c_str());
            if (oxa::Failed(m_engine.categorizeCode)) {
                return m_engine.categorizeCode;
            }
            // The whole text must match: a verdict stored for a/b is not found for a/b/. An
            // unknown URL overwrites the caller's verdict with an empty one, whereas
            // FakeFinanceEngine leaves its output alone.
            const auto found = m_engine.urlVerdicts.find(url->c_str());
            *verdict = found == m_engine.urlVerdicts.end() ? categorization_engine::Verdict{} : found->second;
            return oxa::result::Ok;
        }

    private:
        FakeCategorizationEngine& m_engine;
    };

    // Asking for a categorizer is not recorded; a test sees it only through the reference it adds.
    class UrlCategorizerFactory final : public host::HostObject<categorization_engine::IUrlCategorizerFactory>
    {
    public:
        explicit UrlCategorizerFactory(FakeCategorizationEngine& engine) : m_engine(engine)
        {}
        oxa::result_t CreateUrlCategorizer(categorization_engine::IUrlCategorizer** categorizer) noexcept override
        {
            return HandOut(m_engine.createUrlCategorizerCode, m_engine.m_urlCategorizer, categorizer);
        }

    private:
        FakeCategorizationEngine& m_engine;
    };

    // One object stands for each session handed out, so the calls of two sessions end up in the
    // same lists and cannot be told apart there.
    class ContentSession final : public host::HostObject<categorization_engine::IContentSession>
    {
    public:
        explicit ContentSession(FakeCategorizationEngine& engine) : m_engine(engine)
        {}
        oxa::result_t WantsContent(std::uint32_t receivedBytes, std::uint8_t* wants) noexcept override
        {
            const std::lock_guard lock(m_engine.m_mutex);
            // Keeps the byte count of each call, so a test can check how often the question was
            // put and at which sizes.
            m_engine.m_wantsContentCalls.push_back(receivedBytes);
            *wants = m_engine.wantsContent;
            return m_engine.wantsContentCode;
        }
        oxa::result_t AddContent(const std::uint8_t* data, std::uint32_t size) noexcept override
        {
            const std::lock_guard lock(m_engine.m_mutex);
            // Copies exactly size bytes, zero bytes included, and a size of 0 adds nothing. The
            // bytes are kept even when addContentCode is a failure.
            m_engine.m_addedContent.append(data, data + size);
            return m_engine.addContentCode;
        }
        oxa::result_t GetVerdict(categorization_engine::Verdict* verdict) noexcept override
        {
            const std::lock_guard lock(m_engine.m_mutex);
            ++m_engine.m_pageVerdictRequests;
            // A failure leaves the caller's verdict as it was, unlike WantsContent, which writes
            // its answer in either case.
            if (oxa::Failed(m_engine.pageVerdictCode)) {
                return m_engine.pageVerdictCode;
            }
            *verdict = m_engine.pageVerdict;
            return oxa::result::Ok;
        }

    private:
        FakeCategorizationEngine& m_engine;
    };

    class ContentSessionFactory final : public host::HostObject<categorization_engine::IContentSessionFactory>
    {
    public:
        explicit ContentSessionFactory(FakeCategorizationEngine& engine) : m_engine(engine)
        {}
        oxa::result_t CreateContentSession(const services::categorization::web::ResponseSessionRequest* request,
                                           const categorization_engine::ContentDescriptor* descriptor,
                                           categorization_engine::IContentSession** session) noexcept override
        {
            {
                // The lock covers only the record. HandOut works on a reference count and on a
                // code set beforehand, so it runs after the lock is released. The question is kept
                // even if creating the session then fails.
                const std::lock_guard lock(m_engine.m_mutex);
                m_engine.m_contentSessions.push_back({request->url.c_str(), request->engineText.c_str(),
                                                      request->engineValue, static_cast<std::int8_t>(descriptor->code),
                                                      descriptor->isDocument});
            }
            return HandOut(m_engine.createContentSessionCode, m_engine.m_contentSession, session);
        }

    private:
        FakeCategorizationEngine& m_engine;
    };

    // Mutable because the const readers lock it too. It is not recursive, so code that holds it
    // must not call one of those readers.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_categorizedUrls;
    std::vector<ContentSessionQuestion> m_contentSessions;
    std::vector<std::uint32_t> m_wantsContentCalls;
    std::string m_addedContent;
    std::uint32_t m_pageVerdictRequests = 0;
    // The engine is still being constructed when these four receive it, which works because their
    // constructors only store the reference. The mutex keeps the engine from being copied or
    // moved, so the references stay valid for its lifetime.
    UrlCategorizer m_urlCategorizer{*this};
    UrlCategorizerFactory m_urlFactory{*this};
    ContentSession m_contentSession{*this};
    ContentSessionFactory m_contentFactory{*this};
};

// Unlike the categorization engine it answers directly, with no factories or sessions in between.
// Only CategorizeUrl is recorded; HasSitesOfKind leaves no trace.
class FakeFinanceEngine final : public host::HostObject<finance_engine::IFinanceUrlCategorizer>
{
public:
    // What the engine knows: per URL (not financial for others), and the site kinds it has.
    std::map<std::string, finance_engine::UrlInfo> sites;
    std::set<std::uint32_t> kinds;
    oxa::result_t categorizeCode = oxa::result::Ok;
    oxa::result_t hasSitesCode = oxa::result::Ok;

    // The answer is written even when hasSitesCode is a failure, and kinds is read without the
    // lock, so it has to be filled before the calls start.
    oxa::result_t HasSitesOfKind(std::uint32_t kind, std::uint8_t* has) noexcept override
    {
        *has = kinds.contains(kind) ? 1 : 0;
        return hasSitesCode;
    }
    oxa::result_t CategorizeUrl(const char* url, finance_engine::UrlInfo* info) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        // info is read before it is answered, so its incoming value is part of the question. This
        // has to come before the lookup, which may overwrite it, and before the failure check, so
        // that failed calls are kept too.
        m_asked.push_back({url, *info});
        if (oxa::Failed(categorizeCode)) {
            return categorizeCode;
        }
        // A URL it does not know is left as it came.
        if (const auto found = sites.find(url); found != sites.end()) {
            *info = found->second;
        }
        return oxa::result::Ok;
    }

    struct Question
    {
        std::string url;
        // The answer as it came in.
        finance_engine::UrlInfo preset;

        friend bool operator==(const Question&, const Question&) = default;
    };
    std::vector<Question> Asked() const
    {
        const std::lock_guard lock(m_mutex);
        return m_asked;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Question> m_asked;
};

// A categorization as a subscriber got it.
struct Categorization
{
    std::string url;
    services::categorization::web::Verdict verdict;

    // Lets tests compare whole lists of categorizations, by URL and verdict together.
    friend bool operator==(const Categorization&, const Categorization&) = default;
    friend void PrintTo(const Categorization& categorization, std::ostream* out)
    {
        *out << categorization.url << " ";
        // The verdict's own PrintTo is found through the verdict's namespace, which is why no
        // qualifier is needed.
        PrintTo(categorization.verdict, out);
    }
};

// Keeps events in the order they arrive, from whichever thread, and does not merge repeats.
class RecordingSubscriber final : public host::HostObject<services::categorization::web::ICategorizationEvents>
{
public:
    // What the subscriber answers to an event. A failure here does not stop the event from being
    // recorded.
    oxa::result_t code = oxa::result::Ok;

    oxa::result_t OnCategorized(const services::categorization::web::CategorizationEvent* event) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        // Copies the URL and the verdict, because the event belongs to the caller and need not
        // outlive the call.
        m_categorizations.push_back({event->url.c_str(), event->verdict});
        return code;
    }

    std::vector<Categorization> Categorizations() const
    {
        const std::lock_guard lock(m_mutex);
        return m_categorizations;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Categorization> m_categorizations;
};

// NOLINTEND(bugprone-exception-escape)

} // namespace wz::test
