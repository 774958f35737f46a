/*
 * Tries a name as given and then joined to the directories of a semicolon-separated list, stopping
 * at the first result other than a missing file or path.
 */
#include "termio/open_along_path.h"

#include <cstring>

#include "frame/session.h"
#include "platform/memory/ascii.h"

namespace kesto {

namespace {

bool WorthSearching(DosError error) { return error == DosError::FileNotFound || error == DosError::PathNotFound; }

}  // namespace

DosResult<uint16_t> OpenAlongPath(Session& s, const uint8_t* name) {
    DosResult<uint16_t> result = OpenFile(s, name);
    if (result.Ok() || !WorthSearching(result.Error())) return result;

    const uint8_t* list = s.shared.searchPathValue;
    const size_t listLength = TextLength(list, sizeof s.shared.searchPathValue);
    const size_t nameLength = TextLength(name);
    uint8_t path[sizeof s.shared.searchPathValue + 1 + 128];

    for (size_t from = 0; from < listLength;) {
        const uint8_t* end = static_cast<const uint8_t*>(std::memchr(list + from, ';', listLength - from));
        size_t dirLength = end != nullptr ? static_cast<size_t>(end - (list + from)) : listLength - from;
        const uint8_t* dir = list + from;
        // Moves past the entry and its ";" before either continue below can skip it. With "A;BC"
        // from goes 0, 2, 5; 5 is beyond listLength 4 and ends the loop.
        from += dirLength + 1;
        // An empty entry (";;" or a trailing ";") names no directory.
        if (dirLength == 0) continue;

        size_t length = dirLength;
        std::memcpy(path, dir, dirLength);
        uint8_t last = dir[dirLength - 1];
        // "C:\DOS" needs a backslash before the name; "C:" and "C:\" take it directly.
        if (last != '\\' && last != ':') path[length++] = '\\';
        if (length + nameLength >= sizeof path) continue;  // no DOS path is that long
        // The extra byte is the name's terminator, for which the >= test above leaves room.
        std::memcpy(path + length, name, nameLength + 1);

        result = OpenFile(s, path);
        if (result.Ok() || !WorthSearching(result.Error())) return result;
    }
    return DosError::FileNotFound;
}

}  // namespace kesto
