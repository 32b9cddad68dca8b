// The tests that every stable-facade analyzer factory (anti-malware's, anti-phishing's) passes, as
// the host creates it over a fake facade factory of the feature: how it refuses what it cannot
// create, fails with its facade, and answers only its own interfaces. The fixture serves the
// feature's own tests of its mode and verdict tables too.
//
// A feature's test program instantiates the suite with its traits:
//   struct Traits
//   {
//       using Factory;           // the class the class table makes
//       using IFactory;          // its interface, slot 3 Create(const Options*, IAnalyzer**)
//       using IAnalyzer;         // the interface of what it makes
//       using Options;
//       using IFacadeFactory;    // the facade's, which the factory takes from the locator
//       using IFacadeAnalyzer;
//       // An IFacadeFactory with `failure` (its Create's code), `asked` (a container of what
//       // Create was asked) and `analyzer`, the host object it hands out.
//       using FakeFacade;
//       static Options SomeOptions();
//       static Options OutsideTheModeTable();
//   };
//   namespace wz::test {
//   INSTANTIATE_TYPED_TEST_SUITE_P(Feature, StableAnalyzerFactory, Traits);
//   }
#pragma once

#include "host/core_services.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/tracer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ios>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace wz::test {

// A stable result as the tests compare it, field by field.
template <class Result>
std::string Describe(const Result& result)
{
    std::string text = "{verdict " + std::to_string(static_cast<int>(result.verdict)) + ", source ";
    text += result.source.has_value() ? std::to_string(static_cast<int>(result.source.value)) : "none";
    text += ", detail ";
    if (result.detail.has_value()) {
        const auto& [recordId, stamp, reserved] = result.detail.value;
        text += std::to_string(recordId) + "/" + std::to_string(stamp) + "/" + std::to_string(reserved);
    } else {
        text += "none";
    }
    return text + "}";
}

template <class Result>
Result StableResult(decltype(Result::verdict) verdict, std::optional<decltype(Result::source.value)> source,
                    std::optional<decltype(Result::detail.value)> detail)
{
    Result result;
    result.verdict = verdict;
    if (source) {
        result.source.emplace(*source);
    }
    if (detail) {
        result.detail.emplace(*detail);
    }
    return result;
}

// A row of a feature's table of verdicts: what the facade's analyzer answers and what the stable
// analyzer makes of it.
template <class Answer, class Result>
struct StableAnalysisCase
{
    const char* what;
    Answer answer;
    Result result;

    friend std::ostream& operator<<(std::ostream& out, const StableAnalysisCase& tested)
    {
        return out << tested.what;
    }
};

template <class Traits>
class StableAnalyzerFactory : public ::testing::Test
{
protected:
    static constexpr auto HostFailure = static_cast<oxa::result_t>(0x8000006AU);
    static constexpr auto FailedPrecondition = static_cast<oxa::result_t>(0x80000072U);

    StableAnalyzerFactory()
    {
        m_host.locator.Publish<typename Traits::IFacadeFactory>(&m_facade);
    }
    ~StableAnalyzerFactory() override
    {
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_host.allocator.LiveBlocks(), 0U);
        EXPECT_EQ(m_facade.References(), 1);
        EXPECT_EQ(m_facade.analyzer.References(), 0);
    }

    oxa::result_t CreateFactory(oxa::objptr_t<typename Traits::IFactory>& factory)
    {
        oxa::objptr_t<oxa::IObjectFactory> classFactory;
        EXPECT_EQ(oxa::GetClassObjectFactory<typename Traits::Factory>(&m_host.locator, classFactory.Receive()),
                  oxa::result::Ok);
        return classFactory->CreateInstance(&m_host.locator, Traits::IFactory::Iid, factory.ReceiveObject());
    }
    oxa::objptr_t<typename Traits::IFactory> Factory()
    {
        oxa::objptr_t<typename Traits::IFactory> factory;
        EXPECT_EQ(CreateFactory(factory), oxa::result::Ok);
        return factory;
    }
    oxa::objptr_t<typename Traits::IAnalyzer> Analyzer()
    {
        const typename Traits::Options options = Traits::SomeOptions();
        oxa::objptr_t<typename Traits::IAnalyzer> analyzer;
        EXPECT_EQ(Factory()->Create(&options, analyzer.Receive()), oxa::result::Ok);
        return analyzer;
    }

    std::vector<std::string> Errors() const
    {
        std::vector<std::string> texts;
        for (const auto& record : m_host.tracer.Records()) {
            if (record.level == oxa::trace_level::Error) {
                texts.push_back(record.text);
            }
        }
        return texts;
    }

    // Published in the locator, so declared before it.
    typename Traits::FakeFacade m_facade;
    host::CoreServices m_host;
    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
};

