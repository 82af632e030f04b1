// `tft32 demo`: the showcase on both boards (or one), one PNG a scene per board.
#include <cstdio>
#include <memory>

#include "board_program.h"
#include "command.h"

namespace {

struct Options {
    std::vector<std::string> boards{"sam7x", "lpc17xx"};
    std::string controller = "9325";
    std::string out = "out";
};

int run(const Options& options) {
    for (const std::string& board : options.boards) {
        const int status = tft32::run_board_program(board, {"demo", "--controller", options.controller, "--out", options.out});
        if (status != 0) return status;
    }
    std::printf("Scenes written under %s/<board>/scene-NN.png\n", options.out.c_str());
    return 0;
}

tft32::RegisterCommand registration{{"demo", "run the showcase on the simulated boards and write the scenes",
                                     [](CLI::App& sub) {
                                         auto options = std::make_shared<Options>();
                                         sub.add_option("--board", options->boards, "sam7x, lpc17xx (default both)")
                                             ->check(CLI::IsMember({"sam7x", "lpc17xx"}));
                                         sub.add_option("--controller", options->controller,
                                                        "controller code: 9325 9328 9320 9300 8989 8999 9919 none");
                                         sub.add_option("--out", options->out, "output folder");
                                         return std::function<int()>([options] { return run(*options); });
                                     }}};

}  // namespace
