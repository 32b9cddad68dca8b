// What the three transformer factories share: their media-type list under its lock, with the
// construct and settings interfaces over it; the frame of every CreateTransformer (argument checks,
// the message's Content-Type cracked and checked against the list); and the creation of the
// transformer handed out. Any thread.
#pragma once

#include "internal/helpers/locked_object/locked_object.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/record_stream.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "traffic_processing/http_message.h"
#include "traffic_processing/http_transformer.h"
#include "wz/http_transformer/transformer_factories.h"

#include <source_location>
#include <string_view>

namespace wz::http_transformer {

// A factory's media types. Replaced and copied whole, and read only by Supports; the lock is held
// for nothing else.
class ContentTypeSettings
{
public:
    // A failed copy keeps the list in force.
    void Set(const SupportedContentTypes& types);
    SupportedContentTypes Get();
    bool Supports(std::string_view mediaType);

private:
    helpers::LockedObject<SupportedContentTypes> m_types;
};

// The charset the message's Content-Type names, and whether the factory's list has its media type.
struct MessageContentType
{
    oxa::string8_t charset;
    bool supported = false;
};

// Throws CheckFailedException unless `url`, `header` and `out` are given and `*out` is null.
void CheckCreateArguments(const char* url, traffic_processing::protocollers::http::IMessageHeader* header,
                          traffic_processing::protocollers::http::pipeline::ITransformer** out);
// The same on the response side, where `message` must be given as well.
void CheckCreateArguments(const char* url, const oxa::IObject* message,
                          traffic_processing::protocollers::http::IMessageHeader* header,
                          traffic_processing::protocollers::http::pipeline::ITransformer** out);

// The Content-Type of `header` (none reads as empty), cracked, and checked against `settings`.
MessageContentType ReadContentType(traffic_processing::protocollers::http::IMessageHeader* header,
                                   ContentTypeSettings& settings);

template <class T>
using CreatedTransformer = oxa::Object<T, oxa::LocatorObjectFactory>;

// A new transformer T made with `locator`, not handed out yet; a failure throws
// CreateInstanceException naming ITransformer.
template <class T>
oxa::objptr_t<CreatedTransformer<T>> NewTransformer(oxa::IServiceLocator* locator,
                                                    std::source_location where = std::source_location::current())
{
    CreatedTransformer<T>* created = nullptr;
    const oxa::result_t code = oxa::CreateLocatorObject<T>(locator, &created);
    if (oxa::Failed(code)) {
        throw oxa::CreateInstanceException(traffic_processing::protocollers::http::pipeline::ITransformer::Iid, code,
                                           where);
    }
    return oxa::objptr_t<CreatedTransformer<T>>::Adopt(created);
}

// The object root and the construct and settings interfaces of a factory whose list starts as
// `makeDefaults` gives it. A default list that cannot be set traces `constructorName` and
// "Default initialization failed" and fails the construction.
template <class ConstructInterface, class SettingsInterface>
class ContentTypesFactory : public ConstructInterface,
                            public SettingsInterface,
                            public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                            oxa::NonCopyable
{
public:
    oxa::result_t Construct(const SupportedContentTypes* settings) noexcept final
    {
        return SetSettings(settings);
    }

    oxa::result_t SetSettings(const SupportedContentTypes* settings) noexcept final
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(settings != nullptr);
            m_settings.Set(*settings);
        });
    }

    oxa::result_t GetSettings(SupportedContentTypes* settings) noexcept final
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(settings != nullptr);
            *settings = m_settings.Get();
        });
    }

protected:
    ContentTypesFactory(oxa::IServiceLocator* locator, const char* constructorName,
                        SupportedContentTypes (*makeDefaults)(oxa::IAllocator* allocator))
        : ObjectRootEx(locator)
    {
        const SupportedContentTypes defaults = makeDefaults(AllocatorService());
        const oxa::result_t result = SetSettings(&defaults);
        if (oxa::Failed(result)) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Error, constructorName, "Default initialization failed");
            throw oxa::CheckResultFailedException(result);
        }
    }
    ~ContentTypesFactory() = default;

    ContentTypeSettings m_settings;
};

} // namespace wz::http_transformer
