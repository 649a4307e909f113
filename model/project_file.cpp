#include "model/project_file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "model/network.h"
#include "model/number_text.h"
#include "mw_version.h"

namespace mw {

namespace {

constexpr size_t kProbeBytes = 72;
constexpr size_t kProbeTextBytes = 70;  // byte 70 is set to zero before the search

CArchiveException WriteError(const std::string& strPath, const std::string& strWhat, int nErr,
                             CArchiveException::ECause eCause = CArchiveException::kWriteFailed) {
  return CArchiveException(
      eCause, "cannot write \"" + strPath + "\": " + strWhat + ": " + std::strerror(nErr), strPath);
}

}  // namespace

std::string VersionHeaderText() {
  return std::string("Meshwright Version :") + kVersionText;
}

double ProgramFileVersion() {
  return ParseVersionNumber(kVersionText);
}

double ParseVersionNumber(const std::string& strText) {
  // Every "," counts as "."; then the number is read as far as it goes, as
  // the C library reads one (leading blanks, sign, exponent), with "." as
  // the decimal point whatever the user's settings are.
  std::string strNumber = strText;
  std::replace(strNumber.begin(), strNumber.end(), ',', '.');
  return ParseLeadingNumber(strNumber);
}

bool IsReadablePath(const std::string& strPath, const std::string& strExt) {
  // Only the end of the path counts: a folder named "x.mwp", or a name such
  // as "a.mwp.bak.mwp" that Save As makes, must not turn a project the
  // program wrote into one it silently reads as empty.
  return !strExt.empty() && strPath.size() >= strExt.size() &&
         strPath.compare(strPath.size() - strExt.size(), strExt.size(), strExt) == 0;
}

double ProbeFileVersion(std::span<const uint8_t> fileBytes, double dShortFileVersion) {
  if (fileBytes.size() <= kProbeBytes) return dShortFileVersion;
  std::string strText;
  for (size_t i = 0; i < kProbeTextBytes && fileBytes[i] != 0; ++i)
    strText.push_back(static_cast<char>(fileBytes[i]));
  size_t nAt = strText.find("Version");
  if (nAt == std::string::npos) return 1.0;
  size_t nNumber = nAt + 9;  // just after "Version :"
  return nNumber < strText.size() ? ParseVersionNumber(strText.substr(nNumber)) : 0.0;
}

double ProbeFileVersion(std::FILE* pFile, double dShortFileVersion) {
  uint8_t buf[kProbeBytes + 1];
  if (std::fseek(pFile, 0, SEEK_SET) != 0) {
    throw CArchiveException(CArchiveException::kReadFailed,
                            std::string("cannot seek: ") + std::strerror(errno));
  }
  size_t n = std::fread(buf, 1, sizeof buf, pFile);
  if (std::ferror(pFile)) {
    throw CArchiveException(CArchiveException::kReadFailed,
                            std::string("reading the file failed: ") + std::strerror(errno));
  }
  std::clearerr(pFile);
  if (std::fseek(pFile, 0, SEEK_SET) != 0) {
    throw CArchiveException(CArchiveException::kReadFailed,
                            std::string("cannot seek: ") + std::strerror(errno));
  }
  return ProbeFileVersion(std::span<const uint8_t>(buf, n), dShortFileVersion);
}

void WriteVersionHeader(CArchive& ar) {
  ar.WriteString(VersionHeaderText());
}

void ReadVersionHeader(CArchive& ar, double dFileVersion) {
  ar.m_dFileVersion = dFileVersion;
  if (dFileVersion > 1.0) (void)ar.ReadString();
}

void WriteProject(CArchive& ar, const CNetworksMap* pMap) {
  WriteVersionHeader(ar);
  if (pMap == nullptr) {
    ar.WriteInt32(0);
  } else {
    const_cast<CNetworksMap*>(pMap)->Serialize(ar);
  }
}

std::vector<uint8_t> WriteProjectBytes(const CNetworksMap* pMap) {
  std::vector<uint8_t> bytes;
  CArchive ar(bytes);
  WriteProject(ar, pMap);
  return bytes;
}

void RestoreNodeLinks(CNetworksMap& rMap) {
  for (const auto& [strKey, pNetwork] : rMap) {
    for (const auto& pNode : pNetwork->m_aNodes) {
      if (pNode) pNode->m_pNetwork = pNetwork.get();
    }
  }
}

double ReadProjectBytes(std::span<const uint8_t> fileBytes, CNetworksMap& rOut,
                        uint64_t* pTrailingBytes) {
  rOut.RemoveAll();
  if (pTrailingBytes != nullptr) *pTrailingBytes = 0;
  if (fileBytes.empty()) return 0.0;
  double dVersion = ProbeFileVersion(fileBytes, ProgramFileVersion());
  try {
    CArchive ar(fileBytes);
    ReadVersionHeader(ar, dVersion);
    rOut.Serialize(ar);
    if (pTrailingBytes != nullptr) *pTrailingBytes = ar.BytesLeft();
  } catch (...) {
    rOut.RemoveAll();
    throw;
  }
  RestoreNodeLinks(rOut);
  return dVersion;
}

namespace {

WriteStageHook g_pfnWriteStageHook = nullptr;
std::atomic<bool> g_bUnnamedTemporaries{true};

void AtStage(const char* pszStage) {
  if (g_pfnWriteStageHook != nullptr) g_pfnWriteStageHook(pszStage);
}

CArchiveException ReadError(const std::string& strPath, const std::string& strWhat, int nErr) {
  return CArchiveException(CArchiveException::kReadFailed,
                           "cannot read \"" + strPath + "\": " + strWhat +
                               (nErr != 0 ? std::string(": ") + std::strerror(nErr) : ""),
                           strPath);
}

const char* KindOfFile(mode_t nMode) {
  if (S_ISDIR(nMode)) return "it is a folder";
  if (S_ISCHR(nMode) || S_ISBLK(nMode)) return "it is a device, not a regular file";
  if (S_ISFIFO(nMode)) return "it is a pipe, not a regular file";
  if (S_ISSOCK(nMode)) return "it is a socket, not a regular file";
  return "it is not a regular file";
}

// Follows symbolic links one step at a time (a dangling link resolves to the
// path it names, so a save through it creates that file). After 40 steps, as
// the kernel counts them, the links go round in a loop (or nearly so) and
// the save is refused: renaming over the last link reached would put a
// regular file where a link was.
std::filesystem::path ResolveLinks(const std::string& strPath) {
  namespace fs = std::filesystem;
  fs::path path(strPath);
  for (int nStep = 0; nStep < 40; ++nStep) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
    fs::path next = fs::read_symlink(path, ec);
    if (ec) return path;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
  throw WriteError(strPath, "its symbolic links lead round in a loop", ELOOP);
}

// The prefix of the named temporaries of a target: ".NAME.tmp"; the process id
// and a counter follow.
std::string TemporaryPrefix(const std::filesystem::path& target) {
  return "." + target.filename().string() + ".tmp";
}

// Removes named temporaries of this target left by processes that no longer
// run (killed between writing and renaming). Temporaries of live processes,
// this one included, may belong to a save in progress and stay.
void RemoveStaleTemporaries(const std::filesystem::path& dir, const std::filesystem::path& target) {
  namespace fs = std::filesystem;
  const std::string strPrefix = TemporaryPrefix(target);
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string strName = it->path().filename().string();
    if (strName.compare(0, strPrefix.size(), strPrefix) != 0) continue;
    // The rest must be "PID.N", both decimal.
    const std::string strRest = strName.substr(strPrefix.size());
    const size_t nDot = strRest.find('.');
    if (nDot == 0 || nDot == std::string::npos || nDot + 1 == strRest.size()) continue;
    if (strRest.find_first_not_of("0123456789.") != std::string::npos ||
        strRest.find('.', nDot + 1) != std::string::npos)
      continue;
    if (nDot > 9) continue;
    const pid_t nPid = static_cast<pid_t>(std::stol(strRest.substr(0, nDot)));
    if (nPid <= 0 || nPid == ::getpid()) continue;
    if (::kill(nPid, 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to judge
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    (void)::unlink(it->path().c_str());
  }
}

// Writes every byte; false with errno set on failure.
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t nDone = 0;
  while (nDone < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + nDone, bytes.size() - nDone);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    nDone += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void SetWriteStageHook(WriteStageHook pfnHook) {
  g_pfnWriteStageHook = pfnHook;
}
void SetUnnamedTemporariesEnabled(bool bEnabled) {
  g_bUnnamedTemporaries = bEnabled;
}

std::vector<uint8_t> ReadWholeFile(const std::string& strPath) {
  // O_NONBLOCK: opening a pipe for reading must not wait for a writer before
  // it is refused below.
  const int fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    throw CArchiveException(CArchiveException::kReadFailed,
                            "cannot open \"" + strPath + "\": " + std::strerror(errno), strPath);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int nErr = errno;
    ::close(fd);
    throw ReadError(strPath, "cannot query it", nErr);
  }
  // Devices and pipes have no size and may never end (/dev/zero): only
  // regular files are read, and never more than their size plus a margin for
  // a file that grows while it is read.
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    throw CArchiveException(CArchiveException::kNotRegularFile,
                            "cannot read \"" + strPath + "\": " + KindOfFile(st.st_mode), strPath);
  }
  const size_t nLimit = static_cast<size_t>(st.st_size) + kReadMarginBytes;
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(st.st_size));
  uint8_t buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int nErr = errno;
      ::close(fd);
      throw ReadError(strPath, "reading failed", nErr);
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<size_t>(n) > nLimit) {
      ::close(fd);
      throw ReadError(strPath, "the file keeps growing while it is read", 0);
    }
    bytes.insert(bytes.end(), buf, buf + n);
  }
  ::close(fd);
  return bytes;
}

