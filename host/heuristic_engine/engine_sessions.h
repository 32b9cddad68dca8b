// The engine's sessions over one database (heuristic_database.h). A session judges one page or one
// message: it is phishing once any text given to it holds a phrase of the database, and the first
// phrase found gives the details. The protection level, the header fields and the options that the
// session was made with do not change what it finds.
//
// An HTTP session takes the body in pieces and finds a phrase across them; one thread at a time.
// A mail session looks at each part by itself (a body stream in pieces, the subject, each header
// value, each URL of a host the database does not trust, the sender, each attachment name); its
// calls may come from any threads at once, and a lock orders them.
#pragma once

#include "host/heuristic_engine/heuristic_database.h"
#include "internal/oxa/object_base.h"
#include "oxa/io.h"
#include "oxa/object.h"
#include "wz/anti_phishing/heuristic_engine.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

namespace wz::host::heuristic_engine {

namespace engine = wz::services::anti_phishing::heuristic;

// The verdict word of a detection; the high byte is always 0.
inline constexpr std::uint16_t PhishingVerdict = 1;

class HttpSession : public engine::IHttpSession,
                    public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                    oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<engine::IHttpSession>;

    explicit HttpSession(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(std::shared_ptr<const HeuristicDatabase> database);

    // A null chunk, or one that ends before it begins, is 0x80000046.
    oxa::result_t AppendData(const engine::ByteRange* chunk) noexcept override;
    oxa::result_t GetVerdict(std::uint16_t* verdict) noexcept override;
    // Without a detection, all zero and no target.
    oxa::result_t GetVerdictDetails(anti_phishing_facade::HeuristicVerdictInfo* details) noexcept override;

private:
    std::shared_ptr<const HeuristicDatabase> m_database;
    std::unique_ptr<PhraseFinder> m_finder;
};

class MailSession : public engine::IMailSession,
                    public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                    oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<engine::IMailSession>;

    explicit MailSession(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(std::shared_ptr<const HeuristicDatabase> database);

    // A null text or stream is 0x80000046; a stream's failure is its code.
    oxa::result_t AppendBody(const char* charset, oxa::IIO* body) noexcept override;
    oxa::result_t AppendSubject(const char* subject) noexcept override;
    oxa::result_t AppendHeader(const char* name, const char* value, std::uint32_t part) noexcept override;
    oxa::result_t AddUrl(const char* url, std::uint8_t* ignored) noexcept override;
    oxa::result_t SetObjectOrigin(const char* sender) noexcept override;
    oxa::result_t AppendAttachmentName(const char* name) noexcept override;
    oxa::result_t GetVerdict(std::uint16_t* verdict) noexcept override;
    oxa::result_t GetVerdictDetails(anti_phishing_facade::HeuristicVerdictInfo* details) noexcept override;

private:
    // Looks for a phrase in one whole text, under the lock.
    oxa::result_t Look(const char* text);

    std::shared_ptr<const HeuristicDatabase> m_database;
    std::mutex m_mutex;
    const Phrase* m_found = nullptr;
};

// The details of `found` (null: none) in `details`, whose strings keep their allocator.
void FillDetails(const Phrase* found, anti_phishing_facade::HeuristicVerdictInfo& details);

} // namespace wz::host::heuristic_engine
