#include "services/anti_banner/rules_provider/rules/url_rule_lookup.h"

#include "internal/oxa/record_stream.h"

#include <algorithm>
#include <bit>

namespace wz::anti_banner::rule_processing {
namespace {

constexpr std::size_t None = std::string_view::npos;
constexpr unsigned char FirstNonAscii = 0x80;
constexpr char LabelSeparator = '.';
constexpr char Wildcard = '*';
constexpr char SeparatorMark = '^';
constexpr char HostAnchor = '|';
constexpr std::size_t BitsPerWord = 64;

// The classes of a URL byte that the pattern matcher and the gram scan ask about, one table
// look-up for all of them.
enum ByteClass : std::uint8_t
{
    // A letter, digit, '.', '-', '%' or '_': what '^' does not match.
    NonSeparator = 1,
    // A letter, digit, '+', '-' or '.'.
    SchemeChar = 2,
    // A letter, digit, '-', '%' or '_'.
    HostLabelChar = 4,
    // '*', '|' or '^': ends a run of literal bytes.
    EndsRun = 8,
    // 'A' to 'Z'.
    UpperCase = 16,
};

constexpr std::array<std::uint8_t, 256> ByteClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    for (std::size_t byte = 0; byte < classes.size(); ++byte) {
        const auto character = static_cast<char>(byte);
        const bool upperCase = character >= 'A' && character <= 'Z';
        const bool letterOrDigit =
            (character >= 'a' && character <= 'z') || upperCase || (character >= '0' && character <= '9');
        std::uint8_t bits = 0;
        if (letterOrDigit || character == '.' || character == '-' || character == '%' || character == '_') {
            bits |= NonSeparator;
        }
        if (letterOrDigit || character == '+' || character == '-' || character == '.') {
            bits |= SchemeChar;
        }
        if (letterOrDigit || character == '-' || character == '%' || character == '_') {
            bits |= HostLabelChar;
        }
        if (EndsGramRun(character)) {
            bits |= EndsRun;
        }
        if (upperCase) {
            bits |= UpperCase;
        }
        classes[byte] = bits;
    }
    return classes;
}();

// What the gram scan asks of a byte: whether it ends a run or is an upper-case letter.
constexpr std::uint8_t ScanClasses = EndsRun | UpperCase;

bool InClass(char character, ByteClass byteClass) noexcept
{
    return (ByteClasses[static_cast<unsigned char>(character)] & byteClass) != 0;
}

// Where the host starts: after a scheme, its ':' and every '/' that follows; None when the URL
// does not start that way.
std::size_t ScanUrlScheme(std::string_view url) noexcept
{
    std::size_t index = 0;
    while (index < url.size() && InClass(url[index], SchemeChar)) {
        ++index;
    }
    if (index == 0 || index == url.size() || url[index] != ':') {
        return None;
    }
    ++index;
    if (index == url.size() || url[index] != '/') {
        return None;
    }
    while (index < url.size() && url[index] == '/') {
        ++index;
    }
    return index;
}

// The start of the host label after the one that `from` is in; None when a byte that cannot be in
// a label comes first, or nothing follows the dot.
std::size_t SkipHostLabel(std::string_view url, std::size_t from) noexcept
{
    while (from < url.size() && InClass(url[from], HostLabelChar)) {
        ++from;
    }
    if (from == url.size() || url[from] != LabelSeparator) {
        return None;
    }
    ++from;
    return from == url.size() ? None : from;
}

DestinationType ExcludedDestination(bool isThirdParty) noexcept
{
    return isThirdParty ? DestinationType::SameHostRequests : DestinationType::ThirdPartyRequests;
}

// The rule filter without the pattern, cheapest test first: the include bits reject a rule
// limited to other sites before its lists are searched.
template <class Rule>
bool PassesFilter(const Rule& rule, const RuleMatchContext& context) noexcept
{
    if (!rule.isDomainSpecific && !context.allowGeneric) {
        return false;
    }
    if (rule.destination == ExcludedDestination(context.isThirdParty)) {
        return false;
    }
    if ((rule.mask & context.requestMask) == 0) {
        return false;
    }
    if (rule.restriction == nullptr) {
        return true;
    }
    if (rule.includeBits != 0 && ((rule.includeBits & context.hintHashes.Bits()) == 0 ||
                                  !context.hintHashes.AnyIn(rule.restriction->includeHashes))) {
        return false;
    }
    return MatchesDomainRestriction(rule.restriction->domains, context.hints);
}

// The names of the bits of `mask`, as ContentFilterNames gives them, written without a copy.
void WriteContentFilterNames(oxa::tracer::RecordStream& record, ContentMask mask) noexcept
{
    constexpr std::size_t MaskBits = 16;
    if (mask == 0) {
        record << ContentFilterName(mask);
        return;
    }
    const char* separator = "";
    for (std::size_t bit = 0; bit < MaskBits; ++bit) {
        const auto single = static_cast<ContentMask>(1U << bit);
        if ((mask & single) != 0) {
            record << separator << ContentFilterName(single);
            separator = ",";
        }
    }
}

void TraceFound(const RuleMatchContext& context, std::string_view pattern, ContentMask mask,
                DestinationType destination, bool isDomainSpecific) noexcept
{
    oxa::tracer::RecordStream record(context.tracer, oxa::trace_level::Info);
    if (!record) {
        return;
    }
    record << "found rule: pattern=" << pattern << " contentFilter=";
    WriteContentFilterNames(record, mask);
    record << " destinationType=" << DestinationTypeName(destination) << " isDomainSpecific=" << isDomainSpecific
           << " for url=" << context.url << " searchHint: " << "isThirdParty=" << context.isThirdParty;
    record.Commit();
}

bool FindIn(const RuleSet& set, std::span<const UrlRule> rules, const RuleMatchContext& context)
{
    for (const UrlRule& rule : rules) {
        if (PassesFilter(rule, context) && MatchPattern(context.url, set.Pattern(rule))) {
            TraceFound(context, set.Pattern(rule), rule.mask, rule.destination, rule.isDomainSpecific);
            return true;
        }
    }
    return false;
}

bool Matches(const RegexUrlRule& rule, const RuleMatchContext& context)
{
    if (!PassesFilter(rule, context)) {
        return false;
    }
    const bool found = SearchExpression(*rule.expression, context.url);
    if (found) {
        // The expression's own text, as it was compiled.
        TraceFound(context, std::string_view(rule.expression->begin(), rule.expression->size()), rule.mask,
                   rule.destination, rule.isDomainSpecific);
    }
    return found;
}

} // namespace

