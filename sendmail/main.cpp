// orvantide-sendmail: a sendmail for mail programs (neomutt, mutt, aerc, ...)
// that hands the message to the Orvantide client's Outbox.
#include <unistd.h>

#include <iostream>

#include "sendmail/Sendmail.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return orv::RunSendmail(arguments, STDIN_FILENO, std::cout, std::cerr);
}
