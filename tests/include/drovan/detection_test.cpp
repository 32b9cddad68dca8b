/*
 * Checks the detection and settings structures against tables of type ids, default values and
 * assignments between types. A row carries a pointer to a function template instantiated for its
 * structure, so unlike types share one table and one test body. For the comparison of values a
 * structure is flattened into a list of numbers and a list of texts. The expected lists are built
 * up like the structures, a derived one starting with the list of its base, so a change in a base
 * reaches the rows that build on it. The tests at the end cover what a table cannot show: the
 * words that late detections set, the release of an owned object, and deep copies when the heap
 * fails.
 */
#include "drovan/detection.h"
#include "drovan/host_types.h"
#include "internal/oxa/exception.h"
#include "structure_cases.h"
#include "structure_walk.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace drovan::test {
namespace {

// The ids are written out here instead of being read from the structures, so an id that changes by
// accident makes a test fail.
constexpr type_id_t PolicyId = 0x600;
constexpr type_id_t TaskId = 0x200;
constexpr type_id_t HeaderId = 0x161600;
constexpr type_id_t ObjectId = 0xF0400;
constexpr type_id_t DetectId = 0xF0600;
constexpr type_id_t InfectedId = 0xF0500;
constexpr type_id_t AskId = 0xF0800;
constexpr type_id_t MalwareLateId = 0xBF870D00;
constexpr type_id_t PhishingLateId = 0x0FB80200;
constexpr type_id_t ScanId = 0xF5200;
constexpr type_id_t ProtectionId = 0xF5100;
constexpr type_id_t PathMaskId = 0xF0700;
constexpr type_id_t PhishingDetectId = 0x0FB80300;
constexpr type_id_t ApproverId = 0xBF870A00;
constexpr type_id_t FeedbackId = 0xBF870B00;

// The ids each type is checked with, those of its own chain as well as foreign ones. The last,
// 0x300, is in no chain of the table below. It needs its type spelled out, because std::array
// deduces its element type and requires all elements to agree.
constexpr std::array AllIds{
    PolicyId,       TaskId, HeaderId,     ObjectId,   DetectId,         InfectedId, AskId,      MalwareLateId,
    PhishingLateId, ScanId, ProtectionId, PathMaskId, PhishingDetectId, ApproverId, FeedbackId, type_id_t{0x300}};

// The traits look from outside the class, so constructors that only derived classes can reach
// count as absent too.
static_assert(!std::is_default_constructible_v<cObjectInfo> && !std::is_copy_constructible_v<cObjectInfo>,
              "the object information exists only as a part of the detection information");

// Chains run from the most derived type to the root of the tree: the detection, then the object
// information, then the task header.
std::vector<type_id_t> DetectChain()
{
    return {DetectId, ObjectId, HeaderId};
}
// Holds five ids, two more in front of the detection's chain: the action asked for and the
// infected object.
std::vector<type_id_t> AskChain()
{
    return {AskId, InfectedId, DetectId, ObjectId, HeaderId};
}

// Puts `more` in front, as derived types lead a chain: With(DetectChain(), {InfectedId}) is
// {0xF0500, 0xF0600, 0xF0400, 0x161600}. `ids` is taken by value, so the caller's list stays as it
// was.
std::vector<type_id_t> With(std::vector<type_id_t> ids, const std::vector<type_id_t>& more)
{
    ids.insert(ids.begin(), more.begin(), more.end());
    return ids;
}

using DetectionTypes = DrovanTable<TypeRow>;

// `check` is the instance of CheckType for the row's structure. It gets the whole row and all ids,
// so it can look beyond the chain the row expects.
TEST_P(DetectionTypes, StandInTheTypeTree)
{
    GetParam().check(GetParam(), AllIds);
}

// Each row gives the type's own id and then its full chain, own id first. The two late detections
// differ here: the malware one extends the chain of the asked action to six ids, while the
// phishing one answers to its own id alone.
INSTANTIATE_TEST_SUITE_P(
    Tree, DetectionTypes,
    ::testing::Values(
        TypeRow{"TaskHeader", HeaderId, {HeaderId}, CheckType<cTaskHeader>},
        TypeRow{"DetectObjectInfo", DetectId, DetectChain(), CheckType<cDetectObjectInfo>},
        TypeRow{"InfectedObjectInfo", InfectedId, With(DetectChain(), {InfectedId}), CheckType<cInfectedObjectInfo>},
        TypeRow{"AskObjectAction", AskId, AskChain(), CheckType<cAskObjectAction>},
        TypeRow{"MalwareLateDetection", MalwareLateId, With(AskChain(), {MalwareLateId}),
                CheckType<cAntiMalwareLateDetection>},
        // Based on itself alone.
        TypeRow{"PhishingLateDetection", PhishingLateId, {PhishingLateId}, CheckType<cAPhishExLateDetection>},
        TypeRow{"ScanSettings", ScanId, {ScanId, TaskId, PolicyId}, CheckType<cScanSettings>},
        TypeRow{"ProtectionSettings",
                ProtectionId,
                {ProtectionId, ScanId, TaskId, PolicyId},
                CheckType<cProtectionSettings>},
        TypeRow{"ObjectPathMask", PathMaskId, {PathMaskId}, CheckType<cObjectPathMask>},
        TypeRow{"PhishingDetect", PhishingDetectId, {PhishingDetectId}, CheckType<cAPhishExPhishingDetect>},
        TypeRow{"VerdictApprover", ApproverId, {ApproverId}, CheckType<cAntiMalwareVerdictApproverParams>},
        TypeRow{"VerdictFeedback", FeedbackId, {FeedbackId}, CheckType<cAntiMalwareVerdictFeedbackParams>}),
    RowName<TypeRow>);

// A 32-bit word with all bits set, held in 64 bits: the upper half stays zero, so it is not the
// 64-bit value -1.
constexpr std::uint64_t All = 0xFFFFFFFF;

// Repeat(8, 0) stands for eight zeros and Numbers joins the parts, which makes ten numbers here,
// the last of them 1.
std::vector<std::uint64_t> TaskDefaults()
{
    return Numbers({Repeat(8, 0), {0, 1}});
}

// The ten numbers of the task, then eight ones and a zero: nineteen in all.
std::vector<std::uint64_t> ScanDefaults()
{
    return Numbers({TaskDefaults(), Repeat(8, 1), {0}});
}

// Eighty numbers, starting with the nineteen of the scan settings. The inner braces only group
// them for the reader; what counts is the order, which has to be the one in which the structure is
// flattened.
std::vector<std::uint64_t> ProtectionDefaults()
{
    return Numbers({
        ScanDefaults(),
        {4, 15, 65535},
        {1, 1, 0, 1, 0},
        {1, 1, 0, 1, 0},
        {1, 0, 100, 0, 1, 0},
        {0, 0, 0, 0}, // two path-mask lists, each with its word
        {0},          // flagged texts
        {0, 0, 1},
        {0}, // no object
        {All},
        Repeat(7, 0),
        {0, 0, 1, 0, 1, 0, 0, 1000, 1, 0, 3, 0, 15, 1, 0},
        {1, 0, 0},
        {0},          // numbers
        Repeat(4, 0), // the block
        {0, 1},
    });
}

// Six numbers: five words with all bits set and a zero.
std::vector<std::uint64_t> HeaderDefaults()
{
    return Numbers({Repeat(5, All), {0}});
}

// Fifty-eight numbers, the first six from the header. An empty list counts as one number, so a
// list that stopped being empty would show here.
std::vector<std::uint64_t> DetectDefaults()
{
    return Numbers({
        HeaderDefaults(),
        {0, 0, 1, All, 0},
        Repeat(5, 0),
        Repeat(3, 0),
        Repeat(2, 0),
        Repeat(16, 0),
        {0},
        {0},
        Repeat(8, 0),
        {0}, // numbers
        Repeat(2, 0),
        {0, 0, 0}, // three byte lists
        Repeat(5, 0),
    });
}

// The protection settings are a member, so their eighty numbers stand inside the list and two more
// words follow them. With the detection's fifty-eight in front the whole comes to 151.
std::vector<std::uint64_t> InfectedDefaults()
{
    return Numbers({
        DetectDefaults(),
        {1},
        Repeat(4, 0),
        {0}, // bytes
        {All, 0, 0},
        {0, 0},
        ProtectionDefaults(),
        {All, All},
    });
}

// Adds nine words to the 151 before them, 160 in all. ExpectLateDetectionWords finds these nine by
// counting back from the end, so a word added here has to be added to its count too.
std::vector<std::uint64_t> AskDefaults()
{
    return Numbers({InfectedDefaults(), {0, 512, 0, 0, 0, 512, 0, 10000, 1}});
}

// Two header texts, one of the object, four of the detection, three of the infected object and one
// of its protection settings.
constexpr std::size_t AskTexts = 2 + 1 + 4 + 3 + 1;

using DetectionDefaults = DrovanTable<DefaultsRow>;

// Compares the numbers and the texts of a newly made structure at once, so a missing or extra
// member fails as well as a wrong value.
TEST_P(DetectionDefaults, AreTheHostFrameworks)
{
    EXPECT_EQ(GetParam().flatten(), GetParam().expected);
}

// The counts of texts add up along the bases: the detection has 2 + 1 + 4 = 7 and the asked action
// has 11. Both late detections have one text more than that, and the phishing one also has one
// number more, a zero at the end.
INSTANTIATE_TEST_SUITE_P(
    Defaults, DetectionDefaults,
    ::testing::Values(
        DefaultsRow{"TaskHeader", {HeaderDefaults(), EmptyTexts(2)}, DefaultFlat<cTaskHeader>},
        DefaultsRow{"DetectObjectInfo", {DetectDefaults(), EmptyTexts(7)}, DefaultFlat<cDetectObjectInfo>},
        DefaultsRow{"InfectedObjectInfo", {InfectedDefaults(), EmptyTexts(AskTexts)}, DefaultFlat<cInfectedObjectInfo>},
        DefaultsRow{"AskObjectAction", {AskDefaults(), EmptyTexts(AskTexts)}, DefaultFlat<cAskObjectAction>},
        DefaultsRow{
            "MalwareLateDetection", {AskDefaults(), EmptyTexts(AskTexts + 1)}, DefaultFlat<cAntiMalwareLateDetection>},
        DefaultsRow{"PhishingLateDetection",
                    {Numbers({AskDefaults(), {0}}), EmptyTexts(AskTexts + 1)},
                    DefaultFlat<cAPhishExLateDetection>},
        DefaultsRow{"ScanSettings", {ScanDefaults(), {}}, DefaultFlat<cScanSettings>},
        DefaultsRow{"ProtectionSettings", {ProtectionDefaults(), EmptyTexts(1)}, DefaultFlat<cProtectionSettings>},
        DefaultsRow{"ObjectPathMask", {{0}, EmptyTexts(1)}, DefaultFlat<cObjectPathMask>},
        // Process, source 1, and the reply word that approves.
        DefaultsRow{"PhishingDetect", {{0, 1, 1}, EmptyTexts(2)}, DefaultFlat<cAPhishExPhishingDetect>},
        DefaultsRow{"VerdictApprover", {{0, 1, 0, 1}, EmptyTexts(1)}, DefaultFlat<cAntiMalwareVerdictApproverParams>},
        DefaultsRow{"VerdictFeedback", {{}, EmptyTexts(3)}, DefaultFlat<cAntiMalwareVerdictFeedbackParams>}),
    RowName<DefaultsRow>);

// Short names for the three results the table expects: the assignment worked, a strict one was
// refused, or the types have no base in common.
constexpr error_t Ok = error::Ok;
constexpr error_t Strict = error::StrictTypeMismatch;
constexpr error_t Unrelated = error::NotAssignable;

using DetectionAssign = DrovanTable<AssignRow>;

// The row's id names the part that both structures share, the only part that may change in the
// target. Rows that are refused have no such part and carry AnyTypeId.
TEST_P(DetectionAssign, CopiesTheSharedPartsOnly)
{
    GetParam().check(GetParam());
}

// CheckAssign names the target first and the source second; the flag asks for a strict assignment.
// A strict one needs a source of the target's type or derived from it, and anything else gives
// Strict, even for unrelated types. Without it the nearest shared base is copied: protection
// settings and an enabled string meet at the task, so the id is 0x200. Detection information and a
// plain policy share nothing and give Unrelated.
INSTANTIATE_TEST_SUITE_P(
    Chains, DetectionAssign,
    ::testing::Values(
        AssignRow{"DetectFromHeader", Call::Assign, false, Ok, HeaderId, CheckAssign<cDetectObjectInfo, cTaskHeader>},
        AssignRow{"DetectFromHeaderStrict", Call::Assign, true, Strict, AnyTypeId,
                  CheckAssign<cDetectObjectInfo, cTaskHeader>},
        AssignRow{"DetectFromInfected", Call::Assign, true, Ok, DetectId,
                  CheckAssign<cDetectObjectInfo, cInfectedObjectInfo>},
        AssignRow{"DetectFromPolicy", Call::Assign, false, Unrelated, AnyTypeId,
                  CheckAssign<cDetectObjectInfo, cPolicySettings>},
        AssignRow{"InfectedFromDetect", Call::Assign, false, Ok, DetectId,
                  CheckAssign<cInfectedObjectInfo, cDetectObjectInfo>},
        AssignRow{"InfectedFromAsk", Call::CopyTo, true, Ok, InfectedId,
                  CheckAssign<cInfectedObjectInfo, cAskObjectAction>},
        AssignRow{"AskFromInfected", Call::Assign, false, Ok, InfectedId,
                  CheckAssign<cAskObjectAction, cInfectedObjectInfo>},
        AssignRow{"AskFromHeader", Call::Assign, false, Ok, HeaderId, CheckAssign<cAskObjectAction, cTaskHeader>},
        AssignRow{"AskFromMalwareLate", Call::Assign, true, Ok, AskId,
                  CheckAssign<cAskObjectAction, cAntiMalwareLateDetection>},
        AssignRow{"AskFromPhishingLate", Call::Assign, false, Unrelated, AnyTypeId,
                  CheckAssign<cAskObjectAction, cAPhishExLateDetection>},
        AssignRow{"MalwareLateFromAsk", Call::Assign, false, Ok, AskId,
                  CheckAssign<cAntiMalwareLateDetection, cAskObjectAction>},
        AssignRow{"MalwareLateFromMalwareLate", Call::CopyTo, true, Ok, MalwareLateId,
                  CheckAssign<cAntiMalwareLateDetection, cAntiMalwareLateDetection>},
        // A phishing late detection shares no base with anything, in either direction.
        AssignRow{"MalwareLateFromPhishingLate", Call::Assign, false, Unrelated, AnyTypeId,
                  CheckAssign<cAntiMalwareLateDetection, cAPhishExLateDetection>},
        AssignRow{"MalwareLateFromPhishingLateStrict", Call::Assign, true, Strict, AnyTypeId,
                  CheckAssign<cAntiMalwareLateDetection, cAPhishExLateDetection>},
        AssignRow{"PhishingLateFromMalwareLate", Call::Assign, false, Unrelated, AnyTypeId,
                  CheckAssign<cAPhishExLateDetection, cAntiMalwareLateDetection>},
        AssignRow{"PhishingLateFromMalwareLateStrict", Call::Assign, true, Strict, AnyTypeId,
                  CheckAssign<cAPhishExLateDetection, cAntiMalwareLateDetection>},
        AssignRow{"PhishingLateFromAsk", Call::Assign, false, Unrelated, AnyTypeId,
                  CheckAssign<cAPhishExLateDetection, cAskObjectAction>},
        AssignRow{"PhishingLateFromPhishingLate", Call::Assign, true, Ok, PhishingLateId,
                  CheckAssign<cAPhishExLateDetection, cAPhishExLateDetection>},
        AssignRow{"PhishingLateProbed", Call::Probe, false, Ok, AnyTypeId,
                  CheckAssign<cAPhishExLateDetection, cAPhishExLateDetection>},
        AssignRow{"ProtectionFromScan", Call::Assign, false, Ok, ScanId,
                  CheckAssign<cProtectionSettings, cScanSettings>},
        AssignRow{"ProtectionFromScanStrict", Call::Assign, true, Strict, AnyTypeId,
                  CheckAssign<cProtectionSettings, cScanSettings>},
        AssignRow{"ProtectionFromEnabledString", Call::Assign, false, Ok, TaskId,
                  CheckAssign<cProtectionSettings, cDrEnabledString16>},
        AssignRow{"ProtectionFromProtection", Call::Assign, false, Ok, ProtectionId,
                  CheckAssign<cProtectionSettings, cProtectionSettings>},
        AssignRow{"ScanFromProtection", Call::Assign, true, Ok, ScanId,
                  CheckAssign<cScanSettings, cProtectionSettings>},
        AssignRow{"ScanFromPolicy", Call::Assign, false, Ok, PolicyId, CheckAssign<cScanSettings, cPolicySettings>},
        AssignRow{"PathMaskFromItem", Call::Assign, false, Unrelated, AnyTypeId,
                  CheckAssign<cObjectPathMask, cEnabledStrItem>},
        AssignRow{"PathMaskFromPathMask", Call::CopyTo, true, Ok, PathMaskId,
                  CheckAssign<cObjectPathMask, cObjectPathMask>},
        AssignRow{"PhishingDetectFromPhishingDetect", Call::Assign, true, Ok, PhishingDetectId,
                  CheckAssign<cAPhishExPhishingDetect, cAPhishExPhishingDetect>},
        AssignRow{"ApproverFromApprover", Call::Assign, true, Ok, ApproverId,
                  CheckAssign<cAntiMalwareVerdictApproverParams, cAntiMalwareVerdictApproverParams>},
        AssignRow{"ApproverFromPhishingDetect", Call::Assign, false, Unrelated, AnyTypeId,
                  CheckAssign<cAntiMalwareVerdictApproverParams, cAPhishExPhishingDetect>},
        AssignRow{"FeedbackFromFeedback", Call::CopyTo, false, Ok, FeedbackId,
                  CheckAssign<cAntiMalwareVerdictFeedbackParams, cAntiMalwareVerdictFeedbackParams>},
        AssignRow{"FeedbackFromApproverStrict", Call::Assign, true, Strict, AnyTypeId,
                  CheckAssign<cAntiMalwareVerdictFeedbackParams, cAntiMalwareVerdictApproverParams>}),
    RowName<AssignRow>);

using DrovanDetection = DrovanStructureTest;

// Shared by both late detections. It checks the change twice, in the whole structure and in the
// part of the asked action alone.
template <class LateDetection>
void ExpectLateDetectionWords()
{
    LateDetection detection;
    detection.SetLateDetectionWords();
    // Starts from an untouched object of the same type, so the comparison also shows that no other
    // number and no text was changed.
    Flat expected = Flatten(LateDetection());
    // 160 numbers less the nine of the asked action itself give 151, the index of its first own
    // word. The two words set are therefore numbers 154 and 155 of the whole list. What the
    // phishing detection adds comes after them and moves nothing.
    const std::size_t askWords = AskDefaults().size() - 9;
    for (const std::size_t set : {std::size_t{3}, std::size_t{4}}) {
        expected.numbers[askWords + set] = 512;
    }
    EXPECT_EQ(Flatten(detection), expected);
    // Both types convert to the asked action in C++, also the phishing one, whose chain of type
    // ids does not name it.
    const cAskObjectAction& ask = detection;
    // Against the defaults 0, 512, 0, 0, 0, 512, 0, 10000, 1 the fourth and the fifth word have
    // become 512.
    EXPECT_EQ(FlattenOnly<cAskObjectAction>(ask).numbers,
              (std::vector<std::uint64_t>{0, 512, 0, 512, 512, 512, 0, 10000, 1}));
}

TEST_F(DrovanDetection, LateDetectionsAskWithTwoMoreWordsSet)
{
    ExpectLateDetectionWords<cAntiMalwareLateDetection>();
    ExpectLateDetectionWords<cAPhishExLateDetection>();
}

TEST_F(DrovanDetection, ProtectionCopiedFromOneWithoutObjectFreesItsOwn)
{
    cProtectionSettings target;
    // Fills the target with values other than the defaults. The check below makes sure that this
    // gave it an object, without which the test would prove nothing.
    Scribble(target);
    ASSERT_NE(Held(target.object), nullptr);
    // Counted while the target still owns its object, and before the source exists. The drop
    // expected later thus has to outweigh any block that the source holds.
    const std::size_t withObject = m_drovan.LiveBlocks();
    const cProtectionSettings source;
    // Goes through the slots of the base interface, the way a caller that does not know the
    // concrete type would assign.
    ASSERT_EQ(Slots<cSerializable>(target)->Assign(&source, true, false), error::Ok);
    EXPECT_EQ(Held(target.object), nullptr);
    EXPECT_LT(m_drovan.LiveBlocks(), withObject);
    // The rest has to be copied as well: not one of the scribbled values may survive in the
    // target.
    EXPECT_EQ(Flatten(target), Flatten(source));
}

TEST_F(DrovanDetection, InfectedObjectsCopyTheirProtectionSettingsDeeply)
{
    cInfectedObjectInfo source;
    Scribble(source);
    ASSERT_NE(Held(source.protection.object), nullptr);
    // Taken before any copy is made, so it also holds the copies to the source as it was at the
    // start.
    const Flat expected = Flatten(source);
    EXPECT_EQ(source.protection.header, 1U);

    // The helper wants a call that reports failure by a code, but a constructor can only throw, so
    // the lambda turns the exception into its code. It makes the copy anew on each call and leaves
    // the source untouched, so it can be run again after a failure.
    ExpectEachHeapFailureFails(m_drovan, [&] {
        try {
            // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is the subject.
            const cInfectedObjectInfo copy(source);
            // Both objects are alive here, so different addresses mean that the copy has an object
            // of its own. A shared one would be released by both owners.
            EXPECT_NE(Held(copy.protection.object), Held(source.protection.object));
            EXPECT_EQ(copy.protection.header, 1U);
            EXPECT_EQ(Flatten(copy), expected);
            return error::Ok;
        } catch (const oxa::CheckResultFailedException& failure) {
            return failure.Code();
        }
    });
}

} // namespace
} // namespace drovan::test
