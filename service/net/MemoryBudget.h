// One budget for the memory that requests make the service hold: the bodies
// being received and, while a request is answered, its decoded parts and
// its parsed document. A request that does not fit is refused instead of
// being served, so that all requests together never hold more than the
// budget, whatever the connection limits.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

namespace orv::service {

class MemoryBudget {
 public:
  // What one request holds; given back when it goes or Release() is called.
  class Hold {
   public:
    Hold() = default;
    ~Hold() { Release(); }
    Hold(Hold&& other) noexcept;
    Hold& operator=(Hold&& other) noexcept;
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    // Adds `bytes` to the hold; false (and nothing held more) when the
    // budget cannot give them.
    [[nodiscard]] bool Grow(std::size_t bytes);
    void Release();
    std::size_t Bytes() const { return bytes_; }

   private:
    friend class MemoryBudget;
    explicit Hold(MemoryBudget* budget) : budget_(budget) {}
    MemoryBudget* budget_ = nullptr;
    std::size_t bytes_ = 0;
  };

  explicit MemoryBudget(std::size_t limit) : limit_(limit) {}
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  // An empty hold on this budget. Any thread.
  Hold Open() { return Hold(this); }
  std::size_t Limit() const { return limit_; }
  std::size_t InUse() const { return used_.load(std::memory_order_acquire); }
  // The most that was ever held at once.
  std::size_t Peak() const { return peak_.load(std::memory_order_acquire); }
  // The fault text for a request that needed `bytes` more and got none.
  std::string Refusal(std::size_t bytes) const;

 private:
  [[nodiscard]] bool Take(std::size_t bytes);
  void Give(std::size_t bytes);

  const std::size_t limit_;
  std::atomic<std::size_t> used_{0};
  std::atomic<std::size_t> peak_{0};
};

}  // namespace orv::service
