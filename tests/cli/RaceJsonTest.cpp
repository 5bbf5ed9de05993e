#include "cli/RaceJson.h"

#include "ReferenceRaceJson.h"
#include "cli/CliCommands.h"
#include "cli/JsonWriter.h"
#include "dataset/Cp932.h"
#include "dataset/Records.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sstream>

namespace zv {
namespace {

// Where two texts first differ, with a little of both around it.
std::string firstDifference(const std::string& a, const std::string& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    const size_t from = i > 60 ? i - 60 : 0;
    return "offset " + std::to_string(i) + "\nwriter:    " + a.substr(from, 120) +
           "\nreference: " + b.substr(from, 120);
}

// zv-cli evaluate --json against the document tree of the same races, dumped as zv-cli first did.
void expectSameAsReference(const std::string& home, int expectedStatus) {
    std::ostringstream out, err;
    ASSERT_EQ(RunCli({"--home", home, "evaluate", "--json"}, out, err), expectedStatus)
        << err.str();
    RaceDay day;
    ASSERT_TRUE(LoadDataSet(day, home)->loaded);
    nlohmann::json races = nlohmann::json::array();
    int shown = 0;
    for (int r = 0; r < day.raceCount; ++r)
        if (auto view = BuildRaceView(day, r, RaceViewOptions{home, {}, {}})) {
            races.push_back(test::ReferenceRaceJson(day, *view));
            ++shown;
        }
    EXPECT_GT(shown, 0);
    const std::string reference = nlohmann::json{{"races", races}}.dump(1) + "\n";
    EXPECT_TRUE(out.str() == reference) << firstDifference(out.str(), reference);
}

TEST(RaceJson, SampleDayMatchesTheReferenceSerialisation) {
    expectSameAsReference(ZV_SAMPLES_DIR, kExitOk);
}

// Texts with bytes JSON must escape (all but the line ends, which end a line in the files), CP932
// damage (a lone lead byte, bytes that start no
// character, a lead byte before a control character) and a race that cannot be shown.
TEST(RaceJson, DamagedDayMatchesTheReferenceSerialisation) {
    test::TempDir home;
    std::filesystem::copy(ZV_SAMPLES_DIR, home.path(), std::filesystem::copy_options::recursive);
    const std::string damage[] = {std::string("\"\\\x01\b\t\f\x1F\x7F", 8),
                                  "\x94",
                                  "\xFD\xFE\xFF\x80\xA0",
                                  "\x83\x09",
                                  "\x82\xA0\x83\x5C",
                                  std::string("a\0b", 3)};
    auto damageLines = [&](const char* file, size_t pos, size_t len) {
        std::string bytes = test::readFileBytes(home.path() / file);
        std::string outBytes;
        size_t k = 0, start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find("\r\n", start);
            std::string line = bytes.substr(start, end - start);
            const std::string& d = damage[k++ % std::size(damage)];
            if (line.size() >= pos + len)
                line.replace(pos - 1 + (k % 3) * 2, d.size() < len ? d.size() : len, d);
            outBytes += line + "\r\n";
            start = end + 2;
        }
        test::writeFileBytes(home.path() / file, outBytes);
    };
    damageLines(kHeaderFileName, HeaderRecord::raceName.pos, HeaderRecord::raceName.len - 6);
    damageLines(kEntryFileName, EntryRecord::horseName.pos, EntryRecord::horseName.len - 6);
    damageLines(kEntryFileName, EntryRecord::jockeyShortName.pos, 6);
    damageLines(kHorseFileName, HorseRecord::sireName.pos, HorseRecord::sireName.len - 6);
    // The last race's runner count is no number: it is reported and left out.
    std::string headers = test::readFileBytes(home.path() / kHeaderFileName);
    const size_t last = headers.rfind("\r\n", headers.size() - 3) + 2;
    headers.replace(last + HeaderRecord::runnerCount.pos - 1, 2, "?1");
    test::writeFileBytes(home.path() / kHeaderFileName, headers);
    expectSameAsReference(home.str(), kExitRaceSkipped);
}

// Bytes just beside those to escape, and lengths around the writer's 16-byte steps.
const std::string kPlain = std::string(" !#[]\x7F") + "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr size_t kWalkLengths[] = {1, 7, 8, 9, 15, 16, 17, 31, 32, 33};

// Every byte below 0x20, the quote, the backslash and text beyond ASCII, one by one and together.
TEST(JsonWriter, EscapesExactlyAsTheReference) {
    std::vector<std::string> texts = {"", "plain", "馬名 ｱ ①", "\x7F"};
    std::string all;
    for (int c = 0; c < 0x20; ++c)
        texts.push_back(std::string(1, static_cast<char>(c)));
    texts.push_back("\"");
    texts.push_back("\\");
    for (const std::string& t : texts)
        all += t;
    texts.push_back(all);
    // Each escaped byte at every place of texts shorter than, as long as and longer than one and
    // two steps of the walk (16 bytes) and its tail, among bytes just beside the escaped ones.
    for (size_t length : kWalkLengths)
        for (char c : {'\0', '\x1F', '"', '\\'})
            for (size_t at = 0; at < length; ++at) {
                std::string t = kPlain.substr(0, length);
                t[at] = c;
                texts.push_back(t);
            }
    std::string out;
    JsonWriter w(out);
    nlohmann::json reference = nlohmann::json::array();
    w.beginArray();
    for (const std::string& t : texts) {
        w.text(t);
        reference.push_back(t);
    }
    w.beginObject();
    w.endObject();
    reference.push_back(nlohmann::json::object());
    w.beginArray();
    w.endArray();
    reference.push_back(nlohmann::json::array());
    w.beginObject();
    w.member("a", -2147483647 - 1);
    w.member("b", true);
    w.key("c");
    w.null();
    w.endObject();
    reference.push_back({{"a", -2147483647 - 1}, {"b", true}, {"c", nullptr}});
    w.endArray();
    w.Flush();
    EXPECT_EQ(out, reference.dump(1));
}

// A CP932 character (or a lone lead byte at the end) at every place, with a byte to escape a few
// places after it, converted as fromCp932 converts.
TEST(JsonWriter, ConvertsCp932AtEveryPlaceAsTheReference) {
    std::string out;
    JsonWriter w(out);
    nlohmann::json reference = nlohmann::json::array();
    w.beginArray();
    for (size_t length : kWalkLengths)
        for (size_t at = 0; at < length; ++at) {
            std::string t = kPlain.substr(0, length);
            t.replace(at, std::min<size_t>(2, length - at),
                      std::string("\x82\xA0").substr(0, length - at));
            t[(at + 5) % length] = '"';
            w.cp932Text(t);
            reference.push_back(fromCp932(t));
        }
    w.endArray();
    w.Flush();
    EXPECT_EQ(out, reference.dump(1));
}

// Line breaks deeper than the writer's ready-made indents, and back out of them.
TEST(JsonWriter, DeepNestingIndentsAsTheReference) {
    std::string out;
    JsonWriter w(out);
    nlohmann::json reference = 1;
    for (int depth = 0; depth < 70; ++depth) {
        w.beginArray();
        w.value(depth);
        reference = nlohmann::json::array({70 - 1 - depth, reference});
    }
    w.value(1);
    for (int depth = 0; depth < 70; ++depth)
        w.endArray();
    w.Flush();
    EXPECT_EQ(out, reference.dump(1));
}

// A text written again is the same value at its own place in the layout, copied while the first
// stands in the buffer and converted afresh once it has been flushed away; texts written between
// the two (the buffer growing under them) change nothing.
TEST(JsonWriter, TextWrittenAgainAsTheReference) {
    const std::string name = "\x83\x5A\"x\\";
    std::string out;
    JsonWriter w(out);
    w.beginArray();
    const JsonWriter::Written first = w.cp932TextKept(name);
    for (int k = 0; k < 5000; ++k)
        w.cp932Text(name + std::to_string(k));
    w.beginArray();
    w.cp932TextAgain(first, name);
    w.endArray();
    w.Flush();
    w.text("overwrites what the buffer held");
    w.cp932TextAgain(first, name);
    w.endArray();
    w.Flush();
    nlohmann::json reference = nlohmann::json::array({fromCp932(name)});
    for (int k = 0; k < 5000; ++k)
        reference.push_back(fromCp932(name + std::to_string(k)));
    reference.push_back(nlohmann::json::array({fromCp932(name)}));
    reference.push_back("overwrites what the buffer held");
    reference.push_back(fromCp932(name));
    EXPECT_EQ(out, reference.dump(1));
}

} // namespace
} // namespace zv
