// A test seam: the store runs the hook between looking a message file up
// and renaming it, so that a test can rename the file as another mail
// program would at exactly that moment. No hook is set outside tests.
#pragma once

#include <functional>
#include <string>

namespace orv {

// Called with the path the store is about to rename from; an empty
// function removes the hook.
void SetMaildirRenameHook(std::function<void(const std::string& path)> hook);
void BeforeMaildirRename(const std::string& path);

}  // namespace orv
