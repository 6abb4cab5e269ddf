#pragma once
// One request server per working folder: the folder is locked (an exclusive flock on the
// folder itself, no file made) while a server serves it. The lock goes with the process,
// also when it is killed; a second program on the same folder finds it taken and leaves
// the folder's files alone.

#include <filesystem>

namespace server {

class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock() { release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    enum class Take { Taken, Busy, NoFolder };
    // Locks dir (the lock held before is let go unless it is the same folder). Busy:
    // another process (or another lock of this one) holds it; NoFolder: no such folder.
    Take take(const std::filesystem::path& dir);
    // This object holds the lock of dir: the same folder as it is now (a folder removed and
    // made again is another one).
    bool holds(const std::filesystem::path& dir) const;
    void release();

private:
    int fd_ = -1;
};

} // namespace server
