// A VCD trace of the display bus decoded by sigrok-cli, as the README shows it: three
// instances of the parallel decoder, each sampling on WR's rising edge (where the panel
// latches the data): D0-D7, D8-D15, and CS with RS. Debian's decoder takes at most eight
// data lines, hence the three.
#pragma once

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/run_program.h"

namespace tools_test {

inline const std::string kSigrokCli = "/usr/bin/sigrok-cli";

// One WR rising edge as the decoder saw it.
struct DecodedStrobe {
    bool cs = true, rs = true;
    std::uint16_t word = 0;
};

struct SigrokDecode {
    RunResult run;
    std::vector<DecodedStrobe> strobes;  // in order; the last strobe of the trace is not among them
    std::string problem;                 // empty when the decode can be trusted
};

// The decoder arguments of the README's command.
inline std::vector<std::string> sigrok_bus_arguments(const std::string& vcd) {
    std::vector<std::string> args = {"-I", "vcd:compress=50", "-i", vcd, "-A", "parallel=items"};
    std::string low = "parallel:clk=WR:clock_edge=rising", high = low;
    for (int i = 0; i < 8; ++i) {
        low += ":d" + std::to_string(i) + "=D" + std::to_string(i);
        high += ":d" + std::to_string(i) + "=D" + std::to_string(i + 8);
    }
    for (const std::string& decoder : {low, high, std::string("parallel:clk=WR:clock_edge=rising:d0=CS:d1=RS")}) {
        args.push_back("-P");
        args.push_back(decoder);
    }
    return args;
}

// Debian 12's libsigrokdecode (0.5.3) drops a reference to Python's True or False once too
// often (sigrok bug 1671, fixed upstream after that release); Python 3.11 finds it when
// the interpreter is finalised and aborts, after every annotation has been written.
inline bool ended_by_the_known_exit_abort(const RunResult& r) {
    return !r.exited && r.signal == SIGABRT && r.err.find("bool_dealloc") != std::string::npos;
}

inline SigrokDecode decode_bus_with_sigrok(const std::string& vcd) {
    SigrokDecode decode;
    decode.run = run(kSigrokCli, sigrok_bus_arguments(vcd), {}, std::chrono::seconds(60));
    if (decode.run.timed_out) {
        decode.problem = "sigrok-cli took more than 60 s";
        return decode;
    }
    if (!(decode.run.exited && decode.run.exit_code == 0) && !ended_by_the_known_exit_abort(decode.run)) {
        decode.problem = "sigrok-cli failed: " + decode.run.describe();
        return decode;
    }
    // "parallel-N: hex" lines; the instances' lines come in interleaved stretches.
    std::vector<unsigned> values[3];
    std::istringstream lines(decode.run.out);
    for (std::string line; std::getline(lines, line);) {
        const std::string prefix = "parallel-";
        if (line.compare(0, prefix.size(), prefix) != 0 || line.size() < prefix.size() + 4) continue;
        const int instance = line[prefix.size()] - '1';
        if (instance < 0 || instance > 2) continue;
        values[instance].push_back(static_cast<unsigned>(std::stoul(line.substr(prefix.size() + 3), nullptr, 16)));
    }
    if (values[0].size() != values[1].size() || values[0].size() != values[2].size()) {
        decode.problem = "the three decoders saw " + std::to_string(values[0].size()) + ", " +
                         std::to_string(values[1].size()) + " and " + std::to_string(values[2].size()) + " strobes";
        return decode;
    }
    for (std::size_t i = 0; i < values[0].size(); ++i)
        decode.strobes.push_back({(values[2][i] & 1u) != 0, (values[2][i] & 2u) != 0,
                                  static_cast<std::uint16_t>(values[1][i] << 8 | values[0][i])});
    return decode;
}

}  // namespace tools_test
