// The base classes of every event: what is to be done (category, operation,
// priority) and, for reportable events, which screen waits for the result.
#pragma once

#include <cstdint>
#include <string>

#include "platform/MessageRegistry.h"

namespace orv {

// Operation codes (also the request's operation code).
enum Operation : std::int32_t {
  kOpLogin = 1,
  kOpRegister = 2,
  kOpList = 3,
  kOpFetch = 4,
  kOpCreate = 5,
  kOpUpdate = 6,
  kOpDelete = 7,
  kOpNoop = 8,
  kOpProfile = 9,
  kOpVerifyUser = 11,
};

// Categories: the operation families.
enum Category : std::int32_t {
  kCatSession = 0,
  kCatMail = 1,
  kCatAccount = 2,
  kCatFilter = 3,
  kCatSyncConfig = 4,
  kCatPim = 5,
  kCatPassword = 6,
  kCatMailConfig = 7,
  kCatAccountStatus = 8,
  kCatErrorReport = 11,
  kCatRss = 12,
  kCatMailBox = 13,
  kCatSms = 14,
  kCatNewsFlash = 15,
};

// Priorities in use: higher runs first.
constexpr std::int32_t kPriorityRetry = 5;
constexpr std::int32_t kPriorityLogin = 4;
constexpr std::int32_t kPriorityNormal = 3;
constexpr std::int32_t kPriorityPushedList = 2;
constexpr std::int32_t kPriorityMailDownload = 1;

// Fetch kinds of the mail family.
constexpr std::int32_t kFetchNewMail = 4;
constexpr std::int32_t kFetchBody = 5;
constexpr std::int32_t kFetchAttachment = 6;

class IEvent {
 public:
  IEvent(std::int32_t category, std::int32_t operation, std::int32_t priority)
      : category(category), operation(operation), priority(priority) {}
  virtual ~IEvent() = default;
  IEvent(const IEvent&) = delete;
  IEvent& operator=(const IEvent&) = delete;

  std::int32_t category;
  std::int32_t operation;
  std::int32_t priority;
};

class IReportableEvent : public IEvent {
 public:
  IReportableEvent(std::int32_t category, std::int32_t operation, std::int32_t priority,
                   WindowHandle window)
      : IEvent(category, operation, priority), window(window) {}
  virtual WindowHandle GetWindow() const { return window; }

  WindowHandle window;  // 0 when nobody waits
};

class EventFetchEmail : public IEvent {
 public:
  EventFetchEmail(std::int32_t priority, std::string identity)
      : IEvent(kCatMail, kOpFetch, priority), identity(std::move(identity)) {}
  virtual std::int32_t GetFetchKind() const = 0;

  std::string identity;
};

}  // namespace orv
