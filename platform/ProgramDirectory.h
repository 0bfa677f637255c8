// The program directory: where every file of the client lives.
#pragma once

#include <string>

namespace orv {

// The directory of the running executable, ending in "/"; empty when it
// cannot be determined.
std::string ExecutableDirectory();

// Where the client's files live for a program in `executableDirectory`:
// that directory itself while the user may write there and it is not
// `installedDirectory` (where the package puts the programs); otherwise
// "orvantide/" in the user's data folder (`dataHome`, $XDG_DATA_HOME, when
// it is an absolute path, else `home`/.local/share), created with mode 0700
// when missing. Both directories end in "/"; so does the result, which is
// empty when no folder can be found or made.
std::string ChooseProgramDirectory(const std::string& executableDirectory,
                                   const std::string& installedDirectory, const char* dataHome,
                                   const char* home);

// ChooseProgramDirectory for this program and this user; empty when it
// cannot be determined.
std::string ProgramDirectory();

// The folder of the files the package installs for the programs (the
// built-in sound, the help page): share/orvantide/ beside the programs'
// bin/, ending in "/"; empty when the executable's directory is unknown.
std::string InstalledDataDirectory();

}  // namespace orv
