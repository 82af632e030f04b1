// `tft32 emu --gdb`: gdb-multiarch debugs each board's real image on the emulator, with the
// panel attached: break at LCD_Clear, read r0, step, watch DeviceCode, read a peripheral
// register, write memory, and run to the end, the scenes written as they come.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include "tests/emu/elf_builder.h"
#include "tests/tools/run_program.h"

namespace {

using namespace tools_test;
using ::testing::HasSubstr;

std::optional<std::string> find_gdb() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / "gdb-multiarch";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return std::nullopt;
}

std::string image_of(const std::string& board) { return TFT32_SOURCE_DIR "/build/" + board + "/tft32_" + board + ".elf"; }

// tft32 running in the background, its stdout and stderr read as they come.
class Background {
public:
    explicit Background(const std::vector<std::string>& args) {
        Pipe out = make_pipe();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out.write.get(), STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out.write.get(), STDERR_FILENO);
        std::vector<std::string> storage{kTft32};
        storage.insert(storage.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : storage) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int spawned = posix_spawn(&pid_, kTft32.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) throw std::runtime_error("cannot start " + kTft32);
        out.write.reset();
        read_ = std::move(out.read);
    }
    ~Background() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }

    // Reads until `pattern` matches the output so far or `limit` passes.
    std::optional<std::smatch> wait_for(const std::regex& pattern, std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (true) {
            std::smatch match;
            if (std::regex_search(output_, match, pattern)) return match;
            if (!read_some(deadline)) return std::nullopt;
        }
    }
    // Reads to the end and returns the exit status (-1: killed at the time limit).
    int finish(std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (read_some(deadline)) {
        }
        if (std::chrono::steady_clock::now() >= deadline) ::kill(pid_, SIGKILL);
        return wait();
    }
    const std::string& output() const { return output_; }

