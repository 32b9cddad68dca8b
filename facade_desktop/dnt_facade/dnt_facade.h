// The component behind class 0x312B3D56 (wz/dnt_facade/dnt_facade.h): the single owner of the
// tracking-protection engine's service. Each SetSettings has the host's engine factory make a new
// service of the facade's settings and builds a new white list of the excluded sites; the three
// are swapped in together, and a failed SetSettings keeps the ones before. Session factories take
// what is current when they are made. GetSiteBlockingStatus answers from the white list and the
// host's site classifier, with the facade's defaults until the first settings arrive.
//
// The lock guards the settings, the service and the white list only: the engine factory, the
// matcher factory and the classifier are called outside it. Any thread.
#pragma once

#include "app_core/url_text_normalizer.h"
#include "internal/helpers/locked_object/locked_object.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "plugins/dnt/dnt.h"
#include "wz/dnt_engine/engine.h"
#include "wz/dnt_facade/dnt_facade.h"
#include "wz/url_processing/url.h"

namespace wz::dnt_facade {

class DntFacade : public IFactorySettings,
                  public IDntFacade,
                  public plugins::dnt::IDntSiteBlockingStatus,
                  public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                  oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IFactorySettings, IDntFacade, plugins::dnt::IDntSiteBlockingStatus>;

    // A locator without the engine factory, the URL text normalizer, the site classifier or the
    // URL matcher factory throws oxa::GetInterfaceException.
    explicit DntFacade(oxa::IServiceLocator* locator);

    oxa::result_t SetSettings(const DntFacadeSettings& settings) noexcept override;
    oxa::result_t CreateSessionFactory(IDntSessionFactory** factory) noexcept override;
    // A failed white-list match or classification leaves `status` alone.
    oxa::result_t GetSiteBlockingStatus(const oxa::string16_t& url,
                                        plugins::dnt::SiteBlockingStatus* status) noexcept override;

private:
    struct Current
    {
        DntFacadeSettings settings;
        // Null until the first successful SetSettings.
        oxa::objptr_t<dnt_engine::IDntService> service;
        oxa::objptr_t<services::url_processing::IUrlMatcher> whiteList;
    };

    plugins::dnt::SiteBlockingStatus StatusOf(const oxa::string16_t& url);

    const oxa::objptr_t<dnt_engine::IDntServiceFactory> m_engineFactory;
    const oxa::objptr_t<app_core::IUrlTextNormalizer> m_normalizer;
    const oxa::objptr_t<IDntSiteClassifier> m_siteClassifier;
    wz::helpers::LockedObject<Current> m_current;
};

} // namespace wz::dnt_facade
