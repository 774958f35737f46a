#include "app/serve_command.h"

#include <cstdio>

namespace kesto::app {

// FIXME: the telnet server and the logon come with serving real lines.
int Serve(const ServeOptions&) {
    std::fprintf(stderr, "kesto serve: not available yet; use kesto run\n");
    return 2;
}

}  // namespace kesto::app
