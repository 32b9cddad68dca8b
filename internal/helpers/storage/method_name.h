// The full name of a method of a class template over a service interface, as the traces of the
// updatable component write it: "Namespace::Class<Interface>::Method", with the interface named
// as the compiler spells it. Written in pieces, so that a trace whose level is off builds nothing.
#pragma once

#include "internal/oxa/record_stream.h"

#include <string_view>

namespace wz::updatable_component::detail {

// The name of T as the compiler spells it in a function's own name: "[with T = X; ...]" (GCC)
// or "[T = X]" (clang).
template <class T>
constexpr std::string_view TypeName() noexcept
{
    constexpr std::string_view Function = __PRETTY_FUNCTION__;
    constexpr std::string_view Marker = "T = ";
    constexpr auto Begin = Function.find(Marker) + Marker.size();
    constexpr auto End = Function.find_first_of(";]", Begin);
    return Function.substr(Begin, End - Begin);
}

struct MethodName
{
    std::string_view className;
    std::string_view typeName;
    std::string_view method;
};

template <class T>
constexpr MethodName MethodOf(std::string_view className, std::string_view method) noexcept
{
    return {className, TypeName<T>(), method};
}

inline oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, const MethodName& name) noexcept
{
    return record << name.className << "<" << name.typeName << ">::" << name.method;
}

} // namespace wz::updatable_component::detail
