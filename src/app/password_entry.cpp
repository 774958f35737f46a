/*
 * Obtains a new password as CP437 bytes from a given value, the terminal or a generator, tried in
 * that order by ChoosePassword. Given and typed texts pass through PasswordForLines; a generated
 * one is returned as made. A given text that fails the check ends in an error naming its flag,
 * whereas a typed one is asked for again. Prompts go to stderr, apart from normal output.
 */
#include "app/password_entry.h"

#include <cstdio>
#include <iostream>
#include <vector>

#include <termios.h>
#include <unistd.h>

#include "platform/host/password_hash.h"
#include "platform/term/cp437.h"
#include "platform/term/text_encoder.h"

namespace kesto::app {
namespace {

std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// One line typed without echo; nothing at the end of input.
std::optional<std::string> ReadQuietly(const char* prompt) {
    struct termios saved;
    // Fails when stdin is not a terminal; the line is then read with no settings to change or
    // restore.
    const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        struct termios quiet = saved;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::fprintf(stderr, "%s: ", prompt);
    std::string line;
    // The result is kept so that echo is turned back on before either return; otherwise the user's
    // shell would stay silent.
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    // The Enter key was not echoed, so the line is ended here.
    std::fprintf(stderr, "\n");
    if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    if (!read) return std::nullopt;
    return line;
}

}  // namespace

PasswordText PasswordForLines(std::string_view utf8) {
    // Each character CP437 has becomes its byte; the others are dropped, so
    // a password that does not come back whole has one CP437 lacks.
    std::vector<uint8_t> cp437;
    term::Utf8KeyDecoder decoder;
    decoder.Feed(Bytes(utf8), cp437);
    ByteBuffer back;
    term::AppendEncodedText(cp437, {.charset = term::Charset::Utf8, .clear = term::ScreenClear::FormFeed}, back);
    if (std::string_view(reinterpret_cast<const char*>(back.data()), back.size()) != utf8) {
        return {std::nullopt, "the password has a character a caller's terminal cannot send (only CP437 ones can)"};
    }
    // Bytes from 0x80 up are CP437 characters and pass.
    for (uint8_t byte : cp437) {
        if (byte < 0x20 || byte == 0x7F) return {std::nullopt, "the password has a control character"};
    }
    // Lengths count CP437 bytes, one to a character: é is two bytes in UTF-8 but counts once.
    if (cp437.size() < kPasswordShortest) {
        return {std::nullopt, "the password is shorter than " + std::to_string(kPasswordShortest) + " characters"};
    }
    if (cp437.size() > kPasswordLongest) {
        return {std::nullopt, "the password is longer than " + std::to_string(kPasswordLongest) + " characters"};
    }
    return {std::string(cp437.begin(), cp437.end()), {}};
}

AskedPassword AskNewPassword(const char* what) {
    if (!isatty(STDIN_FILENO)) return {};
    for (;;) {
        std::string prompt = std::string(what) + " (empty: generate one)";
        auto first = ReadQuietly(prompt.c_str());
        if (!first) return {};
        if (first->empty()) return {Entry::Empty, {}};
        // Checked before the second prompt, so an unusable password need not be typed twice.
        PasswordText text = PasswordForLines(*first);
        if (!text.cp437) {
            std::fprintf(stderr, "%s; please choose another.\n", text.error.c_str());
            continue;
        }
        auto second = ReadQuietly("Again");
        if (!second) return {};
        if (*second != *first) {
            std::fprintf(stderr, "The two entries differ; please type it again.\n");
            continue;
        }
        return {Entry::Given, *text.cp437};
    }
}

ChosenPassword ChoosePassword(const std::optional<std::string>& given, const char* what, std::string_view flag,
                              Asking asking) {
    if (given) {
        PasswordText text = PasswordForLines(*given);
        if (!text.cp437) return {std::nullopt, false, std::string(flag) + ": " + text.error};
        return {text.cp437, false, {}};
    }
    if (asking == Asking::OnTerminal) {
        AskedPassword typed = AskNewPassword(what);
        // An empty entry, or the end of input, falls through to the generator.
        if (typed.entry == Entry::Given) return {typed.cp437, false, {}};
    }
    auto generated = host::GeneratePassword();
    if (!generated) return {std::nullopt, false, "cannot make a password (the random source failed)"};
    // The true marks it as generated, which makes InitDataDir print it.
    return {generated, true, {}};
}

}  // namespace kesto::app
