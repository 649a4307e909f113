/*
 * Moves typed values between memory and a byte stream, which is either a caller's buffer or an
 * open file. Integers, doubles, texts, counts and object tags are built from Write and Read, which
 * check the mode, the bytes left when loading, and advance m_nPos. WriteObject and ReadObject call
 * an object's Serialize, which may come back for nested objects, so both sides must number classes
 * and objects in the same order. Class names found while loading are resolved through a
 * process-wide registry guarded by a mutex. Texts pass through iconv converters kept per thread,
 * and failures leave as CArchiveException.
 */
#include "model/archive.h"

#include <iconv.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "model/project_file.h"

namespace mw {

namespace {

// Class tags of the object serialisation.
constexpr uint16_t kNullTag = 0x0000;
// A tag word of 0xFFFF cannot be mistaken for a class reference: WriteTag uses the word form only
// for numbers below 0x7FFF, so the largest class word is 0xFFFE.
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
// As a whole word this is an escape: the full tag follows as a dword, with bit 31 marking a class.
constexpr uint16_t kBigObjectTag = 0x7FFF;
constexpr uint32_t kBigClassTag = 0x80000000u;
// Longest class name a class record may carry.
constexpr uint16_t kMaxClassNameLength = 64;

// The map is built on first use, because CClassRegistrar objects may register from other source
// files during static initialisation, whose order across files is not fixed.
std::map<std::string, const CRuntimeClass*>& ClassRegistry() {
  static std::map<std::string, const CRuntimeClass*> registry;
  return registry;
}
std::mutex& ClassRegistryMutex() {
  static std::mutex m;
  return m;
}

// ASCII bytes are the same in Windows-1252 and UTF-8, so texts that pass this test skip iconv. The
// cast matters where char is signed: 0x80 and above would compare as negative.
bool IsAscii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Opening a converter costs far more than converting a name, so each thread
// keeps the few it uses open (closed when the thread ends).
iconv_t CachedConverter(const char* pszTo, const char* pszFrom) {
  struct SConverters {
    std::map<std::pair<std::string, std::string>, iconv_t> map;
    ~SConverters() {
      for (auto& [k, cd] : map) iconv_close(cd);
    }
  };
  // An iconv descriptor carries conversion state, so two threads must not use one at the same
  // time; thread_local gives each thread its own set without a lock.
  thread_local SConverters cache;
  auto key = std::make_pair(std::string(pszTo), std::string(pszFrom));
  if (auto it = cache.map.find(key); it != cache.map.end()) return it->second;
  iconv_t cd = iconv_open(pszTo, pszFrom);
  // iconv_open reports failure as -1, not as null. The throw comes before the insertion, so a
  // failed pair is not cached and the next call tries again.
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    throw CArchiveException(CArchiveException::kBadText,
                            std::string("text conversion ") + pszFrom + " -> " + pszTo +
                                " is not available: " + std::strerror(errno));
  }
  cache.map.emplace(std::move(key), cd);
  return cd;
}

// One iconv conversion of a whole text. Returns false on an invalid or
// unconvertible sequence; with bReplace, such input units (nUnit bytes) are
// replaced by the replacement text instead and the conversion goes on.
bool Convert(const char* pszTo, const char* pszFrom, std::string_view in, std::string& rOut,
             size_t nUnit = 1, std::string_view replacement = {}, bool bReplace = false) {
  iconv_t cd = CachedConverter(pszTo, pszFrom);
  // The descriptor is shared by successive calls, and an earlier conversion may have stopped
  // midway, so leftover state has to be cleared first.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
  rOut.clear();
  // Four output bytes per input byte cover the conversions used here, so one pass normally does;
  // the E2BIG branch handles a full buffer anyway.
  std::string buf(in.size() * 4 + 16, '\0');
  char* pIn = const_cast<char*>(in.data());
  size_t nInLeft = in.size();
  bool bOk = true;
  while (nInLeft > 0) {
    char* pOut = buf.data();
    size_t nOutLeft = buf.size();
    size_t r = iconv(cd, &pIn, &nInLeft, &pOut, &nOutLeft);
    // Appended before the result is examined, since iconv may have converted a good part before it
    // stopped. After a false return rOut therefore holds a partial text.
    rOut.append(buf.data(), buf.size() - nOutLeft);
    if (r != static_cast<size_t>(-1)) break;
    // The buffer was full. iconv has already moved pIn and nInLeft past what it converted, so the
    // next round resumes there with an empty buffer.
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL (incomplete sequence at the end)
    if (!bReplace) {
      bOk = false;
      break;
    }
    // The minimum keeps nInLeft from wrapping below zero: with nUnit 2 and a single odd byte at
    // the end, only 1 byte is skipped.
    size_t nSkip = std::min(nUnit, nInLeft);
    rOut.append(replacement);
    pIn += nSkip;
    nInLeft -= nSkip;
  }
  return bOk;
}

}  // namespace

