#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace formulon::platform {

// A file opened for byte access, as start-up opens the working file. Move-only; closes itself.
class ByteFile {
 public:
  // Opens a regular file for reading and writing, creating it when nothing is there; nothing on
  // failure. A symbolic link is opened through, but its target is never created, and a FIFO,
  // a device or a folder is refused (reading one could block, or is no file at all).
  static std::optional<ByteFile> openForUpdate(const std::string& path);
  // Opens a regular file for reading only; nothing on failure.
  static std::optional<ByteFile> openForReading(const std::string& path);
  // The existence test: can the path be opened for reading as a regular file?
  static bool canOpenForReading(const std::string& path);
  // A file is there that can be read but not written: replacing it by a rename would go past
  // its protection.
  static bool isWriteProtected(const std::string& path);

  ByteFile(ByteFile&& other) noexcept;
  ByteFile& operator=(ByteFile&& other) noexcept;
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;
  ~ByteFile();

  // Reads up to count bytes at the file position; returns how many were read (0 at the end).
  std::size_t read(char* buffer, std::size_t count);
  // Reads up to count bytes from offset on, leaving the file position; returns how many were
  // read, or nothing after a read error.
  std::optional<std::size_t> readAt(std::int64_t offset, char* buffer, std::size_t count) const;
  // The size of the file in bytes, or 0 when it cannot be told.
  std::int64_t size() const;
  // True at the end of the file, and after a read error: nothing more can be read then.
  bool atEnd();
  void seekEnd();
  // A read failed (an I/O error, not the end of the file): the file was not read whole.
  bool readFailed() const { return readFailed_; }

 private:
  explicit ByteFile(int fd) : fd_(fd) {}
  int fd_ = -1;
  bool readFailed_ = false;
};

// The permissions of the file a save makes: those of the file it replaces (or 0666 less the
// umask for a new one), or 0600 for a file only its owner may read.
enum class NewFileMode { LikeReplaced, Private };

// Writes a new file beside its target and moves it over the target only once it is complete, so
// a failed write never costs the old file. The new file keeps the owner and group of the old one
// where the process may give them. Only a regular file, or nothing, is replaced: a FIFO, a device,
// a folder and a symbolic link that leads nowhere (or round in a loop) are refused.
class AtomicFileWriter {
 public:
  static std::optional<AtomicFileWriter> create(const std::string& path,
                                                NewFileMode mode = NewFileMode::LikeReplaced);

  AtomicFileWriter(AtomicFileWriter&& other) noexcept;
  AtomicFileWriter& operator=(AtomicFileWriter&& other) noexcept;
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
  // Removes the temporary file when commit() was not reached.
  ~AtomicFileWriter();

  bool write(std::string_view bytes);
  // Writes the pieces one after another as they lie in memory, without gathering them first.
  bool write(std::span<const std::string_view> pieces);
  // Flushes, syncs and renames over the target; false leaves the target as it was.
  bool commit();

 private:
  AtomicFileWriter(int fd, std::string target, std::string temporary)
      : fd_(fd), target_(std::move(target)), temporary_(std::move(temporary)) {}
  int fd_ = -1;
  bool failed_ = false;
  std::string target_;
  std::string temporary_;
};

// Removes what earlier saves of path that were cut short (SIGKILL, a crash) left beside it: the
// temporary files of AtomicFileWriter's names for path, regular files of this user last changed
// before this process started (so that a save under way elsewhere keeps its file).
void removeStaleTemporaries(const std::string& path);

// Removes the file of exactly this name; a missing file is not an error.
bool removeFile(const std::string& path);

// Something is there: a file, a folder, or a symbolic link even when it leads nowhere.
bool pathExists(const std::string& path);

// Makes the folder (and its missing parents, each 0700) and tells whether it is then a folder of
// this user that nobody else may write to, so that what is put there stays private.
// Async-signal-safe: the crash signals use it too.
bool makePrivateDirectory(const char* path) noexcept;

// The directory of the running program with a trailing "/", or "" when it cannot be found.
std::string programDirectory();

}  // namespace formulon::platform
