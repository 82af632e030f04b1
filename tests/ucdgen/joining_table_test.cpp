// ucdgen joining: broken character data is refused with every broken line named, and
// --check fails on a table that differs from what the data gives, leaving it as it was.
#include <gtest/gtest.h>

#include <string>

#include "tests/ucdgen/scratch.h"

namespace {

using namespace ucdgen_test;

struct JoiningScratch : Scratch {
    explicit JoiningScratch(const std::string& name) : Scratch(name, {"UnicodeData.txt", "ArabicShaping.txt"}) {}
    std::pair<int, std::string> run(const std::string& more = "") const {
        return Scratch::run("joining", "--source", more);
    }
};

TEST(UcdgenJoining, BrokenDataIsRefusedWithEveryBrokenLine) {
    const JoiningScratch scratch("joining_broken");
    const int unknown_type = scratch.append("ArabicShaping.txt", "10FFFD; PRIVATE; Q; No_Joining_Group");
    const int bad_code = scratch.append("ArabicShaping.txt", "110000; BEYOND; U; No_Joining_Group");
    const int unpaired_end = scratch.append("UnicodeData.txt", "10FFFE;<Plane 16 Private Use, Last>;Co;0;L;;;;;N;;;;;");
    const auto [status, errors] = scratch.run();
    EXPECT_NE(status, 0);
    for (const std::string& expected :
         {"ArabicShaping.txt:" + std::to_string(unknown_type) + ": unknown joining type 'Q'",
          "ArabicShaping.txt:" + std::to_string(bad_code) + ": not 'code; name; type; group'",
          "UnicodeData.txt:" + std::to_string(unpaired_end) + ": range end without its start",
          std::string("ucdgen joining: refused; the table was not written")})
        EXPECT_NE(errors.find(expected), std::string::npos) << expected << " in\n" << errors;
    EXPECT_TRUE(fs::is_empty(scratch.dir / "out"));
}

TEST(UcdgenJoining, CheckFailsOnAStaleTableAndLeavesItAsItWas) {
    const JoiningScratch scratch("joining_check");
    const fs::path table = scratch.dir / "out" / "joining_table.h";
    const std::string committed = read_text(fs::path(TFT32_SOURCE_DIR) / "Source" / "unicode" / "joining_table.h");
    const std::string stale = committed.substr(0, committed.size() / 2);
    std::ofstream(table, std::ios::binary) << stale;
    const auto [stale_status, stale_errors] = scratch.run("--check");
    EXPECT_NE(stale_status, 0);
    EXPECT_NE(stale_errors.find(table.string() + " differs from what the data gives; run ucdgen joining"),
              std::string::npos)
        << stale_errors;
    EXPECT_EQ(read_text(table), stale);

    // Without --check the table is written, and then it passes the check.
    const auto [write_status, write_errors] = scratch.run();
    ASSERT_EQ(write_status, 0) << write_errors;
    EXPECT_TRUE(read_text(table) == committed) << "the fresh table differs from Source/unicode/joining_table.h";
    const auto [check_status, check_errors] = scratch.run("--check");
    EXPECT_EQ(check_status, 0) << check_errors;
}

}  // namespace
