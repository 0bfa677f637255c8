// The user's runtime directory: where the single-instance lock and socket
// live, private to the user and emptied at log-out.
#pragma once

#include <string>

namespace orv {

// $XDG_RUNTIME_DIR when it names a directory of this user that no one else
// may enter; otherwise /tmp/orvantide-UID, made with mode 0700 when
// missing and used only when it is a real directory (not a link) of this
// user with that mode. Ends in "/"; empty when neither can be used.
std::string UserRuntimeDirectory();

// Whether `path` is a directory (not a link to one) owned by this user that
// the group and others cannot reach.
bool IsPrivateDirectory(const std::string& path);

}  // namespace orv