// ---------------------------------------------------------------------------
// Class records

std::unique_ptr<CObject> CRuntimeClass::CreateObject() const {
  // A class without a factory gives an empty pointer, which ReadObject turns into an exception.
  return std::unique_ptr<CObject>(m_pfnCreateObject ? m_pfnCreateObject() : nullptr);
}

const CRuntimeClass* CRuntimeClass::FromName(const std::string& strName) {
  std::lock_guard<std::mutex> lock(ClassRegistryMutex());
  auto it = ClassRegistry().find(strName);
  return it == ClassRegistry().end() ? nullptr : it->second;
}

// Only the pointer is kept, so the record and its name must live as long as lookups can happen.
void CRuntimeClass::Register(const CRuntimeClass* pClass) {
  std::lock_guard<std::mutex> lock(ClassRegistryMutex());
  ClassRegistry()[pClass->m_lpszClassName] = pClass;
}

// ---------------------------------------------------------------------------
// Construction

CArchive::CArchive(std::vector<uint8_t>& rBuffer)
    : m_dFileVersion(ProgramFileVersion()), m_eMode(kStore), m_pStoreBuffer(&rBuffer) {}

// m_pFile stays null here, and that is what directs Read and BytesLeft to the span.
CArchive::CArchive(std::span<const uint8_t> data)
    : m_dFileVersion(ProgramFileVersion()), m_eMode(kLoad), m_loadData(data) {}

CArchive::CArchive(std::FILE* pFile, EMode eMode)
    : m_dFileVersion(ProgramFileVersion()), m_eMode(eMode), m_pFile(pFile) {
  if (eMode == kLoad) {
    struct stat st {};
    long nPos = std::ftell(pFile);
    if (fstat(fileno(pFile), &st) != 0 || nPos < 0) {
      throw CArchiveException(
          CArchiveException::kReadFailed,
          std::string("cannot determine the size of the file: ") + std::strerror(errno));
    }
    // Sizes are unsigned, so a position beyond the end must be caught before subtracting. A file
    // of 100 bytes at position 40 leaves 60; at position 120 it leaves 0.
    m_nFileLeft = static_cast<uint64_t>(st.st_size) > static_cast<uint64_t>(nPos)
                      ? static_cast<uint64_t>(st.st_size) - static_cast<uint64_t>(nPos)
                      : 0;
  }
}

void CArchive::RequireStoring() const {
  if (m_eMode != kStore) {
    throw CArchiveException(CArchiveException::kWrongMode, "write on an archive that is loading");
  }
}

void CArchive::RequireLoading() const {
  if (m_eMode != kLoad) {
    throw CArchiveException(CArchiveException::kWrongMode, "read on an archive that is storing");
  }
}

// ---------------------------------------------------------------------------
// Raw bytes

