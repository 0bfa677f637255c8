#include "service/net/MemoryBudget.h"

namespace orv::service {

MemoryBudget::Hold::Hold(Hold&& other) noexcept : budget_(other.budget_), bytes_(other.bytes_) {
  other.bytes_ = 0;
}

MemoryBudget::Hold& MemoryBudget::Hold::operator=(Hold&& other) noexcept {
  if (this != &other) {
    Release();
    budget_ = other.budget_;
    bytes_ = other.bytes_;
    other.bytes_ = 0;
  }
  return *this;
}

bool MemoryBudget::Hold::Grow(std::size_t bytes) {
  if (budget_ == nullptr || !budget_->Take(bytes)) return false;
  bytes_ += bytes;
  return true;
}

void MemoryBudget::Hold::Release() {
  if (budget_ != nullptr && bytes_ != 0) budget_->Give(bytes_);
  bytes_ = 0;
}

std::string MemoryBudget::Refusal(std::size_t bytes) const {
  return "http: memory budget of " + std::to_string(limit_) + " bytes cannot hold " +
         std::to_string(bytes) + " more bytes (" + std::to_string(InUse()) +
         " in use), request refused";
}

bool MemoryBudget::Take(std::size_t bytes) {
  std::size_t used = used_.load(std::memory_order_relaxed);
  do {
    if (bytes > limit_ || used > limit_ - bytes) return false;
  } while (!used_.compare_exchange_weak(used, used + bytes, std::memory_order_acq_rel));
  std::size_t peak = peak_.load(std::memory_order_relaxed);
  while (used + bytes > peak &&
         !peak_.compare_exchange_weak(peak, used + bytes, std::memory_order_acq_rel)) {
  }
  return true;
}

void MemoryBudget::Give(std::size_t bytes) { used_.fetch_sub(bytes, std::memory_order_acq_rel); }

}  // namespace orv::service
