// The host of the transformer tests: the stand-in host's locator, counting allocator and tracer,
// a real ICU initializer made through its class and published, the transformer factories made
// as the class table makes them, and a message header.
#pragma once

#include "facade_desktop/common/http_transformer/http_transformer_factories.h"
#include "host/core_services.h"
#include "host/tracer.h"
#include "internal/helpers/icu/icu_initializer.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "traffic_processing/http_message.h"
#include "traffic_processing/http_transformer.h"
#include "wz/icu/icu_initializer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wz::tests {

namespace pipeline = traffic_processing::protocollers::http::pipeline;
using traffic_processing::protocollers::http::IMessageHeader;

using Bytes = std::vector<std::uint8_t>;

inline Bytes BytesOf(std::string_view text)
{
    return {text.begin(), text.end()};
}

inline oxa::bytes_t ToVector(const Bytes& bytes)
{
    oxa::bytes_t vector;
    vector.append(bytes.begin(), bytes.end());
    return vector;
}

inline Bytes FromVector(const oxa::bytes_t& vector)
{
    return {vector.begin(), vector.end()};
}

// A host's message header: fields by name in any case; a field failure answers instead of looking.
class FakeHeader final : public IMessageHeader
{
public:
    FakeHeader() = default;
    FakeHeader(std::initializer_list<std::pair<const std::string, std::string>> fields)
    {
        for (const auto& [name, value] : fields) {
            m_fields[Folded(name)] = value;
        }
    }
    FakeHeader(const FakeHeader&) = delete;
    FakeHeader& operator=(const FakeHeader&) = delete;
    ~FakeHeader()
    {
        EXPECT_EQ(m_references.load(), 0) << "every reference to the header was given back";
    }

    // Answered by GetField instead of looking when it is a failure.
    oxa::result_t fieldFailure = oxa::result::Ok;

    std::uint32_t AddRef() noexcept override
    {
        return static_cast<std::uint32_t>(++m_references);
    }
    std::uint32_t Release() noexcept override
    {
        return static_cast<std::uint32_t>(--m_references);
    }
    oxa::result_t QueryInterface(oxa::iid_t /*iid*/, void** out) noexcept override
    {
        *out = nullptr;
        return oxa::result::NoInterface;
    }
    oxa::result_t SetField(const oxa::string8_t& name, const oxa::string8_t& value) noexcept override
    {
        return oxa::AtBoundarySilently([&] { m_fields[Folded(std::string(name.view()))] = std::string(value.view()); });
    }
    oxa::result_t RemoveField(const oxa::string8_t& name) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            return m_fields.erase(Folded(std::string(name.view()))) == 0 ? oxa::result::NotFound : oxa::result::Ok;
        });
    }
    oxa::result_t Reserved5() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetField(const oxa::string8_t& name, oxa::string8_t* value) noexcept override
    {
        if (oxa::Failed(fieldFailure)) {
            return fieldFailure;
        }
        return oxa::AtBoundarySilently([&] {
            const auto found = m_fields.find(Folded(std::string(name.view())));
            if (found == m_fields.end()) {
                return oxa::result::NotFound;
            }
            *value = found->second.c_str();
            return oxa::result::Ok;
        });
    }
    oxa::result_t Reserved7() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved8() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved9() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved10() noexcept override
    {
        return oxa::result::NotImplemented;
    }

private:
    static std::string Folded(std::string name)
    {
        std::ranges::transform(name, name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return name;
    }

    std::map<std::string, std::string> m_fields;
    std::atomic<std::int32_t> m_references{0};
};

// The host's own message object of a response-side call, which the factories only require.
class FakeMessage final : public oxa::IObject
{
public:
    std::uint32_t AddRef() noexcept override
    {
        return 1;
    }
    std::uint32_t Release() noexcept override
    {
        return 1;
    }
    oxa::result_t QueryInterface(oxa::iid_t /*iid*/, void** out) noexcept override
    {
        *out = nullptr;
        return oxa::result::NoInterface;
    }
};

// The stand-in host, with a real ICU initializer published unless told otherwise. On its way out
// it checks that the test gave back every object and block of the module that it made.
class TransformerHost
{
public:
    enum class Icu : std::uint8_t
    {
        Published,
        Missing,
    };

