// What the parts of the stand-in HTTP pipeline share: header fields as the parties see them, the
// host calls that a test can make fail, and the making of the pipeline's objects. Any thread.
#pragma once

#include "host/host_call_faults.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "oxa/result.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wz::host {

struct HeaderField
{
    std::string name;
    std::string value;

    friend bool operator==(const HeaderField&, const HeaderField&) = default;
    friend std::ostream& operator<<(std::ostream& stream, const HeaderField& field)
    {
        return stream << field.name << ": " << field.value;
    }
};

using HeaderFields = std::vector<HeaderField>;

// A message as it reaches a party: its first line ("GET http://example.com/ HTTP/1.1",
// "HTTP/1.1 403 Forbidden"), its fields and its body.
struct HttpMessageText
{
    std::string startLine;
    HeaderFields fields;
    std::string body;

    friend bool operator==(const HttpMessageText&, const HttpMessageText&) = default;
    friend std::ostream& operator<<(std::ostream& stream, const HttpMessageText& message)
    {
        stream << message.startLine << '\n';
        for (const HeaderField& field : message.fields) {
            stream << field << '\n';
        }
        return stream << '\n' << message.body;
    }
};

// The value of the first field `name`, which compares without regard to ASCII case; null when
// there is none.
const std::string* FindField(const HeaderFields& fields, std::string_view name) noexcept;

// The host calls that a test can make fail.
enum class HostCall : std::uint8_t
{
    // Every register slot of both registrars.
    Register,
    // The response filter's register slot (5) of both registrars: a host that takes a feature's
    // request filter and refuses its response filter.
    RegisterResponse,
    Block,
    LetGo,
    Replace,
    SetResponse,
    Hold,
    SetContext,
    Subscribe,
    // Every slot of the message factory.
    CreateMessage,
};

// The failure code that each host call answers instead of doing its work; a success code while it
// works.
class HostCallFailures
{
public:
    void Fail(HostCall call, oxa::result_t code) noexcept
    {
        m_codes[Index(call)] = code;
    }
    oxa::result_t Failure(HostCall call) const noexcept
    {
        if (HostCallFaults::ThisCallFails()) {
            return HostCallFaults::InjectedFailure;
        }
        return m_codes[Index(call)].load();
    }
    // Whether Replace answers status 1, as when another filter had decided first, and does nothing.
    void ReplaceTooLate(bool tooLate) noexcept
    {
        m_replaceTooLate = tooLate;
    }
    bool ReplaceTooLate() const noexcept
    {
        return m_replaceTooLate.load();
    }

private:
    static constexpr std::size_t CallCount = static_cast<std::size_t>(HostCall::CreateMessage) + 1;

    static std::size_t Index(HostCall call) noexcept
    {
        return static_cast<std::size_t>(call);
    }

    std::array<std::atomic<oxa::result_t>, CallCount> m_codes{};
    std::atomic<bool> m_replaceTooLate{false};
};

template <class T>
using HostObjectPtr = oxa::objptr_t<oxa::Object<T, oxa::SimpleObjectFactory>>;

// A new reference-counted object T of the pipeline; throws when it cannot be made.
template <class T, class... Args>
HostObjectPtr<T> MakeHostObject(Args&&... args)
{
    oxa::Object<T, oxa::SimpleObjectFactory>* made = nullptr;
    oxa::CheckResult(oxa::CreateSimpleObject<T>(nullptr, &made, std::forward<Args>(args)...));
    return HostObjectPtr<T>::Adopt(made);
}

// Hands `object` to the out parameter `out` with one reference for the caller.
template <class I>
oxa::result_t HandOut(I* object, I** out) noexcept
{
    if (out == nullptr) {
        return oxa::result::InvalidArgument;
    }
    if (HostCallFaults::ThisObjectIsMissing()) {
        *out = nullptr;
        return oxa::result::Ok;
    }
    if (object != nullptr) {
        object->AddRef();
    }
    *out = object;
    return oxa::result::Ok;
}

} // namespace wz::host