void CArchive::Write(const void* pData, size_t nBytes) {
  RequireStoring();
  // An empty block returns before pData is touched, so the pointer may be null then; the mode
  // check above still applies.
  if (nBytes == 0) return;
  if (m_pStoreBuffer != nullptr) {
    const auto* p = static_cast<const uint8_t*>(pData);
    m_pStoreBuffer->insert(m_pStoreBuffer->end(), p, p + nBytes);
  } else if (std::fwrite(pData, 1, nBytes, m_pFile) != nBytes) {
    throw CArchiveException(CArchiveException::kWriteFailed,
                            std::string("writing the file failed: ") + std::strerror(errno));
  }
  // Reached only after the bytes were accepted, so a failed write does not move the position.
  m_nPos += nBytes;
}

uint64_t CArchive::BytesLeft() const {
  if (m_eMode == kStore) return m_nPos;
  if (m_pFile != nullptr) return m_nFileLeft;
  // Read checks the length before it advances m_nPos, so m_nPos cannot pass the span's size and
  // the subtraction cannot wrap.
  return m_loadData.size() - m_nPos;
}

void CArchive::CheckLeft(uint64_t nBytes, const char* pszWhat) {
  if (nBytes > BytesLeft()) {
    throw CArchiveException(CArchiveException::kEndOfFile,
                            std::string("unexpected end of file at byte ") +
                                std::to_string(m_nPos) + " reading " + pszWhat + " (" +
                                std::to_string(nBytes) + " bytes needed, " +
                                std::to_string(BytesLeft()) + " left)");
  }
}

void CArchive::Read(void* pData, size_t nBytes) {
  RequireLoading();
  if (nBytes == 0) return;
  // Checking first means that a read that is too long throws before any byte is copied or the
  // position moves.
  CheckLeft(nBytes, "data");
  if (m_pFile != nullptr) {
    // The bytes left were worked out when the archive was opened. The file may have become shorter
    // since, so a short read is still possible and is told apart from an I/O error.
    if (std::fread(pData, 1, nBytes, m_pFile) != nBytes) {
      if (std::ferror(m_pFile)) {
        throw CArchiveException(CArchiveException::kReadFailed,
                                std::string("reading the file failed: ") + std::strerror(errno));
      }
      throw CArchiveException(CArchiveException::kEndOfFile,
                              "unexpected end of file at byte " + std::to_string(m_nPos));
    }
    m_nFileLeft -= nBytes;
  } else {
    std::memcpy(pData, m_loadData.data() + m_nPos, nBytes);
  }
  m_nPos += nBytes;
}

std::vector<uint8_t> CArchive::ReadBytes(uint64_t nBytes) {
  RequireLoading();
  // This test comes before the allocation, so a garbled length cannot request a huge buffer. It
  // also reports kBadCount, where Read alone would report kEndOfFile.
  if (nBytes > BytesLeft()) {
    throw CArchiveException(CArchiveException::kBadCount,
                            "block of " + std::to_string(nBytes) + " bytes at byte " +
                                std::to_string(m_nPos) + " is longer than the " +
                                std::to_string(BytesLeft()) + " bytes left");
  }
  std::vector<uint8_t> out(static_cast<size_t>(nBytes));
  Read(out.data(), out.size());
  return out;
}

// Does nothing when loading or when storing to memory.
void CArchive::Flush() {
  if (m_eMode == kStore && m_pFile != nullptr && std::fflush(m_pFile) != 0) {
    throw CArchiveException(CArchiveException::kWriteFailed,
                            std::string("writing the file failed: ") + std::strerror(errno));
  }
}

// ---------------------------------------------------------------------------
// Primitives (little-endian whatever the host)

void CArchive::WriteWord(uint16_t n) {
  // Shifting makes the byte order independent of the host: 0x1234 is written as 34 12.
  uint8_t b[2] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)};
  Write(b, 2);
}

void CArchive::WriteDWord(uint32_t n) {
  uint8_t b[4] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                  static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 24)};
  Write(b, 4);
}

