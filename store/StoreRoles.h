// The standard folders of a store, by the store property that names each.
#pragma once

#include <array>

#include "store/PropTags.h"

namespace orv {

struct StoreRole {
  PropTag property;
  const char* displayName;
  const char* maildirFolder;  // the Maildir++ folder directory ("" = the root)
};

inline constexpr std::array<StoreRole, 5> kStoreRoles{{
    {PR_CE_IPM_INBOX_ENTRYID, "Inbox", ""},
    {PR_CE_IPM_DRAFTS_ENTRYID, "Drafts", ".Drafts"},
    {PR_IPM_OUTBOX_ENTRYID, "Outbox", ".Outbox"},
    {PR_IPM_SENTMAIL_ENTRYID, "Sent", ".Sent"},
    {PR_IPM_WASTEBASKET_ENTRYID, "Trash", ".Trash"},
}};

}  // namespace orv