void WriteFileAtomically(const std::string& strPath, std::span<const uint8_t> bytes) {
  WriteFileAtomically(strPath, bytes, false);
}

void WriteFileAtomically(const std::string& strPath, std::span<const uint8_t> bytes,
                         bool bNamedOnly) {
  WriteFileAtomically(
      strPath, [bytes](const ByteSink& sink) { sink(bytes); }, bNamedOnly);
}

void WriteFileAtomically(const std::string& strPath, const ContentWriter& write) {
  WriteFileAtomically(strPath, write, false);
}

void WriteFileAtomically(const std::string& strPath, const ContentWriter& write, bool bNamedOnly) {
  namespace fs = std::filesystem;
  // A link to the project stays a link: the file it points to is replaced.
  const fs::path target = ResolveLinks(strPath);
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  // Keep the permissions of a file that is replaced; new files get 0666 less
  // the umask, as an ordinary create would.
  mode_t nMode = 0666;
  struct stat st {};
  const bool bExists = ::stat(target.c_str(), &st) == 0;
  if (bExists) {
    // Only a regular file is ever replaced: renaming over a device, pipe or
    // socket would put a plain file where the system expects the node.
    if (!S_ISREG(st.st_mode)) {
      throw CArchiveException(CArchiveException::kNotRegularFile,
                              "cannot write \"" + strPath + "\": " + KindOfFile(st.st_mode),
                              strPath);
    }
    nMode = st.st_mode & 07777;
  }
  RemoveStaleTemporaries(dir, target);

  // Preferred: an unnamed file in the target's folder, given a name only once
  // it is complete and on disk, so a kill before that leaves nothing behind.
  int fd = -1;
  bool bUnnamed = false;
  if (g_bUnnamedTemporaries && !bNamedOnly) {
    // Not every file system offers it; the named form below is the fallback.
    fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, bExists ? 0600 : nMode);
    bUnnamed = fd >= 0;
  }
  static std::atomic<unsigned> s_nTemp{0};
  auto nextTempName = [&] {
    return (dir / (TemporaryPrefix(target) + std::to_string(::getpid()) + "." +
                   std::to_string(s_nTemp++)))
        .string();
  };
  std::string strTemp;
  if (!bUnnamed) {
    for (int nTry = 0; nTry < 100 && fd < 0; ++nTry) {
      strTemp = nextTempName();
      fd = ::open(strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, bExists ? 0600 : nMode);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
      throw WriteError(strPath, "cannot create a temporary file beside it", errno,
                       CArchiveException::kCreateFailed);
    }
  }
  auto fail = [&](const char* pszWhat) {
    const int nErr = errno;
    ::close(fd);
    if (!strTemp.empty()) ::unlink(strTemp.c_str());
    return WriteError(strPath, pszWhat, nErr);
  };
  bool bWriteFailed = false;
  try {
    write([&](std::span<const uint8_t> chunk) {
      if (!WriteAll(fd, chunk)) {
        bWriteFailed = true;
        throw fail("writing failed");
      }
    });
  } catch (...) {
    // What the writer threw (other than a failed write, which has closed
    // the file already) leaves no temporary behind either.
    if (!bWriteFailed) {
      ::close(fd);
      if (!strTemp.empty()) ::unlink(strTemp.c_str());
    }
    throw;
  }
  AtStage("written");
  if (bExists && ::fchmod(fd, nMode) != 0) throw fail("cannot set the permissions");
  if (::fsync(fd) != 0) throw fail("flushing to disk failed");
  AtStage("synced");
  if (bUnnamed) {
    // linkat cannot replace a file, so the complete file gets a temporary name
    // and is renamed at once; only a kill in between leaves it, and the next
    // save removes it.
    const std::string strProc = "/proc/self/fd/" + std::to_string(fd);
    for (int nTry = 0; nTry < 100; ++nTry) {
      strTemp = nextTempName();
      if (::linkat(AT_FDCWD, strProc.c_str(), AT_FDCWD, strTemp.c_str(), AT_SYMLINK_FOLLOW) == 0)
        break;
      const int nErr = errno;
      strTemp.clear();
      if (nErr != EEXIST) {
        errno = nErr;
        break;
      }
    }
    if (strTemp.empty()) {
      // Without /proc the unnamed file cannot be linked in; write it again
      // under a name.
      ::close(fd);
      WriteFileAtomically(strPath, write, true);
      return;
    }
    AtStage("linked");
  }
  if (::close(fd) != 0) {
    const int nErr = errno;
    ::unlink(strTemp.c_str());
    throw WriteError(strPath, "closing failed", nErr);
  }
  if (::rename(strTemp.c_str(), target.c_str()) != 0) {
    const int nErr = errno;
    ::unlink(strTemp.c_str());
    throw WriteError(strPath, "cannot replace it", nErr);
  }
  // Make the rename itself durable.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    (void)::fsync(dfd);
    ::close(dfd);
  }
}

