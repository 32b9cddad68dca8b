/*
 * Turns the lines of a filter list into stored rules. A stream is read line by line; a line that
 * is neither blank, comment nor header is offered to the element-hiding parser first and read as a
 * URL rule only when that parser disowns it. For a URL rule the options are parsed before the
 * text, into members that are reset for each such rule and then handed to the sink together with a
 * glob pattern or a compiled expression. Failures travel back as return values, and the stream
 * loop adds the line number.
 */
#include "services/anti_banner/rules_provider/parsing/filter_rule_parser.h"

#include "internal/helpers/storage/io_string_reader.h"
#include "internal/oxa/record_stream.h"
#include "oxa/result.h"
#include "oxa/string.h"

#include <algorithm>
#include <utility>

namespace wz::anti_banner::rule_processing {
namespace {

using oxa::trace_level::Warning;

constexpr std::string_view ExceptionPrefix = "@@";
constexpr char OptionsStart = '$';
constexpr char OptionSeparator = ',';
constexpr char ValueStart = '=';
constexpr char Negation = '~';
constexpr char RegexDelimiter = '/';
constexpr char CommentStart = '!';
constexpr char HeaderStart = '[';
constexpr char Wildcard = '*';
constexpr char StartAnchor = '|';
constexpr char DomainListSeparator = '|';
// Where the domain of a "||" pattern ends.
constexpr std::string_view DomainEnds = ":/?#^";
constexpr char HashMark = '#';
constexpr unsigned char FirstNonAscii = 0x80;
// The bytes a pattern may hold ('.' stands twice, as it always has).
constexpr std::string_view PatternCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?[]@#!$&'()*+,;=.%^|";
constexpr std::uint32_t DomainMode = 0;
constexpr std::u16string_view DomainWildcards = u"*";
// What a blank rule, or a pattern of only a wildcard, matches.
constexpr std::string_view AnyUrl = "*";
// A line buffer that holds every line of the real lists without growing.
constexpr oxa::string8_t::size_type LineReserve = 2048;
// The lists' expressions are Perl's, searched without regard to case; a failed compilation is
// told by the status, not by an exception.
constexpr boost::regex::flag_type RegexFlags = boost::regex::perl | boost::regex::icase | boost::regex::no_except;

// Touches A to Z alone and ignores the locale, so the bytes of a multi-byte character stay as they
// are.
char LowerAscii(char character) noexcept
{
    return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
}

void LowerAscii(std::string& text) noexcept
{
    std::transform(text.begin(), text.end(), text.begin(), [](char character) { return LowerAscii(character); });
}

} // namespace

// Two domain parsers are in play: the one for the "domain=" option splits at '|', while the one
// inside the element-hiding parser splits at ','. Several option names share one content type,
// such as "image" and "background". The keys are in lower case because ParseOption lowers a name
// before the lookup.
FilterRuleParser::FilterRuleParser(oxa::ITracer* tracer, app_core::IUrlTextNormalizer& normalizer,
                                   UrlRuleSink& urlRules, std::shared_ptr<CssRuleStorage> cssRules)
    : m_tracer(tracer),
      m_normalizer(normalizer),
      m_domainParser(tracer, normalizer, DomainListSeparator),
      m_urlRules(urlRules),
      m_attributes{{"domain", Attribute::Domain},
                   {"third-party", Attribute::ThirdParty},
                   {"collapse", Attribute::Collapse},
                   {"match-case", Attribute::MatchCase},
                   {"sitekey", Attribute::SiteKey}},
      m_contentTypes{{"script", ContentFilter::Script},
                     {"stylesheet", ContentFilter::Stylesheet},
                     {"object-subrequest", ContentFilter::ObjectSubrequest},
                     {"image", ContentFilter::Image},
                     {"background", ContentFilter::Image},
                     {"object", ContentFilter::Object},
                     {"subdocument", ContentFilter::Subdocument},
                     {"xmlhttprequest", ContentFilter::XmlHttpRequest},
                     {"media", ContentFilter::Media},
                     {"font", ContentFilter::Font},
                     {"ping", ContentFilter::Ping},
                     {"popup", ContentFilter::Popup},
                     {"other", ContentFilter::Other},
                     {"xbl", ContentFilter::Other},
                     {"dtd", ContentFilter::Other},
                     {"document", ContentFilter::Document},
                     {"elemhide", ContentFilter::ElementHide},
                     {"generichide", ContentFilter::GenericHide},
                     {"genericblock", ContentFilter::GenericBlock}},
      m_elementHiding(tracer, normalizer, std::move(cssRules))
{
    for (const char character : PatternCharacters) {
        // The cast keeps a byte from 0x80 up from turning into a negative, hence huge, index where
        // char is signed; as an unsigned char it stays within the 256 bits.
        m_patternCharacters.set(static_cast<unsigned char>(character));
    }
}

RuleParseResult FilterRuleParser::ParseFilterLine(std::string_view line)
{
    if (line.empty() || line.front() == CommentStart || line.front() == HeaderStart) {
        return RuleParseResult::Accepted;
    }
    // Element hiding has to be tried first: "a.com##.ad" would otherwise be read as a URL pattern.
    // An Error or NotSupported from it is final and is not retried as a URL rule.
    const RuleParseResult hiding = m_elementHiding.Parse(line);
    if (hiding != RuleParseResult::NotElementHiding) {
        return hiding;
    }
    return ParseUrlRule(line);
}

RuleParseResult FilterRuleParser::ParseUrlRule(std::string_view line)
{
    const bool isException = line.starts_with(ExceptionPrefix);
    const std::size_t start = isException ? ExceptionPrefix.size() : 0;
    // This also guards line[start] below, which would lie past the end for a bare "@@".
    if (start == line.size()) {
        oxa::tracer::Trace(m_tracer, Warning, "Empty whitelist rule without attributes: ", line);
        return RuleParseResult::Error;
    }

    // The options start at the last '$'. An expression that ends the line has none, whatever '$'
    // it holds; one followed by options ends in the '/' before that '$'.
    const std::size_t dollar = line.rfind(OptionsStart);
    // Past this test a '$' has at least one character after it. Without any '$' the position is
    // npos, which cannot equal size() - 1 because the caller has set empty lines aside.
    if (dollar == line.size() - 1) {
        oxa::tracer::Trace(m_tracer, Warning, "Empty attributes found: ", line);
        return RuleParseResult::Error;
    }
    const bool endsInDelimiter = line.back() == RegexDelimiter;
    // Examples: "/banner$/" ends in the delimiter, so its '$' belongs to the expression. In
    // "/ad$/$image" the last '$' is at 5 with '/' before it, so the text is "/ad$/" and the option
    // "image". "/ads/x$script" has 'x' there and is a plain pattern.
    const bool isRegex =
        line[start] == RegexDelimiter &&
        (endsInDelimiter || (dollar != std::string_view::npos && dollar > start && line[dollar - 1] == RegexDelimiter));
    const bool hasOptions = dollar != std::string_view::npos && dollar >= start && !(isRegex && endsInDelimiter);
    // The text may be empty: "@@$document" has both its start and its last '$' at 2, and
    // ParsePattern turns the empty text into "*".
    const std::size_t textEnd = hasOptions ? dollar : line.size();

    if (!ParseRuleOptions(line, hasOptions ? dollar + 1 : line.size(), line.size())) {
        return RuleParseResult::Error;
    }
    // Exceptions skip this test, so one may carry content types outside RequestTypeMask; it still
    // has to pass the next test.
    if (!isException && (m_mask & RequestTypeMask) == 0) {
        oxa::tracer::Trace(m_tracer, Warning, "Blacklist rule without valid content type: ", line);
        return RuleParseResult::Error;
    }
    if ((m_mask & SupportedContentMask) == 0) {
        oxa::tracer::Trace(m_tracer, Warning, "Rule with unsupported content types skipped: ", line);
        return RuleParseResult::NotSupported;
    }

    // Unsupported types named beside supported ones are dropped here without rejecting the rule.
    // Moving the domains out of the member is fine because ParseRuleOptions resets it before the
    // next rule.
    UrlRuleAttributes attributes{static_cast<ContentMask>(m_mask & SupportedContentMask), m_destination,
                                 std::move(m_domains)};
    const std::string_view text = line.substr(start, textEnd - start);
    if (isRegex) {
        RegexPointer expression = ParseRegexRule(line, text);
        if (expression == nullptr) {
            return RuleParseResult::Error;
        }
        m_urlRules.AddRegexRule(isException, std::move(expression), std::move(attributes));
        return RuleParseResult::Accepted;
    }
    const std::optional<std::string> pattern = ParsePattern(line, text);
    if (!pattern) {
        return RuleParseResult::Error;
    }
    m_urlRules.AddPatternRule(isException, *pattern, std::move(attributes));
    return RuleParseResult::Accepted;
}

// Reads the options in line[begin, end) into m_mask, m_destination and m_domains. The reset comes
// first since a rule that failed halfway leaves its values behind. An empty range is valid and
// gives the defaults.
bool FilterRuleParser::ParseRuleOptions(std::string_view line, std::size_t begin, std::size_t end)
{
    m_domains = DomainRestriction();
    m_mask = 0;
    m_destination = DestinationType::AllRequests;
    for (std::size_t position = begin; position < end;) {
        const bool negative = line[position] == Negation;
        if (negative) {
            ++position;
        }
        std::size_t nameEnd = position;
        while (nameEnd < end && line[nameEnd] != OptionSeparator && line[nameEnd] != ValueStart) {
            ++nameEnd;
        }
        const bool hasValue = nameEnd < end && line[nameEnd] == ValueStart;
        const std::size_t valueBegin = hasValue ? nameEnd + 1 : nameEnd;
        std::size_t valueEnd = valueBegin;
        if (hasValue) {
            // The value runs to the next comma, so the '|' marks of a domain list stay inside it:
            // "domain=a.com|b.com,script" yields the value "a.com|b.com" and then the option
            // "script".
            valueEnd = std::min(line.find(OptionSeparator, valueBegin), end);
        }
        if (!ParseOption(line, negative, line.substr(position, nameEnd - position), hasValue, valueBegin, valueEnd)) {
            return false;
        }
        // Steps over the comma. A comma that ends the line leaves position == end and closes the
        // loop, whereas one at the start gives an empty name, which ParseOption rejects.
        position = valueEnd + 1;
    }
    if (m_mask == 0) {
        m_mask = DefaultContentMask;
    }
    return true;
}

// Applies one option and then settles whether it may have a value. The name selects an attribute
// or a content type; `valueBegin` and `valueEnd` are offsets into `line`, because the domain
// parser takes the whole line for its traces.
bool FilterRuleParser::ParseOption(std::string_view line, bool negative, std::string_view name, bool hasValue,
                                   std::size_t valueBegin, std::size_t valueEnd)
{
    m_name.assign(name);
    LowerAscii(m_name);
    std::optional<Attribute> attribute;
    if (const auto found = m_attributes.find(m_name); found != m_attributes.end()) {
        attribute = found->second;
        if (!ApplyAttribute(line, *attribute, negative, hasValue)) {
            return false;
        }
    } else if (const auto type = m_contentTypes.find(m_name); type != m_contentTypes.end()) {
        if (!negative) {
            m_mask = static_cast<ContentMask>(m_mask | type->second);
        } else {
            // Order matters: a leading "~image" starts from the default types and removes images,
            // while in "script,~image" the mask already holds script alone and the negation
            // changes nothing.
            if (m_mask == 0) {
                m_mask = DefaultContentMask;
            }
            m_mask = static_cast<ContentMask>(m_mask & ~type->second);
        }
    } else {
        oxa::tracer::Trace(m_tracer, Warning, "Invalid attribute: ", std::string_view(m_name));
        return false;
    }

    if (!hasValue) {
        return true;
    }
    if (valueBegin == valueEnd) {
        oxa::tracer::Trace(m_tracer, Warning, "Empty attribute value: ", line);
        return false;
    }
    // `attribute` is empty for a content type and then compares unequal, so "script=1" ends in the
    // rejection below. A second "domain=" replaces the lists of the first, as the domain parser
    // overwrites its output.
    if (attribute == Attribute::Domain && !negative) {
        return m_domainParser.Parse(line, valueBegin, valueEnd, m_domains);
    }
    oxa::tracer::Trace(m_tracer, Warning, "Unexpected attribute value: ", line);
    return false;
}

bool FilterRuleParser::ApplyAttribute(std::string_view line, Attribute attribute, bool negative, bool hasValue)
{
    switch (attribute) {
    case Attribute::Domain:
        if (negative) {
            oxa::tracer::Trace(m_tracer, Warning, "Invalid ~domain attribute");
            return false;
        }
        if (!hasValue) {
            oxa::tracer::Trace(m_tracer, Warning, "Attribute value required for domain: ", line);
            return false;
        }
        return true;
    case Attribute::ThirdParty: {
        const DestinationType wanted =
            negative ? DestinationType::SameHostRequests : DestinationType::ThirdPartyRequests;
        // Repeating the same form is harmless; "third-party,~third-party" asks for two opposite
        // destinations and fails.
        if (m_destination != DestinationType::AllRequests && m_destination != wanted) {
            oxa::tracer::Trace(m_tracer, Warning, "Both thirdparty and ~thirdparty specified");
            return false;
        }
        m_destination = wanted;
        return true;
    }
    case Attribute::Collapse:
        return true;
    case Attribute::MatchCase:
        // Patterns are kept in lower case and URLs arrive in it: a rule that needs case cannot
        // be honoured, one that waives it changes nothing.
        if (!negative) {
            oxa::tracer::Trace(m_tracer, Warning, "Match-case attribute not supported");
            return false;
        }
        return true;
    case Attribute::SiteKey:
        // The false rejects the whole rule, not just this option.
        oxa::tracer::Trace(m_tracer, Warning, "Attribute with sitekey is ignored");
        return false;
    }
    return false;
}

std::optional<std::string> FilterRuleParser::ParsePattern(std::string_view line, std::string_view text) const
{
    std::string glob;
    if (text.empty() || text == AnyUrl) {
        glob = AnyUrl;
    } else {
        glob = text;
        if (glob.front() == StartAnchor) {
            if (glob.size() == 1) {
                oxa::tracer::Trace(m_tracer, Warning, "Pattern syntax error: ", line);
                return std::nullopt;
            }
            glob.erase(0, 1);
        } else if (glob.front() != Wildcard) {
            glob.insert(glob.begin(), Wildcard);
        }
        if (glob.back() == StartAnchor) {
            // The text "||" arrives here as a single '|', which would otherwise be popped to an
            // empty glob and break the front() below.
            if (glob.size() < 2) {
                oxa::tracer::Trace(m_tracer, Warning, "Pattern syntax error: ", line);
                return std::nullopt;
            }
            glob.pop_back();
        } else if (glob.back() != Wildcard) {
            glob.push_back(Wildcard);
        }
    }

    // A bar still in front can come only from "||". The domain is normalized before the character
    // check, so a domain in another script can pass in its ASCII form, while such bytes elsewhere
    // in the pattern are refused.
    if (glob.front() == StartAnchor && !NormalizePatternDomain(line, glob)) {
        return std::nullopt;
    }

    const bool allowed = std::all_of(glob.begin(), glob.end(), [&](char character) {
        return m_patternCharacters.test(static_cast<unsigned char>(character));
    });
    // "##" and "#@" after a pattern's first '#' belong to element hiding, never to a URL.
    const std::size_t hash = glob.find(HashMark);
    const bool hidingMark =
        hash != std::string::npos && hash + 1 < glob.size() && (glob[hash + 1] == HashMark || glob[hash + 1] == '@');
    if (!allowed || hidingMark) {
        oxa::tracer::Trace(m_tracer, Warning, "Pattern contain invalid characters: ", line);
        return std::nullopt;
    }
    LowerAscii(glob);
    return glob;
}

// Replaces the domain after the leading bar with the host's form. In "|example.com/ads*" the
// search starts at 1 and stops at the '/' at 12, giving 11 characters of domain.
bool FilterRuleParser::NormalizePatternDomain(std::string_view line, std::string& glob) const
{
    std::size_t domainEnd = glob.find_first_of(DomainEnds, 1);
    if (domainEnd == std::string::npos) {
        // With no end mark the domain takes in the '*' that ParsePattern appended, as in
        // "|example.com*"; this is why the call below is given a wildcard set.
        domainEnd = glob.size();
    }
    const std::string_view domain = std::string_view(glob).substr(1, domainEnd - 1);
    if (domain.empty()) {
        oxa::tracer::Trace(m_tracer, Warning, "Empty domain part in pattern", std::string_view(glob));
        oxa::tracer::Trace(m_tracer, Warning, "Invalid domain part in pattern: ", line);
        return false;
    }
    const oxa::string8_t text(domain);
    const oxa::string16_t wildcards(DomainWildcards);
    oxa::string8_t normalized;
    std::uint32_t mode = DomainMode;
    const oxa::result_t result = m_normalizer.NormalizeDomain(text, wildcards, &mode, &normalized);
    if (oxa::Failed(result)) {
        oxa::tracer::Trace(m_tracer, Warning, "Can't normalize domain ", domain, " result ", oxa::tracer::Code{result});
        oxa::tracer::Trace(m_tracer, Warning, "Invalid domain part in pattern: ", line);
        return false;
    }
    // `domain` is a view into `glob`, so it must not be used after this replacement.
    glob.replace(1, domain.size(), normalized.view());
    return true;
}

RegexPointer FilterRuleParser::ParseRegexRule(std::string_view line, std::string_view text) const
{
    constexpr std::size_t Delimiters = 2;
    // Also keeps the subtraction below from wrapping: "/$image" leaves a text of one character.
    if (text.size() <= Delimiters) {
        oxa::tracer::Trace(m_tracer, Warning, "Rule with empty regex: ", line);
        return nullptr;
    }
    const std::string_view expression = text.substr(1, text.size() - Delimiters);
    if (std::any_of(expression.begin(), expression.end(),
                    [](char character) { return static_cast<unsigned char>(character) >= FirstNonAscii; })) {
        oxa::tracer::Trace(m_tracer, Warning, "Regex contain non-ascii symbols: ", line);
        return nullptr;
    }
    // The expression is compiled in its original case, since lowering it would alter its meaning,
    // as with \D and \d; the icase flag deals with letter case instead.
    auto compiled = std::make_shared<boost::regex>(expression.begin(), expression.end(), RegexFlags);
    if (compiled->status() != 0) {
        oxa::tracer::Trace(m_tracer, Warning, "Invalid regex syntax: ", line);
        return nullptr;
    }
    return compiled;
}

bool ParseFilterStream(FilterRuleParser& parser, oxa::ITracer* tracer, oxa::IIO* stream)
{
    helpers::IoStringReader reader(stream);
    oxa::string8_t line;
    line.reserve(LineReserve);
    bool accepted = false;
    // The number advances for accepted lines too, so it matches the line's place in the file.
    // `line` is refilled on each pass, so no view of it may be kept.
    for (std::uint64_t number = 1; reader.ReadLine(line); ++number) {
        switch (parser.ParseFilterLine(line.view())) {
        case RuleParseResult::Accepted:
            accepted = true;
            break;
        case RuleParseResult::Error:
        // ParseFilterLine does not return NotElementHiding, as it sends such lines on to the
        // URL-rule parser; the label completes the switch.
        case RuleParseResult::NotElementHiding:
            oxa::tracer::Trace(tracer, Warning, "Error parsing rule at line ", number, ": ", line);
            break;
        case RuleParseResult::NotSupported:
            oxa::tracer::Trace(tracer, Warning, "Not supported rule at line ", number, ": ", line);
            break;
        }
    }
    return accepted;
}

} // namespace wz::anti_banner::rule_processing
