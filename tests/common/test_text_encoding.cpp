#include "common/text_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zubk {
namespace {

struct Utf16Case {
    const char* Name;
    std::string_view Utf8;
    std::u16string Utf16;
};

// Every statement reaches the driver through this conversion: umlauts and the euro sign must
// arrive as themselves, a byte that is no UTF-8 as its code page 1252 character.
const std::vector<Utf16Case> kUtf16Cases = {
    {"Empty", "", u""},
    {"Ascii", "INSERT 'O''B'", u"INSERT 'O''B'"},
    {"Umlauts", "M\xC3\xBCller \xC3\x84\xC3\x9F", u"M\u00FCller \u00C4\u00DF"},
    {"Euro", "\xE2\x82\xAC 5", u"\u20AC 5"},
    {"OutsideTheBasicPlane", "a\xF0\x9F\x98\x80z", u"a\U0001F600z"},
    {"Cp1252BytesAreNoUtf8", "\x80\xFC\x81", u"\u20AC\u00FC\u0081"},
    {"CutSequenceAtTheEnd", "ab\xC3", u"ab\u00C3"},
};

TEST(Utf8ToUtf16, ConvertsEveryCharacter) {
    for (const Utf16Case& c : kUtf16Cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Utf8ToUtf16(c.Utf8), c.Utf16);
    }
}

// The buffer kept from statement to statement: a shorter text after a longer one leaves
// nothing of the longer behind.
TEST(Utf8ToUtf16, IntoABufferReplacesWhatItHeld) {
    std::u16string buffer = u"left over from a much longer text before";
    for (const Utf16Case& c : kUtf16Cases) {
        SCOPED_TRACE(c.Name);
        Utf8ToUtf16(c.Utf8, buffer);
        EXPECT_EQ(buffer, c.Utf16);
        EXPECT_EQ(buffer.c_str()[buffer.size()], u'\0');
    }
}

}  // namespace
}  // namespace zubk
