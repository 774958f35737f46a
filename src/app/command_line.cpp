/*
 * Turns the program's arguments into one call of a command and hands that command's status back as
 * the exit code. CLI11 writes the values straight into option structs and strings that live in
 * RunCommandLine, so these must outlast app.parse. Run values that need more than CLI11's own
 * checks are collected as text first, and FinishRunOptions converts them after the parse and
 * before the module starts. Exactly one subcommand gets through the parse, and the chain of tests
 * after it relies on that: what no test claims is serve. A command line that cannot be used gives
 * 2.
 */
#include "app/command_line.h"

#include <cstdio>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/data_dir.h"
#include "app/run_command.h"
#include "app/serve_command.h"
#include "app/user_command.h"
#include "module/module.h"

namespace kesto {

namespace {

// Parses "0xC3", "C3" or "195" as a byte.
bool ParseByte(const std::string& text, uint8_t& out) {
    try {
        size_t used = 0;
        // The second character picks the base: "0xC3" is read in base 16 and "195" in base 10, and
        // both give the byte 195.
        int base = (text.size() > 2 && (text[1] == 'x' || text[1] == 'X')) ? 16 : 10;
        unsigned long value = std::stoul(text, &used, base);
        // stoul stops quietly at the first character it cannot use, so "12a" would pass as 12 if
        // the count of used characters were not compared with the length.
        if (used != text.size() || value > 0xFF) return false;
        out = static_cast<uint8_t>(value);
        return true;
    } catch (...) {
        // stoul throws when it finds no digits or the number does not fit, and either way the
        // caller prints its own message.
        return false;
    }
}

// Only declares the options; nothing is written until app.parse runs, so every argument taken by
// reference here must still be alive then. The strings and the drive list hold what
// FinishRunOptions has to convert.
void AddRunFlags(CLI::App& run, app::RunOptions& o, std::string& hostVersion, std::vector<std::string>& drives,
                 std::string& dateSeparator, std::string& timeSeparator) {
    run.add_option("--data", o.dataDir, "data directory (default ./kesto-data, made on first use)");
    run.add_option("--line", o.line, "line number to run as; 0 is the local console")->check(CLI::Range(0, 96));
    run.add_flag("--raw", o.raw, "send CP437 bytes untranslated (for BBS terminals)");
    run.add_option("--width", o.width, "the caller's screen width")->check(CLI::Range(20, 255));
    run.add_option("--length", o.length, "the caller's screen length in lines")->check(CLI::Range(2, 255));
    // Each terminal flag is left as the caller's record has it unless one
    // of its two forms is given.
    for (auto [name, target, help] :
         {std::tuple{"ansi", &o.ansi, "the caller's terminal has ANSI (else as the SYSOP record says)"},
          std::tuple{"graphics", &o.graphics, "the caller's terminal has IBM graphics"},
          std::tuple{"lf", &o.lineFeeds, "send a line feed after each carriage return"}}) {
        // The callbacks run during the parse, when the loop's own variables are gone, so each one
        // keeps its own copy of the pointer into the options.
        std::optional<bool>* flag = target;
        run.add_flag_callback(
            std::string("--") + name, [flag] { *flag = true; }, help);
        run.add_flag_callback(std::string("--no-") + name, [flag] { *flag = false; });
    }
    run.add_option("--host-version", hostVersion, "host interface version: 0xC3 (default) or 0xC1");
    run.add_option("--edition", o.edition, "host edition: 1, 2, 16, 32 or 64 lines")
        ->check(CLI::IsMember({1, 2, 16, 32, 64}));
    run.add_option("--highest-line", o.highestLine, "highest line number in the system")->check(CLI::Range(0, 96));
    run.add_option("--date-order", o.dateOrder, "country date order")->check(CLI::IsMember({"mdy", "dmy", "ymd"}));
    run.add_option("--date-separator", dateSeparator, "country date separator (one character)");
    run.add_option("--time-separator", timeSeparator, "country time separator (one character)");
    run.add_option("--clock", o.clock, "12 or 24 hour clock")->check(CLI::IsMember({12, 24}));
    // A list option in CLI11 takes all the values that follow it. Limited to one value per
    // --drive, it leaves the OPTDATA text after "--drive C=PATH" to the positional argument.
    run.add_option("--drive", drives, "map a DOS drive onto a folder, as C=PATH (repeatable)")->allow_extra_args(false);
    run.add_option("OPTDATA", o.optData, "the menu entry's parameter text, for example \"C:\\BBS/S\"");
}

// Turns the run flags that need more than CLI11's checks into options.
bool FinishRunOptions(app::RunOptions& o, const std::string& hostVersion, const std::vector<std::string>& drives,
                      const std::string& dateSeparator, const std::string& timeSeparator) {
    // An empty string means the option was not given, so the default already in the options stays.
    // The same holds for the separators below.
    if (!hostVersion.empty()) {
        uint8_t version = 0;
        if (!ParseByte(hostVersion, version)) {
            std::fprintf(stderr, "kesto run: --host-version: not a byte: %s\n", hostVersion.c_str());
            return false;
        }
        o.hostVersion = version;
    }
    for (const std::string& d : drives) {
        // "C=x" is the shortest form that passes: a letter, the equals sign and at least one
        // character of path.
        if (d.size() < 3 || d[1] != '=' || !std::isalpha(static_cast<unsigned char>(d[0]))) {
            std::fprintf(stderr, "kesto run: --drive: expected LETTER=PATH, got %s\n", d.c_str());
            return false;
        }
        // The letter is stored in upper case, so "c=/a" followed by "C=/b" names one drive and the
        // later path wins.
        o.drives[static_cast<char>(std::toupper(static_cast<unsigned char>(d[0])))] = d.substr(2);
    }
    for (auto [text, target, name] : {std::tuple{&dateSeparator, &o.dateSeparator, "--date-separator"},
                                      std::tuple{&timeSeparator, &o.timeSeparator, "--time-separator"}}) {
        if (text->empty()) continue;
        // The size counts bytes, so a character that UTF-8 writes in two or more bytes is refused
        // too.
        if (text->size() != 1) {
            std::fprintf(stderr, "kesto run: %s: one character expected\n", name);
            return false;
        }
        *target = (*text)[0];
    }
    return true;
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
    CLI::App app{"KESTO: the system operator's toolkit, with its own host stand-in"};
    // Without this a bare "kesto" would parse and fall through to the last line of the function,
    // which starts the host.
    app.require_subcommand(1);

    app::InitOptions init;
    std::string initDir;
    std::string password, systemPassword;
    auto* initCommand = app.add_subcommand("init", "create a data directory with the defaults");
    initCommand->add_option("DIR", initDir, "the data directory to create")->required();
    initCommand->add_option("--password", password, "password of the SYSOP record (else asked, or generated)");
    initCommand->add_option("--system-password", systemPassword,
                            "system password for the sysop's shell on remote lines (else asked, or generated)");

    app::RunOptions run;
    std::string hostVersion, dateSeparator, timeSeparator;
    std::vector<std::string> drives;
    auto* runCommand = app.add_subcommand("run", "one module invocation on this terminal");
    AddRunFlags(*runCommand, run, hostVersion, drives, dateSeparator, timeSeparator);

    app::ServeOptions serve;
    auto* serveCommand = app.add_subcommand("serve", "the host with its lines: local console and telnet");
    auto* serveData =
        serveCommand->add_option("--data", serve.dataDir, "data directory (default ./kesto-data, made on first use)");
    serveCommand->add_option("--listen", serve.listen, "telnet address, ADDR:PORT (default from kesto.toml)");
    serveCommand->add_option("--web-listen", serve.webListen,
                             "web page address, ADDR:PORT, empty for none (default from kesto.toml)");
    serveCommand->add_option("--ssh-listen", serve.sshListen,
                             "SSH address, ADDR:PORT, or \"\" for none (default from kesto.toml)");
    serveCommand->add_option("--lines", serve.lines, "highest telnet line number")->check(CLI::Range(1, 96));
    serveCommand->add_flag("--no-console", serve.noConsole, "run without the local console (headless)");

    // One struct serves the user subcommands and system-password. They can share it because a
    // single one of them is run per invocation.
    app::UserCommandOptions user;
    auto* userCommand = app.add_subcommand("user", "list the userlog, add a user, set a user's password");
    // A bare "kesto user" must fail here, since no test below looks for the user command itself.
    userCommand->require_subcommand(1);
    auto* userList = userCommand->add_subcommand("list", "the userlog's users with their levels");
    auto* userAdd = userCommand->add_subcommand("add", "add a user (refused while the host runs)");
    userAdd->add_option("NAME", user.name, "the user's name")->required();
    userAdd->add_option("--level", user.level, "the user's privilege level (default 10)")->check(CLI::Range(0, 255));
    auto* userPasswd = userCommand->add_subcommand("passwd", "set a user's password (refused while the host runs)");
    userPasswd->add_option("NAME", user.name, "the user's name")->required();
    for (CLI::App* command : {userList, userAdd, userPasswd}) {
        command->add_option("--data", user.dataDir, "data directory (default ./kesto-data)");
    }
    for (CLI::App* command : {userAdd, userPasswd}) {
        command->add_option("--password", user.password, "the password (else asked twice, or generated)");
    }
    auto* systemPasswordCommand =
        app.add_subcommand("system-password", "set the system password (refused while the host runs)");
    systemPasswordCommand->add_option("--data", user.dataDir, "data directory (default ./kesto-data)");
    systemPasswordCommand->add_option("--password", user.password, "the password (else asked twice, or generated)");

    auto* standalone = app.add_subcommand("standalone", "start the module image as a stand-alone program");

    app.set_version_flag("--version", std::string("kesto ") + KESTO_VERSION);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version requests also arrive as ParseError. exit prints the right text and
        // gives 0 for those, while CLI11's various error codes are all folded into 2.
        int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }

