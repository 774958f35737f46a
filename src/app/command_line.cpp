#include "app/command_line.h"

#include <cstdio>
#include <cstring>

#include "frame/module.h"

namespace kesto {

int RunCommandLine(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "standalone") == 0) {
        std::fputs(kStandaloneRefusal, stdout);
        return 1;
    }
    std::fputs("usage: kesto init DIR | run [options] OPTDATA | serve [options] | standalone\n", stderr);
    return 2;
}

}  // namespace kesto