void CArchive::WriteDouble(double d) {
  uint64_t n;
  // Copies the bit pattern rather than converting the value, so negative zero, infinities and NaN
  // payloads are kept as they are.
  std::memcpy(&n, &d, 8);
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(n >> (8 * i));
  Write(b, 8);
}

uint8_t CArchive::ReadByte() {
  uint8_t b;
  Read(&b, 1);
  return b;
}

uint16_t CArchive::ReadWord() {
  uint8_t b[2];
  Read(b, 2);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t CArchive::ReadDWord() {
  uint8_t b[4];
  Read(b, 4);
  // Each byte is widened to unsigned first; b[3] << 24 on a promoted int would overflow for values
  // from 0x80 up.
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

double CArchive::ReadDouble() {
  uint8_t b[8];
  Read(b, 8);
  uint64_t n = 0;
  for (int i = 0; i < 8; ++i) n |= static_cast<uint64_t>(b[i]) << (8 * i);
  double d;
  std::memcpy(&d, &n, 8);
  return d;
}

// ---------------------------------------------------------------------------
// Text

std::string CArchive::Cp1252ToUtf8(std::string_view strCp1252) {
  if (IsAscii(strCp1252)) return std::string(strCp1252);
  // Windows maps the five bytes that Windows-1252 leaves undefined (81, 8D,
  // 8F, 90, 9D) to the C1 controls of the same number; iconv rejects them, so
  // they are converted piecewise.
  std::string out;
  size_t nStart = 0;
  // Converts the pending run from nStart up to nEnd. The result of Convert needs no test, because
  // the five bytes it would reject are kept out of every run.
  auto flush = [&](size_t nEnd) {
    if (nEnd > nStart) {
      std::string part;
      Convert("UTF-8", "CP1252", strCp1252.substr(nStart, nEnd - nStart), part);
      out += part;
    }
  };
  for (size_t i = 0; i < strCp1252.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(strCp1252[i]);
    if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) {
      flush(i);
      // C2 followed by the same byte is the UTF-8 form of these controls: 41 81 42 becomes 41 C2
      // 81 42.
      out.push_back(static_cast<char>(0xC2));
      out.push_back(static_cast<char>(c));
      nStart = i + 1;
    }
  }
  flush(strCp1252.size());
  return out;
}

bool CArchive::Utf8ToCp1252(std::string_view strUtf8, std::string& rOut) {
  if (IsAscii(strUtf8)) {
    rOut.assign(strUtf8);
    return true;
  }
  // U+0081, U+008D, U+008F, U+0090 and U+009D go back to the undefined bytes
  // they were read from, so such a text is written as it was read.
  rOut.clear();
  size_t nStart = 0;
  // Converts the pending run like its counterpart above, but can fail, because UTF-8 input may be
  // invalid or hold characters outside Windows-1252. On failure rOut is left with a partial text.
  auto flush = [&](size_t nEnd) {
    if (nEnd <= nStart) return true;
    std::string part;
    if (!Convert("CP1252", "UTF-8", strUtf8.substr(nStart, nEnd - nStart), part)) return false;
    rOut += part;
    return true;
  };
  for (size_t i = 0; i + 1 < strUtf8.size(); ++i) {
    // In valid UTF-8, C2 occurs only as the first byte of a two-byte character, so this search
    // cannot match inside another character.
    if (static_cast<unsigned char>(strUtf8[i]) != 0xC2) continue;
    unsigned char c = static_cast<unsigned char>(strUtf8[i + 1]);
    if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) {
      if (!flush(i)) return false;
      rOut.push_back(static_cast<char>(c));
      nStart = i + 2;
      // Together with the loop's own step this passes over both bytes of the pair.
      ++i;
    }
  }
  return flush(strUtf8.size());
}