bool MatchPattern(std::string_view url, std::string_view pattern) noexcept
{
    std::size_t inUrl = 0;
    std::size_t inPattern = 0;
    // The last '*' taken, and where in the URL the attempt from it began. A leading '|' acts as a
    // star that may only restart at host labels.
    std::size_t star = None;
    std::size_t mark = 0;
    bool anchor = false;
    if (!pattern.empty() && pattern.front() == HostAnchor) {
        inUrl = ScanUrlScheme(url);
        if (inUrl == None) {
            return false;
        }
        inPattern = 1;
        star = 0;
        mark = inUrl;
        anchor = true;
    }
    // An attempt from a star can only succeed where the URL holds the literal byte after it: the
    // attempts in between would fail at once, so they are skipped. When no such byte is left,
    // every later attempt fails, and so would the rest of the pattern on the URL's end.
    const auto skipToLiteral = [&]() noexcept {
        const char next = pattern[inPattern];
        if (next == Wildcard || next == SeparatorMark) {
            return true;
        }
        inUrl = url.find(next, inUrl);
        mark = inUrl;
        return inUrl != None;
    };
    while (inUrl < url.size()) {
        if (inPattern < pattern.size()) {
            const char expected = pattern[inPattern];
            if (expected == Wildcard) {
                star = inPattern;
                mark = inUrl;
                anchor = false;
                if (++inPattern < pattern.size() && !skipToLiteral()) {
                    return false;
                }
                continue;
            }
            const char actual = url[inUrl];
            // '^' matches one ASCII separator; bytes of 0x80 and above are no separators.
            const bool equal = expected == SeparatorMark ? static_cast<unsigned char>(actual) < FirstNonAscii &&
                                                               !InClass(actual, NonSeparator)
                                                         : actual == expected;
            if (equal) {
                ++inUrl;
                ++inPattern;
                continue;
            }
        } else if (star != None && star + 1 == pattern.size()) {
            return true;
        }
        if (star == None) {
            return false;
        }
        inPattern = star + 1;
        inUrl = ++mark;
        if (anchor) {
            // The host anchor restarts only at the next label of the host.
            inUrl = SkipHostLabel(url, inUrl);
            if (inUrl == None) {
                return false;
            }
            mark = inUrl;
        } else if (inUrl < url.size() && !skipToLiteral()) {
            return false;
        }
    }
    for (; inPattern < pattern.size(); ++inPattern) {
        if (pattern[inPattern] != Wildcard && pattern[inPattern] != SeparatorMark) {
            return false;
        }
    }
    return true;
}