private:
    bool read_some(std::chrono::steady_clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{read_.get(), POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char buffer[4096];
        const ssize_t n = ::read(read_.get(), buffer, sizeof buffer);
        if (n <= 0) return false;
        output_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    int wait() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t pid_ = -1;
    UniqueFd read_;
    std::string output_;
};

struct BoardSession {
    const char* board;
    const char* reset_pc;         // how gdb shows the PC at reset
    unsigned first_clear_colour;  // LCD_Clear's argument at the first call
    const char* status_register;  // its expression and the value start-up leaves in it
    const char* status_value;
    const char* status_name;
    const char* end_message;  // what the emulator says at the demo's end
    int scenes;
};

class GdbSession : public ::testing::TestWithParam<BoardSession> {};

TEST_P(GdbSession, DebugsTheRealImageWithThePanelAttached) {
    const BoardSession& b = GetParam();
    const std::optional<std::string> gdb = find_gdb();
    if (!gdb) GTEST_SKIP() << "no gdb-multiarch (scripts/install-deps installs it)";
    if (tft32({"--help"}).out.find("\n  emu ") == std::string::npos) GTEST_SKIP() << "tft32 is built without the emulator";
    if (!std::filesystem::exists(image_of(b.board))) GTEST_SKIP() << "no image " << image_of(b.board);

    TempDir out;
    Background emu({"emu", "--board", b.board, "--elf", image_of(b.board), "--gdb", "0", "--speed", "0", "--out",
                    out.path().string()});
    const auto listening = emu.wait_for(std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)"), std::chrono::seconds(60));
    ASSERT_TRUE(listening) << emu.output();
    const std::string port = (*listening)[1];
    const std::filesystem::path scenes = out.path() / b.board;

    std::ofstream script(out.file("session.gdb"));
    script << "set pagination off\n"
              // A loaded machine (the whole suite under the sanitizers) answers slowly: more
              // than gdb's 2 s would make it give up on a reply and resend.
              "set remotetimeout 120\n"
              "set confirm off\n"
              "target remote 127.0.0.1:" << port << "\n"
              "echo @reset\\n\n"
              "info registers pc\n"
              "watch DeviceCode\n"
              "continue\n"
              "delete\n"
              "break LCD_Clear\n"
              "continue\n"
              "echo @r0\\n\n"
              "print/x $r0\n"
              "step\n"
              "rwatch DeviceCode\n"
              "continue\n"
              "delete\n"
              "echo @peripheral\\n\n"
              "print/x " << b.status_register << "\n"
              "set var DeviceCode = 0x1234\n"
              "echo @written\\n\n"
              "print/x DeviceCode\n"
              "set var DeviceCode = 0x9325\n"
              "tbreak LCD_Clear\n"
              "continue\n"
              "echo @scenes-at-the-second-clear\\n\n"
              "shell ls " << scenes.string() << "\n"
              "delete\n"
              "continue\n";
    script.close();

    const RunResult session = run(*gdb, {"--batch", "-nx", "-x", out.file("session.gdb"), image_of(b.board)}, {},
                                  std::chrono::seconds(600));
    const int emu_status = emu.finish(std::chrono::seconds(60));
    const std::string& g = session.out;
    SCOPED_TRACE("gdb:\n" + g + "\n--- gdb stderr ---\n" + session.err + "\n--- tft32 ---\n" + emu.output());
    ASSERT_EQ(session.exit_code, 0);

    // Stopped at reset, before the first instruction.
    EXPECT_THAT(g, ::testing::ContainsRegex(std::string("@reset\npc +") + b.reset_pc));
    // The write watchpoint catches LCD_Init storing the controller's code.
    EXPECT_THAT(g, HasSubstr("Hardware watchpoint 1: DeviceCode\n\nOld value = 0\nNew value = 37669"));
    EXPECT_THAT(g, ::testing::ContainsRegex("New value = 37669\n(0x[0-9a-f]+ in )?LCD_Init \\(\\)"));
    // The breakpoint, with the colour in r0 as the caller passed it.
    EXPECT_THAT(g, HasSubstr("Breakpoint 2, LCD_Clear (color=" + std::to_string(b.first_clear_colour) + ")"));
    char r0[32];
    std::snprintf(r0, sizeof r0, "@r0\n$1 = 0x%x\n", b.first_clear_colour);
    EXPECT_THAT(g, HasSubstr(r0));
    // A source step goes into the first call.
    EXPECT_THAT(g, ::testing::ContainsRegex("\\$1 = 0x[0-9a-f]+\nLCD_WindowMax \\(\\) at [^\n]*controller.cpp"));
    // The read watchpoint: LCD_SetCursor asks which controller it drives.
    EXPECT_THAT(g, HasSubstr("Hardware read watchpoint 3: DeviceCode\n\nValue = 37669"));
    // A peripheral register read through the MCU model; memory written and read back.
    EXPECT_THAT(g, HasSubstr(std::string("@peripheral\n$2 = ") + b.status_value)) << b.status_name;
    EXPECT_THAT(g, HasSubstr("@written\n$3 = 0x1234"));
    // Paused at the second LCD_Clear, the first scene is on disk already.
    EXPECT_THAT(g, ::testing::ContainsRegex("@scenes-at-the-second-clear\n(.*\n)*scene-01\\.png"));
    // The end of the demo ends the session.
    EXPECT_THAT(session.err, HasSubstr(b.end_message)) << "gdb shows the target's console output on stderr";
    EXPECT_THAT(g, HasSubstr("[Inferior 1 (Remote target) exited normally]"));

    // The debugged run drew what the host build draws.
    EXPECT_EQ(emu_status, 0);
    EXPECT_THAT(emu.output(), HasSubstr(std::to_string(b.scenes) + " scenes"));
    for (int n = 1; n <= b.scenes; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "scene-%02d.png", n);
        SCOPED_TRACE(name);
        const std::filesystem::path golden = std::filesystem::path(TFT32_SOURCE_DIR) / "tests/golden" / b.board / name;
        ASSERT_TRUE(std::filesystem::exists(scenes / name));
        if (std::filesystem::exists(golden)) {
            EXPECT_TRUE(load_png((scenes / name).string()) == load_png(golden.string()));
        }
    }
}

