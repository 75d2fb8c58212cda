#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace formulon::platform {
namespace {

// GoogleTest builds a new fixture object for each test, so each one starts with its own scratch
// folder.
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
    // The order in which readdir returns names is unspecified, so they are sorted before tests
    // compare them with a fixed list.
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
  // Six of the ten bytes are left, so a request for eight comes back short; the next read gives 0
  // rather than an error.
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
  // Opening for update creates a missing file but not a missing parent folder.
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

  // A commit without a single write still creates the file, empty.
  auto fresh = AtomicFileWriter::create(path("fresh.fml"));
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(fresh->commit());
  EXPECT_EQ(scratch_.read("fresh.fml"), "");
}

TEST_F(FilesTest, AtomicWriterKeepsTheOldFileWhenWritingFails) {
  scratch_.write("TALLY.FML", "old content");
  {
    // The inner block ends the writer's life, so its destructor has to remove the temporary file
    // before the names are listed.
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
  // Going past the size limit raises SIGXFSZ, which ends the process by default. Once it is
  // ignored, the write returns an error instead, so this has to come before the limit is lowered.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Lowering just the soft limit lets an ordinary user raise it back afterwards. The 1000 bytes
  // written below cannot fit into 64.
  small.rlim_cur = 64;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // The results are kept and checked after the limit is restored, since a failure message going to
  // a file could run into the limit itself.
  bool wrote = writer->write(std::string(1000, 'x'));
  bool committed = writer->commit();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(wrote);
  EXPECT_FALSE(committed);
  // The limit is gone by now and four bytes would fit, so this pins that a failed writer stays
  // failed.
  EXPECT_FALSE(writer->write("more"));
  EXPECT_EQ(scratch_.read("TALLY.FML"), "old content");
  EXPECT_EQ(names(), std::vector<std::string>{"TALLY.FML"});

  EXPECT_FALSE(AtomicFileWriter::create(path("missing/TALLY.FML")));
}

TEST_F(FilesTest, AtomicWriterReplacesThroughASymbolicLink) {
  ::mkdir(path("real").c_str(), 0755);
  scratch_.write("real/TALLY.FML", "old");
  // A relative link target counts from the folder of the link, not from the working directory.
  ASSERT_EQ(::symlink("real/TALLY.FML", path("link.fml").c_str()), 0);
  auto writer = AtomicFileWriter::create(path("link.fml"));
  ASSERT_TRUE(writer);
  writer->write("new");
  EXPECT_TRUE(writer->commit());
  struct stat info {};
  // lstat looks at the link itself. A rename onto the link's own name would have turned it into a
  // regular file and left the old content in the real folder.
  ASSERT_EQ(::lstat(path("link.fml").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(scratch_.read("real/TALLY.FML"), "new");
}

// Only a regular file, or nothing, is replaced; the rest is refused and stays as it was. A FIFO
// is not waited on.
TEST_F(FilesTest, AtomicWriterRefusesWhatIsNoRegularFile) {
  ASSERT_EQ(::symlink("nowhere/TALLY.FML", path("dangling").c_str()), 0);
  ASSERT_EQ(::symlink("loop", path("loop").c_str()), 0);
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  ::mkdir(path("folder").c_str(), 0755);
  for (const char* name : {"dangling", "loop", "fifo", "folder"}) {
    EXPECT_FALSE(AtomicFileWriter::create(path(name))) << name;
    EXPECT_FALSE(ByteFile::openForUpdate(path(name))) << name;
    EXPECT_FALSE(ByteFile::canOpenForReading(path(name))) << name;
    // pathExists is true for the dangling and the looping link as well, so it has to look at the
    // name itself without following it.
    EXPECT_TRUE(pathExists(path(name))) << name;
  }
  struct stat info {};
  ASSERT_EQ(::lstat(path("dangling").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));  // its target was not created either
  EXPECT_FALSE(pathExists(path("nowhere")));
  EXPECT_EQ(names(), (std::vector<std::string>{"dangling", "fifo", "folder", "loop"}));
}

// Saved by root, a file owned by someone else stays theirs, group included.
TEST_F(FilesTest, AtomicWriterKeepsTheOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
  scratch_.write("TALLY.FML", "old");
  ASSERT_EQ(::chown(path("TALLY.FML").c_str(), 65534, 65534), 0);
  ::chmod(path("TALLY.FML").c_str(), 0600);
  auto writer = AtomicFileWriter::create(path("TALLY.FML"));
  ASSERT_TRUE(writer);
  writer->write("new");
  ASSERT_TRUE(writer->commit());
  struct stat info {};
  ASSERT_EQ(::stat(path("TALLY.FML").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(FilesTest, PrivateWritesGiveMode0600) {
  ::umask(0);
  // With the umask cleared, a mode wider than 0600 would show up in full. The umask is set to 022
  // before the first ASSERT, which could leave the test early.
  auto writer = AtomicFileWriter::create(path("rescue.fml"), NewFileMode::Private);
  ::umask(022);
  ASSERT_TRUE(writer);
  ASSERT_TRUE(writer->commit());
  struct stat info {};
  ASSERT_EQ(::stat(path("rescue.fml").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// The folder is made with its parents, each 0700; one that others may write to, or that is not
// this user's, or no folder at all, is refused.
TEST_F(FilesTest, PrivateDirectoryIsTheUsersOwnAndWritableOnlyByThem) {
  EXPECT_TRUE(makePrivateDirectory(path("a/b/c").c_str()));
  for (const char* made : {"a", "a/b", "a/b/c"}) {
    struct stat info {};
    ASSERT_EQ(::stat(path(made).c_str(), &info), 0) << made;
    EXPECT_EQ(info.st_mode & 07777, 0700u) << made;
  }
  EXPECT_TRUE(makePrivateDirectory(path("a/b/c").c_str()));  // as it is
  ::mkdir(path("open").c_str(), 0700);
  ::chmod(path("open").c_str(), 0777);
  ::mkdir(path("group").c_str(), 0700);
  ::chmod(path("group").c_str(), 0770);
  scratch_.write("file", "");
  // The link leads to a folder that passes on its own, so the refusal is due to the link. The two
  // folders above get their modes by chmod because the umask would strip bits from the mode given
  // to mkdir.
  ASSERT_EQ(::symlink("a", path("link").c_str()), 0);
  for (const char* refused : {"open", "group", "file", "link"}) {
    EXPECT_FALSE(makePrivateDirectory(path(refused).c_str())) << refused;
  }
  // Giving a folder away needs root. A plain condition, rather than a skip, keeps the checks above
  // counted for other users.
  if (::geteuid() == 0) {
    ::mkdir(path("theirs").c_str(), 0700);
    ASSERT_EQ(::chown(path("theirs").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(makePrivateDirectory(path("theirs").c_str()));
  }
}

TEST_F(FilesTest, RemoveFileTakesExactlyThatName) {
  // Read as a wildcard pattern, this name would match ab.fml too, so the second file must survive
  // the removal.
  scratch_.write("a*.fml", "x");
  scratch_.write("ab.fml", "y");
  EXPECT_TRUE(removeFile(path("a*.fml")));
  EXPECT_EQ(names(), std::vector<std::string>{"ab.fml"});
  EXPECT_TRUE(removeFile(path("gone.fml")));  // missing is no error
  EXPECT_FALSE(removeFile(scratch_.root()));
}

// What a save cut short left: the temporary files of the working file's own name pattern, of this
// user, last changed before the program started. A file changed since (a save under way in
// another run), other names, a folder and a link stay.
TEST_F(FilesTest, StaleTemporariesOfTheWorkingFileAreRemoved) {
  const auto changedAgo = [this](const std::string& name, long seconds) {
    const timespec when{::time(nullptr) - seconds, 0};
    const timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, path(name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << name;
  };
  scratch_.write("TALLY.FML", "x");
  for (const char* name :
       {".TALLY.FML.a1B2c3", ".TALLY.FML.Zz9900", ".TALLY.FML.now123", ".TALLY.FML.abc12",
        ".TALLY.FML.abc1234", ".TALLY.FML.ab-123", ".OTHER.FML.abc123", "TALLY.FML.abc123"}) {
    scratch_.write(name, "y");
    changedAgo(name, 3600);
  }
  // Well after the start: a file's time and the start as the kernel tells it each have a coarse
  // clock tick, so a file changed a moment after the start may read as changed before it.
  changedAgo(".TALLY.FML.now123", -60);
  ASSERT_EQ(::mkdir(path(".TALLY.FML.folder").c_str(), 0700), 0);
  changedAgo(".TALLY.FML.folder", 3600);
  ASSERT_EQ(::symlink("TALLY.FML", path(".TALLY.FML.link12").c_str()), 0);
  changedAgo(".TALLY.FML.link12", 3600);
  removeStaleTemporaries(path("TALLY.FML"));
  std::vector<std::string> left = names();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".OTHER.FML.abc123", ".TALLY.FML.ab-123",
                                            ".TALLY.FML.abc12", ".TALLY.FML.abc1234",
                                            ".TALLY.FML.folder", ".TALLY.FML.link12",
                                            ".TALLY.FML.now123", "TALLY.FML", "TALLY.FML.abc123"}));
}

// The temporary files of a working file reached through a symbolic link lie beside its target;
// another user's stay.
TEST_F(FilesTest, StaleTemporariesAreLookedForBesideTheTarget) {
  ASSERT_EQ(::mkdir(path("real").c_str(), 0700), 0);
  scratch_.write("real/W.FML", "x");
  ASSERT_EQ(::symlink("real/W.FML", path("W.FML").c_str()), 0);
  scratch_.write("real/.W.FML.abcdef", "y");
  scratch_.write("real/.W.FML.theirs", "y");
  const timespec old[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
  for (const char* name : {"real/.W.FML.abcdef", "real/.W.FML.theirs"}) {
    ASSERT_EQ(::utimensat(AT_FDCWD, path(name).c_str(), old, 0), 0);
  }
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(path("real/.W.FML.theirs").c_str(), 65534, 65534), 0);
  }
  removeStaleTemporaries(path("W.FML"));
  EXPECT_FALSE(scratch_.exists("real/.W.FML.abcdef"));
  EXPECT_EQ(scratch_.exists("real/.W.FML.theirs"), root);
}

TEST(ProgramDirectory, IsTheFolderOfThisProgramWithATrailingSlash) {
  std::string directory = programDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.front(), '/');
  EXPECT_EQ(directory.back(), '/');
  struct stat info {};
  // Finding the test program itself in the folder proves the path, so the built binary has to keep
  // this name.
  EXPECT_EQ(::stat((directory + "tests_platform_files_test").c_str(), &info), 0);
}

}  // namespace
}  // namespace formulon::platform
