#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zubk {

// One entry of the parameter file. A file holds entries of two lines each:
//   first line:  ...;SECTION;...
//   second line: NUMBER;KEY;VALUE (the value runs to the end of the line)
struct ParamEntry {
    std::int32_t Number = 0;
    std::string Section;
    std::string Key;
    std::string Value;
    int Line = 0;  // the file's line that holds the second line; 0 when nothing was found
};

// Capacities of the entry's fields; longer fields are cut to them.
inline constexpr std::size_t kParamTextCapacity = 200;
inline constexpr std::size_t kParamNumberTextCapacity = 11;

// Line-length limits, line end included; a longer line is split and its rest read as the
// next line of the pairing.
inline constexpr std::size_t kFirstLineLimit = 199;
inline constexpr std::size_t kSecondLineLimit = 399;

// The 0-based position of the n-th occurrence of c in line. With fewer than n occurrences the
// position of the last one found; with none, -1.
int FindNthChar(std::string_view line, char c, int n);

// The length characters of line from the 0-based position start, cut to capacity. A length of
// 0 gives everything from start to the end of the line, its line feed included; a negative
// length gives nothing.
std::string_view CopyField(std::string_view line, int start, int length,
                           std::size_t capacity = kParamTextCapacity);

// The decimal value at the start of text: leading white space skipped, an optional sign, the
// digits up to the first non-digit (none gives 0). It wraps at 32 bits.
std::int32_t ParseLeadingDecimal(std::string_view text);

// For each key, the first entry of the parameter file's content whose section, key or number
// equals the section, that key or the number asked for, read in one pass over the content. A
// key that no entry answers gets an empty entry with number 0 and line 0. When the file ends an
// entry's second line, its end counts as the line end: the value of a last line without line
// feed is read in full.
std::vector<ParamEntry> LookupParameters(std::string_view section,
                                         std::span<const std::string_view> keys,
                                         std::int32_t number, std::string_view content);

// For each key, the first entry whose key is that key, whatever its section and number.
std::vector<ParamEntry> LookupKeys(std::span<const std::string_view> keys,
                                   std::string_view content);

// A key that stands where the first line of an entry belongs: from there on the two-line
// entries are out of step, a line missing or one too many before it.
struct MisplacedKey {
    int Line = 0;  // the file's line; 0 when every entry's first line is free of the keys
    std::string Key;
};

// The first line that the lookups read as an entry's first line and that holds one of keys
// where the section stands (between its first and second ";").
MisplacedKey FindKeyInFirstLine(std::span<const std::string_view> keys, std::string_view content);

// A line of the parameter file whose setting no run takes, and why.
struct LineNotUsed {
    enum class Reason {
        LastSingleLine,  // the last line has no partner: read as an entry's first line only
        OutOfStep,       // a key stands where a section belongs (a line missing or one too many)
        UnknownKey,      // an entry with a key that no setting has
        KeyAgain,        // an entry with a key that an earlier entry has: the earlier one counts
    };
    int Line = 0;  // the file's line
    Reason Why = Reason::LastSingleLine;
    std::string Key;      // the key concerned, where there is one
    int EarlierLine = 0;  // for KeyAgain: the line of the entry that counts

    friend bool operator==(const LineNotUsed&, const LineNotUsed&) = default;
};

// Every line of the content whose setting a run does not take, read as the lookups read the
// file, in order; keys are the keys the tool reads. An entry that a lookup takes by its section
// or number rather than its key is used, whatever its key.
std::vector<LineNotUsed> LinesNotUsed(std::span<const std::string_view> keys,
                                      std::string_view content);

// The parameter file's bytes, or nothing when it cannot be opened or read (errno tells why).
std::optional<std::string> ReadParameterFile(const std::string& path);

}  // namespace zubk
