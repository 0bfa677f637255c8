#include "store/maildir/MaildirFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace orv {
namespace {

Result MakeDirectory(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return S_OK;
  return ResultFromErrno(errno);
}

}  // namespace

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

Result ResultFromErrno(int error) {
  return error == ENOSPC || error == EDQUOT ? STG_E_MEDIUMFULL : MAPI_E_DISK_ERROR;
}

Result CreateMaildirFolder(const std::string& path, bool subfolder) {
  for (const char* sub : {"", "tmp", "new", "cur"}) {
    const Result result = MakeDirectory(path + sub);
    if (result != S_OK) return result;
  }
  if (subfolder) {
    const Result marked = MarkMaildirSubfolder(path);
    if (marked != S_OK) return marked;
  }
  const Result result = SyncDirectory(path);
  return result != S_OK ? result : SyncDirectory(DirectoryOf(path.substr(0, path.size() - 1)));
}

Result MarkMaildirSubfolder(const std::string& path) {
  const int fd = ::open((path + "maildirfolder").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return ResultFromErrno(errno);
  ::close(fd);
  return S_OK;
}

bool IsMaildirFolder(const std::string& path) {
  struct stat info {};
  for (const char* sub : {"cur", "new", "tmp"}) {
    if (::stat((path + sub).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  }
  return true;
}

Result SyncDirectory(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return ResultFromErrno(errno);
  const bool synced = ::fsync(fd) == 0;
  const int error = errno;
  ::close(fd);
  return synced ? S_OK : ResultFromErrno(error);
}

Result MaildirTempFile::Create(const std::string& folderPath, const std::string& unique) {
  path_ = folderPath + "tmp/" + unique;
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd_ < 0) return ResultFromErrno(errno);
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return ResultFromErrno(errno);
  inode_ = info.st_ino;
  return S_OK;
}

MaildirTempFile::~MaildirTempFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!placed_ && !path_.empty()) ::unlink(path_.c_str());
}

Result MaildirTempFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return ResultFromErrno(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return S_OK;
}

Result MaildirTempFile::Finish() {
  if (::fsync(fd_) != 0) return ResultFromErrno(errno);
  const int fd = fd_;
  fd_ = -1;
  return ::close(fd) == 0 ? S_OK : ResultFromErrno(errno);
}

Result MaildirTempFile::MoveTo(const std::string& target) {
  if (::rename(path_.c_str(), target.c_str()) != 0) return ResultFromErrno(errno);
  placed_ = true;
  // The rename is durable once the directory it entered is. (Should tmp/
  // still show the old name after a crash, it is a leftover of tmp/.)
  return SyncDirectory(DirectoryOf(target));
}

Result DeliverMessageFile(const std::string& folderPath, const std::string& unique,
                          std::string_view bytes) {
  MaildirTempFile file;
  Result result = file.Create(folderPath, unique);
  if (result == S_OK) result = file.Write(bytes);
  if (result == S_OK) result = file.Finish();
  if (result == S_OK) result = file.MoveTo(folderPath + "new/" + unique);
  return result;
}

}  // namespace orv
