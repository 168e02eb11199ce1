// The lock file beside an output: what may stand at its name, and that a
// lock removes its own file only.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "lab/common/lab_error.hpp"
#include "lab/common/output_lock.hpp"
#include "support/files.hpp"

namespace gep::lab {
namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// What stands at a name, without following a link.
std::string Kind(const fs::path& path) {
  // lstat looks at the name itself, so a link is reported as a link, even a dangling one, rather
  // than as its target.
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return "nothing";
  if (S_ISLNK(info.st_mode)) return "link to " + fs::read_symlink(path).string();
  if (S_ISDIR(info.st_mode)) return "directory";
  if (S_ISFIFO(info.st_mode)) return "FIFO";
  // The contents are included, so any write to the file changes the result.
  if (S_ISREG(info.st_mode)) return "file holding '" + ReadFile(path) + "'";
  return "other";
}

// The lock is taken only when nothing stands at its name or an empty regular file does. In every
// other case it is refused, and the message says what is there.
TEST(OutputLock, TakesOnlyAnEmptyFileOrNothingAndNamesWhatElseStandsThere) {
  const struct {
    const char* name;
    std::function<void(const fs::path& lock, const TempDir& dir)> make;
    std::optional<std::string> refusal;  // none: the lock is taken
  } cases[] = {
      {"nothing", [](const fs::path&, const TempDir&) {}, std::nullopt},
      {"an empty file a killed sweep left", [](const fs::path& lock, const TempDir&) { WriteFile(lock, ""); },
       std::nullopt},
      {"a file of notes", [](const fs::path& lock, const TempDir&) { WriteFile(lock, "notes\n"); },
       "is not a sweep's lock file: it holds 6 bytes, and a lock file is empty; move it away"},
      {"one byte", [](const fs::path& lock, const TempDir&) { WriteFile(lock, "x"); }, "it holds 1 byte,"},
      {"a link to an empty file",
       [](const fs::path& lock, const TempDir& dir) {
         // The link's target is empty, but the link is still refused, because a sweep never
         // follows it.
         WriteFile(dir.File("elsewhere"), "");
         fs::create_symlink(dir.File("elsewhere"), lock);
       },
       "is not a sweep's lock file: it is a symbolic link, which a sweep neither follows nor removes"},
      {"a dangling link",
       [](const fs::path& lock, const TempDir& dir) { fs::create_symlink(dir.File("missing"), lock); },
       "it is a symbolic link"},
      {"a directory", [](const fs::path& lock, const TempDir&) { fs::create_directory(lock); },
       "is not a sweep's lock file: it is a directory"},
      {"a FIFO", [](const fs::path& lock, const TempDir&) { ::mkfifo(lock.c_str(), 0600); },
       "is not a sweep's lock file: it is not a regular file"},
  };
  // Each case gets its own directory, so one case's leftovers cannot affect the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    const fs::path target = dir.File("s.jsonl");
    const fs::path lock = dir.File("s.jsonl.lock");
    c.make(lock, dir);
    // What stood at the name beforehand is recorded, so the refusal branch can prove it was left
    // untouched.
    const std::string before = Kind(lock);
    try {
      {
        // The inner block ends the lock's lifetime, so the line after the block can check that its
        // file is gone.
        const OutputLock held(target, "s.jsonl");
        EXPECT_FALSE(c.refusal) << "taken";
        // While the lock is held, its name holds an empty regular file.
        EXPECT_EQ(Kind(lock), "file holding ''");
      }
      EXPECT_EQ(Kind(lock), "nothing") << "the lock's own file is removed as it ends";
    } catch (const LabError& e) {
      ASSERT_TRUE(c.refusal) << e.what();
      const std::string message = e.what();
      // The message names the shown output and the full lock path before explaining the refusal.
      EXPECT_TRUE(message.starts_with("cannot lock --output s.jsonl: " + lock.string() + " ")) << message;
      EXPECT_NE(message.find(*c.refusal), std::string::npos) << message;
      // A refusal must neither remove nor replace what it found.
      EXPECT_EQ(Kind(lock), before) << "a refused lock leaves the name as it was";
    }
  }
}

TEST(OutputLock, AFileHeldByAnotherWriterIsInUse) {
  TempDir dir;
  ASSERT_TRUE(dir.Valid());
  const fs::path target = dir.File("s.jsonl");
  // first stays held until the end of the test, so second finds the file in use.
  const OutputLock first(target, "s.jsonl");
  // flock locks open files, not processes: a second lock here stands for another sweep's.
  try {
    const OutputLock second(target, "s.jsonl");
    ADD_FAILURE() << "locked twice";
  } catch (const LabError& e) {
    EXPECT_EQ(std::string(e.what()),
              "--output s.jsonl is in use by another sweep; wait until it ends or write elsewhere");
  }
  // The failed second lock must leave the first holder's lock file in place.
  EXPECT_EQ(Kind(target.string() + ".lock"), "file holding ''") << "the refused one removed the holder's lock";
}

// A file put at the lock's name while the lock is held (another sweep's
// output renamed there) is not the lock's to remove.
TEST(OutputLock, RemovesItsOwnFileOnlyNotOneThatTookItsName) {
  TempDir dir;
  ASSERT_TRUE(dir.Valid());
  const fs::path target = dir.File("s.jsonl");
  const fs::path lock = dir.File("s.jsonl.lock");
  {
    const OutputLock held(target, "s.jsonl");
    WriteFile(dir.File("records"), "{\"seed\":1}\n");
    // rename swaps in a different file at the lock's name while the lock is still held.
    fs::rename(dir.File("records"), lock);
  }
  // When the lock ends, it leaves this foreign file alone and removes only its own.
  EXPECT_EQ(Kind(lock), "file holding '{\"seed\":1}\n'");
}

TEST(OutputLock, AnOutputNamedAsAnotherOutputsLockIsRefused) {
  const struct {
    const char* target;
    bool refused;
  } cases[] = {
      {"/d/s.jsonl.lock", true}, {"/d/x.lock", true},        {"/d/.lock", false},
      {"/d/s.jsonl", false},     {"/d/s.lock.jsonl", false}, {"/d/s.jsonl.locked", false},
  };
  // Only a name ending in .lock with something before that suffix is refused. ".lock" on its own,
  // ".lock" in the middle, or ".locked" is accepted.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    try {
      RefuseLockName(c.target, "shown");
      EXPECT_FALSE(c.refused);
    } catch (const LabError& e) {
      EXPECT_TRUE(c.refused) << e.what();
      // Removing the 5 characters of ".lock" gives the output whose lock this name would be. For
      // example, /d/s.jsonl.lock gives /d/s.jsonl.
      const std::string stem = std::string(c.target).substr(0, std::string(c.target).size() - 5);
      EXPECT_EQ(std::string(e.what()), "cannot write --output shown: " + std::string(c.target) +
                                           " is the name of the lock file of a sweep to " + stem +
                                           ", which that sweep removes as it ends; choose a name that does not "
                                           "end in .lock");
    }
  }
}

}  // namespace
}  // namespace gep::lab
