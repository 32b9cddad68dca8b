/*
 * Expands %NAME% references against a table that is built once, in the constructor, and only read
 * afterwards. Names are folded both when stored and when looked up, so the two meet in the same
 * case. Expand checks its argument and lets HostCallFaults fail the call before ExpandText builds
 * the result.
 */
#include "host/environment.h"

#include "host/host_call_faults.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "oxa/result.h"
#include "oxa/string.h"

#include <algorithm>
#include <string_view>

namespace wz::host {

namespace {

constexpr char16_t Marker = u'%';

// Only A to Z change; any other letter must match unit for unit.
std::u16string Folded(std::u16string_view name)
{
    std::u16string folded(name);
    std::transform(folded.begin(), folded.end(), folded.begin(), [](char16_t unit) {
        return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
    });
    return folded;
}

class Environment : public app_core::IEnvironment, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<app_core::IEnvironment>;

    explicit Environment(const EnvironmentTable& variables)
    {
        for (const auto& [name, value] : variables) {
            // Names that differ only in ASCII case share a key, and emplace keeps the first: of
            // "PATH" and "Path", the value of "PATH" stays because it sorts earlier.
            m_values.emplace(Folded(name), value);
        }
    }

    oxa::result_t Expand(const oxa::string16_t& text, oxa::string16_t* expanded) noexcept override
    {
        if (expanded == nullptr) {
            return oxa::result::InvalidArgument;
        }
        if (HostCallFaults::ThisCallFails()) {
            return HostCallFaults::InjectedFailure;
        }
        // The result is complete before it is assigned, so `text` and `*expanded` may be the same
        // string.
        return oxa::AtBoundarySilently(
            [&] { *expanded = oxa::string16_t(std::u16string_view(ExpandText(text.view()))); });
    }

private:
    std::u16string ExpandText(std::u16string_view text) const
    {
        std::u16string result;
        std::size_t position = 0;
        while (position < text.size()) {
            const std::size_t open = text.find(Marker, position);
            const std::size_t close = open == std::u16string_view::npos ? open : text.find(Marker, open + 1);
            if (close == std::u16string_view::npos) {
                result.append(text.substr(position));
                break;
            }
            result.append(text.substr(position, open - position));
            // "%%" encloses an empty name, which is never looked up.
            const auto found =
                close > open + 1 ? m_values.find(Folded(text.substr(open + 1, close - open - 1))) : m_values.end();
            if (found == m_values.end()) {
                // The closing marker may open the next name.
                result.push_back(Marker);
                // With only b known, "%a%b%" first tries "a", writes "%" and resumes behind it;
                // the second marker then opens "b", giving "%a" and the value of b.
                position = open + 1;
                continue;
            }
            // The value is appended without being searched, so a "%" inside it stays and a value
            // that names itself cannot loop.
            result.append(found->second);
            position = close + 1;
        }
        return result;
    }

    std::map<std::u16string, std::u16string> m_values;
};

} // namespace

oxa::objptr_t<app_core::IEnvironment> CreateEnvironment(const EnvironmentTable& variables)
{
    oxa::Object<Environment, oxa::SimpleObjectFactory>* created = nullptr;
    oxa::CheckResult(oxa::CreateSimpleObject<Environment>(nullptr, &created, variables));
    return oxa::objptr_t<app_core::IEnvironment>::Adopt(created);
}

} // namespace wz::host
