// A message header with fields and a result that GetField answers instead of looking, for the
// tests of the code that reads fields.
#pragma once

#include "internal/oxa/boundary.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "tests/support/fake_object.h"
#include "traffic_processing/http_message.h"

#include <map>
#include <string>

namespace wz::test {

// Only GetField and GetRequestLine give data, taken from the public members that a test fills in.
// The other methods answer NotImplemented and change nothing, so code under test that relies on
// them sees a failure.
class FakeRequestHeader : public FakeObject<traffic_processing::protocollers::http::IRequestMessageHeader>
{
public:
    // Names are compared byte by byte, so `referer` does not find `Referer`, and each name has one
    // value.
    std::map<std::string, std::string> fields;
    // Answered by GetField when it is a failure.
    oxa::result_t fieldFailure = oxa::result::Ok;
    wz::helpers::SessionInformation requestLine;
    // A failure here is answered in place of `requestLine`; it is independent of `fieldFailure`.
    oxa::result_t requestLineResult = oxa::result::Ok;

    oxa::result_t SetField(const oxa::string8_t& /*name*/, const oxa::string8_t& /*value*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t RemoveField(const oxa::string8_t& /*name*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved5() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetField(const oxa::string8_t& name, oxa::string8_t* value) noexcept override
    {
        // Building the key and copying the value can allocate and so throw, which would end the
        // program if it left a noexcept method; the body therefore runs inside the boundary
        // helper.
        return oxa::AtBoundarySilently([&] {
            // Tested before the lookup, so a set failure wins even when the field exists. `value`
            // is left unwritten on both failure paths.
            if (oxa::Failed(fieldFailure)) {
                return fieldFailure;
            }
            const auto found = fields.find(std::string(name.view()));
            if (found == fields.end()) {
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
    oxa::result_t GetRequestLine(wz::helpers::SessionInformation* line) noexcept override
    {
        // The line is copied inside the boundary helper for the same reason as in GetField.
        return oxa::AtBoundarySilently([&] {
            if (oxa::Failed(requestLineResult)) {
                return requestLineResult;
            }
            *line = requestLine;
            return oxa::result::Ok;
        });
    }
    oxa::result_t SetRequestLine(const wz::helpers::SessionInformation& /*line*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
};

} // namespace wz::test