// Ctrl-C while the image runs, then a detach: the image runs on by itself to the demo's end.
TEST(GdbSessionControl, InterruptStopsTheRunAndDetachLetsItFinish) {
    const std::optional<std::string> gdb = find_gdb();
    if (!gdb) GTEST_SKIP() << "no gdb-multiarch (scripts/install-deps installs it)";
    if (tft32({"--help"}).out.find("\n  emu ") == std::string::npos) GTEST_SKIP() << "tft32 is built without the emulator";
    if (!std::filesystem::exists(image_of("sam7x"))) GTEST_SKIP() << "no image " << image_of("sam7x");

    TempDir out;
    Background emu({"emu", "--board", "sam7x", "--elf", image_of("sam7x"), "--gdb", "0", "--speed", "0", "--out",
                    out.path().string()});
    const auto listening = emu.wait_for(std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)"), std::chrono::seconds(60));
    ASSERT_TRUE(listening) << emu.output();
    std::ofstream script(out.file("session.gdb"));
    script << "set pagination off\n"
              // A loaded machine (the whole suite under the sanitizers) answers slowly: more
              // than gdb's 2 s would make it give up on a reply and resend.
              "set remotetimeout 120\n"
              "target remote 127.0.0.1:" << (*listening)[1] << "\n"
              // Ctrl-C two seconds into the run, as a terminal would deliver it.
              "python import os, signal, threading; "
              "threading.Timer(2.0, lambda: os.kill(os.getpid(), signal.SIGINT)).start()\n"
              "continue\n"
              "echo @interrupted\\n\n"
              "print $pc != 0\n"
              "detach\n";
    script.close();
    const RunResult session = run(*gdb, {"--batch", "-nx", "-x", out.file("session.gdb"), image_of("sam7x")}, {},
                                  std::chrono::seconds(120));
    const int emu_status = emu.finish(std::chrono::seconds(300));
    SCOPED_TRACE("gdb:\n" + session.out + "\n--- gdb stderr ---\n" + session.err + "\n--- tft32 ---\n" + emu.output());
    EXPECT_THAT(session.out, HasSubstr("received signal SIGINT"));
    EXPECT_THAT(session.out, HasSubstr("@interrupted\n$1 = true")) << "stopped somewhere past reset";
    EXPECT_THAT(session.out, HasSubstr("[Inferior 1 (Remote target) detached]"));
    EXPECT_EQ(emu_status, 0);
    EXPECT_THAT(emu.output(), HasSubstr("12 scenes"));
    EXPECT_THAT(emu.output(), HasSubstr("gdb detached; reached the idle loop"));
}

// A connection that closes with the run neither detached nor killed fails the run: it did not
// finish, and no one said it may stop.
TEST(GdbSessionControl, ADroppedConnectionFailsTheRun) {
    if (tft32({"--help"}).out.find("\n  emu ") == std::string::npos) GTEST_SKIP() << "tft32 is built without the emulator";
    if (!std::filesystem::exists(image_of("sam7x"))) GTEST_SKIP() << "no image " << image_of("sam7x");
    TempDir out;
    Background emu({"emu", "--board", "sam7x", "--elf", image_of("sam7x"), "--gdb", "0", "--speed", "0", "--out",
                    out.path().string()});
    const auto listening = emu.wait_for(std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)"), std::chrono::seconds(60));
    ASSERT_TRUE(listening) << emu.output();
    {
        const UniqueFd client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(std::stoi((*listening)[1])));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(client.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        // Why it stopped, then gone.
        const std::string ask = "+$?#3f";
        ASSERT_EQ(::write(client.get(), ask.data(), ask.size()), static_cast<ssize_t>(ask.size()));
    }
    const int emu_status = emu.finish(std::chrono::seconds(120));
    EXPECT_EQ(emu_status, 1) << emu.output();
    EXPECT_THAT(emu.output(), HasSubstr("tft32 emu: the debugger's connection closed without a detach or a kill"));
}

