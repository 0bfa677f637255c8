// Compiled by a test rather than linked into one: with ORV_DROP_RESULT the
// caller ignores a result, which the build must refuse; without it the
// caller drops it on purpose, which the build must accept.
#include "platform/ResultCodes.h"

namespace {

orv::Result Fallible(int input) { return input > 0 ? orv::S_OK : orv::E_FAIL; }

}  // namespace

int main(int argc, char**) {
#ifdef ORV_DROP_RESULT
  Fallible(argc);
#else
  (void)Fallible(argc);  // the test checks only that a marked drop compiles
#endif
  return 0;
}
