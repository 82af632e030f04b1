#include "tools/tft32/common/run_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>

namespace tft32 {

namespace {

// The arguments CLI11 names in an ExtrasError ("... not expected: a b").
std::vector<std::string> extras_of(const CLI::ParseError& e) {
    const std::string what = e.what();
    const std::size_t colon = what.find(": ");
    std::vector<std::string> args;
    if (colon == std::string::npos) return args;
    std::istringstream words(what.substr(colon + 2));
    for (std::string word; words >> word;) args.push_back(word);
    return args;
}

std::string refusal(const CLI::ParseError& e, bool in_command) {
    if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
        const std::vector<std::string> extras = extras_of(e);
        const std::string first = extras.empty() ? std::string("?") : extras.front();
        if (!in_command && (first.empty() || first[0] != '-'))
            return "unknown command '" + first + "' (commands: " + command_names() + ")";
        if (!first.empty() && first[0] == '-') return "unknown option '" + first + "'";
        return "unexpected argument '" + first + "'";
    }
    if (!in_command && dynamic_cast<const CLI::RequiredError*>(&e) != nullptr)
        return "a command is required (commands: " + command_names() + ")";
    return e.what();
}

}  // namespace

int checked_standard_output(int status, const std::string& program) {
    // The C stream first: std::cout writes through it, and flushing it once more would lose
    // the reason of its failure.
    errno = 0;
    const bool c_failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    const int reason = errno;
    std::cout.flush();
    const bool cpp_failed = !std::cout;
    if (!cpp_failed && !c_failed) return status;
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", program.c_str(),
                 reason != 0 ? std::strerror(reason) : "part of it was lost");
    return status != 0 ? status : 1;
}

int run_commands(CLI::App& app, int argc, char** argv) {
    if (app.get_name().empty() && argc > 0) app.name(std::filesystem::path(argv[0]).filename().string());
    // tft32's commands in the catalogue's order, then any others (fontgen's).
    std::vector<const Command*> ordered;
    for (const CommandInfo& info : kCatalogue)
        for (const Command& command : commands())
            if (command.name == info.name) ordered.push_back(&command);
    for (const Command& command : commands())
        if (!find_command(command.name)) ordered.push_back(&command);
    std::map<CLI::App*, std::function<int()>> actions;
    for (const Command* command : ordered) {
        CLI::App* sub = app.add_subcommand(command->name, command->summary);
        actions[sub] = command->setup(*sub);
    }
    app.require_subcommand(1);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return checked_standard_output(app.exit(e), app.get_name());
    } catch (const CLI::CallForAllHelp& e) {
        return checked_standard_output(app.exit(e), app.get_name());
    } catch (const CLI::ParseError& e) {
        // Named after the deepest command the words chose: "tft32 emu bench: ...".
        std::string where = app.get_name();
        bool in_command = false;
        for (const CLI::App* level = &app; !level->get_subcommands().empty();) {
            level = level->get_subcommands().front();
            where += " " + level->get_name();
            in_command = true;
        }
        std::fprintf(stderr, "%s: %s\n", where.c_str(), refusal(e, in_command).c_str());
        std::fprintf(stderr, "(%s --help lists the %s)\n", where.c_str(), in_command ? "options" : "commands");
        return kUsageError;
    }
    for (auto& [sub, action] : actions)
        if (sub->parsed()) return checked_standard_output(action(), app.get_name() + " " + sub->get_name());
    return kUsageError;
}

}  // namespace tft32
