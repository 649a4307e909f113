#pragma once
// A binary archive in the layout of the MFC CArchive serialisation: little-
// endian integers, length-prefixed 8-bit strings in Windows-1252, IEEE 754
// doubles and object references with class tags. Project and results files
// are written and read through it.
//
// Text is UTF-8 in memory and Windows-1252 in the file. A text that
// Windows-1252 cannot hold is written in the wide-string form (UTF-16LE), which
// every reader of the format accepts, so no text is lost on saving.
//
// Reading never trusts the input: every read is checked against the bytes
// left, counts and lengths larger than the rest of the input are errors (not
// allocations), and every failure raises CArchiveException.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mw {

class CArchive;
class CObject;

class CArchiveException : public std::runtime_error {
 public:
  enum ECause {
    kEndOfFile,        // read past the end of the input
    kUnknownClass,     // a class name that no registered class carries
    kBadSchema,        // a registered class with a different schema number
    kBadReference,     // a class or object tag that names nothing read before
    kBadCount,         // a count or length larger than the bytes left
    kBadText,          // text that cannot be converted
    kWriteFailed,      // the output could not be written
    kCreateFailed,     // the output file could not be created (nothing was written)
    kReadFailed,       // the input could not be read (I/O error)
    kWrongMode,        // a read on a storing archive or a write on a loading one
    kNotRegularFile,   // a path that names a device, pipe, socket or folder
    kProtectedTarget,  // a text export aimed at a project or results file
  };
  CArchiveException(ECause eCause, const std::string& strWhat, std::string strPath = {})
      : std::runtime_error(strWhat), m_eCause(eCause), m_strPath(std::move(strPath)) {}
  ECause m_eCause;
  // The file concerned, when the failure is about one file on disk (opening,
  // reading, writing); empty for errors inside the data.
  std::string m_strPath;
};

// Run-time class record of a serializable class: its name as stored in the
// file, object size, schema number and factory of an empty object.
struct CRuntimeClass {
  const char* m_lpszClassName;
  int32_t m_nObjectSize;
  uint16_t m_wSchema;
  CObject* (*m_pfnCreateObject)();

  std::unique_ptr<CObject> CreateObject() const;
  // The registered class of that name; nullptr if none.
  static const CRuntimeClass* FromName(const std::string& strName);
  // Adds the class to the registry (a later record of the same name replaces
  // the earlier one).
  static void Register(const CRuntimeClass* pClass);
};

// Registers a class record at static-initialisation time.
struct CClassRegistrar {
  explicit CClassRegistrar(const CRuntimeClass* pClass) { CRuntimeClass::Register(pClass); }
};

// Base of the serializable model objects.
class CObject {
 public:
  virtual const CRuntimeClass* GetRuntimeClass() const = 0;
  virtual ~CObject() = default;
  virtual void Serialize(CArchive& ar) = 0;
  // Diagnostic hooks of the base; they do nothing.
  virtual void AssertValid() const {}
  virtual void Dump() const {}

 protected:
  CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};

class CArchive {
 public:
  enum EMode { kStore, kLoad };

  // Storing: appends to rBuffer (not owned; must outlive the archive).
  explicit CArchive(std::vector<uint8_t>& rBuffer);
  // Loading from bytes in memory (not owned; must outlive the archive).
  explicit CArchive(std::span<const uint8_t> data);
  // Storing to or loading from an open file at its current position (not
  // owned, not closed). Loading knows the bytes left from the file's size.
  CArchive(std::FILE* pFile, EMode eMode);
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;
  ~CArchive() = default;

  bool IsStoring() const { return m_eMode == kStore; }
  bool IsLoading() const { return m_eMode == kLoad; }

  // Version of the file being read (project files of version 1.0 carry no
  // metadata records). Defaults to the running program's version.
  double m_dFileVersion;

