#include "model/project_file.h"

#include <fcntl.h>
#include <locale.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "model/network.h"
#include "mw_version.h"

namespace mw {

namespace {

constexpr size_t kProbeBytes = 72;
constexpr size_t kProbeTextBytes = 70;  // byte 70 is set to zero before the search

CArchiveException WriteError(const std::string& strPath, const std::string& strWhat, int nErr) {
  return CArchiveException(
      CArchiveException::kWriteFailed,
      "cannot write \"" + strPath + "\": " + strWhat + ": " + std::strerror(nErr));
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
  // the C library reads one (leading blanks, sign, exponent), but always in
  // the "C" locale so that "." is the decimal point whatever the user's
  // settings are.
  std::string strNumber = strText;
  std::replace(strNumber.begin(), strNumber.end(), ',', '.');
  static const locale_t s_cLocale = ::newlocale(LC_ALL_MASK, "C", locale_t{});
  if (s_cLocale == locale_t{}) return 0.0;
  return ::strtod_l(strNumber.c_str(), nullptr, s_cLocale);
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

double ReadProjectBytes(std::span<const uint8_t> fileBytes, CNetworksMap& rOut) {
  rOut.RemoveAll();
  if (fileBytes.empty()) return 0.0;
  double dVersion = ProbeFileVersion(fileBytes, ProgramFileVersion());
  try {
    CArchive ar(fileBytes);
    ReadVersionHeader(ar, dVersion);
    rOut.Serialize(ar);
  } catch (...) {
    rOut.RemoveAll();
    throw;
  }
  RestoreNodeLinks(rOut);
  return dVersion;
}

std::vector<uint8_t> ReadWholeFile(const std::string& strPath) {
  std::FILE* pFile = std::fopen(strPath.c_str(), "rb");
  if (pFile == nullptr) {
    throw CArchiveException(CArchiveException::kReadFailed,
                            "cannot open \"" + strPath + "\": " + std::strerror(errno));
  }
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pFile)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  bool bFailed = std::ferror(pFile) != 0;
  int nErr = errno;
  std::fclose(pFile);
  if (bFailed) {
    throw CArchiveException(CArchiveException::kReadFailed,
                            "cannot read \"" + strPath + "\": " + std::strerror(nErr));
  }
  return bytes;
}

void WriteFileAtomically(const std::string& strPath, std::span<const uint8_t> bytes) {
  namespace fs = std::filesystem;
  // A link to the project stays a link: the file it points to is replaced.
  fs::path target(strPath);
  std::error_code ec;
  if (fs::is_symlink(target, ec)) {
    fs::path resolved = fs::canonical(target, ec);
    if (!ec) target = resolved;
  }
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  // Keep the permissions of a file that is replaced; new files get 0666 less
  // the umask, as an ordinary create would.
  mode_t nMode = 0666;
  struct stat st {};
  bool bExists = ::stat(target.c_str(), &st) == 0;
  if (bExists) {
    if (S_ISDIR(st.st_mode)) throw WriteError(strPath, "it is a folder", EISDIR);
    nMode = st.st_mode & 07777;
  }
  std::string strTemp;
  int fd = -1;
  static std::atomic<unsigned> s_nTemp{0};
  for (int nTry = 0; nTry < 100 && fd < 0; ++nTry) {
    strTemp = (dir / ("." + target.filename().string() + ".tmp" + std::to_string(::getpid()) + "." +
                      std::to_string(s_nTemp++)))
                  .string();
    fd = ::open(strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, bExists ? 0600 : nMode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw WriteError(strPath, "cannot create a temporary file beside it", errno);
  auto fail = [&](const char* pszWhat) {
    int nErr = errno;
    ::close(fd);
    ::unlink(strTemp.c_str());
    return WriteError(strPath, pszWhat, nErr);
  };
  size_t nDone = 0;
  while (nDone < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + nDone, bytes.size() - nDone);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw fail("writing failed");
    nDone += static_cast<size_t>(n);
  }
  if (bExists && ::fchmod(fd, nMode) != 0) throw fail("cannot set the permissions");
  if (::fsync(fd) != 0) throw fail("flushing to disk failed");
  if (::close(fd) != 0) {
    int nErr = errno;
    ::unlink(strTemp.c_str());
    throw WriteError(strPath, "closing failed", nErr);
  }
  if (::rename(strTemp.c_str(), target.c_str()) != 0) {
    int nErr = errno;
    ::unlink(strTemp.c_str());
    throw WriteError(strPath, "cannot replace it", nErr);
  }
  // Make the rename itself durable.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    (void)::fsync(dfd);
    ::close(dfd);
  }
}

void WriteProjectFile(const std::string& strPath, const CNetworksMap* pMap) {
  std::vector<uint8_t> bytes = WriteProjectBytes(pMap);
  WriteFileAtomically(strPath, bytes);
}

double ReadProjectFile(const std::string& strPath, CNetworksMap& rOut) {
  rOut.RemoveAll();
  std::vector<uint8_t> bytes = ReadWholeFile(strPath);
  return ReadProjectBytes(bytes, rOut);
}

}  // namespace mw
