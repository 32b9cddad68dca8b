// The content blocker of a host that lets no browser block a page: it traces each request and
// answers at once, on the caller's thread, that the page was not blocked. Stateless; any thread.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/string.h"
#include "plugins/content_blocker/consumed_content_blocker.h"

#include <cstdint>

namespace wz::http {

class ConsumedContentBlockerStubImpl : public plugins::content_blocker::IConsumedContentBlocker,
                                       public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                       oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<plugins::content_blocker::IConsumedContentBlocker>;

    explicit ConsumedContentBlockerStubImpl(oxa::IServiceLocator* locator);

    // Answers 0 whatever the callback answers: the callback's result is its own business.
    oxa::result_t Block(const oxa::string8_t& url, std::uint32_t processId,
                        plugins::content_blocker::IConsumedContentBlockerCallback* callback) noexcept override;
};

} // namespace wz::http