// A SAM7X image that faults and then counts for ever: reset jumps to a load from unmapped
// memory at 0x00100044; the loop at 0x00100048 adds 1 to r2 for ever. It carries the symbols
// every image the emulator runs has (the delay function, the idle function, the delay's
// globals); gdb sees no function in it (they are absolute symbols), so it names addresses.
std::string write_fault_image(const TempDir& dir) {
    using emu_test::ElfBuilder;
    constexpr std::uint32_t kFlash = 0x00100000u, kRam = 0x00200000u, kProgram = kFlash + 0x40u;
    std::vector<std::uint8_t> flash = ElfBuilder::words({0xE59FF000u, 0u, kProgram});  // ldr pc, [pc]: to the flash
    flash.resize(kProgram - kFlash, 0);
    const auto code = ElfBuilder::words({0xE3A01203u,    // mov r1, #0x30000000 (nothing is mapped there)
                                         0xE5910000u,    // 0x00100044: ldr r0, [r1]
                                         0xE2822001u,    // 0x00100048: add r2, r2, #1
                                         0xEAFFFFFDu});  // b 0x00100048
    flash.insert(flash.end(), code.begin(), code.end());
    flash.resize(kProgram - kFlash + 0x40, 0);
    ElfBuilder b;
    b.segments.push_back({kFlash, flash});
    b.symbols = {{"fault_here", kProgram + 4, 4}, {"delay_ms", kProgram + 0x20}, {"demo_idle", kProgram + 0x30, 4},
                 {"showcase_pass", kProgram + 0x38}};
    for (const char* global : {"crystal", "x", "y"}) b.symbols.push_back({global, kRam, 4, false});
    const std::string path = dir.file("fault.elf");
    if (!b.write(path)) throw std::runtime_error("cannot write " + path);
    return path;
}

struct LimitCase {
    const char* name;
    std::vector<std::string> limit_options;
    const char* message;  // how tft32 and gdb's console name the limit (a regular expression)
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class GdbStops : public ::testing::TestWithParam<LimitCase> {};

// gdb-multiarch through a fault and a limit, with a continue after each: the fault is SIGSEGV
// and a continue (C0b) or a step (S0b) meets it again; the limit is SIGXCPU, with what was
// reached on gdb's console, and the continue after it ends the run, which fails. Before the
// session a port probe came and went, and a second gdb during it is refused.
TEST_P(GdbStops, AFaultAndALimitEachWithAContinueAfterIt) {
    const LimitCase& c = GetParam();
    const std::optional<std::string> gdb = find_gdb();
    if (!gdb) GTEST_SKIP() << "no gdb-multiarch (scripts/install-deps installs it)";
    if (tft32({"--help"}).out.find("\n  emu ") == std::string::npos) GTEST_SKIP() << "tft32 is built without the emulator";
    TempDir out;
    const std::string image = write_fault_image(out);
    std::vector<std::string> args = {"emu", "--board", "sam7x", "--elf", image, "--gdb", "0", "--speed", "0", "--out",
                                     out.path().string()};
    args.insert(args.end(), c.limit_options.begin(), c.limit_options.end());
    Background emu(args);
    const auto listening = emu.wait_for(std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)"), std::chrono::seconds(60));
    ASSERT_TRUE(listening) << emu.output();
    const std::string port = (*listening)[1];
    {
        // A port probe: connects, sends nothing, goes.
        const UniqueFd probe(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(port)));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }

    std::ofstream script(out.file("session.gdb"));
    script << "set pagination off\n"
              "set remotetimeout 120\n"
              "set confirm off\n"
              "target remote 127.0.0.1:" << port << "\n"
              "continue\n"
              "echo @fault-again\\n\n"
              "continue\n"
              "echo @step-after-fault\\n\n"
              "stepi\n"
              "echo @second-debugger\\n\n"
              "shell " << *gdb << " --batch -nx -ex 'target remote 127.0.0.1:" << port << "' 2>&1 | sed 's/^/second: /'\n"
              "set var $pc = 0x00100048\n"
              "continue\n"
              "echo @limit\\n\n"
              "print $r2 > 0\n"
              "continue\n"
              "echo @after-limit\\n\n";
    script.close();
    const RunResult session =
        run(*gdb, {"--batch", "-nx", "-x", out.file("session.gdb"), image}, {}, std::chrono::seconds(300));
    const int emu_status = emu.finish(std::chrono::seconds(60));
    const std::string& g = session.out;
    SCOPED_TRACE("gdb:\n" + g + "\n--- gdb stderr ---\n" + session.err + "\n--- tft32 ---\n" + emu.output());