  // Raw bytes.
  void Write(const void* pData, size_t nBytes);
  void Read(void* pData, size_t nBytes);
  // Reads nBytes into a new buffer; kBadCount when fewer bytes are left.
  std::vector<uint8_t> ReadBytes(uint64_t nBytes);
  // Bytes not yet read (loading), or written so far (storing).
  uint64_t BytesLeft() const;
  uint64_t Position() const { return m_nPos; }
  // Pushes buffered file output to the operating system (storing to a file).
  void Flush();

  void WriteByte(uint8_t n) { Write(&n, 1); }
  void WriteBool(bool b) { WriteByte(b ? 1 : 0); }
  void WriteWord(uint16_t n);
  void WriteDWord(uint32_t n);
  void WriteInt32(int32_t n) { WriteDWord(static_cast<uint32_t>(n)); }
  void WriteDouble(double d);
  uint8_t ReadByte();
  bool ReadBool() { return ReadByte() != 0; }  // every non-zero byte is true
  uint16_t ReadWord();
  uint32_t ReadDWord();
  int32_t ReadInt32() { return static_cast<int32_t>(ReadDWord()); }
  double ReadDouble();

  // A UTF-8 text as a length-prefixed Windows-1252 string (one byte n < 255;
  // FF + word n < 65534; FF FFFF + dword), or in the wide form FF FFFE +
  // length + UTF-16LE when Windows-1252 cannot hold it. kBadText for text
  // that is not valid UTF-8.
  void WriteString(const std::string& strUtf8);
  // Reads either form and returns UTF-8.
  std::string ReadString();

  // A count: word n < 65535, else FFFF + dword n.
  void WriteCount(uint32_t n);
  // Reads a count and checks that nMinBytesPerItem * count bytes are left, so
  // that a garbled count is an error, not an allocation.
  uint32_t ReadCount(uint32_t nMinBytesPerItem = 1);

  // An object reference: null tag 0x0000, or the object's class (new-class
  // tag FFFF + schema + name on first use, class tag 0x8000|n later) followed
  // by the object's record. Objects and classes are numbered from 1 in the
  // order of first appearance; an object written a second time is written as
  // a reference back to its number.
  void WriteObject(const CObject* pObject);
  // Reads an object reference. nullptr for the null tag. The class must be
  // registered, have the stored schema and be pRequired (when given). The
  // caller owns the object, so a reference back to an object read earlier
  // (which would make two owners of one object) is a kBadReference error.
  std::unique_ptr<CObject> ReadObject(const CRuntimeClass* pRequired);

  // Texts of the conversion at the file boundary, usable on their own.
  // Windows-1252 -> UTF-8; bytes that Windows-1252 leaves undefined map to
  // U+0080..U+009F as on Windows.
  static std::string Cp1252ToUtf8(std::string_view strCp1252);
  // UTF-8 -> Windows-1252; false when the text has a character that
  // Windows-1252 cannot hold or is not valid UTF-8.
  static bool Utf8ToCp1252(std::string_view strUtf8, std::string& rOut);

 private:
  void WriteStringLength(uint32_t n);
  uint32_t ReadStringLength(bool& rbWide);
  void CheckLeft(uint64_t nBytes, const char* pszWhat);
  void WriteTag(uint32_t nTag);  // object or class tag, in the word or big form
  void RequireStoring() const;
  void RequireLoading() const;

  EMode m_eMode;
  std::vector<uint8_t>* m_pStoreBuffer = nullptr;
  std::span<const uint8_t> m_loadData;
  std::FILE* m_pFile = nullptr;
  uint64_t m_nPos = 0;       // bytes read or written through this archive
  uint64_t m_nFileLeft = 0;  // loading from a file: bytes left at m_nPos

  // Reference numbering (index 0 is the null reference).
  struct SLoadEntry {
    const CRuntimeClass* pClass;  // set for a class entry
    bool bObject;                 // an object entry
  };
  std::vector<SLoadEntry> m_aLoaded{SLoadEntry{nullptr, false}};
  std::unordered_map<const void*, uint32_t> m_mapStored;  // class or object -> number
  uint32_t m_nNextStoreIndex = 1;
};

}  // namespace mw
