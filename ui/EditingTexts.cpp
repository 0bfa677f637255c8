#include "ui/EditingTexts.h"

#include <utility>

namespace orv {

namespace {

template <class Message, std::size_t N>
StringId Find(const std::pair<Message, StringId> (&table)[N], Message message) {
  for (const auto& [key, text] : table) {
    if (key == message) return text;
  }
  return StringId{};
}

}  // namespace

StringId AccountText(AccountMessage message) {
  using M = AccountMessage;
  static constexpr std::pair<M, StringId> kTable[] = {
      {M::kAddressEmpty, IDS_ADDRESS_EMPTY},
      {M::kAddressWrong, IDS_ADDRESS_WRONG},
      {M::kPasswordEmpty, IDS_MAILBOX_PASSWORD_EMPTY},
      {M::kLoginEmpty, IDS_LOGIN_EMPTY},
      {M::kNameEmpty, IDS_MAILBOX_NAME_EMPTY},
      {M::kYourNameEmpty, IDS_YOUR_NAME_EMPTY},
      {M::kReceiveServerEmpty, IDS_RECEIVE_SERVER_EMPTY},
      {M::kSendServerEmpty, IDS_SEND_SERVER_EMPTY},
      {M::kReceivePortEmpty, IDS_RECEIVE_PORT_EMPTY},
      {M::kSendPortEmpty, IDS_SEND_PORT_EMPTY},
      {M::kServerTypeMissing, IDS_SERVER_TYPE_MISSING},
      {M::kNoSelection, IDS_NO_ACCOUNT_CHOSEN},
      {M::kStatusForbids, IDS_ACCOUNT_STATE_ERROR},
      {M::kAlreadyDefault, IDS_ALREADY_DEFAULT},
      {M::kSubmitted, IDS_SUBMITTED},
      {M::kSubmitFailed, IDS_SUBMIT_FAILED},
      {M::kAddFailed, IDS_ADD_FAILED},
      {M::kRemoved, IDS_REMOVED},
      {M::kRemoveFailed, IDS_REMOVE_FAILED},
      {M::kChanged, IDS_CHANGED},
      {M::kChangeFailed, IDS_CHANGE_FAILED},
      {M::kLookupFailed, IDS_LOOKUP_FAILED},
      {M::kPublicListFailed, IDS_PUBLIC_LIST_FAILED},
  };
  return Find(kTable, message);
}

StringId FilterText(FilterMessage message) {
  using M = FilterMessage;
  static constexpr std::pair<M, StringId> kTable[] = {
      {M::kAddressEmpty, IDS_FILTER_ADDRESS_EMPTY},
      {M::kAddressWrong, IDS_ADDRESS_WRONG},
      {M::kNoSelection, IDS_NO_KIND_CHOSEN},
      {M::kWhiteListEmpty, IDS_WHITE_LIST_EMPTY},
      {M::kExists, IDS_FILTER_EXISTS},
      {M::kAdded, IDS_ADDED},
      {M::kAddFailed, IDS_ADD_FAILED},
      {M::kChanged, IDS_CHANGED},
      {M::kChangeFailed, IDS_CHANGE_FAILED},
      {M::kRemoved, IDS_REMOVED},
      {M::kRemoveFailed, IDS_REMOVE_FAILED},
  };
  return Find(kTable, message);
}

StringId RssText(RssMessage message) {
  using M = RssMessage;
  static constexpr std::pair<M, StringId> kTable[] = {
      {M::kNoSelection, IDS_NO_KIND_CHOSEN},
      {M::kNothingSubscribed, IDS_RSS_NOTHING_SUBSCRIBED},
      {M::kNameWrong, IDS_OWN_FEED_NAME_WRONG},
      {M::kAddressWrong, IDS_OWN_FEED_ADDRESS_WRONG},
      {M::kSubscribed, IDS_RSS_SUBSCRIBED},
      {M::kOverLimit, IDS_RSS_OVER_LIMIT},
      {M::kSubscribeFailed, IDS_RSS_SUBSCRIBE_FAILED},
      {M::kDownloaded, IDS_RSS_DOWNLOADED},
      {M::kDownloadFailed, IDS_RSS_DOWNLOAD_FAILED},
  };
  return Find(kTable, message);
}

}  // namespace orv
