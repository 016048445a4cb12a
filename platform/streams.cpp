#include "platform/streams.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

#include "platform/exceptions.h"
#include "platform/format.h"
#include "platform/utf.h"

namespace platform {

// ---- TStream ----

int64_t TStream::Size() {
  const int64_t position = Seek(0, soCurrent);
  const int64_t size = Seek(0, soEnd);
  Seek(position, soBeginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  for (int64_t done = 0; done < count;) {
    const int64_t n = Read(out + done, count - done);
    if (n <= 0) throw EReadError();
    done += n;
  }
}

bool TStream::CanSeek() noexcept {
  try {
    return Seek(0, soCurrent) >= 0;
  } catch (...) {
    return false;
  }
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count > 0 && Write(buffer, count) != count) throw EWriteError();
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  constexpr int64_t kChunk = 64 * 1024;
  if (count == 0) {
    // All of it: chunk after chunk until the source ends (its size may be unknown).
    source.SetPosition(0);
    std::vector<uint8_t> buffer(static_cast<size_t>(kChunk));
    int64_t copied = 0;
    for (int64_t n; (n = source.Read(buffer.data(), kChunk)) > 0; copied += n) WriteBuffer(buffer.data(), n);
    return copied;
  }
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min(count, kChunk)));
  for (int64_t left = count; left > 0;) {
    const int64_t n = std::min(left, kChunk);
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    left -= n;
  }
  return count;
}