    if (*standalone) {
        std::fputs(kStandaloneRefusal, stdout);
        return 1;
    }
    if (*initCommand) {
        // Only a password with text in it is passed on, so an empty --password counts as not
        // given.
        if (!password.empty()) init.sysopPassword = password;
        if (!systemPassword.empty()) init.systemPassword = systemPassword;
        std::string error = app::InitDataDir(initDir, init);
        if (!error.empty()) {
            std::fprintf(stderr, "kesto init: %s\n", error.c_str());
            return 2;
        }
        return 0;
    }
    if (*userList) return app::ListUsers(user);
    if (*userAdd) return app::AddUserCommand(user);
    if (*userPasswd) return app::SetUserPassword(user);
    if (*systemPasswordCommand) return app::SetSystemPassword(user);
    if (*runCommand) {
        if (!FinishRunOptions(run, hostVersion, drives, dateSeparator, timeSeparator)) return 2;
        // Counts how often the option was given instead of comparing paths, so naming the default
        // directory outright still counts as named.
        run.dataDirNamed = runCommand->get_option("--data")->count() > 0;
        return app::RunModuleOnTerminal(run);
    }
    // Reached only when the subcommand is serve, because each of the others has returned by now.
    serve.dataDirNamed = serveData->count() > 0;
    return app::Serve(serve);
}

}  // namespace kesto
