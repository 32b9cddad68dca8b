/*
 * Implements the interfaces of the switched-off analyses with objects whose answers do not depend
 * on their input. Methods that report a result check the out pointer and write a fixed neutral
 * value; methods that take in data drop it and return Ok. The one call that is passed on is the
 * stamp request of the database dummy, which therefore needs the real analyzer handed to it after
 * creation. The creators that take a locator turn a failed code into an exception themselves,
 * while the others leave creation to CreateObject.
 */
#include "facade_desktop/anti_phishing_facade/dummies/facade_dummies.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"

#include <cstdint>
#include <utility>

namespace wz::anti_phishing_facade {

namespace heuristic = services::anti_phishing::heuristic;
using anti_phishing::deterministic::DatabaseInfo;

namespace internal {
namespace {

class PlainUrlAnalyzerDummy : public anti_phishing::deterministic::IPlainUrlAnalyzer,
                              public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                              oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<anti_phishing::deterministic::IPlainUrlAnalyzer>;

    explicit PlainUrlAnalyzerDummy(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    // CreateLocatorObject gives the constructor only the locator, so the database comes in by this
    // second step. It has to run before the object is shared, because nothing guards the field.
    void Initialize(oxa::objptr_t<anti_phishing::deterministic::IPlainUrlAnalyzer> database) noexcept
    {
        m_database = std::move(database);
    }

    // A caller cannot tell this answer from that of a real database that does not list the URL.
    oxa::result_t GetVerdict(const oxa::string8_t& /*url*/, MatchingVerdict* verdict) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(verdict != nullptr);
            *verdict = MatchingVerdict::NotFound;
        });
    }

    // Unlike the real analyzer, which leaves the record alone when it has none, this one clears
    // it: a caller's stale record must not pass for a match.
    oxa::result_t GetVerdictWithRecord(const oxa::string8_t& /*url*/, MatchingVerdict* verdict,
                                       DatabaseRecordInfo* record) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(verdict != nullptr);
            *verdict = MatchingVerdict::NotFound;
            // The record is optional, unlike the verdict: a null here means that the caller wants
            // the verdict alone.
            if (record != nullptr) {
                *record = {};
            }
        });
    }

    oxa::result_t GetDatabaseStamp(std::uint64_t* stamp) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            // Creation accepts a null database; it shows up only here, as a failed check, while
            // the other methods go on working.
            oxa::Check(static_cast<bool>(m_database));
            // The lambda returns the real analyzer's code instead of nothing, so that its failure
            // reaches the caller. `stamp` is not checked here but passed on as it came.
            return m_database->GetDatabaseStamp(stamp);
        });
    }

    // Not passed on, unlike the stamp: a caller that asks for both gets the real stamp beside an
    // empty description.
    oxa::result_t GetDatabaseInfo(DatabaseInfo* info) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(info != nullptr);
            *info = {};
        });
    }

private:
    // Set once by Initialize and then only read. The reference keeps the real analyzer alive for
    // as long as this object lives.
    oxa::objptr_t<anti_phishing::deterministic::IPlainUrlAnalyzer> m_database;
};

class VerdictApproverDummy : public IVerdictApprover,
                             public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                             oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IVerdictApprover>;

    explicit VerdictApproverDummy(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    // The request is not read, so a null one is approved as well.
    oxa::result_t ApproveVerdict(const VerdictApprovalRequest* /*request*/, std::uint8_t* approved) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(approved != nullptr);
            *approved = 1;
        });
    }
};

} // namespace

oxa::objptr_t<anti_phishing::deterministic::IPlainUrlAnalyzer>
CreatePlainUrlAnalyzerDummy(oxa::IServiceLocator* locator,
                            oxa::objptr_t<anti_phishing::deterministic::IPlainUrlAnalyzer> database)
{
    oxa::Object<PlainUrlAnalyzerDummy, oxa::LocatorObjectFactory>* created = nullptr;
    if (const oxa::result_t code = oxa::CreateLocatorObject<PlainUrlAnalyzerDummy>(locator, &created);
        oxa::Failed(code)) {
        throw oxa::CheckResultFailedException(code, u"PlainUrlAnalyzerDummy::CreateInstance has failed");
    }
    // Adopted before Initialize, so that the object has an owner from here on. `created` is still
    // needed, because the interface pointer has no Initialize.
    auto dummy = oxa::objptr_t<anti_phishing::deterministic::IPlainUrlAnalyzer>::Adopt(created);
    created->Initialize(std::move(database));
    return dummy;
}

