/*
 * Uses the directory's own descriptor as the lock: take() opens it and flocks it exclusively
 * without blocking, holds() compares device and inode with the path now, and release() closes the
 * descriptor, which drops the lock.
 */
#include "server/engine/folderlock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace server {

FolderLock::Take FolderLock::take(const std::filesystem::path& dir)
{
    if (holds(dir))
        return Take::Taken;
    // For a different folder the old lock goes first, so Busy or NoFolder leaves none held.
    release();
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Take::NoFolder;
    int r;
    while ((r = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (r != 0) {
        ::close(fd);
        return Take::Busy;
    }
    fd_ = fd;
    return Take::Taken;
}

bool FolderLock::holds(const std::filesystem::path& dir) const
{
    if (fd_ < 0)
        return false;
    struct stat held{}, now{};
    return ::fstat(fd_, &held) == 0 && ::stat(dir.c_str(), &now) == 0 && held.st_dev == now.st_dev &&
           held.st_ino == now.st_ino;
}

void FolderLock::release()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

} // namespace server
