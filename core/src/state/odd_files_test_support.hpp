#pragma once
// For tests: things other than a regular file standing where the program
// keeps a file of its own, and a bounded wait for work that might block on
// them, so that a fault shows as a failed test instead of a hung suite.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace tav::odd_files {

// Far longer than any of the reads and writes under test takes on a busy
// machine; only a blocked one reaches it.
inline constexpr std::chrono::seconds kBlockedAfter{30};

// Runs `work` on a thread of its own and waits for it to end, at most
// `deadline`. Past it, `release` is called again and again until the work
// ends (it must unblock it: open a pipe's other end, close a held one), so
// the test goes on. True when the work ended in time.
inline bool ends_in_time(const std::function<void()>& work, const std::function<void()>& release,
                         std::chrono::seconds deadline = kBlockedAfter) {
  std::mutex mutex;
  std::condition_variable ended_signal;
  bool ended = false;
  std::thread worker([&] {
    work();
    const std::lock_guard lock(mutex);
    ended = true;
    ended_signal.notify_all();
  });
  std::unique_lock lock(mutex);
  const bool in_time = ended_signal.wait_for(lock, deadline, [&] { return ended; });
  while (!ended) {
    lock.unlock();
    release();
    lock.lock();
    ended_signal.wait_for(lock, std::chrono::milliseconds(100), [&] { return ended; });
  }
  lock.unlock();
  worker.join();
  return in_time;
}

// Opens and closes the writing end of the pipe at `fifo`, which lets a
// reader blocked opening it go on, and then read its end.
inline void open_writer_briefly(const std::filesystem::path& fifo) {
  const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) ::close(fd);
}

// A pipe that holds `bytes` while a writer keeps it open: a reader that
// opens it gets the bytes and then waits for more. Closing it lets the
// reader see the end.
class HeldPipe {
 public:
  HeldPipe(const std::filesystem::path& path, std::string_view bytes) : path_(path) {
    if (::mkfifo(path.c_str(), 0600) != 0) return;
    // Read and write: opening never waits for the other end.
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ >= 0 && ::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      close();
  }
  HeldPipe(const HeldPipe&) = delete;
  HeldPipe& operator=(const HeldPipe&) = delete;
  ~HeldPipe() { close(); }
  bool ok() const { return fd_ >= 0; }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Unblocks any reader of the pipe, whatever it waits for.
  void release() {
    close();
    open_writer_briefly(path_);
  }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

// A character device node of the same kind as /dev/null, made in a test's
// own folder so that a fault that replaces or writes into it harms nothing.
// Needs root; false when it cannot be made.
inline bool make_null_device(const std::filesystem::path& path) {
  return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
}

inline bool is_regular_not_link(const std::filesystem::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

inline bool is_character_device(const std::filesystem::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode);
}

// What may stand at a file's name instead of a regular file. Devices are
// made in the test's folder, never taken from /dev: a fault that replaces
// or writes into one must harm nothing outside the test.
enum class Odd {
  pipe,                   // no writer: opening it for reading waits for one
  pipe_holding_contents,  // a writer holds it open with valid contents in it
  device,
  link_to_device,
  link_to_pipe,
  folder,
  link_to_folder,
};

inline constexpr Odd kEveryOdd[] = {Odd::pipe,           Odd::pipe_holding_contents, Odd::device,
                                    Odd::link_to_device, Odd::link_to_pipe,          Odd::folder,
                                    Odd::link_to_folder};

inline const char* odd_name(Odd odd) {
  switch (odd) {
    case Odd::pipe:
      return "pipe";
    case Odd::pipe_holding_contents:
      return "pipe holding valid contents";
    case Odd::device:
      return "device";
    case Odd::link_to_device:
      return "link to a device";
    case Odd::link_to_pipe:
      return "link to a pipe";
    case Odd::folder:
      return "folder";
    case Odd::link_to_folder:
      return "link to a folder";
  }
  return "?";
}

// Where a link made by OddFiles::make points: beside the path.
inline std::filesystem::path link_destination(const std::filesystem::path& path) {
  std::filesystem::path destination = path;
  destination += ".destination";
  return destination;
}

class OddFiles {
 public:
  // Puts `odd` at `path` (a link's destination at link_destination); a pipe
  // that holds contents holds `contents`. Returns what releases a reader
  // blocked on it, or nothing when it cannot be made here (a device needs
  // root).
  std::optional<std::function<void()>> make(Odd odd, const std::filesystem::path& path,
                                            std::string_view contents) {
    const std::filesystem::path destination = link_destination(path);
    std::error_code error;
    switch (odd) {
      case Odd::pipe:
        if (::mkfifo(path.c_str(), 0600) != 0) return std::nullopt;
        return [path] { open_writer_briefly(path); };
      case Odd::pipe_holding_contents: {
        auto& pipe = pipes_.emplace_back(std::make_unique<HeldPipe>(path, contents));
        if (!pipe->ok()) return std::nullopt;
        return [held = pipe.get()] { held->release(); };
      }
      case Odd::device:
        if (!make_null_device(path)) return std::nullopt;
        return [] {};
      case Odd::link_to_device:
        if (!make_null_device(destination)) return std::nullopt;
        std::filesystem::create_symlink(destination.filename(), path, error);
        if (error) return std::nullopt;
        return [] {};
      case Odd::link_to_pipe:
        if (::mkfifo(destination.c_str(), 0600) != 0) return std::nullopt;
        std::filesystem::create_symlink(destination.filename(), path, error);
        if (error) return std::nullopt;
        return [destination] { open_writer_briefly(destination); };
      case Odd::folder:
        if (!std::filesystem::create_directory(path, error)) return std::nullopt;
        return [] {};
      case Odd::link_to_folder:
        if (!std::filesystem::create_directory(destination, error)) return std::nullopt;
        std::filesystem::create_symlink(destination.filename(), path, error);
        if (error) return std::nullopt;
        return [] {};
    }
    return std::nullopt;
  }

 private:
  std::vector<std::unique_ptr<HeldPipe>> pipes_;
};

}  // namespace tav::odd_files