oxa::objptr_t<IVerdictApprover> CreateVerdictApproverDummy(oxa::IServiceLocator* locator)
{
    oxa::Object<VerdictApproverDummy, oxa::LocatorObjectFactory>* created = nullptr;
    if (const oxa::result_t code = oxa::CreateLocatorObject<VerdictApproverDummy>(locator, &created);
        oxa::Failed(code)) {
        throw oxa::CheckResultFailedException(code,
                                              u"anti_phishing_facade::internal::VerdictApproverDummy::Create fail");
    }
    return oxa::objptr_t<IVerdictApprover>::Adopt(created);
}

} // namespace internal

namespace {

// The verdict slots of the engine's sessions I, for the modes without heuristics: nothing is ever
// detected.
template <class I>
class NeverDetects : public I, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<I>;

    // The answer is 0 however much data the session was given before.
    oxa::result_t GetVerdict(std::uint16_t* verdict) noexcept override
    {
        return oxa::AtBoundary(this->Tracer(), [&] {
            oxa::Check(verdict != nullptr);
            *verdict = 0;
        });
    }
    // Clearing the details keeps those of an earlier session from staying in a structure that the
    // caller uses again.
    oxa::result_t GetVerdictDetails(HeuristicVerdictInfo* details) noexcept override
    {
        return oxa::AtBoundary(this->Tracer(), [&] {
            oxa::Check(details != nullptr);
            *details = {};
        });
    }
};

// The verdict slots and the interface list come from NeverDetects; only the slot that takes in
// data is added here.
class HttpSessionDummy : public NeverDetects<heuristic::IHttpSession>
{
public:
    // The chunk is neither read nor kept, so a null one is accepted and a long response costs no
    // memory.
    oxa::result_t AppendData(const heuristic::ByteRange* /*chunk*/) noexcept override
    {
        return oxa::result::Ok;
    }
};

class MailSessionDummy : public NeverDetects<heuristic::IMailSession>
{
public:
    // The body is not read, so its read position stays where the caller left it.
    oxa::result_t AppendBody(const char* /*charset*/, oxa::IIO* /*body*/) noexcept override
    {
        return oxa::result::Ok;
    }
    oxa::result_t AppendSubject(const char* /*subject*/) noexcept override
    {
        return oxa::result::Ok;
    }
    oxa::result_t AppendHeader(const char* /*name*/, const char* /*value*/, std::uint32_t /*part*/) noexcept override
    {
        return oxa::result::Ok;
    }
    // The byte behind the second pointer is not written: it keeps the value that the caller gave
    // it.
    oxa::result_t AddUrl(const char* /*url*/, std::uint8_t* /*ignored*/) noexcept override
    {
        return oxa::result::Ok;
    }
    oxa::result_t SetObjectOrigin(const char* /*sender*/) noexcept override
    {
        return oxa::result::Ok;
    }
    oxa::result_t AppendAttachmentName(const char* /*name*/) noexcept override
    {
        return oxa::result::Ok;
    }
};

class HttpMissedDetectDummy : public http::IHttpMissedDetect,
                              public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                              oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<http::IHttpMissedDetect>;

    // Ok says only that the call was taken; no event goes out.
    oxa::result_t SendBlockEvent() noexcept override
    {
        return oxa::result::Ok;
    }
};

} // namespace

// Makes a new object on each call. As it has no state, a caller may also keep one and share it.
oxa::objptr_t<heuristic::IHttpSession> CreateHttpSessionDummy()
{
    return oxa::CreateObject<heuristic::IHttpSession, HttpSessionDummy>(nullptr);
}

oxa::objptr_t<heuristic::IMailSession> CreateMailSessionDummy()
{
    return oxa::CreateObject<heuristic::IMailSession, MailSessionDummy>(nullptr);
}

oxa::objptr_t<http::IHttpMissedDetect> CreateHttpMissedDetectDummy()
{
    return oxa::CreateObject<http::IHttpMissedDetect, HttpMissedDetectDummy>(nullptr);
}

} // namespace wz::anti_phishing_facade