    explicit TransformerHost(Icu icu = Icu::Published)
    {
        if (icu == Icu::Published) {
            PublishIcu();
        }
        m_objectsBefore = oxa::detail::ModuleObjectCount();
        m_blocksBefore = core.allocator.LiveBlocks();
    }
    TransformerHost(const TransformerHost&) = delete;
    TransformerHost& operator=(const TransformerHost&) = delete;
    ~TransformerHost()
    {
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore) << "no object of the test is left";
        EXPECT_EQ(core.allocator.LiveBlocks(), m_blocksBefore) << "no block of the test is left";
        EXPECT_EQ(core.tracer.OpenRecords(), 0U);
    }

    // A factory of `classId` made as the class table makes it, queried for its first interface.
    oxa::result_t Create(oxa::clsid_t classId, oxa::objptr_t<oxa::IObject>& created)
    {
        oxa::objptr_t<oxa::IObjectFactory> factory;
        const oxa::result_t found =
            wz::http_transformer::GetTransformerFactory(&core.locator, classId, factory.Receive());
        if (oxa::Failed(found)) {
            return found;
        }
        return factory->CreateInstance(&core.locator, 0, created.ReceiveObject());
    }

    oxa::objptr_t<oxa::IObject> Make(oxa::clsid_t classId)
    {
        oxa::objptr_t<oxa::IObject> created;
        EXPECT_EQ(Create(classId, created), oxa::result::Ok);
        return created;
    }

    std::vector<host::TraceRecord> RecordsAt(std::uint32_t level) const
    {
        std::vector<host::TraceRecord> records;
        for (const auto& record : core.tracer.Records()) {
            if (record.level == level) {
                records.push_back(record);
            }
        }
        return records;
    }

    std::vector<std::string> TextsAt(std::uint32_t level) const
    {
        std::vector<std::string> texts;
        for (const auto& record : RecordsAt(level)) {
            texts.push_back(record.text);
        }
        return texts;
    }

    host::CoreServices core;

private:
    // Made through its class, as the host makes it; the locator holds it until it goes.
    void PublishIcu()
    {
        oxa::objptr_t<oxa::IObjectFactory> factory;
        EXPECT_EQ(oxa::GetClassObjectFactory<wz::icu::IcuInitializer>(&core.locator, factory.Receive()),
                  oxa::result::Ok);
        const auto icu = oxa::CreateInstance<wz::icu::IIcuInitializer>(factory.Get(), &core.locator);
        core.locator.Publish<wz::icu::IIcuInitializer>(icu.Get());
    }

    std::int32_t m_objectsBefore = 0;
    std::size_t m_blocksBefore = 0;
};

// What `transformer` makes of `input`: its result code, and the output.
struct Transformed
{
    oxa::result_t result;
    Bytes output;
};

// What a factory answers for one message: its result code and the transformer, if any.
struct Created
{
    oxa::result_t result;
    oxa::objptr_t<pipeline::ITransformer> transformer;
};

inline Created CreateForRequest(oxa::IObject& factory, const char* url, IMessageHeader& header)
{
    Created created{oxa::result::Unexpected, {}};
    created.result = oxa::query_interface_cast<pipeline::IRequestTransformerFactory>(&factory)->CreateTransformer(
        url, &header, created.transformer.Receive());
    return created;
}

inline Created CreateForResponse(oxa::IObject& factory, const char* url, IMessageHeader& header)
{
    Created created{oxa::result::Unexpected, {}};
    FakeMessage message;
    created.result = oxa::query_interface_cast<pipeline::IResponseTransformerFactory>(&factory)->CreateTransformer(
        url, &message, &header, created.transformer.Receive());
    return created;
}

inline Transformed Transform(pipeline::ITransformer& transformer, const Bytes& input, const Bytes& before = {})
{
    const oxa::bytes_t in = ToVector(input);
    oxa::bytes_t out = ToVector(before);
    FakeMessage message;
    const oxa::result_t result = transformer.Transform(&message, &in, &out);
    return {result, FromVector(out)};
}

} // namespace wz::tests
