// Byte streams of the platform: the abstract TStream with a position, memory
// streams, file streams and read-only streams over resources embedded into a
// program or library (see cmake/VozazResources.cmake).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum TSeekOrigin : uint8_t { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  TStream() = default;
  // A stream is one source or sink with its own position: copies would
  // share or lose its storage, and are not made.
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;
  virtual ~TStream() = default;

  // Reads up to `count` bytes at the position; returns how many were read:
  // fewer at the end of the stream, and may be fewer before it (a pipe, a
  // socket), 0 only at the end.
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Writes `count` bytes at the position; returns how many were written.
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // Moves the position and returns the new one.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

  virtual int64_t Size();
  virtual void SetSize(int64_t newSize) = 0;

  int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(int64_t position) { Seek(position, soBeginning); }

  // Exact forms: EReadError when the stream ends first, EWriteError when not
  // all bytes could be written. Reads that give fewer bytes are repeated.
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);

  // Whether the position can be told (and so set back): false for pipes,
  // sockets and streams whose Seek raises.
  bool CanSeek() noexcept;

  // Copies `count` bytes from `source` at its position; a `count` of 0 copies
  // all of `source` from its beginning. Returns the bytes copied.
  int64_t CopyFrom(TStream& source, int64_t count);
};

// Reads from the position to the end of the stream, at most `limit` bytes:
// as many as Size() says are left, then on until Read gives nothing, so that
// pipes, devices and files whose size the system does not know (/proc) are
// read whole.
std::vector<uint8_t> ReadToEnd(TStream& stream, int64_t limit = INT64_MAX);

// Reading and seeking over a block of memory that a derived class provides.
class TCustomMemoryStream : public TStream {
 public:
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return FSize; }

  const uint8_t* Memory() const { return FMemory; }

 protected:
  void SetPointer(const uint8_t* memory, int64_t size) {
    FMemory = memory;
    FSize = size;
  }
  int64_t FPosition = 0;

 private:
  const uint8_t* FMemory = nullptr;
  int64_t FSize = 0;
};

// A stream over a growable block of memory.
class TMemoryStream : public TCustomMemoryStream {
 public:
  int64_t Write(const void* buffer, int64_t count) override;
  void SetSize(int64_t newSize) override;

  // The bytes of the stream (Size() of them).
  uint8_t* Memory() { return FData.data(); }
  void Clear();

  // Replace the content with all of `source` / a file, position 0.
  void LoadFromStream(TStream& source);
  void LoadFromFile(const std::u16string& fileName);
  // Write the whole content to `dest` at its position / to a new file.
  void SaveToStream(TStream& dest);
  void SaveToFile(const std::u16string& fileName);

 private:
  void Resize(size_t size);
  std::vector<uint8_t> FData;
};

// Open modes of TFileStream: one access mode or fmCreate (create or truncate,
// then read and write), optionally or-ed with one share mode.
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareExclusive = 0x0010;
constexpr uint16_t fmShareDenyWrite = 0x0020;
constexpr uint16_t fmShareDenyNone = 0x0040;
constexpr uint16_t fmCreate = 0xFF00;

// A stream over an open file. Share modes are kept with advisory locks
// (flock), so they hold against other file streams, not against programs that
// take no lock: fmShareDenyWrite takes a shared lock; fmShareExclusive, and
// fmCreate or a writing mode without a share mode, an exclusive one.
// Errors: EFCreateError / EFOpenError naming the file and the reason.
class TFileStream : public TStream {
 public:
  TFileStream(const std::u16string& fileName, uint16_t mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;

  const std::u16string& FileName() const { return FFileName; }

 private:
  std::u16string FFileName;
  int FHandle = -1;
};

// Makes the file hold exactly `size` bytes from `data`, creating or
// replacing it. A regular file, or a new one, is written as a temporary file
// beside it that then takes its name: a failure (a full disk) leaves the old
// content whole, and readers see the old file or the new one, never a part.
// The replacement keeps the old file's permissions and group; like a file
// stream in fmCreate mode, it refuses a file that cannot be written to or
// that a reader holds shared. Where replacing would change more than the
// content (a file of another owner, with other hard links, or reached
// through a broken link) or cannot be done (a directory without write
// access), and for devices and pipes, the file is written in place as such
// a file stream does. Errors: EFCreateError naming the file and the reason,
// EWriteError naming the file and why the bytes could not all be written.
void SaveBytesToFile(const std::u16string& fileName, const void* data, int64_t size);

// A module: the program or one of its shared libraries, named by any address
// inside it.
using HMODULE = const void*;

// The module that holds `address`, or nullptr.
HMODULE ModuleOf(const void* address);
// The program's own module.
HMODULE MainInstance();
// The module of the code that calls it (the anchor is private to each
// translation unit, so it lies in the caller's module).
static inline HMODULE HInstance() {
  static const char anchor = 0;
  return ModuleOf(&anchor);
}

// Registers a raw-data resource of the module that holds `data`. The code
// that cmake/VozazResources.cmake generates calls it at start-up; the bytes
// must live as long as the module.
void RegisterResource(const char* name, const uint8_t* data, size_t size);

// A read-only stream over the raw-data resource `name` (matched without
// regard to ASCII case) of `instance`. EResNotFound when there is none.
class TResourceStream : public TCustomMemoryStream {
 public:
  TResourceStream(HMODULE instance, std::u16string_view name);

  // Resources are read-only: writing or resizing raises EStreamError.
  int64_t Write(const void* buffer, int64_t count) override;
  void SetSize(int64_t newSize) override;
};

}  // namespace platform
