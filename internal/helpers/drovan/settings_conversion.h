// The frame of the converters between a task's settings record and the drovan structure that the
// host's older framework keeps the same settings in: the converter component, the boundary of a
// conversion slot, flag words, lists in both directions, and the two directions of a field-by-field
// mapping. A converter sets the global root (InitializeGlobalRoot) when it is built, since the
// drovan strings and lists that it makes live on the root's heap.
//
// A list never comes out shorter than its source: room for every element is made before the
// first is added, and a heap that refuses it, or the members of an element, fails the conversion
// with the heap's code (0x80000041 for no memory) and leaves the list as it was. Stateless; a
// conversion works on its caller's structures, one thread at a time.
#pragma once

#include "drovan/list.h"
#include "drovan/root.h"
#include "drovan/settings.h"
#include "drovan/types.h"
#include "internal/helpers/drovan/drovan_conversions.h"
#include "internal/helpers/drovan/g_root_initializer.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/tracer.h"
#include "oxa/vector.h"

#include <cstdint>
#include <iterator>
#include <limits>
#include <source_location>
#include <utility>

namespace wz::helpers::drovan {

// A drovan flag word is true exactly when it is 1; any other value, 2 included, is false.
constexpr bool FromDrovanFlag(std::uint32_t word) noexcept
{
    return word == ::drovan::FlagSet;
}

// Throws oxa::CheckFailedException with `where`: a conversion was given a null structure.
[[noreturn]] void ThrowMissingStructure(std::source_location where);

// One conversion slot: `convert(*source, *target)` after the arguments are checked. An exception
// is traced at level 300 through `tracer` and answered as its result code; the target may then be
// partly written.
template <class Source, class Target, class Convert>
oxa::result_t RunConversion(oxa::ITracer* tracer, const Source* source, Target* target, Convert&& convert,
                            std::source_location where = std::source_location::current()) noexcept
{
    return oxa::AtBoundary(tracer, [&] {
        if (source == nullptr || target == nullptr) {
            ThrowMissingStructure(where);
        }
        std::forward<Convert>(convert)(*source, *target);
    });
}

// Appends to `target`, after what it holds, `convert(element)` for each element of `source`, in
// order. No memory throws std::bad_alloc.
template <class T, class Element, class Convert>
void AppendFromDrovanList(oxa::types::vector_t<T>& target, const ::drovan::cDrList<Element>& source, Convert&& convert)
{
    target.reserve(target.size() + source.size());
    for (const Element& element : source) {
        target.push_back(convert(element));
    }
}

// Replaces the elements of `target` by `convert(element)` for each element of `source`, in order.
// The new elements are made first, with the target's allocator, so a failure leaves `target` as it
// was.
template <class T, class Element, class Convert>
void AssignFromDrovanList(oxa::types::vector_t<T>& target, const ::drovan::cDrList<Element>& source, Convert&& convert)
{
    oxa::types::vector_t<T> converted(target.get_allocator(), source.size());
    for (const Element& element : source) {
        converted.push_back(convert(element));
    }
    target.swap(converted);
}

// Appends to `target`, after what it holds, one element per item of `items`, in order, each built
// with its defaults and then given to `fill(element, item)`. Either every item is added or none:
// a heap that refuses the room throws oxa::CheckResultFailedException with its mapped code, and a
// `fill` that throws has the elements of this call destroyed before its exception goes on.
template <class Element, class Range, class Fill>
void AppendToDrovanList(::drovan::cDrList<Element>& target, const Range& items, Fill&& fill)
{
    const auto count = static_cast<std::uint64_t>(std::size(items));
    if (count > std::numeric_limits<std::uint32_t>::max() - target.size()) {
        ::drovan::ThrowFailure(::drovan::error::OutOfMemory);
    }
    if (const ::drovan::error_t code = target.Reserve(target.size() + static_cast<std::uint32_t>(count));
        ::drovan::Failed(code)) {
        ::drovan::ThrowFailure(code);
    }
    const std::uint32_t kept = target.size();
    try {
        for (const auto& item : items) {
            // The room is there: Append cannot fail.
            fill(*target.Append(), item);
        }
    } catch (...) {
        target.Truncate(kept);
        throw;
    }
}

// Replaces the elements of `target` by one per item of `items`, in an array of exactly that many
// (none for no items), filled as AppendToDrovanList does. The new list is made first, so any
// failure leaves `target` as it was; the old elements are destroyed and their array freed after.
template <class Element, class Range, class Fill>
void AssignToDrovanList(::drovan::cDrList<Element>& target, const Range& items, Fill&& fill)
{
    ::drovan::cDrList<Element> converted;
    AppendToDrovanList(converted, items, std::forward<Fill>(fill));
    target = std::move(converted);
}

// The two directions of a field-by-field mapping. A feature writes the pairs of its fields once,
// as a template over the direction, `(Record& or const Record&, const Structure& or Structure&)`:
//
//   move.Flag(settings.skipTrustedUrl, drovan.skipTrustedUrl);
//   move.Value(settings.filterOrder, drovan.filterOrder);
//   move.List(settings.siteExclusions, drovan.siteExclusions, ToSiteExclusion, ToDrovanRule);
//
// and each direction moves every pair its way, in the order written. A list is replaced as a
// whole (AssignFromDrovanList, AssignToDrovanList); `read(element)` makes a record's entry and
// `write(element, entry)` fills a drovan element.
struct FromDrovan
{
    void Flag(bool& field, std::uint32_t word) const noexcept
    {
        field = FromDrovanFlag(word);
    }
    template <class Field, class Word>
    void Value(Field& field, const Word& word) const
    {
        field = word;
    }
    template <class T, class Element, class Read, class Write>
    void List(oxa::types::vector_t<T>& field, const ::drovan::cDrList<Element>& list, Read&& read,
              Write&& /*write*/) const
    {
        AssignFromDrovanList(field, list, std::forward<Read>(read));
    }
};

struct ToDrovan
{
    void Flag(bool field, std::uint32_t& word) const noexcept
    {
        word = ToDrovanFlag(field);
    }
    template <class Field, class Word>
    void Value(const Field& field, Word& word) const
    {
        word = field;
    }
    template <class T, class Element, class Read, class Write>
    void List(const oxa::types::vector_t<T>& field, ::drovan::cDrList<Element>& list, Read&& /*read*/,
              Write&& write) const
    {
        AssignToDrovanList(list, field, std::forward<Write>(write));
    }
};

// The converter component of one task's settings: `Interface` has the slots
// ConvertFromDrovan(const Structure*, Record*) and ConvertToDrovan(const Record*, Structure*),
// which RunConversion guards; the feature writes Read and Write. Building one makes the host's
// drovan root the module's: a locator without the drovan root provider throws
// oxa::CheckResultFailedException. Any thread; the host hands it one structure and one record at a
// time.
template <class Interface, class Record, class Structure>
class DrovanSettingsConverter : public Interface,
                                public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<Interface>;

    explicit DrovanSettingsConverter(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {
        InitializeGlobalRoot(locator);
    }

    oxa::result_t ConvertFromDrovan(const Structure* source, Record* target) noexcept final
    {
        return RunConversion(Tracer(), source, target,
                             [this](const Structure& drovan, Record& settings) { Read(drovan, settings); });
    }

    oxa::result_t ConvertToDrovan(const Record* source, Structure* target) noexcept final
    {
        return RunConversion(Tracer(), source, target,
                             [this](const Record& settings, Structure& drovan) { Write(settings, drovan); });
    }

protected:
    ~DrovanSettingsConverter() = default;

private:
    virtual void Read(const Structure& drovan, Record& settings) const = 0;
    virtual void Write(const Record& settings, Structure& drovan) const = 0;
};

} // namespace wz::helpers::drovan
