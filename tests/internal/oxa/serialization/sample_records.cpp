#include "tests/internal/oxa/serialization/sample_records.h"

namespace {

using wz::testing::records::Derived;
using wz::testing::records::IdOnly;
using wz::testing::records::Inner;
using wz::testing::records::Sample;
using wz::testing::records::Twin;
using wz::testing::records::WithUnknown;

constexpr auto InnerFields = oxa::ser::Fields({
    OXA_SER_FIELD(Inner, id),
    OXA_SER_FIELD(Inner, label),
});
constexpr auto InnerDescriptor = oxa::ser::Describe<Inner>("Inner", InnerFields);

constexpr auto TwinFields = oxa::ser::Fields({
    OXA_SER_FIELD(Twin, id),
    OXA_SER_FIELD(Twin, label),
});
constexpr auto TwinDescriptor = oxa::ser::Describe<Twin>("Twin", TwinFields);

constexpr auto SampleFields = oxa::ser::Fields({
    OXA_SER_FIELD(Sample, small),
    OXA_SER_FIELD(Sample, word),
    OXA_SER_FIELD(Sample, number),
    OXA_SER_FIELD(Sample, big),
    OXA_SER_FIELD(Sample, ratio),
    OXA_SER_FIELD(Sample, enabled),
    OXA_SER_FIELD_AS(Sample, stamp, oxa::ser_type::DateTime),
    OXA_SER_FIELD(Sample, text),
    OXA_SER_FIELD(Sample, wide),
    OXA_SER_FIELD(Sample, bytes),
    OXA_SER_FIELD(Sample, numbers),
    OXA_SER_FIELD(Sample, texts),
    OXA_SER_FIELD(Sample, digest),
    OXA_SER_FIELD(Sample, triple),
    OXA_SER_FIELD(Sample, inner),
    OXA_SER_FIELD(Sample, inners),
});
constexpr auto SampleDescriptor = oxa::ser::Describe<Sample>("Sample", SampleFields);

constexpr auto DerivedFields = oxa::ser::Fields({
    oxa::ser::BaseRecord<Inner>(),
});
constexpr auto DerivedDescriptor = oxa::ser::Describe<Derived>("Derived", DerivedFields);

constexpr auto WithUnknownFields = oxa::ser::Fields({
    OXA_SER_FIELD(WithUnknown, unknowns),
});
constexpr auto WithUnknownDescriptor = oxa::ser::Describe<WithUnknown>("WithUnknown", WithUnknownFields);

} // namespace

constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<Inner>::Cell = &InnerDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<Twin>::Cell = &TwinDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<Sample>::Cell = &SampleDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<Derived>::Cell = &DerivedDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<IdOnly>::Cell = nullptr;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<WithUnknown>::Cell = &WithUnknownDescriptor;