TYPED_TEST_SUITE_P(StableAnalyzerFactory);

TYPED_TEST_P(StableAnalyzerFactory, AModeOutsideTheTableIsAnInvalidArgument)
{
    const typename TypeParam::Options options = TypeParam::OutsideTheModeTable();
    oxa::objptr_t<typename TypeParam::IAnalyzer> analyzer;

    EXPECT_EQ(this->Factory()->Create(&options, analyzer.Receive()), TestFixture::FailedPrecondition);

    EXPECT_FALSE(analyzer);
    EXPECT_THAT(this->m_facade.asked, ::testing::IsEmpty());
    EXPECT_THAT(this->Errors(), ::testing::ElementsAre(::testing::HasSubstr("RuntimeError - Invalid argument")));
}

TYPED_TEST_P(StableAnalyzerFactory, CreatesNothingIntoAMissingOrFilledOutputOrWithoutOptions)
{
    using IAnalyzer = typename TypeParam::IAnalyzer;
    const auto factory = this->Factory();
    const typename TypeParam::Options options = TypeParam::SomeOptions();
    const auto held = this->Analyzer();
    this->m_facade.asked.clear();
    IAnalyzer* analyzer = held.Get();

    EXPECT_EQ(factory->Create(&options, nullptr), TestFixture::FailedPrecondition);
    EXPECT_EQ(factory->Create(&options, &analyzer), TestFixture::FailedPrecondition);
    EXPECT_EQ(analyzer, held.Get());
    analyzer = nullptr;
    EXPECT_EQ(factory->Create(nullptr, &analyzer), TestFixture::FailedPrecondition);
    EXPECT_EQ(analyzer, nullptr);
    EXPECT_THAT(this->m_facade.asked, ::testing::IsEmpty());
}

TYPED_TEST_P(StableAnalyzerFactory, AFailingFacadeFailsTheCreation)
{
    this->m_facade.failure = TestFixture::HostFailure;
    const typename TypeParam::Options options = TypeParam::SomeOptions();
    oxa::objptr_t<typename TypeParam::IAnalyzer> analyzer;

    EXPECT_EQ(this->Factory()->Create(&options, analyzer.Receive()), TestFixture::HostFailure);
    EXPECT_FALSE(analyzer);
}

TYPED_TEST_P(StableAnalyzerFactory, CannotBeCreatedWithoutTheFacade)
{
    this->m_host.locator.Fail(TypeParam::IFacadeFactory::Iid, TestFixture::HostFailure);
    oxa::objptr_t<typename TypeParam::IFactory> factory;

    EXPECT_EQ(this->CreateFactory(factory), TestFixture::HostFailure);
    EXPECT_FALSE(factory);
}

// Each answers itself, seen as its own interface, for its ID and for ID 0; the facade's interfaces
// it wraps are not its own.
TYPED_TEST_P(StableAnalyzerFactory, AnswersOnlyItsOwnInterfaces)
{
    const auto factory = this->Factory();
    const auto analyzer = this->Analyzer();
    struct Offered
    {
        oxa::IObject* object;
        oxa::iid_t own;
    };
    for (const auto& [object, own] :
         {Offered{factory.Get(), TypeParam::IFactory::Iid}, Offered{analyzer.Get(), TypeParam::IAnalyzer::Iid}}) {
        for (const oxa::iid_t iid : {oxa::iid_t{0}, own}) {
            oxa::objptr_t<oxa::IObject> found;
            EXPECT_EQ(object->QueryInterface(iid, found.ReceiveObject()), oxa::result::Ok) << std::hex << iid;
            EXPECT_EQ(found.Get(), object) << std::hex << iid;
        }
        for (const oxa::iid_t iid : {TypeParam::IFacadeFactory::Iid, TypeParam::IFacadeAnalyzer::Iid}) {
            void* found = &this->m_host;
            EXPECT_EQ(object->QueryInterface(iid, &found), oxa::result::NoInterface) << std::hex << iid;
            EXPECT_EQ(found, nullptr);
        }
    }
}

REGISTER_TYPED_TEST_SUITE_P(StableAnalyzerFactory, AModeOutsideTheTableIsAnInvalidArgument,
                            CreatesNothingIntoAMissingOrFilledOutputOrWithoutOptions, AFailingFacadeFailsTheCreation,
                            CannotBeCreatedWithoutTheFacade, AnswersOnlyItsOwnInterfaces);

} // namespace wz::test
