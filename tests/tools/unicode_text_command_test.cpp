// `tft32 text` through the Unicode text path (its default): the sentence a Persian reader
// checks, explained character by character; --single-byte and its per-character warnings;
// the text read from a file and from standard input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/run_program.h"

namespace {

using namespace tools_test;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string kSentence = "می\u200Cخواهم کتاب\u200Cها را بخوانم، ولی لازم است؟ (۱۴۰۳)";

// The --explain line of character `number`.
std::string explained(const std::string& out, int number) {
    std::istringstream lines(out);
    const std::string key = std::to_string(number) + "  U+";
    for (std::string line; std::getline(lines, line);) {
        const auto first = line.find_first_not_of(' ');
        if (first != std::string::npos && line.compare(first, key.size(), key) == 0) return line;
    }
    return "(no line for character " + std::to_string(number) + ")";
}

class UnicodeTextCommand : public ::testing::TestWithParam<std::string> {
protected:
    RunResult text(std::vector<std::string> args) {
        args.insert(args.begin(), {"--board", GetParam(), "text"});
        return tft32(args);
    }
    TempDir dir;
};

TEST_P(UnicodeTextCommand, ExplainsFormsLevelsAndVisualOrder) {
    const RunResult r = text({kSentence, "--explain", "-o", dir.file("t.png")});
    ASSERT_EQ(r.exit_code, 0) << r.describe();
    EXPECT_EQ(r.err, "") << "the Unicode path draws this text as written: nothing to warn of";
    EXPECT_THAT(r.out, HasSubstr("text 1: 48 characters"));
    EXPECT_THAT(explained(r.out, 3), HasSubstr("U+200C  level 1")) << "ZWNJ";
    EXPECT_THAT(explained(r.out, 3), HasSubstr("draws nothing"));
    EXPECT_THAT(explained(r.out, 4), HasSubstr("initial")) << "khah after the ZWNJ starts a join";
    EXPECT_THAT(explained(r.out, 2), HasSubstr("final")) << "yeh before the ZWNJ ends one";
    EXPECT_THAT(explained(r.out, 33), HasSubstr("drawn by the ligature that follows"));
    EXPECT_THAT(explained(r.out, 34), HasSubstr("lam-alef ligature U+FEFB, isolated"));
    EXPECT_THAT(explained(r.out, 43), HasSubstr("mirrored to U+0029"));
    EXPECT_THAT(explained(r.out, 44), HasSubstr("U+06F1  level 2")) << "digits a level up";
    EXPECT_THAT(r.out, HasSubstr(" 48 44 45 46 47 43 ")) << "the number left to right inside its brackets";
    EXPECT_TRUE(std::filesystem::exists(dir.file("t.png")));
}

struct Warning {
    const char* name;
    std::string text;
    std::string message;  // expected in the warning of character `character`
    int character;
};

TEST_P(UnicodeTextCommand, SingleByteWarnsOfEachCharacterItDrawsDifferently) {
    const Warning cases[] = {
        {"ZWNJ", "می\u200Cخواهم", "final khah", 3},
        {"lam-alef", "بلا", "not as the lam-alef ligature", 2},
        {"hamza", "ء", "ASCII '!'", 1},
        {"alef with hamza above", "تأثر", "ASCII '#'", 2},
        {"waw with hamza", "سؤال", "ASCII '$'", 2},
        {"Arabic yeh", "علي", "Latin letter 'J'", 3},
        {"Arabic kaf", "كتاب", "Latin letter 'C'", 1},
        {"alef maksura", "على", "Latin letter 'I'", 3},
        {"teh marbuta", "مة", "box", 2},
        {"a mark", "حتماً", "Latin character 'K'", 5},
        {"Persian digit", "سال ۱", "box", 5},
        {"Arabic comma", "آب، نان", "comma", 3},
        {"Arabic question mark", "چرا؟", "question mark", 4},
        {"guillemets", "«آب»", "box", 1},
        {"brackets in right-to-left text", "(آب)", "not mirrored", 1},
    };
    for (const Warning& c : cases) {
        const RunResult r = text({"--single-byte", c.text, "-o", dir.file("t.png")});
        EXPECT_EQ(r.exit_code, 0) << c.name << r.describe();
        EXPECT_THAT(r.err, HasSubstr("character " + std::to_string(c.character) + " (")) << c.name;
        EXPECT_THAT(r.err, HasSubstr(c.message)) << c.name << "\n" << r.err;
    }
    const RunResult plain = text({"--single-byte", "به نام خدا", "-o", dir.file("t.png")});
    EXPECT_EQ(plain.exit_code, 0) << plain.describe();
    EXPECT_THAT(plain.err, Not(HasSubstr("warning"))) << "what the single-byte path draws right";
}

TEST_P(UnicodeTextCommand, BothPathsDrawDifferentPicturesOfTheSentence) {
    ASSERT_EQ(text({kSentence, "-o", dir.file("new.png")}).exit_code, 0);
    ASSERT_EQ(text({"--single-byte", kSentence, "-o", dir.file("old.png")}).exit_code, 0);
    EXPECT_NE(load_png(dir.file("new.png")), load_png(dir.file("old.png")));
}

TEST_P(UnicodeTextCommand, CompareDrawsTheSingleBytePathAboveTheUnicodePath) {
    const std::string words = "کتاب\u200Cها را بخوانم، لازم است؟";
    ASSERT_EQ(text({"--compare", "--size", "1", words, "-o", dir.file("both.png")}).exit_code, 0);
    ASSERT_EQ(text({"--single-byte", "--size", "1", words, "-o", dir.file("old.png")}).exit_code, 0);
    ASSERT_EQ(text({"--size", "1", "--at", "0,124", words, "-o", dir.file("new.png")}).exit_code, 0);
    const auto both = load_png(dir.file("both.png")), old_path = load_png(dir.file("old.png")),
               new_path = load_png(dir.file("new.png"));
    int grey = 0;
    for (int y = 0; y < both.height; ++y)
        for (int x = 0; x < both.width; ++x) {
            const int row = y / 2;  // the PNG's scale is 2
            if (row < 120) {
                ASSERT_EQ(both.get(x, y), old_path.get(x, y)) << "upper half at " << x << "," << y;
            } else if (row > 120) {
                ASSERT_EQ(both.get(x, y), new_path.get(x, y)) << "lower half at " << x << "," << y;
            } else {
                grey += both.get(x, y) != 0xFFFFFFu;
            }
        }
    EXPECT_EQ(grey, both.width * 2) << "a line across the screen between them";
}

TEST_P(UnicodeTextCommand, TextFromAFileAndFromStandardInput) {
    {
        std::ofstream(dir.file("text.txt"), std::ios::binary) << kSentence;
    }
    ASSERT_EQ(text({kSentence, "-o", dir.file("argument.png")}).exit_code, 0);
    const RunResult from_file = text({"-f", dir.file("text.txt"), "-o", dir.file("file.png")});
    ASSERT_EQ(from_file.exit_code, 0) << from_file.describe();
    const std::string command = kTft32 + " --board " + GetParam() + " text - -o " + dir.file("stdin.png") + " < " +
                                dir.file("text.txt");
    const RunResult from_stdin = run("/bin/sh", {"-c", command});
    ASSERT_EQ(from_stdin.exit_code, 0) << from_stdin.describe();
    EXPECT_EQ(load_png(dir.file("file.png")), load_png(dir.file("argument.png")));
    EXPECT_EQ(load_png(dir.file("stdin.png")), load_png(dir.file("argument.png")));

    const RunResult none = text({"-o", dir.file("none.png")});
    EXPECT_EQ(none.exit_code, 2) << none.describe();
    EXPECT_THAT(none.err, HasSubstr("no text"));
    const RunResult missing = text({"-f", dir.file("no-such.txt"), "-o", dir.file("none.png")});
    EXPECT_EQ(missing.exit_code, 2) << missing.describe();
    EXPECT_THAT(missing.err, HasSubstr("no-such.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.png")));
}