bool SearchExpression(const boost::regex& expression, std::string_view url)
{
    const std::string_view text = url.substr(0, url.find('\0'));
#ifdef __clang_analyzer__
    // The static analyzer takes the engine's combinations of match flags for values outside their
    // enumeration; it is not shown the search.
    (void)expression;
    return !text.empty();
#else
    try {
        boost::match_results<std::string_view::const_iterator> match;
        return boost::regex_search(text.begin(), text.end(), match, expression);
    } catch (const boost::regex_error&) {
        // The search outgrew the engine's limit on its work: the expression does not match here,
        // and the other rules are still asked.
        return false;
    }
#endif
}

bool FindPatternRule(const RuleSet& set, const RuleMatchContext& context)
{
    for (const std::uint32_t gram : {LongGram, ShortGram}) {
        const GramIndex& index = set.Index(gram);
        if (index.Buckets() == 0) {
            continue;
        }
        const std::uint32_t shift = HashBits / gram;
        std::uint32_t hash = 0;
        std::uint32_t run = 0;
        for (const char character : context.url) {
            if (EndsGramRun(character)) {
                hash = 0;
                run = 0;
                continue;
            }
            hash = (hash << shift) ^ static_cast<unsigned char>(character);
            if (run < gram) {
                ++run;
            }
            if (run < gram) {
                continue;
            }
            if (const GramBucket* bucket = index.Find(hash);
                bucket != nullptr && FindIn(set, set.Bucket(*bucket), context)) {
                return true;
            }
        }
    }
    return FindIn(set, set.GenericRules(), context);
}

bool FindRegexRule(const RuleSet& set, const RuleMatchContext& context)
{
    for (const RegexUrlRule& rule : set.RegexRules()) {
        if (Matches(rule, context)) {
            return true;
        }
    }
    return false;
}

HintHashes::HintHashes(const SearchHints& hints)
{
    std::uint32_t* hashes = m_inline.data();
    if (hints.size() > m_inline.size()) {
        m_more.resize(hints.size());
        hashes = m_more.data();
    }
    // Search hints are the dot-suffixes of their first, most specific first: one pass over it from
    // its end meets the start of each.
    const bool suffixes = !hints.empty() && std::all_of(hints.begin(), hints.end(), [&](std::string_view hint) {
        return hint.size() <= hints.front().size() &&
               hint.data() + hint.size() == hints.front().data() + hints.front().size();
    });
    if (suffixes) {
        const std::string_view host = hints.front();
        std::uint32_t hash = DomainHashBasis;
        std::size_t taken = 0;
        for (std::size_t index = hints.size(); index-- != 0;) {
            for (; taken < hints[index].size(); ++taken) {
                hash = DomainHashStep(hash, host[host.size() - 1 - taken]);
            }
            hashes[index] = hash;
        }
    } else {
        for (std::size_t index = 0; index < hints.size(); ++index) {
            hashes[index] = DomainHash(hints[index]);
        }
    }
    for (std::size_t index = 0; index < hints.size(); ++index) {
        m_bits |= DomainBit(hashes[index]);
    }
    m_hashes = std::span<const std::uint32_t>(hashes, hints.size());
}

bool HintHashes::AnyIn(std::span<const std::uint32_t> sorted) const noexcept
{
    return std::any_of(m_hashes.begin(), m_hashes.end(),
                       [&](std::uint32_t hash) { return std::binary_search(sorted.begin(), sorted.end(), hash); });
}

UrlScan::UrlScan(const UrlRuleStorage& storage, std::string_view url, std::initializer_list<RuleSetKind> kinds) noexcept
    : m_storage(storage)
{
    for (const RuleSetKind kind : kinds) {
        SetScan& scan = m_sets[static_cast<std::size_t>(kind)];
        scan.set = &storage.Set(kind);
        if (scan.set->Index(LongGram).Buckets() != 0) {
            m_wanted |= UrlRuleStorage::LongFlag(kind);
        }
        if (scan.set->Index(ShortGram).Buckets() != 0) {
            m_wanted |= UrlRuleStorage::ShortFlag(kind);
        }
        for (std::size_t word = 0; word < NotedExpressionWords; ++word) {
            if (scan.set->RegexKeyedWord(word) != 0) {
                m_hasExpressionKeys = true;
                m_wanted |= UrlRuleStorage::RegexKeyFlag;
            }
        }
    }
    Scan(url);
}

