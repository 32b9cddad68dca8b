// A request header for the tests of the code that reads fields and the request line: GetField
// answers from `fields` (or with `fieldFailure`) and notes each name it is asked for, and
// GetRequestLine hands out `requestLine` (or answers `requestLineFailure`). It lives on the test's
// stack, counts the references taken from it and never destroys itself.
#pragma once

#include "internal/oxa/boundary.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "tests/support/fake_object.h"
#include "traffic_processing/http_message.h"

#include <map>
#include <string>

namespace wz::test {

class FakeRequestHeader : public FakeObject<traffic_processing::protocollers::http::IRequestMessageHeader>
{
public:
    std::map<std::string, std::string> fields;
    oxa::result_t fieldFailure = oxa::result::Ok;
    wz::helpers::SessionInformation requestLine;
    oxa::result_t requestLineFailure = oxa::result::Ok;
    // The names asked for, in order, each followed by ';'.
    std::string asked;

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
        return oxa::AtBoundarySilently([&] {
            asked += std::string(name.view()) + ";";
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
        return oxa::AtBoundarySilently([&] {
            if (oxa::Failed(requestLineFailure)) {
                return requestLineFailure;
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
