// The full name of a method of a class template over a service interface, as the traces of the
// updatable component write it: "Namespace::Class<struct Interface>::Method". The interface is
// named with its class-key, so that support staff find a record by the same text whichever
// compiler built the module (GCC and clang leave the key out); every service interface is a
// struct. Written in pieces, so that a trace whose level is off builds nothing.
#pragma once

#include "internal/oxa/record_stream.h"

#include <string_view>
#include <type_traits>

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
    requires std::is_class_v<T>
constexpr MethodName MethodOf(std::string_view className, std::string_view method) noexcept
{
    return {className, TypeName<T>(), method};
}

inline oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, const MethodName& name) noexcept
{
    return record << name.className << "<struct " << name.typeName << ">::" << name.method;
}

} // namespace wz::updatable_component::detail
