#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace formulon::platform {

// A file opened for byte access, as start-up opens the working file. Move-only; closes itself.
class ByteFile {
 public:
  // Opens for reading and writing, creating the file when it is absent; nothing on failure.
  static std::optional<ByteFile> openForUpdate(const std::string& path);
  // Opens a file that is not a directory for reading only; nothing on failure.
  static std::optional<ByteFile> openForReading(const std::string& path);
  // The existence test: can the file be opened for reading?
  static bool canOpenForReading(const std::string& path);

  ByteFile(ByteFile&& other) noexcept;
  ByteFile& operator=(ByteFile&& other) noexcept;
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;
  ~ByteFile();

  // Reads up to count bytes at the file position; returns how many were read (0 at the end).
  std::size_t read(char* buffer, std::size_t count);
  bool atEnd();
  void seekEnd();

 private:
  explicit ByteFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Writes a new file beside its target and moves it over the target only once it is complete, so
// a failed write never costs the old file.
class AtomicFileWriter {
 public:
  static std::optional<AtomicFileWriter> create(const std::string& path);

  AtomicFileWriter(AtomicFileWriter&& other) noexcept;
  AtomicFileWriter& operator=(AtomicFileWriter&& other) noexcept;
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
  // Removes the temporary file when commit() was not reached.
  ~AtomicFileWriter();

  bool write(std::string_view bytes);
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

// Removes the file of exactly this name; a missing file is not an error.
bool removeFile(const std::string& path);

// The directory of the running program with a trailing "/", or "" when it cannot be found.
std::string programDirectory();

}  // namespace formulon::platform
