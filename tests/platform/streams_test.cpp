#include "platform/streams.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/exceptions.h"
#include "platform/utf.h"
#include "trickle_stream.h"

using namespace platform;

namespace {

std::string ReadAll(TStream& stream) {
  std::string bytes(static_cast<size_t>(stream.Size() - stream.Position()), '\0');
  stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

std::u16string TempFile(const char* name) {
  return Utf8ToUtf16(std::string(VOZAZ_TEST_OUTPUT_DIR) + "/streams_test_" + name);
}

TEST(MemoryStream, ReadWriteSeekAndExactReads) {
  TMemoryStream stream;
  stream.WriteBuffer("hello world", 11);
  EXPECT_EQ(stream.Size(), 11);
  EXPECT_EQ(stream.Position(), 11);

  stream.SetPosition(6);
  char five[5];
  stream.ReadBuffer(five, 5);
  EXPECT_EQ(std::string(five, 5), "world");
  EXPECT_EQ(stream.Read(five, 5), 0);  // at the end a plain read gets nothing
  EXPECT_THROW(stream.ReadBuffer(five, 1), EReadError);

  stream.Seek(-5, soEnd);
  stream.WriteBuffer("there!", 6);  // overwrites and grows
  stream.Seek(0, soBeginning);
  EXPECT_EQ(ReadAll(stream), "hello there!");

  EXPECT_EQ(stream.Seek(-100, soCurrent), 0);  // never before the start
  stream.SetSize(5);
  EXPECT_EQ(ReadAll(stream), "hello");
  EXPECT_EQ(std::memcmp(stream.Memory(), "hello", 5), 0);
  stream.Clear();
  EXPECT_EQ(stream.Size(), 0);
}

TEST(MemoryStream, WritingPastTheEndFillsTheGapWithZeros) {
  TMemoryStream stream;
  stream.SetPosition(3);
  stream.WriteBuffer("x", 1);
  stream.SetPosition(0);
  EXPECT_EQ(ReadAll(stream), std::string("\0\0\0x", 4));
}

TEST(MemoryStream, CopyFromTakesAllOrACount) {
  TMemoryStream source;
  source.WriteBuffer("abcdef", 6);
  TMemoryStream all;
  EXPECT_EQ(all.CopyFrom(source, 0), 6);  // 0: the whole source from its start
  all.SetPosition(0);
  EXPECT_EQ(ReadAll(all), "abcdef");

  source.SetPosition(4);
  TMemoryStream part;
  EXPECT_THROW(part.CopyFrom(source, 3), EReadError);  // only two bytes remain
}

// The stream's own bytes as the source of a write: they move when the
// storage grows, and may overlap where they are written. Streams are not
// copied (a copy would read through the other stream's storage).
TEST(MemoryStream, WritesOfItsOwnBytes) {
  static_assert(!std::is_copy_constructible_v<TMemoryStream> && !std::is_copy_assignable_v<TMemoryStream>);
  TMemoryStream stream;
  stream.WriteBuffer("0123456789", 10);
  stream.WriteBuffer(stream.Memory(), stream.Size());  // grows: appends a copy of itself
  stream.SaveToStream(stream);                         // once more, through SaveToStream
  stream.SetPosition(2);
  stream.WriteBuffer(stream.Memory(), 5);  // overlapping, within the storage
  stream.SetPosition(0);
  EXPECT_EQ(ReadAll(stream), "0101234789" "0123456789" "0123456789" "0123456789");
}

// Seeks as far out as an int64_t goes stay there, and nothing can be
// written that far.
TEST(MemoryStream, PositionsFarPastTheEnd) {
  TMemoryStream stream;
  stream.WriteBuffer("abc", 3);
  EXPECT_EQ(stream.Seek(INT64_MAX, soBeginning), INT64_MAX);
  EXPECT_EQ(stream.Seek(10, soCurrent), INT64_MAX);
  EXPECT_EQ(stream.Seek(INT64_MAX, soEnd), INT64_MAX);
  EXPECT_THROW(stream.WriteBuffer("[1]", 3), EWriteError);
  char c;
  EXPECT_EQ(stream.Read(&c, 1), 0);
  EXPECT_EQ(stream.Seek(INT64_MIN, soCurrent), 0);
  EXPECT_EQ(stream.Size(), 3);
}

// Streams that read a few bytes at a time and cannot tell their position
// (pipes, sockets) are read whole by the exact read, by ReadToEnd and by
// CopyFrom.
TEST(Streams, ShortReadsAndUnknownSizes) {
  const std::string text(10000, 'x');
  for (const bool canSeek : {true, false}) {
    SCOPED_TRACE(canSeek ? "seekable" : "not seekable");
    platform::testing::TrickleStream exact(text, 7, canSeek);
    std::string bytes(text.size(), '\0');
    exact.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(bytes, text);
    EXPECT_THROW(exact.ReadBuffer(bytes.data(), 1), EReadError);

    platform::testing::TrickleStream rest(text, 7, canSeek);
    EXPECT_EQ(rest.CanSeek(), canSeek);
    EXPECT_EQ(ReadToEnd(rest).size(), text.size());
    platform::testing::TrickleStream limited(text, 7, canSeek);
    EXPECT_EQ(ReadToEnd(limited, 100).size(), 100u);

    platform::testing::TrickleStream source(text, 7, canSeek);
    TMemoryStream copy;
    EXPECT_EQ(copy.CopyFrom(source, 0), 10000);
    EXPECT_EQ(copy.Size(), 10000);
  }
}

TEST(FileStream, PipesAndDevices) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "[1,2,3]", 7), 7);
  ::close(ends[1]);
  {
    TFileStream pipe(Utf8ToUtf16("/dev/fd/" + std::to_string(ends[0])), fmOpenRead);
    EXPECT_FALSE(pipe.CanSeek());
    const std::vector<uint8_t> bytes = ReadToEnd(pipe);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "[1,2,3]");
  }
  ::close(ends[0]);
  // A file the system gives no size for.
  TFileStream status(u"/proc/self/status", fmOpenRead);
  EXPECT_NE(ReadToEnd(status).size(), 0u);
  // A device has nothing to truncate on creation.
  TFileStream null(u"/dev/null", fmCreate);
  null.WriteBuffer("x", 1);
}