    const std::string segv = "Program received signal SIGSEGV, Segmentation fault.\n0x00100044 in ?? ()";
    EXPECT_THAT(g, ::testing::StartsWith("0x00000000 in ?? ()\n\n" + segv));
    EXPECT_THAT(g, HasSubstr("@fault-again\n\n" + segv)) << "continue after the fault meets it again";
    EXPECT_THAT(g, HasSubstr("@step-after-fault\n\n" + segv)) << "so does a step";
    EXPECT_THAT(session.err, HasSubstr("read of unmapped memory at 0x30000000"));
    EXPECT_THAT(g, HasSubstr("second: warning: Remote failure reply: E.another debugger is attached to this emulator: "
                             "one session at a time"));
    EXPECT_THAT(g, HasSubstr("Program received signal SIGXCPU, CPU time limit exceeded.\n0x0010004"));
    EXPECT_THAT(g, HasSubstr("@limit\n$1 = 1")) << "the loop ran until the limit";
    EXPECT_THAT(session.err, ::testing::ContainsRegex(c.message));
    EXPECT_THAT(session.err, HasSubstr("the run can go no further: continuing ends it"));
    EXPECT_THAT(g, HasSubstr("Program terminated with signal SIGXCPU, CPU time limit exceeded.\nThe program no longer exists.\n"
                             "@after-limit\n"));
    EXPECT_EQ(emu_status, 1) << "a run that ends at its limit fails";
    EXPECT_THAT(emu.output(), ::testing::ContainsRegex(std::string("tft32 emu: ") + c.message));
    EXPECT_THAT(emu.output(), HasSubstr("gdb: refused another debugger's connection (one session at a time)"));
}

INSTANTIATE_TEST_SUITE_P(
    Limits, GdbStops,
    ::testing::Values(LimitCase{"instructions", {"--max-instructions", "200000"},
                                "stopped after 20000[01] instructions \\(the limit\\) at 0x0010004[8C]"},
                      LimitCase{"wall_clock", {"--max-seconds", "5"},
                                "stopped after 5 s of wall-clock time \\(the limit\\) at 0x0010004[8C]"}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// Waiting for a debugger honours --max-seconds, a connection that sends nothing
// notwithstanding.
TEST(GdbSessionControl, TheWaitForADebuggerEndsAtMaxSeconds) {
    if (tft32({"--help"}).out.find("\n  emu ") == std::string::npos) GTEST_SKIP() << "tft32 is built without the emulator";
    TempDir out;
    const std::string image = write_fault_image(out);
    Background emu({"emu", "--board", "sam7x", "--elf", image, "--gdb", "0", "--speed", "0", "--max-seconds", "1",
                    "--out", out.path().string()});
    const auto listening = emu.wait_for(std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)"), std::chrono::seconds(60));
    ASSERT_TRUE(listening) << emu.output();
    const UniqueFd silent(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(std::stoi((*listening)[1])));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(silent.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const int emu_status = emu.finish(std::chrono::seconds(60));
    EXPECT_EQ(emu_status, 1) << emu.output();
    EXPECT_THAT(emu.output(), HasSubstr("tft32 emu: no debugger connected in 1 s"));
}

INSTANTIATE_TEST_SUITE_P(
    Boards, GdbSession,
    ::testing::Values(
        // The ARM7TDMI starts at 0, in the flash's mirror; MCKR: PLL clock divided by 2 (CSS 3, PRES 1).
        BoardSession{"sam7x", "0x0 +0x0\n", 0xF800, "*(unsigned int*)0xFFFFFC30", "0x7", "PMC_MCKR", "reached the idle loop", 12},
        // The Cortex-M3 starts at its reset vector; SCS: main oscillator enabled and stable (OSCEN, OSCSTAT).
        BoardSession{"lpc17xx", "0x[0-9a-f]+ +0x[0-9a-f]+ <Reset_Handler", 0x001F, "*(unsigned int*)0x400FC1A0", "0x60", "SCS", "showcase pass 2 begins", 13}),
    [](const ::testing::TestParamInfo<BoardSession>& info) { return std::string(info.param.board); });

}  // namespace
