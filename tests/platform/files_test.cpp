#include "platform/files.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace formulon::platform {
namespace {

class FilesTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return scratch_.path(name); }
  // The names in the folder, so that a left-over temporary file shows.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    DIR* d = ::opendir(scratch_.root().c_str());
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") found.push_back(n);
    }
    ::closedir(d);
    std::sort(found.begin(), found.end());
    return found;
  }

  testing::ScratchDir scratch_;
};

TEST_F(FilesTest, ByteFileReadsToTheEndAndCreatesAMissingFile) {
  scratch_.write("a.fml", "0123456789");
  auto file = ByteFile::openForUpdate(path("a.fml"));
  ASSERT_TRUE(file);
  char buffer[8];
  EXPECT_FALSE(file->atEnd());
  EXPECT_EQ(file->read(buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(file->read(buffer, 8), 6u);
  EXPECT_TRUE(file->atEnd());
  EXPECT_EQ(file->read(buffer, 8), 0u);

  auto other = ByteFile::openForUpdate(path("a.fml"));
  ASSERT_TRUE(other);
  other->seekEnd();
  EXPECT_TRUE(other->atEnd());

  EXPECT_FALSE(ByteFile::canOpenForReading(path("new.fml")));
  auto created = ByteFile::openForUpdate(path("new.fml"));
  ASSERT_TRUE(created);
  EXPECT_TRUE(created->atEnd());
  EXPECT_TRUE(ByteFile::canOpenForReading(path("new.fml")));
  EXPECT_FALSE(ByteFile::canOpenForReading(scratch_.root()));  // a folder is no file
  EXPECT_FALSE(ByteFile::openForUpdate(path("missing/x.fml")));
}

TEST_F(FilesTest, AtomicWriterReplacesTheFileKeepingItsPermissions) {
  scratch_.write("TALLY.FML", "old");
  ::chmod(path("TALLY.FML").c_str(), 0640);
  auto writer = AtomicFileWriter::create(path("TALLY.FML"));
  ASSERT_TRUE(writer);
  EXPECT_TRUE(writer->write("new "));
  EXPECT_EQ(scratch_.read("TALLY.FML"), "old");  // nothing shows before the commit
  EXPECT_TRUE(writer->write("content"));
  EXPECT_TRUE(writer->commit());
  EXPECT_EQ(scratch_.read("TALLY.FML"), "new content");
  struct stat info {};
  ASSERT_EQ(::stat(path("TALLY.FML").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(names(), std::vector<std::string>{"TALLY.FML"});

  auto fresh = AtomicFileWriter::create(path("fresh.fml"));
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(fresh->commit());
  EXPECT_EQ(scratch_.read("fresh.fml"), "");
}

TEST_F(FilesTest, AtomicWriterKeepsTheOldFileWhenWritingFails) {
  scratch_.write("TALLY.FML", "old content");
  {
    auto abandoned = AtomicFileWriter::create(path("TALLY.FML"));
    ASSERT_TRUE(abandoned);
    abandoned->write("half");
  }  // never committed
  EXPECT_EQ(scratch_.read("TALLY.FML"), "old content");
  EXPECT_EQ(names(), std::vector<std::string>{"TALLY.FML"});

  // A full disk, made with a file size limit.
  auto writer = AtomicFileWriter::create(path("TALLY.FML"));
  ASSERT_TRUE(writer);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 64;
  ::setrlimit(RLIMIT_FSIZE, &small);
  bool wrote = writer->write(std::string(1000, 'x'));
  bool committed = writer->commit();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(wrote);
  EXPECT_FALSE(committed);
  EXPECT_FALSE(writer->write("more"));
  EXPECT_EQ(scratch_.read("TALLY.FML"), "old content");
  EXPECT_EQ(names(), std::vector<std::string>{"TALLY.FML"});

  EXPECT_FALSE(AtomicFileWriter::create(path("missing/TALLY.FML")));
}

TEST_F(FilesTest, AtomicWriterReplacesThroughASymbolicLink) {
  ::mkdir(path("real").c_str(), 0755);
  scratch_.write("real/TALLY.FML", "old");
  ASSERT_EQ(::symlink("real/TALLY.FML", path("link.fml").c_str()), 0);
  auto writer = AtomicFileWriter::create(path("link.fml"));
  ASSERT_TRUE(writer);
  writer->write("new");
  EXPECT_TRUE(writer->commit());
  struct stat info {};
  ASSERT_EQ(::lstat(path("link.fml").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(scratch_.read("real/TALLY.FML"), "new");
}

TEST_F(FilesTest, RemoveFileTakesExactlyThatName) {
  scratch_.write("a*.fml", "x");
  scratch_.write("ab.fml", "y");
  EXPECT_TRUE(removeFile(path("a*.fml")));
  EXPECT_EQ(names(), std::vector<std::string>{"ab.fml"});
  EXPECT_TRUE(removeFile(path("gone.fml")));  // missing is no error
  EXPECT_FALSE(removeFile(scratch_.root()));
}

TEST(ProgramDirectory, IsTheFolderOfThisProgramWithATrailingSlash) {
  std::string directory = programDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.front(), '/');
  EXPECT_EQ(directory.back(), '/');
  struct stat info {};
  EXPECT_EQ(::stat((directory + "tests_platform_files_test").c_str(), &info), 0);
}

}  // namespace
}  // namespace formulon::platform
