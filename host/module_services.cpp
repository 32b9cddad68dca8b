/*
 * Builds the module's service objects, attaches the stored suffix lists and publishes the results,
 * in that order. Local smart pointers hold the objects until the locator gets them, so a return
 * from a failed step lets go of what was made before it. The steps that can answer a failure code
 * all come before the first Publish, and a new step of that kind belongs there too.
 */
#include "host/module_services.h"

#include "host/utf8_text.h"
#include "wz/anti_malware/http_not_blocked_detect.h"
#include "wz/domain_public_suffix/domain_public_suffix.h"
#include "wz/drovan_adapter/drovan_adapter.h"
#include "wz/icu/icu_initializer.h"
#include "wz/url_processing/url.h"

#include <memory>
#include <utility>

namespace wz::host {

namespace {

namespace url_processing = wz::services::url_processing;

} // namespace

// `reason` is written on the failing paths alone; after success it still holds what the caller had
// in it.
oxa::result_t ModuleServices::Offer(const Module& module, ServiceLocator& locator,
                                    const std::filesystem::path& dataFolder, std::unique_ptr<ModuleServices>& services,
                                    std::string& reason)
{
    oxa::objptr_t<url_processing::IUrlFactory> urls;
    // `code` lives inside its own if statement, so a step cannot test the result of an earlier one
    // by mistake.
    if (const oxa::result_t code = CreateModuleObject(module, locator, url_processing::UrlFactoryClassId, urls);
        oxa::Failed(code)) {
        reason = CreationFailure("URL factory", url_processing::UrlFactoryClassId, code);
        return code;
    }
    oxa::objptr_t<url_processing::IUrlMatcherFactory> matchers;
    if (const oxa::result_t code =
            CreateModuleObject(module, locator, url_processing::UrlMatcherFactoryClassId, matchers);
        oxa::Failed(code)) {
        reason = CreationFailure("URL matcher factory", url_processing::UrlMatcherFactoryClassId, code);
        return code;
    }
    oxa::objptr_t<IPrimaryDomainGetter> primaryDomains;
    // One object is created here and asked for its further interfaces below, so the lists attached
    // through storageState reach the same object that is published as primaryDomains and
    // publicSuffixes.
    if (const oxa::result_t code = CreateModuleObject(module, locator, DomainPublicSuffixClassId, primaryDomains);
        oxa::Failed(code)) {
        reason = CreationFailure("public-suffix service", DomainPublicSuffixClassId, code);
        return code;
    }
    oxa::objptr_t<IDomainPublicSuffix> publicSuffixes;
    if (const oxa::result_t code = QueryModuleObject(*primaryDomains, publicSuffixes); oxa::Failed(code)) {
        reason = "the public-suffix service has no IDomainPublicSuffix: " + Hex(code);
        return code;
    }
    oxa::objptr_t<app_core::service_manager::IStorageObjectState> storageState;
    oxa::objptr_t<app_core::service_manager::IStorageUpdateDelegate> storageUpdates;
    // These two interfaces are not published; they serve to build the StorageUpdates.
    if (const oxa::result_t code = QueryModuleObject(*primaryDomains, storageState); oxa::Failed(code)) {
        reason = "the public-suffix service takes no storage: " + Hex(code);
        return code;
    }
    if (const oxa::result_t code = QueryModuleObject(*primaryDomains, storageUpdates); oxa::Failed(code)) {
        reason = "the public-suffix service takes no storage updates: " + Hex(code);
        return code;
    }
    oxa::objptr_t<anti_malware::IAntiMalwareHttpNotBlockedDetect> notBlockedDetects;
    if (const oxa::result_t code = CreateModuleObject(module, locator, DrovanAdapterClassId, notBlockedDetects);
        oxa::Failed(code)) {
        reason = CreationFailure("drovan adapter", DrovanAdapterClassId, code);
        return code;
    }
    // The body transformers start ICU through it before their first conversion.
    oxa::objptr_t<wz::icu::IIcuInitializer> icu;
    if (const oxa::result_t code = CreateModuleObject(module, locator, wz::icu::IcuInitializerClassId, icu);
        oxa::Failed(code)) {
        reason = CreationFailure("ICU initializer", wz::icu::IcuInitializerClassId, code);
        return code;
    }
    // Made from two interfaces of the one suffix service, it later moves into the ModuleServices,
    // through which the lists can be updated after this call.
    StorageUpdates suffixLists(*storageState, *storageUpdates);

    const std::filesystem::path storage = dataFolder / StorageFolderName;
    // The lists are attached before publication, so a client of the locator does not meet the
    // suffix service without them.
    if (const oxa::result_t code = suffixLists.Attach(storage); oxa::Failed(code)) {
        reason =
            "the public-suffix lists in " + Utf8Path(storage) + " are not usable: SetStorage answered " + Hex(code);
        return code;
    }

    // Made before the first publication, so that only publishing itself is left to fail.
    std::unique_ptr<ModuleServices> offered(new ModuleServices(std::move(suffixLists)));
    locator.Publish(urls.Get(), url_processing::UrlFactoryClassId);
    locator.Publish(matchers.Get(), url_processing::UrlMatcherFactoryClassId);
    locator.Publish(primaryDomains.Get(), DomainPublicSuffixClassId);
    // Shares its class ID with the line above: the two publications differ in the interface, not
    // in the class.
    locator.Publish(publicSuffixes.Get(), DomainPublicSuffixClassId);
    locator.Publish(notBlockedDetects.Get(), DrovanAdapterClassId);
    locator.Publish(icu.Get(), wz::icu::IcuInitializerClassId);
    // Assigned after the last Publish, so an exception while publishing leaves the caller's
    // pointer unchanged.
    services = std::move(offered);
    return oxa::result::Ok;
}

} // namespace wz::host
