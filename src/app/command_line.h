// The kesto command line: init, run, serve and standalone.
#pragma once

namespace kesto {

int RunCommandLine(int argc, char** argv);

}  // namespace kesto
