// tft32: the command line. `demo` and `emu` run here; every other command runs the
// firmware's host build of one board in that board's program (tft32-<board>), to which
// this front end hands it. --board may stand before or after the command.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/tft32/front/board_program.h"
#include "tools/tft32/common/run_commands.h"
#include "tft32_version.h"

namespace {

constexpr const char* kDefaultBoard = "sam7x";

bool is_front_command(const std::string& name) {
    for (const tft32::Command& c : tft32::commands())
        if (c.name == name) return true;
    return false;
}

void usage() {
    std::printf(
        "usage: tft32 [--board sam7x|lpc17xx] COMMAND [options]   (tft32 COMMAND --help: its options)\n"
        "       tft32 --version\n\nCommands:\n");
    for (const tft32::CommandInfo& c : tft32::kCatalogue)
        if (c.on_board || is_front_command(c.name)) std::printf("  %-13s %s\n", c.name, c.summary);
    std::printf(
        "\n--board chooses the board whose firmware a command runs (before or after the command): sam7x\n"
        "(the default) or lpc17xx; demo runs both unless one is given, emu needs it.\n");
}

bool valid_board(const std::string& board) { return board == "sam7x" || board == "lpc17xx"; }

// The command line with every --board taken out: the words in order and the board chosen.
struct Words {
    std::vector<std::string> args;  // without --board
    std::vector<std::string> boards;
    std::string missing_value;      // "--board" given last, with no value
};

Words split(int argc, char** argv) {
    Words words;
    bool literal = false;  // after "--" every word is an argument
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (!literal && a == "--") literal = true;
        if (!literal && a == "--board") {
            if (i + 1 >= argc) {
                words.missing_value = a;
                break;
            }
            words.boards.push_back(argv[++i]);
        } else if (!literal && a.rfind("--board=", 0) == 0) {
            words.boards.push_back(a.substr(8));
        } else {
            words.args.push_back(a);
        }
    }
    return words;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "tft32: %s\n", message.c_str());
    return tft32::kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
    const Words words = split(argc, argv);
    if (!words.missing_value.empty()) return fail("--board needs a value: sam7x or lpc17xx");
    for (const std::string& board : words.boards)
        if (!valid_board(board)) return fail("unknown board '" + board + "' (sam7x or lpc17xx)");

    // The first word names the command, or asks for the help or the version.
    if (words.args.empty()) {
        usage();
        return tft32::kUsageError;
    }
    const std::string& first = words.args.front();
    if (first == "-h" || first == "--help") {
        usage();
        return tft32::checked_standard_output(0, "tft32");
    }
    if (first == "--version") {
        std::printf("tft32 %s (git %s)\n", TFT32_VERSION, TFT32_REVISION);
        return tft32::checked_standard_output(0, "tft32");
    }
    const tft32::CommandInfo* command = tft32::find_command(first);
    if (first.rfind('-', 0) == 0) return fail("unknown option '" + first + "' (tft32 --help lists the commands)");
    if (!command || (!command->on_board && !is_front_command(first)))
        return fail("unknown command '" + first + "' (commands: " + tft32::command_names() + ")");

    if (!command->on_board) {
        // The front end's own commands take --board as their option, after the other words
        // (so `tft32 --board sam7x emu bench` benches the SAM7X).
        std::vector<std::string> args{"tft32"};
        args.insert(args.end(), words.args.begin(), words.args.end());
        for (const std::string& board : words.boards) args.insert(args.end(), {"--board", board});
        std::vector<char*> pointers;
        for (std::string& a : args) pointers.push_back(a.data());
        CLI::App app{"tft32", "tft32"};
        return tft32::run_commands(app, static_cast<int>(pointers.size()), pointers.data());
    }
    if (words.boards.size() > 1) return fail("tft32 " + first + " runs on one board: give --board once");
    const std::string board = words.boards.empty() ? kDefaultBoard : words.boards.front();
    return tft32::run_board_program(board, words.args);
}
