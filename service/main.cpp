// orvantide-service: the local stand-in for the push-mail service.
#include <unistd.h>

#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "service/cli/Cli.h"

int main(int argc, char** argv) {
  try {
    // The program name is left out, so args holds only what the user typed after it.
    const std::vector<std::string> args(argv + 1, argv + argc);
    orv::service::Console console{std::cin, std::cout, std::cerr, ::isatty(STDIN_FILENO) == 1};
    return orv::service::RunCommandLine(args, console);
  } catch (const std::bad_alloc&) {
    // Written as a plain literal, so the report builds no string while memory is short.
    std::cerr << "orvantide-service: out of memory\n";
    return orv::service::kExitFailure;
  }
}