// Three sizes of prefix, where the top values of each serve as escapes: 254 is FE, 255 is FF FF
// 00, and 65534 is FF FF FF FE FF 00 00. The word 0xFFFE is kept out of the middle form because it
// announces a wide string.
void CArchive::WriteStringLength(uint32_t n) {
  if (n < 0xFF) {
    WriteByte(static_cast<uint8_t>(n));
  } else if (n < 0xFFFE) {
    WriteByte(0xFF);
    WriteWord(static_cast<uint16_t>(n));
  } else {
    WriteByte(0xFF);
    WriteWord(0xFFFF);
    WriteDWord(n);
  }
}

void CArchive::WriteString(const std::string& strUtf8) {
  std::string ansi;
  if (Utf8ToCp1252(strUtf8, ansi)) {
    // The limit matches ReadStringLength, which refuses a length of 0xFFFFFFFF.
    if (ansi.size() >= 0xFFFFFFFFu) {
      throw CArchiveException(CArchiveException::kWriteFailed, "text too long for the file");
    }
    WriteStringLength(static_cast<uint32_t>(ansi.size()));
    Write(ansi.data(), ansi.size());
    return;
  }
  std::string wide;
  // The conversion is finished before the first byte goes out, so a text that is not valid leaves
  // nothing half written in the archive.
  if (!Convert("UTF-16LE", "UTF-8", strUtf8, wide)) {
    throw CArchiveException(CArchiveException::kBadText,
                            "text is not valid UTF-8 and cannot be written");
  }
  WriteByte(0xFF);
  WriteWord(0xFFFE);
  // The length counts UTF-16 units, not bytes or characters; a surrogate pair counts as two. A
  // single Greek capital omega (U+03A9) is written as FF FE FF 01 A9 03.
  WriteStringLength(static_cast<uint32_t>(wide.size() / 2));
  Write(wide.data(), wide.size());
}

uint32_t CArchive::ReadStringLength(bool& rbWide) {
  rbWide = false;
  uint8_t b = ReadByte();
  if (b < 0xFF) return b;
  uint16_t w = ReadWord();
  if (w == 0xFFFE) {
    // Wide string: the length starts over at the one-byte form.
    rbWide = true;
    b = ReadByte();
    if (b < 0xFF) return b;
    w = ReadWord();
  }
  // After the wide marker, a second 0xFFFE lands here as an ordinary length of 65534.
  if (w < 0xFFFF) return w;
  uint32_t n = ReadDWord();
  if (n == 0xFFFFFFFFu) {
    throw CArchiveException(CArchiveException::kBadCount,
                            "string length beyond 4 GiB at byte " + std::to_string(m_nPos));
  }
  return n;
}

std::string CArchive::ReadString() {
  RequireLoading();
  uint64_t nStart = m_nPos;
  bool bWide;
  uint32_t n = ReadStringLength(bWide);
  // Computed in 64 bits, since doubling a 32-bit length could wrap and slip past the check below.
  uint64_t nBytes = bWide ? 2ull * n : n;
  if (nBytes > BytesLeft()) {
    throw CArchiveException(CArchiveException::kBadCount,
                            "string of " + std::to_string(n) + " characters at byte " +
                                std::to_string(nStart) + " is longer than the " +
                                std::to_string(BytesLeft()) + " bytes left");
  }
  std::string raw(static_cast<size_t>(nBytes), '\0');
  Read(raw.data(), raw.size());
  if (!bWide) return Cp1252ToUtf8(raw);
  // Unpaired surrogates cannot be written as UTF-8; they become U+FFFD.
  std::string out;
  // Units of two bytes keep the input aligned after a replacement. With bReplace set Convert
  // cannot return false, so its result is not tested.
  Convert("UTF-8", "UTF-16LE", raw, out, 2, "\xEF\xBF\xBD", true);
  return out;
}

// ---------------------------------------------------------------------------
// Counts

void CArchive::WriteCount(uint32_t n) {
  // 65535 itself needs the long form, because its word is the escape: 65534 is FE FF, 65535 is FF
  // FF FF FF 00 00.
  if (n < 0xFFFF) {
    WriteWord(static_cast<uint16_t>(n));
  } else {
    WriteWord(0xFFFF);
    WriteDWord(n);
  }
}

