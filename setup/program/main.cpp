// orvantide-setup: installs and removes the client as the handset's
// package installer would, with the setup library loaded by dlopen:
// install = Install_Init, copy the files, Install_Exit; remove =
// Uninstall_Init(folder), remove the files, Uninstall_Exit.
#include <dlfcn.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "setup/QuenlowEntry.h"

namespace fs = std::filesystem;

namespace {

// The installer's list of the files it copied, kept in the folder.
constexpr char kFileList[] = "orvantide-setup.files";

// The setup library stays loaded until the installer ends: the Qt libraries
// it brings cannot be unloaded cleanly, and what they allocate at load time
// must stay reachable.
struct Library {
  void* handle = nullptr;
  int (*installInit)() = nullptr;
  int (*installExit)() = nullptr;
  int (*uninstallInit)(const char*) = nullptr;
  int (*uninstallExit)() = nullptr;
};

std::string OwnDirectory() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string(".") : self.parent_path().string();
}

template <class F>
bool Find(void* handle, const char* name, F& entry) {
  entry = reinterpret_cast<F>(dlsym(handle, name));
  if (entry == nullptr) std::cerr << "orvantide-setup: the setup library has no " << name << "\n";
  return entry != nullptr;
}

bool Load(const std::string& path, Library& library) {
  library.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library.handle == nullptr) {
    std::cerr << "orvantide-setup: " << dlerror() << "\n";
    return false;
  }
  return Find(library.handle, quenlow::kInstallInit, library.installInit) &&
         Find(library.handle, quenlow::kInstallExit, library.installExit) &&
         Find(library.handle, quenlow::kUninstallInit, library.uninstallInit) &&
         Find(library.handle, quenlow::kUninstallExit, library.uninstallExit);
}

int Install(Library& library, const fs::path& folder, const std::vector<std::string>& files) {
  if (library.installInit() != quenlow::kInstallContinue) {
    std::cout << "The installation was cancelled; nothing was installed.\n";
    return 1;
  }
  std::error_code error;
  fs::create_directories(folder, error);
  std::ofstream list(folder / kFileList, std::ios::app);
  for (const std::string& file : files) {
    const fs::path target = folder / fs::path(file).filename();
    fs::copy_file(file, target, fs::copy_options::overwrite_existing, error);
    if (error) {
      std::cerr << "orvantide-setup: " << file << " could not be copied: " << error.message()
                << "\n";
      static_cast<void>(library.installExit());  // always 0; the copy failed already
      return 1;
    }
    list << target.filename().string() << "\n";
  }
  if (!list) {
    std::cerr << "orvantide-setup: " << (folder / kFileList).string() << " could not be written\n";
    return 1;
  }
  static_cast<void>(library.installExit());  // always 0: done
  std::cout << "Installed into " << folder.string() << ".\n";
  return 0;
}

int Remove(Library& library, const fs::path& folder) {
  std::ifstream list(folder / kFileList);
  if (!list) {
    std::cerr << "orvantide-setup: " << folder.string()
              << " holds no installation of orvantide-setup; nothing was removed\n";
    return 1;
  }
  std::vector<std::string> files;
  for (std::string name; std::getline(list, name);) {
    if (!name.empty() && name.find('/') == std::string::npos && name != "..") files.push_back(name);
  }
  list.close();
  static_cast<void>(library.uninstallInit(folder.c_str()));  // always 0: continue
  std::error_code ignored;
  for (const std::string& name : files) fs::remove(folder / name, ignored);
  fs::remove(folder / kFileList, ignored);
  const bool mailKept = fs::exists(folder / "mail", ignored);
  fs::remove(folder, ignored);                 // only when empty
  static_cast<void>(library.uninstallExit());  // always 0: done
  std::cout << "Removed from " << folder.string() << ".";
  if (mailKept) std::cout << " Your mail stays in " << (folder / "mail").string() << "/.";
  std::cout << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Installs and removes Orvantide through its setup library."};
  std::string libraryPath = OwnDirectory() + "/libQuenlow.so";
  app.add_option("--library", libraryPath, "the setup library (default: beside this program)");
  app.require_subcommand(1);
  std::string folder;
  std::vector<std::string> files;
  CLI::App* install = app.add_subcommand("install", "show the agreement, then copy the files");
  install->add_option("folder", folder, "the installation folder")->required();
  install->add_option("files", files, "the files to install")->required()->check(CLI::ExistingFile);
  CLI::App* remove = app.add_subcommand("remove", "remove the client; its mail stays");
  remove->add_option("folder", folder, "the installation folder")->required();
  CLI11_PARSE(app, argc, argv);
  Library library;
  if (!Load(libraryPath, library)) return 1;
  return install->parsed() ? Install(library, folder, files) : Remove(library, folder);
}
