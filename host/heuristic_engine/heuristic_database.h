// The heuristic engine's database: the texts that give a page or a message away as phishing, each
// with what the engine says of its detection, and the hosts that the engine trusts. It is UTF-8
// text, one record a line (ended by "\n" or "\r\n"), its fields separated by one TAB each:
//
//   # A comment. Empty lines are skipped too.
//   phrase <TAB> text <TAB> target <TAB> weight <TAB> confidence <TAB> stamp [<TAB> silent]
//   trusted <TAB> host
//
// A phrase's `text` is what the engine looks for, byte for byte; in it "\t", "\\" and "\xHH" (two
// hex digits) stand for a TAB, a backslash and the byte HH, so that any byte can be written. It
// must not be empty. `target` is the site that the page or message pretends to be (may be empty),
// `weight` a decimal number, `confidence` 0 to 255, `stamp` the FILETIME ticks of the record's
// release; the word "silent" marks a detection that is counted but blocks only where the settings
// accept silent verdicts. A trusted host's URLs are no evidence in a message; hosts compare without
// regard to ASCII case. Any other line is malformed.
//
// A database is immutable once parsed and may be shared by any number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wz::host::heuristic_engine {

struct Phrase
{
    std::string text;
    std::string target;
    double weight = 0.0;
    std::uint8_t confidence = 0;
    bool silent = false;
    std::uint64_t stamp = 0;
};

class HeuristicDatabase
{
public:
    // The database in `text`. A malformed line throws oxa::ResultCodeException with 0x80000069,
    // whose description names the line.
    static std::shared_ptr<const HeuristicDatabase> Parse(std::string_view text);

    // In the order of the file.
    const std::vector<Phrase>& Phrases() const noexcept
    {
        return m_phrases;
    }
    // The length of the longest phrase; 0 without phrases.
    std::size_t LongestPhrase() const noexcept
    {
        return m_longestPhrase;
    }
    bool Trusts(std::string_view host) const noexcept;

private:
    std::vector<Phrase> m_phrases;
    std::size_t m_longestPhrase = 0;
    // Lower-cased.
    std::vector<std::string> m_trustedHosts;
};

// Finds the phrases of a database in one text that comes in pieces: a phrase split between two
// pieces is found as well as one inside a piece. The first phrase found stays the answer; among
// phrases that one piece brings at once, the first of the database wins. The work for a piece
// grows with the piece and the longest phrase, not with the text before it. The database must
// outlive the finder. One thread at a time.
class PhraseFinder
{
public:
    explicit PhraseFinder(const HeuristicDatabase& database) noexcept : m_database(&database)
    {}

    // May throw std::bad_alloc.
    void Append(std::string_view piece);

    // Null until a phrase is found.
    const Phrase* Found() const noexcept
    {
        return m_found;
    }

private:
    const HeuristicDatabase* m_database;
    // The end of the text so far, one byte shorter than the longest phrase: what a phrase that
    // crosses into the next piece may start with.
    std::string m_tail;
    const Phrase* m_found = nullptr;
};

// The host of a URL text ("scheme://[user@]host[:port][/...]"), or of a bare "host/..."; empty when
// there is none.
std::string_view HostOfUrl(std::string_view url) noexcept;

} // namespace wz::host::heuristic_engine