uint32_t CArchive::ReadCount(uint32_t nMinBytesPerItem) {
  RequireLoading();
  uint64_t nStart = m_nPos;
  uint32_t n = ReadWord();
  if (n == 0xFFFF) n = ReadDWord();
  // The product of two 32-bit values fits in 64 bits, so it cannot wrap. With 8 bytes per item a
  // count of 1000 needs 8000 bytes left; a minimum of 0 switches the check off.
  if (static_cast<uint64_t>(n) * nMinBytesPerItem > BytesLeft()) {
    throw CArchiveException(CArchiveException::kBadCount,
                            "count " + std::to_string(n) + " at byte " + std::to_string(nStart) +
                                " is larger than the " + std::to_string(BytesLeft()) +
                                " bytes left can hold");
  }
  return n;
}

// ---------------------------------------------------------------------------
// Object references

void CArchive::WriteTag(uint32_t nTag) {
  // nTag is an object number, or kBigClassTag | class number.
  bool bClass = (nTag & kBigClassTag) != 0;
  uint32_t nIndex = nTag & ~kBigClassTag;
  // Number 5 becomes the word 0x8005 for a class and 0x0005 for an object. From 0x7FFF up the word
  // form has no room, so the escape and the whole tag are written.
  if (nIndex < kBigObjectTag) {
    WriteWord(static_cast<uint16_t>(bClass ? (kClassTag | nIndex) : nIndex));
  } else {
    WriteWord(kBigObjectTag);
    WriteDWord(nTag);
  }
}

void CArchive::WriteObject(const CObject* pObject) {
  RequireStoring();
  if (pObject == nullptr) {
    WriteWord(kNullTag);
    return;
  }
  // Identity is the address, so stored objects must stay alive and in place while the archive is
  // in use; another object at a reused address would be written as a reference to the old one.
  if (auto it = m_mapStored.find(pObject); it != m_mapStored.end()) {
    WriteTag(it->second);  // written before: a reference back to it
    return;
  }
  const CRuntimeClass* pClass = pObject->GetRuntimeClass();
  if (auto it = m_mapStored.find(pClass); it != m_mapStored.end()) {
    WriteTag(kBigClassTag | it->second);
  } else {
    size_t nLen = std::strlen(pClass->m_lpszClassName);
    WriteWord(kNewClassTag);
    WriteWord(pClass->m_wSchema);
    WriteWord(static_cast<uint16_t>(nLen));
    Write(pClass->m_lpszClassName, nLen);
    // Classes and objects draw from one counter. The first object of a class uses two numbers, say
    // class 1 and object 2; the next of that class is tagged 0x8001 and becomes object 3.
    m_mapStored[pClass] = m_nNextStoreIndex++;
  }
  // Numbers must stay below bit 31, which marks a class in the tag.
  if (m_nNextStoreIndex >= kBigClassTag) {
    throw CArchiveException(CArchiveException::kWriteFailed, "too many objects for one archive");
  }
  // Numbered before Serialize runs, so nested objects get later numbers and a cycle back to this
  // object ends in a reference instead of endless recursion.
  m_mapStored[pObject] = m_nNextStoreIndex++;
  // Serialize serves both directions and is therefore not const; the cast lets a const object be
  // stored through it.
  const_cast<CObject*>(pObject)->Serialize(*this);
}

