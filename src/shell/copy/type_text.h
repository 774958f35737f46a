// The text output TYPE and COPY to the screen share: tabs expanded to
// columns of 8, line feeds dropped, ^Z ending a text in ASCII mode, and the
// "-more- " pager. A ^C typed while it prints stops the text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shell/loop/shell_session.h"

namespace kesto {

enum class TextResult : uint8_t {
    GoOn,
    EndOfText,  // a ^Z in ASCII mode
    Aborted,    // the caller typed ^C
};

enum class TextMode : uint8_t { Binary, Ascii };

// The caller's page length: the More setting of the caller record, 23 when
// it is not set.
uint8_t PageLength(ShellSession& s);

// Starts a page: the page line counter gets the page length.
void LoadPageLines(ShellSession& s);

// Shows a chunk of a text, collecting it into lines of at most 256
// characters.
TextResult TypeText(ShellSession& s, const uint8_t* chunk, size_t length, TextMode mode);

// A line shown outside TypeText (COPY's source names) counts for the pager.
TextResult CountShownLine(ShellSession& s);

}  // namespace kesto
