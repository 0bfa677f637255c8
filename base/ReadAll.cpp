/*
 * Collects a reader's data in pieces until a read returns zero or less.
 */
#include "base/ReadAll.h"

namespace orv {

std::string ReadAll(IReader& reader) {
  std::string out;
  char piece[4096];
  for (int got; (got = reader.Read(piece, sizeof(piece))) > 0;) {
    out.append(piece, static_cast<std::size_t>(got));
  }
  return out;
}

}  // namespace orv