void UrlScan::NoteBucket(SetScan& scan, Noted& noted, const GramBucket* bucket) noexcept
{
    if (scan.overflow) {
        return;
    }
    for (std::size_t index = 0; index < noted.count; ++index) {
        if (noted.buckets[index] == bucket) {
            return;
        }
    }
    if (noted.count == noted.buckets.size()) {
        scan.overflow = true;
        return;
    }
    noted.buckets[noted.count++] = bucket;
}

void UrlScan::NoteExpressions(std::uint32_t hash) noexcept
{
    for (SetScan& scan : m_sets) {
        if (scan.set == nullptr) {
            continue;
        }
        const GramBucket* bucket = scan.set->FindRegexKey(hash);
        if (bucket == nullptr) {
            continue;
        }
        for (const std::uint32_t index : scan.set->RegexKeyRules(*bucket)) {
            if (index < NotedExpressions) {
                scan.expressions[index / BitsPerWord] |= std::uint64_t{1} << (index % BitsPerWord);
            }
        }
    }
}

void UrlScan::Scan(std::string_view url) noexcept
{
    constexpr std::uint32_t LongShift = HashBits / LongGram;
    constexpr std::uint32_t ShortShift = HashBits / ShortGram;
    // Copies, so that the calls for the grams found cannot make the loop reload them.
    const std::uint8_t* const shortFlags = m_storage.ShortFlags();
    const std::uint8_t* const longFlags = m_storage.LongFlags();
    const std::uint32_t longShift = m_storage.LongFlagShiftBits();
    const std::uint8_t wanted = m_wanted;
    if (wanted == 0) {
        return;
    }
    // The URL is walked run by run (runs end at '*', '|' and '^'): the first bytes of a run make
    // no gram, the next ones only short grams, and from the eighth on every byte ends one of each
    // length. Each stretch has a loop of its own, so that the hot one counts nothing.
    std::array<FlaggedGram, GramBatch> flagged;
    std::size_t count = 0;
    const auto note = [&](std::uint32_t hash, std::uint8_t flags) noexcept {
        flagged[count++] = {hash, flags};
        if (count == flagged.size()) {
            NoteGrams(flagged);
            count = 0;
        }
    };
    const char* next = url.data();
    const char* const end = next + url.size();
    bool seenUpperCase = false;
    while (next != end) {
        std::uint32_t longHash = 0;
        std::uint32_t shortHash = 0;
        const char* const runStart = next;
        for (; next != end; ++next) {
            const auto byte = static_cast<unsigned char>(*next);
            if (const std::uint8_t byteClass = ByteClasses[byte] & ScanClasses; byteClass != 0) {
                if ((byteClass & EndsRun) != 0) {
                    break;
                }
                seenUpperCase = true;
            }
            longHash = (longHash << LongShift) ^ byte;
            shortHash = (shortHash << ShortShift) ^ byte;
            const auto length = static_cast<std::size_t>(next - runStart) + 1;
            if (length < ShortGram) {
                continue;
            }
            if (const std::uint8_t flags = shortFlags[UrlRuleStorage::ShortFlagSlot(shortHash)] & wanted; flags != 0) {
                note(shortHash, flags);
            }
            if (length == LongGram - 1) {
                ++next;
                break;
            }
        }
        if (next - runStart == LongGram - 1) {
            for (; next != end; ++next) {
                const auto byte = static_cast<unsigned char>(*next);
                if (const std::uint8_t byteClass = ByteClasses[byte] & ScanClasses; byteClass != 0) {
                    if ((byteClass & EndsRun) != 0) {
                        break;
                    }
                    seenUpperCase = true;
                }
                longHash = (longHash << LongShift) ^ byte;
                shortHash = (shortHash << ShortShift) ^ byte;
                if (const std::uint8_t flags = shortFlags[UrlRuleStorage::ShortFlagSlot(shortHash)] & wanted;
                    flags != 0) {
                    note(shortHash, flags);
                }
                if (const std::uint8_t flags = longFlags[UrlRuleStorage::LongFlagSlot(longHash, longShift)] & wanted;
                    flags != 0) {
                    note(longHash, flags);
                }
            }
        }
        if (next != end) {
            // The byte that ended the run.
            ++next;
        }
    }
    NoteGrams(std::span<const FlaggedGram>(flagged.data(), count));
    if (seenUpperCase && m_hasExpressionKeys) {
        ScanFoldedForExpressions(url);
    }
}

