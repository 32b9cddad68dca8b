// Described records for tests: one with a field of every kind, a nested record and its twin of
// another type ID, a record that is its base record alone, a type known by its ID alone and a record that refers to it.
#pragma once

#include "internal/oxa/serialization/record_descriptor.h"
#include "oxa/string.h"
#include "oxa/vector.h"

#include <array>
#include <cstdint>

namespace wz::testing::records {

struct Inner
{
    static constexpr oxa::type_id_t TypeId = 0x1A2B0001;

    std::uint32_t id = 7;
    oxa::string8_t label;

    friend bool operator==(const Inner&, const Inner&) = default;
};

// Inner's layout under another type ID.
struct Twin
{
    static constexpr oxa::type_id_t TypeId = 0x1A2B0006;

    std::uint32_t id = 7;
    oxa::string8_t label;
};

struct Sample
{
    static constexpr oxa::type_id_t TypeId = 0x1A2B0002;

    std::uint8_t small = 255;
    std::uint16_t word = 0;
    std::uint32_t number = 0;
    std::uint64_t big = 0;
    double ratio = 0.5;
    bool enabled = true;
    // A date-time: 100-ns ticks since 1601.
    std::uint64_t stamp = 0;
    oxa::string8_t text;
    oxa::string16_t wide;
    oxa::bytes_t bytes;
    oxa::types::vector_t<std::uint32_t> numbers;
    oxa::types::vector_t<oxa::string8_t> texts;
    std::array<std::uint8_t, 16> digest{};
    std::uint32_t triple[3] = {};
    Inner inner;
    oxa::types::vector_t<Inner> inners;

    friend bool operator==(const Sample&, const Sample&) = default;
};

struct Derived : Inner
{
    static constexpr oxa::type_id_t TypeId = 0x1A2B0003;
};

struct IdOnly
{
    static constexpr oxa::type_id_t TypeId = 0x1A2B0004;

    std::uint32_t value = 0;
};

// Refers to records of a type that has no descriptor.
struct WithUnknown
{
    static constexpr oxa::type_id_t TypeId = 0x1A2B0005;

    oxa::types::vector_t<IdOnly> unknowns;
};

} // namespace wz::testing::records

OXA_SER_RECORD(wz::testing::records::Inner);
OXA_SER_RECORD(wz::testing::records::Twin);
OXA_SER_RECORD(wz::testing::records::Sample);
OXA_SER_RECORD(wz::testing::records::Derived);
OXA_SER_RECORD(wz::testing::records::IdOnly);
OXA_SER_RECORD(wz::testing::records::WithUnknown);