TEST_P(UnicodeTextCommand, RefusesInvalidUtf8LikeTheSingleBytePath) {
    const RunResult r = text({"ab\xFF", "-o", dir.file("t.png")});
    EXPECT_EQ(r.exit_code, 2) << r.describe();
    EXPECT_THAT(r.err, HasSubstr("byte offset 2"));
    const RunResult long_text = text({std::string(300, 'a'), "-o", dir.file("long.png")});
    EXPECT_EQ(long_text.exit_code, 0) << "no conversion buffer limits the Unicode path" << long_text.describe();
}

// --direction forces the paragraph direction: a Persian message that starts with a Latin
// placeholder is left to right by its first strong character, right to left when forced.
TEST_P(UnicodeTextCommand, DirectionForcesTheParagraphDirection) {
    const std::string message = "%s عددی بدون علامت نیست";
    struct Case {
        std::vector<std::string> option;
        const char* paragraph;
    };
    const Case cases[] = {
        {{}, "(left-to-right paragraph)"},
        {{"--direction", "auto"}, "(left-to-right paragraph)"},
        {{"--direction", "ltr"}, "(left-to-right paragraph)"},
        {{"--direction", "rtl"}, "(right-to-left paragraph)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {message, "--explain", "-o", dir.file("d.png")};
        args.insert(args.end(), c.option.begin(), c.option.end());
        const RunResult r = text(args);
        ASSERT_EQ(r.exit_code, 0) << r.describe();
        EXPECT_THAT(r.out, HasSubstr(c.paragraph)) << (c.option.empty() ? "no option" : c.option[1]);
    }
    const RunResult wrong = text({message, "--direction", "up", "-o", dir.file("e.png")});
    EXPECT_EQ(wrong.exit_code, 2) << wrong.describe();
    EXPECT_THAT(wrong.err, HasSubstr("--direction"));
}

INSTANTIATE_TEST_SUITE_P(Boards, UnicodeTextCommand, ::testing::Values("sam7x", "lpc17xx"),
                         [](const auto& info) { return info.param; });

}  // namespace
