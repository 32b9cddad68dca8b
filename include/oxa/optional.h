// An optional value in a record that a host sees: the value, then a byte that says whether it is
// there. std::optional leaves its layout to the compiler.
#pragma once

namespace oxa::types {

template <class T>
struct optional_t
{
    T value{};
    bool engaged = false;

    bool has_value() const noexcept // NOLINT(readability-identifier-naming): as std::optional
    {
        return engaged;
    }
    void emplace(const T& newValue) // NOLINT(readability-identifier-naming): as std::optional
    {
        value = newValue;
        engaged = true;
    }

    friend bool operator==(const optional_t&, const optional_t&) = default;
};

} // namespace oxa::types