TEST(FileStream, CreateWriteThenReadBack) {
  const std::u16string name = TempFile("roundtrip.bin");
  {
    TFileStream file(name, fmCreate);
    file.WriteBuffer("0123456789", 10);
    EXPECT_EQ(file.Size(), 10);
  }
  TFileStream file(name, fmOpenRead | fmShareDenyWrite);
  EXPECT_EQ(file.Size(), 10);
  file.Seek(-3, soEnd);
  EXPECT_EQ(ReadAll(file), "789");
  file.SetPosition(0);
  EXPECT_EQ(ReadAll(file), "0123456789");
  char c;
  EXPECT_THROW(file.ReadBuffer(&c, 1), EReadError);
  EXPECT_THROW(file.WriteBuffer("x", 1), EWriteError);  // opened for reading only
}

TEST(FileStream, CreateReplacesAnExistingFile) {
  const std::u16string name = TempFile("replace.txt");
  { TFileStream(name, fmCreate).WriteBuffer("long old content", 16); }
  { TFileStream(name, fmCreate).WriteBuffer("new", 3); }
  TFileStream file(name, fmOpenRead);
  EXPECT_EQ(ReadAll(file), "new");
}

// Whole-file saves, each test in a folder of its own (tests run in parallel)
// so that no temporary file can hide among others.
class SaveBytesToFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FFolder = std::filesystem::path(VOZAZ_TEST_OUTPUT_DIR) /
              (std::string("save_bytes_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(FFolder);
    std::filesystem::create_directories(FFolder);
  }
  void TearDown() override { std::filesystem::remove_all(FFolder); }
  std::u16string Path(const char* name) const { return Utf8ToUtf16((FFolder / name).string()); }
  std::string Content(const char* name) const {
    TFileStream file(Path(name), fmOpenRead);
    return ReadAll(file);
  }
  void Save(const char* name, std::string_view bytes) const {
    SaveBytesToFile(Path(name), bytes.data(), static_cast<int64_t>(bytes.size()));
  }
  size_t FileCount() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(FFolder), {}));
  }
  std::filesystem::path FFolder;
};

TEST_F(SaveBytesToFileTest, AFailedWriteLeavesTheOldContent) {
  Save("doc.json", "[\"old document\"]");
  // A file size limit stands in for a full disk, in a child process.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      Save("doc.json", std::string(50000, 'x'));
    } catch (const EWriteError& e) {
      ::_exit(std::string(e.what()).find("doc.json") != std::string::npos ? 0 : 2);
    }
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Content("doc.json"), "[\"old document\"]");
  EXPECT_EQ(FileCount(), 1u);  // no temporary file left
}

