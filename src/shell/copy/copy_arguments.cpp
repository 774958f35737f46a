/*
 * Walks the line once from left to right, steered by the delimiter the cursor holds after each
 * word: "/" brings a switch, "+" another source, a space the destination and 0 the end. Errors are
 * only recorded, for the command to report.
 */
#include "shell/copy/copy_arguments.h"

#include "termio/format.h"

namespace kesto {

namespace {

// A switch word must be one letter; its upper case, or 0.
uint8_t SwitchLetter(std::string_view word) {
    // An empty or longer word gives 0, which matches no case below, so /AB is a bad switch and not
    // /A.
    if (word.size() != 1) return 0;
    return AsciiUpper(static_cast<uint8_t>(word[0]));
}

CopySource ReadSource(ArgumentCursor& cursor) {
    CopySource source;
    source.name = NextWord(cursor).value_or(std::string_view{});
    while (cursor.delimiter == '/') {
        switch (SwitchLetter(NextWord(cursor).value_or(std::string_view{}))) {
            case 'A': source.mode = SourceMode::Ascii; break;
            case 'B':
            case 'V': source.mode = SourceMode::Binary; break;
            default: source.badSwitch = true; break;
        }
    }
    return source;
}

CopyDestination ReadDestination(ArgumentCursor& cursor) {
    CopyDestination d;
    if (cursor.delimiter == ' ') {
        d.given = true;
        d.name = NextWord(cursor).value_or(std::string_view{});
    }
    while (cursor.delimiter == '/') {
        switch (SwitchLetter(NextWord(cursor).value_or(std::string_view{}))) {
            case 'A': d.appendEof = true; break;
            case 'B': d.appendEof = false; break;
            case 'P': d.paging = true; break;
            case 'V': break;
            default: d.refused = true; break;
        }
    }
    // Switches are used up by now, so what remains is surplus: in COPY X Y Z, the space before Z.
    if (cursor.delimiter != 0) d.refused = true;
    return d;
}

}  // namespace

CopyArguments ParseCopyArguments(ArgumentCursor cursor) {
    CopyArguments args;
    if (cursor.delimiter == 0) {
        args.error = CopyLineError::NoArguments;
        return args;
    }
    if (cursor.delimiter != ' ') {
        args.error = CopyLineError::BadStart;
        return args;
    }
    do {
        CopySource source = ReadSource(cursor);
        // A source beyond the array's end would still be read, moving the cursor on, but not
        // stored.
        if (args.sourceCount < kMaxCopySources) args.sources[args.sourceCount++] = source;
    } while (cursor.delimiter == '+');
    if (cursor.delimiter != ' ' && cursor.delimiter != 0) {
        args.error = CopyLineError::BrokenList;
        return args;
    }
    args.destination = ReadDestination(cursor);
    return args;
}

}  // namespace kesto
