/*
 * Provides content sessions that ignore whatever they are given and answer with the default
 * verdict, and the factory that makes them. A session reports that it wants no content, yet
 * accepts it with success if a caller adds some anyway. As it keeps no data, its methods can be
 * called in any order and repeatedly. Null output pointers are rejected inside a boundary call,
 * which answers with a failure code.
 */
#include "facade_desktop/categorization/engine_stub/content_session_factory.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"

#include <cstdint>

namespace wz::web_content_categorizer_engine {
namespace {

class ContentSession : public IContentSession, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IContentSession>;

    // Nothing is to be found, so no content is wanted.
    oxa::result_t WantsContent(std::uint32_t /*receivedBytes*/, std::uint8_t* wants) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            oxa::Check(wants != nullptr);
            *wants = 0;
        });
    }
    oxa::result_t AddContent(const std::uint8_t* /*data*/, std::uint32_t /*size*/) noexcept override
    {
        // Neither argument is read, so a null pointer or any size is accepted.
        return oxa::result::Ok;
    }
    oxa::result_t GetVerdict(Verdict* verdict) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            // The assignment below replaces the whole structure, so a caller may reuse one that
            // still holds an earlier verdict.
            oxa::Check(verdict != nullptr);
            *verdict = {};
        });
    }
};

class ContentSessionFactory : public IContentSessionFactory,
                              public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                              oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IContentSessionFactory>;

    // Request and descriptor are ignored, so null is accepted for both; only the output pointer
    // matters.
    oxa::result_t CreateContentSession(const services::categorization::web::ResponseSessionRequest* /*request*/,
                                       const ContentDescriptor* /*descriptor*/,
                                       IContentSession** session) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            oxa::Check(session != nullptr);
            // The slot must come in empty: overwriting a pointer that is still held would lose its
            // reference.
            oxa::Check(*session == nullptr);
            *session = oxa::CreateObject<IContentSession, ContentSession>(nullptr).Detach();
        });
    }
};

} // namespace

oxa::objptr_t<IContentSessionFactory> CreateContentSessionFactory()
{
    return oxa::CreateObject<IContentSessionFactory, ContentSessionFactory>(nullptr);
}

} // namespace wz::web_content_categorizer_engine