TEST_F(SaveBytesToFileTest, ReplacingKeepsPermissionsLinksAndLocks) {
  Save("new.txt", "first");
  EXPECT_EQ(Content("new.txt"), "first");
  std::filesystem::permissions(FFolder / "new.txt", std::filesystem::perms(0640));
  Save("new.txt", "second");
  EXPECT_EQ(Content("new.txt"), "second");
  EXPECT_EQ(std::filesystem::status(FFolder / "new.txt").permissions(), std::filesystem::perms(0640));

  // Through a link the file it leads to is replaced; the link stays.
  std::filesystem::create_symlink("new.txt", FFolder / "link.txt");
  Save("link.txt", "third");
  EXPECT_TRUE(std::filesystem::is_symlink(FFolder / "link.txt"));
  EXPECT_EQ(Content("new.txt"), "third");

  // A file with another hard link is written in place, so both names see it.
  std::filesystem::create_hard_link(FFolder / "new.txt", FFolder / "hard.txt");
  Save("hard.txt", "fourth");
  EXPECT_EQ(Content("new.txt"), "fourth");

  // A reader that shares the file shuts out the save, which changes nothing.
  TFileStream reader(Path("new.txt"), fmOpenRead | fmShareDenyWrite);
  EXPECT_THROW(Save("new.txt", "fifth"), EFCreateError);
  EXPECT_EQ(ReadAll(reader), "fourth");
  EXPECT_EQ(FileCount(), 3u);

  // A name as long as the system allows is replaced too.
  const std::string longest(255, 'n');
  Save(longest.c_str(), "first");
  Save(longest.c_str(), "second");
  EXPECT_EQ(Content(longest.c_str()), "second");
}

TEST(FileStream, ErrorsNameTheFile) {
  const std::u16string missing = TempFile("no-such-dir/missing.txt");
  try {
    TFileStream file(missing, fmOpenRead);
    FAIL() << "opened a missing file";
  } catch (const EFOpenError& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("no-such-dir/missing.txt"));
  }
  try {
    TFileStream file(missing, fmCreate);
    FAIL() << "created a file in a missing folder";
  } catch (const EFCreateError& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("no-such-dir/missing.txt"));
  }
  EXPECT_THROW(TFileStream(Utf8ToUtf16(VOZAZ_TEST_OUTPUT_DIR), fmOpenRead), EFOpenError);  // a folder

  // A NUL in a name would make the system take the shorter name before it.
  const std::u16string shorter = TempFile("nul-cut.txt");
  { TFileStream(shorter, fmCreate).WriteBuffer("x", 1); }
  std::u16string withNul = shorter;
  withNul += u'\0';
  withNul += u".other";
  EXPECT_THROW(TFileStream(withNul, fmOpenRead), EFOpenError);
  EXPECT_THROW(TFileStream(withNul, fmCreate), EFCreateError);
  EXPECT_EQ(ReadAll(*std::make_unique<TFileStream>(shorter, fmOpenRead)), "x");  // left alone
}

TEST(FileStream, ReadersShareButShutOutWriters) {
  const std::u16string name = TempFile("shared.txt");
  { TFileStream(name, fmCreate).WriteBuffer("text", 4); }
  TFileStream reader(name, fmOpenRead | fmShareDenyWrite);
  TFileStream secondReader(name, fmOpenRead | fmShareDenyWrite);
  EXPECT_THROW(TFileStream(name, fmCreate), EFCreateError);
  EXPECT_THROW(TFileStream(name, fmOpenWrite), EFOpenError);
  EXPECT_EQ(ReadAll(reader), "text");  // the refused create truncated nothing
}

TEST(FileStream, NonAsciiFileNames) {
  const std::u16string name = TempFile("") + u"中文名.txt";
  { TFileStream(name, fmCreate).WriteBuffer("x", 1); }
  TFileStream file(name, fmOpenRead);
  EXPECT_EQ(ReadAll(file), "x");
}

TEST(ResourceStream, ReadsAnEmbeddedFile) {
  TResourceStream stream(HInstance(), u"VOZAZ_TEST_TEXT");
  EXPECT_EQ(ReadAll(stream), "Resource text \xe4\xb8\xad\xe6\x96\x87\n");
  EXPECT_THROW(stream.WriteBuffer("x", 1), EStreamError);

  TResourceStream sameByOtherCase(MainInstance(), u"vozaz_test_text");
  EXPECT_EQ(sameByOtherCase.Size(), stream.Size());
  TResourceStream empty(HInstance(), u"empty_resource");
  EXPECT_EQ(empty.Size(), 0);
}

TEST(ResourceStream, MissingNamesAndOtherModulesRaise) {
  EXPECT_THROW(TResourceStream(HInstance(), u"NO_SUCH_RESOURCE"), EResNotFound);
  // The C library is another module: the program's resources are not its own.
  const HMODULE libc = ModuleOf(reinterpret_cast<const void*>(&std::strlen));
  ASSERT_NE(libc, nullptr);
  EXPECT_NE(libc, MainInstance());
  EXPECT_THROW(TResourceStream(libc, u"VOZAZ_TEST_TEXT"), EResNotFound);
  EXPECT_THROW(TResourceStream(nullptr, u"VOZAZ_TEST_TEXT"), EResNotFound);
}

}  // namespace
