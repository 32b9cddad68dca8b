// Walks drovan structures through their Fields(), level by level from cSerializable up: Flatten
// reads every field into numbers and texts (lists and owned objects with their contents), Scribble
// writes a distinct value into every field (lists get two elements, owned slots an object made by
// the root). Together they show which fields a copy took and which it left.
#pragma once

#include "drovan/detection.h"
#include "drovan/host_types.h"
#include "drovan/settings.h"

#include <gtest/gtest.h>

#include <array>
#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace drovan::test {

struct Flat
{
    std::vector<std::uint64_t> numbers;
    std::vector<std::u16string> texts;

    friend bool operator==(const Flat&, const Flat&) = default;
};

inline void PrintTo(const Flat& flat, std::ostream* out)
{
    *out << "numbers {";
    for (const std::uint64_t number : flat.numbers) {
        *out << ' ' << number;
    }
    *out << " } texts {";
    for (const std::u16string& text : flat.texts) {
        *out << " \"" << std::string(text.begin(), text.end()) << '"';
    }
    *out << " }";
}

// The structures that owned slots may hold, found by their type ID.
template <class... Types>
struct TypeList
{
    template <class Visit>
    static bool Dispatch(cSerializable& object, Visit&& visit)
    {
        return ((object.GetTypeId() == Types::TypeId ? (visit(static_cast<Types&>(object)), true) : false) || ...);
    }
};

using OwnableTypes = TypeList<cPolicySettings, cTaskSettings, cDrEnabledString16, cDrAntiBannerTaskUserSettings,
                              cEnabledStrItem, cAntibannerTaskSettings, cPerUserSettingsItem, cAntibannerUserSettings,
                              cProtectionObject, cObjectPathMask>;

template <class T>
struct IsList : std::false_type
{};
template <class E>
struct IsList<cDrList<E>> : std::true_type
{};

template <class T>
struct IsArray : std::false_type
{};
template <class E, std::size_t N>
struct IsArray<std::array<E, N>> : std::true_type
{};

template <class T>
concept OwnedSlot = std::same_as<T, OwnedObject> || requires(T slot) {
    { slot.object } -> std::same_as<cSerializable*&>;
};

// The object an owned slot holds, read by value: in a structure packed to 4 the pointer may not
// be aligned for a reference to it.
template <OwnedSlot Slot>
cSerializable* Held(const Slot& slot)
{
    return slot.object;
}

// Calls visit(level tag) for Level and each of its drovan bases, the lowest first.
template <class Level, class Visit>
void ForEachLevel(Visit&& visit)
{
    if constexpr (!std::is_same_v<typename Level::DrovanBase, cSerializable>) {
        ForEachLevel<typename Level::DrovanBase>(visit);
    }
    visit(static_cast<Level*>(nullptr));
}

template <class Level, class T>
void FlattenLevel(const T& object, Flat& flat);

template <class T>
void FlattenStructure(const T& object, Flat& flat)
{
    ForEachLevel<T>([&]<class Level>(Level*) { FlattenLevel<Level>(object, flat); });
}

template <class Field>
void FlattenField(const Field& field, Flat& flat)
{
    if constexpr (std::is_integral_v<Field>) {
        flat.numbers.push_back(field);
    } else if constexpr (IsArray<Field>::value) {
        for (const auto& element : field) {
            FlattenField(element, flat);
        }
    } else if constexpr (std::is_same_v<Field, cDrString16>) {
        flat.texts.emplace_back(field.View());
    } else if constexpr (IsList<Field>::value) {
        flat.numbers.push_back(field.size());
        for (const auto& element : field) {
            FlattenField(element, flat);
        }
    } else if constexpr (OwnedSlot<Field>) {
        if (field.object == nullptr) {
            flat.numbers.push_back(0);
            return;
        }
        flat.numbers.push_back(field.object->GetTypeId());
        const bool known = OwnableTypes::Dispatch(*field.object, [&](auto& owned) { FlattenStructure(owned, flat); });
        EXPECT_TRUE(known) << "an owned object of type " << field.object->GetTypeId();
    } else {
        static_assert(std::is_base_of_v<cSerializable, Field>);
        FlattenStructure(field, flat);
    }
}

// The fields of one level of `object`, without those of its bases.
template <class Level, class T>
void FlattenLevel(const T& object, Flat& flat)
{
    const Level& level = object;
    std::apply([&](auto... fields) { (FlattenField(level.*fields, flat), ...); }, Level::Fields());
}

template <class T>
Flat Flatten(const T& object)
{
    Flat flat;
    FlattenStructure(object, flat);
    return flat;
}

template <class Level, class T>
Flat FlattenOnly(const T& object)
{
    Flat flat;
    FlattenLevel<Level>(object, flat);
    return flat;
}

// Distinct values for every field, counting up from a seed.
class Scribbler
{
public:
    explicit Scribbler(std::uint32_t seed) : m_next(seed)
    {}

    template <class T>
    void Fill(T& object)
    {
        ForEachLevel<T>([&]<class Level>(Level*) {
            Level& level = object;
            std::apply([&](auto... fields) { (FillField(level.*fields), ...); }, Level::Fields());
        });
    }

private:
    template <class Field>
    void FillField(Field& field)
    {
        if constexpr (std::is_integral_v<Field>) {
            field = static_cast<Field>(m_next++);
        } else if constexpr (IsArray<Field>::value) {
            for (auto& element : field) {
                FillField(element);
            }
        } else if constexpr (std::is_same_v<Field, cDrString16>) {
            const std::string digits = std::to_string(m_next++);
            const std::u16string text = u"text " + std::u16string(digits.begin(), digits.end());
            ASSERT_EQ(field.AssignText(text.c_str()), error::Ok);
        } else if constexpr (IsList<Field>::value) {
            for (int count = 0; count < 2; ++count) {
                auto* const element = field.Append();
                ASSERT_NE(element, nullptr);
                FillField(*element);
            }
        } else if constexpr (std::is_same_v<Field, OwnedObject>) {
            field.object = Owned(cAntibannerUserSettings::TypeId);
        } else if constexpr (OwnedSlot<Field>) {
            ASSERT_EQ(Held(field), nullptr);
            field.object = Owned(OwnedTypeOf(field));
        } else {
            Fill(field);
        }
    }

    template <type_id_t Id>
    static type_id_t OwnedTypeOf(const OwnedTypedObject<Id>& /*slot*/)
    {
        return Id;
    }

    // A new object of `typeId` from the root, filled in turn.
    cSerializable* Owned(type_id_t typeId)
    {
        cSerializable* object = nullptr;
        EXPECT_EQ(GlobalRoot()->CreateObject(typeId, &object), error::Ok);
        if (object != nullptr) {
            const bool known = OwnableTypes::Dispatch(*object, [&](auto& owned) { Fill(owned); });
            EXPECT_TRUE(known) << "an owned object of type " << typeId;
        }
        return object;
    }

    std::uint32_t m_next;
};

template <class T>
void Scribble(T& object, std::uint32_t seed = 100)
{
    Scribbler(seed).Fill(object);
}

} // namespace drovan::test
