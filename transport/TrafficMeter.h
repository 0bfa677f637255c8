// The traffic estimates of the statistics (statistic.xml), shared by the
// session and the push tunnel: the bytes that pass plus an assumed packet
// overhead for each piece and each connection set-up, added to the
// settings record's counters.
#pragma once

#include <cstdint>

#include "config/Settings.h"

namespace orv {

class TrafficMeter {
 public:
  static constexpr std::uint64_t kPieceOverhead = 40;
  static constexpr std::uint64_t kConnectionOverhead = 88;

  // `settings` is borrowed and must outlive the meter. Every call takes the
  // settings lock briefly.
  explicit TrafficMeter(Settings& settings) : settings_(settings) {}

  // A connection was set up: the overhead both ways.
  void CountConnection() { Add(kConnectionOverhead, kConnectionOverhead); }
  // A piece of `bytes` went out; its acknowledgement came in.
  void CountSent(std::uint64_t bytes) { Add(kPieceOverhead, bytes + kPieceOverhead); }
  // A piece of `bytes` came in; its acknowledgement went out.
  void CountReceived(std::uint64_t bytes) { Add(bytes + kPieceOverhead, kPieceOverhead); }
  // Bytes that came in within a piece whose overhead is not counted again.
  void CountReceivedBytes(std::uint64_t bytes) { Add(bytes, 0); }

 private:
  void Add(std::uint64_t in, std::uint64_t out);

  Settings& settings_;
};

}  // namespace orv