std::unique_ptr<CObject> CArchive::ReadObject(const CRuntimeClass* pRequired) {
  RequireLoading();
  uint64_t nStart = m_nPos;
  auto where = [&] { return " at byte " + std::to_string(nStart); };
  uint16_t wTag = ReadWord();
  uint32_t nTag;
  if (wTag == kBigObjectTag) {
    nTag = ReadDWord();
  } else {
    // Moves the class bit from bit 15 to bit 31, so both forms are tested alike below: the word
    // 0x8005 becomes 0x80000005.
    nTag = (static_cast<uint32_t>(wTag & kClassTag) << 16) | (wTag & ~kClassTag);
  }
  const CRuntimeClass* pClass = nullptr;
  // Has to be tested before the class bit, because 0xFFFF has that bit set too.
  if (wTag == kNewClassTag) {
    uint16_t wSchema = ReadWord();
    uint16_t nLen = ReadWord();
    if (nLen == 0 || nLen > kMaxClassNameLength) {
      throw CArchiveException(CArchiveException::kUnknownClass,
                              "class name of " + std::to_string(nLen) + " characters" + where());
    }
    std::string strName(nLen, '\0');
    Read(strName.data(), nLen);
    pClass = CRuntimeClass::FromName(strName);
    if (pClass == nullptr) {
      throw CArchiveException(CArchiveException::kUnknownClass,
                              "unknown class \"" + Cp1252ToUtf8(strName) + "\"" + where());
    }
    if (wSchema != pClass->m_wSchema) {
      throw CArchiveException(CArchiveException::kBadSchema,
                              "class " + strName + " has schema " + std::to_string(wSchema) +
                                  " in the file, " + std::to_string(pClass->m_wSchema) +
                                  " expected" + where());
    }
    // The class takes its number before its object does, in step with WriteObject; changing this
    // order would shift every later reference.
    m_aLoaded.push_back(SLoadEntry{pClass, false});
  } else if ((nTag & kBigClassTag) != 0) {
    uint32_t nIndex = nTag & ~kBigClassTag;
    // Entry 0 and object entries have a null pClass, so a class tag pointing at either is refused
    // along with numbers out of range.
    if (nIndex == 0 || nIndex >= m_aLoaded.size() || m_aLoaded[nIndex].pClass == nullptr) {
      throw CArchiveException(
          CArchiveException::kBadReference,
          "class tag " + std::to_string(nIndex) + " names no class read before" + where());
    }
    pClass = m_aLoaded[nIndex].pClass;
  } else if (nTag == kNullTag) {
    // Returned before pRequired is looked at, so a caller that needs an object must check for null
    // itself.
    return nullptr;
  } else {
    // A reference back to an object read earlier. Each object read is owned
    // by exactly one holder, so a second reference to it is not accepted.
    if (nTag < m_aLoaded.size() && m_aLoaded[nTag].bObject) {
      throw CArchiveException(CArchiveException::kBadReference,
                              "reference to object " + std::to_string(nTag) +
                                  " read earlier; an object may appear only once" + where());
    }
    throw CArchiveException(
        CArchiveException::kBadReference,
        "object reference " + std::to_string(nTag) + " names no object read before" + where());
  }
  // Compares the class records by address, so an object of a derived class is not accepted in
  // place of pRequired.
  if (pRequired != nullptr && pClass != pRequired) {
    throw CArchiveException(CArchiveException::kUnknownClass,
                            std::string("object of class ") + pClass->m_lpszClassName + " where " +
                                pRequired->m_lpszClassName + " is expected" + where());
  }
  if (m_aLoaded.size() >= kBigClassTag) {
    throw CArchiveException(CArchiveException::kBadCount, "too many objects in one archive");
  }
  // Reserves the object's number before its contents are read, as WriteObject does. A reference to
  // it from within its own data is thus recognised and refused as a second owner.
  m_aLoaded.push_back(SLoadEntry{nullptr, true});
  std::unique_ptr<CObject> pObject = pClass->CreateObject();
  if (!pObject) {
    throw CArchiveException(CArchiveException::kUnknownClass,
                            std::string("class ") + pClass->m_lpszClassName + " cannot be created");
  }
  // If this throws, pObject frees the partly read object; the archive's position and entries are
  // not rolled back.
  pObject->Serialize(*this);
  return pObject;
}

}  // namespace mw
