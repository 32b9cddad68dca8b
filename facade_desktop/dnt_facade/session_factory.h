// The session factory that the facade hands out at each registration of the Do Not Track
// filters: it opens an engine session for each exchange of a page, with processing skipped on
// white-listed pages and in monitor mode, and answers the TLS filter whether a server's traffic is
// to be decoded. It keeps the engine service, the white list and the mode that were current when
// it was made. A factory made before the facade had an engine service has none; its operations
// then fail with 0x80000072. Nothing changes after construction; any thread.
#pragma once

#include "app_core/url_text_normalizer.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "wz/dnt_engine/engine.h"
#include "wz/dnt_facade/dnt_facade.h"
#include "wz/url_processing/url.h"

namespace wz::dnt_facade {

class DntSessionFactory : public IDntSessionFactory,
                          public IProcessingApprover,
                          public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                          oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IDntSessionFactory, IProcessingApprover>;

    // `service` may be null; a null normalizer or white list throws oxa::CheckFailedException.
    DntSessionFactory(oxa::IServiceLocator* locator, oxa::objptr_t<app_core::IUrlTextNormalizer> normalizer,
                      oxa::objptr_t<dnt_engine::IDntService> service,
                      oxa::objptr_t<services::url_processing::IUrlMatcher> whiteList, bool monitorMode);

    oxa::result_t CreateSession(const oxa::string16_t& url, IDntSession** session) noexcept override;
    oxa::result_t IsDecodingRequired(const oxa::string8_t& domain, bool* required) noexcept override;

private:
    dnt_engine::IDntService& Service() const;

    const oxa::objptr_t<app_core::IUrlTextNormalizer> m_normalizer;
    const oxa::objptr_t<dnt_engine::IDntService> m_service;
    const oxa::objptr_t<services::url_processing::IUrlMatcher> m_whiteList;
    const bool m_monitorMode;
};

} // namespace wz::dnt_facade
