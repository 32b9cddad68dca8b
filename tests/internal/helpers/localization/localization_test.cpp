// The null parameter resolver, and reading localizers and texts from a host localization manager:
// the host's own over a table of texts, and one that answers as it is told, to show what a faulty
// manager's answers become.
#include "host/host_object.h"
#include "host/localization.h"
#include "internal/helpers/localization/localization_param_resolver_dummy.h"
#include "internal/helpers/localization/localized_texts.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_client.h"
#include "localization_manager/localization_manager.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace wz::tests {
namespace {

using localization_manager::ILocalizationManager;
using localization_manager::ILocalizer;
using localization_manager::IParamResolver;

// The table of the fixture files its texts under this number and Culture() asks with it, so both
// must use the same constant for a lookup to succeed.
constexpr std::uint32_t English = 8;

helpers::ProcessCulture Culture()
{
    return {English, "en-US", "en-US"};
}

// Hands out `handedOut` (with a reference when the answer is a success) and answers `code`.
class ScriptedManager final : public host::HostObject<ILocalizationManager>
{
public:
    // Needed only to complete the interface; no test here calls it.
    oxa::result_t Reserved3() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetLocalizer(const oxa::string16_t& /*scope*/, const helpers::ProcessCulture& /*culture*/,
                               IParamResolver* /*resolver*/, ILocalizer** localizer) noexcept override
    {
        // Only a successful answer carries a reference. On a failure the pointer is still written,
        // but the receiver owns nothing and must not release it.
        if (oxa::Succeeded(code) && handedOut != nullptr) {
            handedOut->AddRef();
        }
        *localizer = handedOut;
        return code;
    }

    oxa::result_t code = oxa::result::Ok;
    // Not owned: the test keeps the object alive. Null together with a success code plays a
    // manager that claims success and gives nothing.
    ILocalizer* handedOut = nullptr;
};

// A localizer that exists to be pointed at; the test looks at its reference count and never asks
// it for a text.
class NoTexts final : public host::HostObject<ILocalizer>
{
public:
    oxa::result_t GetText(const oxa::string16_t& /*key*/, oxa::string16_t* /*text*/) noexcept override
    {
        return oxa::result::NotFound;
    }
};

class LocalizedTexts : public ::testing::Test
{
protected:
    // A manager that knows one scope, one culture and one key, so that any other name is a missing
    // one.
    LocalizedTexts()
    {
        host::LocalizationTable table;
        table[u"wz_scope"][English] = {{u"key", u"text"}};
        m_manager = host::CreateLocalizationManager(std::move(table));
    }

    oxa::objptr_t<ILocalizationManager> m_manager;
};

TEST(LocalizationParamResolverDummy, ResolvesNothing)
{
    // The count before the resolver exists. The inner block ends the resolver's life, after which
    // the count must be back here; a leaked reference would leave it higher.
    const std::int32_t objectsBefore = oxa::detail::ModuleObjectCount();
    {
        const auto resolver = oxa::CreateObject<IParamResolver, helpers::LocalizationParamResolverDummy>(nullptr);
        for (const char16_t* name : {u"Timestamp", u""}) {
            // Filled beforehand, so that a resolver which cleared or overwrote the output while
            // answering NotImplemented would be noticed.
            oxa::string16_t value(u"kept");
            EXPECT_EQ(resolver->ResolveParam(oxa::string16_t(name), &value), oxa::result::NotImplemented);
            EXPECT_EQ(value.view(), u"kept");
        }
        // Interface id 0 and the resolver's own id must both lead to the same object. `found`
        // releases the reference each query gave, which the object count at the end relies on.
        for (const oxa::iid_t iid : {oxa::iid_t{0}, IParamResolver::Iid}) {
            oxa::objptr_t<oxa::IObject> found;
            EXPECT_EQ(resolver->QueryInterface(iid, found.ReceiveObject()), oxa::result::Ok);
            EXPECT_EQ(found.Get(), resolver.Get());
        }
        // Starts as a valid pointer, so the null below proves that the refused query cleared it.
        void* found = resolver.Get();
        EXPECT_EQ(resolver->QueryInterface(ILocalizationManager::Iid, &found), oxa::result::NoInterface);
        EXPECT_EQ(found, nullptr);
    }
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), objectsBefore);
}

TEST_F(LocalizedTexts, GivesTheTextsOfTheScope)
{
    const auto localizer = helpers::CreateLocalizer(*m_manager, oxa::string16_t(u"wz_scope"), Culture(), nullptr);

    EXPECT_EQ(helpers::LocalizedText(*localizer, oxa::string16_t(u"key")).view(), u"text");
}

// The same missing scope is asked for in both ways: GetLocalizer returns the code and leaves the
// pointer empty, while CreateLocalizer turns the code into an exception.
TEST_F(LocalizedTexts, AMissingScopeOrKeyThrowsWithTheHostsCode)
{
    oxa::objptr_t<ILocalizer> localizer;
    EXPECT_EQ(helpers::GetLocalizer(*m_manager, oxa::string16_t(u"wz_other"), Culture(), nullptr, localizer),
              oxa::result::NotFound);
    EXPECT_FALSE(localizer);
    try {
        helpers::CreateLocalizer(*m_manager, oxa::string16_t(u"wz_other"), Culture(), nullptr);
        ADD_FAILURE() << "a missing scope made a localizer";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), oxa::result::NotFound);
    }

    // The scope exists this time, so the failure below can only come from the key.
    localizer = helpers::CreateLocalizer(*m_manager, oxa::string16_t(u"wz_scope"), Culture(), nullptr);
    try {
        helpers::LocalizedText(*localizer, oxa::string16_t(u"other"));
        ADD_FAILURE() << "a missing key gave a text";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), oxa::result::NotFound);
    }
}

// What a failing manager leaves in the pointer carries no reference; a success without a
// localizer is no localizer either.
TEST_F(LocalizedTexts, AFaultyManagerGivesNoLocalizer)
{
    // Both objects live on the stack and are declared before `localizer`, so they are still there
    // when it is destroyed.
    NoTexts left;
    ScriptedManager manager;
    manager.handedOut = &left;
    manager.code = oxa::result::AccessDenied;
    oxa::objptr_t<ILocalizer> localizer;

    EXPECT_EQ(helpers::GetLocalizer(manager, oxa::string16_t(u"wz_scope"), Culture(), nullptr, localizer),
              oxa::result::AccessDenied);
    EXPECT_FALSE(localizer);
    // The manager added no reference for its failure, so a release of the leftover pointer would
    // have taken the count away from 0.
    EXPECT_EQ(left.References(), 0);

    manager.handedOut = nullptr;
    manager.code = oxa::result::Ok;
    // The manager's Ok is not passed on: without a localizer it becomes InvalidResult, so a caller
    // that checks only the code never goes on with a null pointer.
    EXPECT_EQ(helpers::GetLocalizer(manager, oxa::string16_t(u"wz_scope"), Culture(), nullptr, localizer),
              oxa::result::InvalidResult);
    EXPECT_FALSE(localizer);
}

} // namespace
} // namespace wz::tests
