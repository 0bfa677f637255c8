// The client's own mail account in the messaging store: finding its store
// by display name, opening its folders by role, and creating the account
// when it is missing.
#pragma once

#include <memory>
#include <string_view>

#include "platform/ResultCodes.h"
#include "store/IMessageService.h"

namespace orv {

// The display name of the client's store (and the account's name).
inline constexpr char kClientStoreName[] = "墨隼";
// The Inbox's subfolder for mail fetched as RSS.
inline constexpr char kRssFolderName[] = "RSS";

// Logs on; each user of the store opens a session of its own and releases
// it when done. On failure `session` stays empty.
Result OpenMessagingSession(IMessageService& service, std::unique_ptr<IMsgSession>& session);

// Walks the stores table one row at a time for the store whose display
// name is exactly `displayName`. E_STORE_LOOKUP at the end of the table (or
// a bad row count), E_FAIL for a row without a display name, E_STORE_OPEN
// when the store opened to nothing, or the store's own error.
Result FindStoreByName(IMsgSession& session, std::string_view displayName,
                       std::unique_ptr<IMsgStore>& store);
// FindStoreByName for the store "墨隼".
Result FindClientStore(IMsgSession& session, std::unique_ptr<IMsgStore>& store);

// Logs on and finds the client's store: what every user of the store does
// first. On failure both stay empty.
Result OpenClientStore(IMessageService& service, std::unique_ptr<IMsgSession>& session,
                       std::unique_ptr<IMsgStore>& store);

// Opens the folder whose entry ID is the store property `tag`: fails (no
// folder) when the property is missing or carries another tag.
Result OpenStoreFolder(IMsgStore& store, PropTag tag, std::unique_ptr<IMapiFolder>& folder);

// Creates the client's store with its folders (a Maildir tree and its
// index where the store lives on disk).
Result ProvisionClientAccount(IMessageService& service);

// Called once at start, before the mail listener starts: looks for the
// client's store and provisions it when the lookup fails; a store whose
// standard folders are not all there gets the missing ones, and the Inbox's
// "RSS" subfolder is made when missing, so mail programs find every folder
// from the start.
Result EnsureClientAccount(IMessageService& service);

}  // namespace orv