bool IsProjectOrResultsTarget(const std::string& strPath) {
  namespace fs = std::filesystem;
  auto hasProtectedName = [](const fs::path& p) {
    std::string strName = p.filename().string();
    std::transform(strName.begin(), strName.end(), strName.begin(), [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return IsReadablePath(strName, kProjectExtension) || IsReadablePath(strName, kResultsExtension);
  };
  if (hasProtectedName(fs::path(strPath))) return true;
  fs::path target;
  try {
    target = ResolveLinks(strPath);
  } catch (const CArchiveException&) {
    return false;  // the save itself refuses a loop
  }
  if (hasProtectedName(target)) return true;
  // A project or results file under another name still starts with its
  // version header: the length byte of the header string, then the text.
  const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  const std::string strMark = "Meshwright Version :";
  char buf[64] = {};
  ssize_t n = 0;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) n = ::read(fd, buf, 1 + strMark.size());
  ::close(fd);
  return n == static_cast<ssize_t>(1 + strMark.size()) &&
         std::string_view(buf + 1, strMark.size()) == strMark;
}

void WriteTextExportFile(const std::string& strPath, std::span<const uint8_t> bytes) {
  if (IsProjectOrResultsTarget(strPath)) {
    throw CArchiveException(
        CArchiveException::kProtectedTarget,
        "cannot write \"" + strPath +
            "\": it is a project or results file, and an export never replaces one",
        strPath);
  }
  WriteFileAtomically(strPath, bytes);
}

void WriteProjectFile(const std::string& strPath, const CNetworksMap* pMap) {
  std::vector<uint8_t> bytes = WriteProjectBytes(pMap);
  WriteFileAtomically(strPath, bytes);
}

double ReadProjectFile(const std::string& strPath, CNetworksMap& rOut, uint64_t* pTrailingBytes) {
  rOut.RemoveAll();
  std::vector<uint8_t> bytes = ReadWholeFile(strPath);
  return ReadProjectBytes(bytes, rOut, pTrailingBytes);
}

}  // namespace mw
