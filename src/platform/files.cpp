#include "platform/files.h"
namespace formulon::platform {
// placeholder until built
std::optional<ByteFile> ByteFile::openForUpdate(const std::string&) { return std::nullopt; }
bool ByteFile::canOpenForReading(const std::string&) { return false; }
ByteFile::ByteFile(ByteFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
ByteFile& ByteFile::operator=(ByteFile&& other) noexcept { std::swap(fd_, other.fd_); return *this; }
ByteFile::~ByteFile() = default;
std::size_t ByteFile::read(char*, std::size_t) { return 0; }
bool ByteFile::atEnd() { return true; }
void ByteFile::seekEnd() {}
std::optional<AtomicFileWriter> AtomicFileWriter::create(const std::string&) { return std::nullopt; }
AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
AtomicFileWriter& AtomicFileWriter::operator=(AtomicFileWriter&& other) noexcept { std::swap(fd_, other.fd_); return *this; }
AtomicFileWriter::~AtomicFileWriter() = default;
bool AtomicFileWriter::write(std::string_view) { return false; }
bool AtomicFileWriter::commit() { return false; }
bool removeFile(const std::string&) { return true; }
std::string programDirectory() { return {}; }
}