std::vector<uint8_t> ReadToEnd(TStream& stream, int64_t limit) {
  const int64_t known = std::clamp<int64_t>(stream.Size() - stream.Position(), 0, limit);
  std::vector<uint8_t> bytes(static_cast<size_t>(known));
  int64_t used = 0;
  while (used < known) {
    const int64_t n = stream.Read(bytes.data() + used, known - used);
    if (n <= 0) {
      bytes.resize(static_cast<size_t>(used));
      return bytes;
    }
    used += n;
  }
  uint8_t chunk[16 * 1024];
  while (used < limit) {
    const int64_t n = stream.Read(chunk, std::min<int64_t>(sizeof chunk, limit - used));
    if (n <= 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
    used += n;
  }
  return bytes;
}

// ---- TCustomMemoryStream, TMemoryStream ----

int64_t TCustomMemoryStream::Read(void* buffer, int64_t count) {
  const int64_t available = FSize - FPosition;
  if (count <= 0 || available <= 0) return 0;
  const int64_t n = std::min(count, available);
  std::memcpy(buffer, FMemory + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TCustomMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? FPosition : FSize;
  // Positions before the start are the start; past the largest one, the largest.
  int64_t position;
  if (__builtin_add_overflow(base, offset, &position)) position = offset > 0 ? INT64_MAX : 0;
  FPosition = std::max<int64_t>(position, 0);
  return FPosition;
}

void TMemoryStream::Resize(size_t size) {
  // Grow geometrically so that many small writes stay linear.
  if (size > FData.capacity()) FData.reserve(std::max(size, FData.capacity() * 2));
  FData.resize(size);
  SetPointer(FData.data(), static_cast<int64_t>(size));
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  int64_t end;
  // A position so far out that no memory could reach it writes nothing.
  if (__builtin_add_overflow(FPosition, count, &end) || static_cast<uint64_t>(end) > FData.max_size()) return 0;
  // The stream's own bytes as the source (writing a copy of itself) move
  // when the storage grows: they are found again by their offset.
  const auto* source = static_cast<const uint8_t*>(buffer);
  const bool own = !FData.empty() && source >= FData.data() && source < FData.data() + FData.size();
  const size_t offset = own ? static_cast<size_t>(source - FData.data()) : 0;
  if (end > Size()) Resize(static_cast<size_t>(end));
  if (own) source = FData.data() + offset;
  std::memmove(FData.data() + FPosition, source, static_cast<size_t>(count));
  FPosition = end;
  return count;
}

void TMemoryStream::SetSize(int64_t newSize) {
  Resize(static_cast<size_t>(std::max<int64_t>(newSize, 0)));
  FPosition = std::min(FPosition, Size());
}

void TMemoryStream::Clear() {
  std::vector<uint8_t>().swap(FData);
  SetPointer(nullptr, 0);
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  source.SetPosition(0);
  std::vector<uint8_t> data = ReadToEnd(source);
  FData.swap(data);
  SetPointer(FData.data(), static_cast<int64_t>(FData.size()));
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const std::u16string& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& dest) { dest.WriteBuffer(FData.data(), Size()); }

void TMemoryStream::SaveToFile(const std::u16string& fileName) { SaveBytesToFile(fileName, FData.data(), Size()); }

// ---- TFileStream ----

namespace {

std::u16string ErrorText(int error) { return Utf8ToUtf16(std::strerror(error)); }

}  // namespace

TFileStream::TFileStream(const std::u16string& fileName, uint16_t mode) : FFileName(fileName) {
  const std::string path = Utf16ToUtf8(fileName);
  const bool create = (mode & fmCreate) == fmCreate;
  int flags = O_CLOEXEC;
  if (create) {
    flags |= O_RDWR | O_CREAT;
  } else {
    switch (mode & 0x3) {
      case fmOpenWrite: flags |= O_WRONLY; break;
      case fmOpenReadWrite: flags |= O_RDWR; break;
      default: flags |= O_RDONLY; break;
    }
  }
  const uint16_t share = mode & 0xF0;
  const bool writing = create || (mode & 0x3) != fmOpenRead;
  int lock = 0;
  if (share == fmShareExclusive || (share == 0 && writing)) {
    lock = LOCK_EX;
  } else if (share == fmShareDenyWrite) {
    lock = LOCK_SH;
  }

  auto fail = [&](int error) -> void {
    if (FHandle >= 0) ::close(FHandle);
    FHandle = -1;
    if (create) throw EFCreateError(Format(u"Cannot create file \"%s\". %s", fileName, ErrorText(error)));
    throw EFOpenError(Format(u"Cannot open file \"%s\". %s", fileName, ErrorText(error)));
  };
  // A name with a NUL in it would name a shorter path to the system.
  if (path.find('\0') != std::string::npos) fail(EINVAL);
  FHandle = ::open(path.c_str(), flags, 0666);
  if (FHandle < 0) fail(errno);
  struct stat info;
  if (::fstat(FHandle, &info) != 0) fail(errno);
  if (S_ISDIR(info.st_mode)) fail(EISDIR);
  if (lock != 0 && ::flock(FHandle, lock | LOCK_NB) != 0) fail(errno);
  // Truncate only once the lock is held, so a reader's file stays whole.
  // Devices and pipes (/dev/null, a FIFO) have nothing to truncate.
  if (create && S_ISREG(info.st_mode) && ::ftruncate(FHandle, 0) != 0) fail(errno);
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  int64_t done = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  while (done < count) {
    const ssize_t n = ::read(FHandle, out + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  int64_t done = 0;
  const auto* in = static_cast<const uint8_t*>(buffer);
  while (done < count) {
    const ssize_t n = ::write(FHandle, in + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  const off_t position = ::lseek(FHandle, offset, kWhence[origin]);
  return position < 0 ? ::lseek(FHandle, 0, SEEK_CUR) : position;
}

void TFileStream::SetSize(int64_t newSize) {
  if (::ftruncate(FHandle, std::max<int64_t>(newSize, 0)) != 0) throw EStreamError(ErrorText(errno));
  if (Position() > newSize) Seek(0, soEnd);
}

// ---- Saving whole files ----

namespace {

// An open file, closed when done with; a temporary one (`path` set) is
// removed then too, unless it was given its final name.
struct TOpenFile {
  int handle = -1;
  std::string path;
  TOpenFile() = default;
  TOpenFile(const TOpenFile&) = delete;
  TOpenFile& operator=(const TOpenFile&) = delete;
  ~TOpenFile() { Close(); }
  void Close() {
    if (handle >= 0) ::close(handle);
    handle = -1;
    if (!path.empty()) ::unlink(path.c_str());
    path.clear();
  }
};

// Creates a new file in `directory` with a name no other file has, with the
// permissions a new file gets (0666 less the umask), named after the start
// of `name` (all of it could make the name too long for the system). -1
// with errno set when it cannot.
int CreateTemporaryFile(const std::string& directory, const std::string& name, std::string& path) {
  constexpr size_t kNameStart = 64;
  static std::atomic<uint32_t> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const uint64_t tag = (static_cast<uint64_t>(::getpid()) << 32) ^ counter.fetch_add(1) ^
                         (reinterpret_cast<uintptr_t>(&path) >> 4) ^ static_cast<uint64_t>(::time(nullptr));
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(tag));
    path = directory + "/." + name.substr(0, kNameStart) + suffix + ".tmp";
    const int handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle >= 0 || errno != EEXIST) return handle;
  }
  errno = EEXIST;
  return -1;
}

bool WriteAll(int handle, const uint8_t* bytes, int64_t size) {
  while (size > 0) {
    const ssize_t n = ::write(handle, bytes, static_cast<size_t>(std::min<int64_t>(size, 1 << 30)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes += n;
    size -= n;
  }
  return true;
}

void SaveInPlace(const std::u16string& fileName, const void* data, int64_t size) {
  TFileStream file(fileName, fmCreate);
  file.WriteBuffer(data, size);
}

}  // namespace

void SaveBytesToFile(const std::u16string& fileName, const void* data, int64_t size) {
  const std::string given = Utf16ToUtf8(fileName);
  auto createError = [&](int error) {
    return EFCreateError(Format(u"Cannot create file \"%s\". %s", fileName, ErrorText(error)));
  };
  if (given.find('\0') != std::string::npos) throw createError(EINVAL);
  // The file the name leads to, through any links.
  std::string target = given;
  struct stat old;
  bool exists = ::stat(given.c_str(), &old) == 0;
  if (exists) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(given.c_str(), nullptr), &std::free);
    if (resolved == nullptr) return SaveInPlace(fileName, data, size);
    target = resolved.get();
  } else {
    struct stat link;
    if (errno != ENOENT || ::lstat(given.c_str(), &link) == 0) return SaveInPlace(fileName, data, size);
  }
  if (exists && (!S_ISREG(old.st_mode) || old.st_nlink > 1 || old.st_uid != ::geteuid()))
    return SaveInPlace(fileName, data, size);

  // The old file is opened for writing, as a file stream would: that checks
  // the right to write it and takes the lock readers share.
  TOpenFile oldFile;
  if (exists) {
    oldFile.handle = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (oldFile.handle < 0) throw createError(errno);
    if (::flock(oldFile.handle, LOCK_EX | LOCK_NB) != 0) throw createError(errno);
  }
  const size_t slash = target.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  TOpenFile temporary;
  temporary.handle = CreateTemporaryFile(directory, name, temporary.path);
  if (temporary.handle < 0) {
    temporary.path.clear();
    if (errno == EACCES || errno == EPERM || errno == EROFS) {
      oldFile.Close();  // its lock would shut out the file stream
      return SaveInPlace(fileName, data, size);
    }
    throw createError(errno);
  }
  if (exists) {
    // The replacement keeps the old file's permissions and group, or the
    // file is written in place.
    struct stat made;
    if (::fstat(temporary.handle, &made) != 0 ||
        (made.st_gid != old.st_gid && ::fchown(temporary.handle, static_cast<uid_t>(-1), old.st_gid) != 0) ||
        ::fchmod(temporary.handle, old.st_mode & 07777) != 0) {
      temporary.Close();
      oldFile.Close();
      return SaveInPlace(fileName, data, size);
    }
  }
  // Closing can report a failed write too (on network file systems).
  const bool written = WriteAll(temporary.handle, static_cast<const uint8_t*>(data), size);
  int error = errno;
  const bool closed = ::close(temporary.handle) == 0;
  temporary.handle = -1;
  if (written && !closed) error = errno;
  if (!written || !closed) throw EWriteError(Format(u"Cannot write file \"%s\". %s", fileName, ErrorText(error)));
  if (::rename(temporary.path.c_str(), target.c_str()) != 0) throw createError(errno);
  temporary.path.clear();
}

// ---- Modules and resources ----

HMODULE ModuleOf(const void* address) {
  Dl_info info;
  if (address == nullptr || ::dladdr(address, &info) == 0) return nullptr;
  return info.dli_fbase;
}

HMODULE MainInstance() {
  // The program headers of the executable lie inside its first mapping.
  static const HMODULE instance = ModuleOf(reinterpret_cast<const void*>(::getauxval(AT_PHDR)));
  return instance;
}

namespace {

struct TResourceEntry {
  HMODULE FModule;
  std::string FName;
  const uint8_t* FData;
  size_t FSize;
};

struct TResourceTable {
  std::mutex FLock;
  std::vector<TResourceEntry> FEntries;
};

TResourceTable& Resources() {
  static TResourceTable table;
  return table;
}

bool SameNameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

void RegisterResource(const char* name, const uint8_t* data, size_t size) {
  TResourceTable& table = Resources();
  std::lock_guard<std::mutex> lock(table.FLock);
  table.FEntries.push_back({ModuleOf(data), name, data, size});
}

TResourceStream::TResourceStream(HMODULE instance, std::u16string_view name) {
  const std::string wanted = Utf16ToUtf8(name);
  TResourceTable& table = Resources();
  std::lock_guard<std::mutex> lock(table.FLock);
  for (const TResourceEntry& entry : table.FEntries) {
    if (entry.FModule == instance && SameNameIgnoringAsciiCase(entry.FName, wanted)) {
      SetPointer(entry.FData, static_cast<int64_t>(entry.FSize));
      return;
    }
  }
  throw EResNotFound(Format(u"Resource %s not found", name));
}

int64_t TResourceStream::Write(const void*, int64_t) {
  throw EStreamError(u"Can't write to a read-only resource stream");
}

void TResourceStream::SetSize(int64_t) { throw EStreamError(u"Can't write to a read-only resource stream"); }

}  // namespace platform