void UrlScan::NoteGrams(std::span<const FlaggedGram> grams) noexcept
{
    constexpr std::uint8_t ShortFlags = (1U << UrlRuleStorage::LongFlagShift) - 1;
    for (const FlaggedGram& gram : grams) {
        if ((gram.flags & ShortFlags) != 0) {
            OnShortGram(gram.flags, gram.hash);
        } else {
            OnLongGram(gram.flags, gram.hash);
        }
    }
}

void UrlScan::OnShortGram(std::uint8_t flags, std::uint32_t hash) noexcept
{
    constexpr unsigned SetBits = UrlRuleStorage::RegexKeyFlag - 1U;
    for (unsigned kinds = flags & SetBits; kinds != 0; kinds &= kinds - 1) {
        SetScan& scan = m_sets[static_cast<std::size_t>(std::countr_zero(kinds))];
        if (const GramBucket* bucket = scan.set->Index(ShortGram).Find(hash); bucket != nullptr) {
            NoteBucket(scan, scan.shortBuckets, bucket);
        }
    }
    if ((flags & UrlRuleStorage::RegexKeyFlag) != 0) {
        NoteExpressions(hash);
    }
}

void UrlScan::OnLongGram(std::uint8_t flags, std::uint32_t hash) noexcept
{
    for (unsigned kinds = static_cast<unsigned>(flags) >> UrlRuleStorage::LongFlagShift; kinds != 0;
         kinds &= kinds - 1) {
        SetScan& scan = m_sets[static_cast<std::size_t>(std::countr_zero(kinds))];
        if (const GramBucket* bucket = scan.set->Index(LongGram).Find(hash); bucket != nullptr) {
            NoteBucket(scan, scan.longBuckets, bucket);
        }
    }
}

void UrlScan::ScanFoldedForExpressions(std::string_view url) noexcept
{
    // Expressions ignore case, and their literals are kept in lower case.
    constexpr std::uint32_t ShortShift = HashBits / ShortGram;
    const std::uint8_t* const shortFlags = m_storage.ShortFlags();
    std::uint32_t hash = 0;
    std::uint32_t run = 0;
    for (const char character : url) {
        const auto byte = static_cast<unsigned char>(character);
        const std::uint8_t byteClass = ByteClasses[byte];
        if ((byteClass & EndsRun) != 0) {
            hash = 0;
            run = 0;
            continue;
        }
        const auto folded = static_cast<unsigned char>((byteClass & UpperCase) != 0 ? byte - 'A' + 'a' : byte);
        hash = (hash << ShortShift) ^ folded;
        run += run < ShortGram ? 1 : 0;
        if (run == ShortGram && (shortFlags[UrlRuleStorage::ShortFlagSlot(hash)] & UrlRuleStorage::RegexKeyFlag) != 0) {
            NoteExpressions(hash);
        }
    }
}

bool UrlScan::FindPatternRule(RuleSetKind kind, const RuleMatchContext& context) const
{
    const SetScan& scan = m_sets[static_cast<std::size_t>(kind)];
    if (scan.set == nullptr || scan.overflow) {
        return rule_processing::FindPatternRule(m_storage.Set(kind), context);
    }
    for (const Noted* noted : {&scan.longBuckets, &scan.shortBuckets}) {
        for (std::size_t index = 0; index < noted->count; ++index) {
            if (FindIn(*scan.set, scan.set->Bucket(*noted->buckets[index]), context)) {
                return true;
            }
        }
    }
    return FindIn(*scan.set, scan.set->GenericRules(), context);
}

bool UrlScan::FindRegexRule(RuleSetKind kind, const RuleMatchContext& context) const
{
    const SetScan& scan = m_sets[static_cast<std::size_t>(kind)];
    if (scan.set == nullptr) {
        return rule_processing::FindRegexRule(m_storage.Set(kind), context);
    }
    const auto rules = scan.set->RegexRules();
    for (std::size_t first = 0; first < rules.size(); first += BitsPerWord) {
        const std::size_t word = first / BitsPerWord;
        // The expressions of this word that the URL may match: those without a literal, and
        // those whose literal the scan found.
        std::uint64_t candidates = ~scan.set->RegexKeyedWord(word);
        if (word < NotedExpressionWords) {
            candidates |= scan.expressions[word];
        } else {
            candidates = ~std::uint64_t{0};
        }
        const std::size_t count = std::min(BitsPerWord, rules.size() - first);
        if (count < BitsPerWord) {
            candidates &= (std::uint64_t{1} << count) - 1;
        }
        for (; candidates != 0; candidates &= candidates - 1) {
            if (Matches(rules[first + static_cast<std::size_t>(std::countr_zero(candidates))], context)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace wz::anti_banner::rule_processing
