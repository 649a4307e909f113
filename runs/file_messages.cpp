/*
 * Turns failures on project and results files into one text for the user, chosen by the
 * exception's type and cause: causes whose own text suffices pass through, the rest get a
 * localised sentence.
 */
#include "runs/file_messages.h"

#include "model/archive.h"
#include "runs/results_file.h"
#include "text/string_store.h"

namespace mw {

std::string ProjectFileErrorText(const std::string& strPath, const std::exception& e) {
  const auto* pArchive = dynamic_cast<const CArchiveException*>(&e);
  // Casting the pointer yields null for any other exception type, whose own text is then returned
  // without strPath.
  if (pArchive == nullptr) return e.what();
  switch (pArchive->m_eCause) {
    case CArchiveException::kProtectedTarget:
      // The path stored in the exception takes precedence; strPath only fills in when that is
      // empty.
      return FormatLocalised("IDS_FILE_PROTECTEDTARGET",
                             pArchive->m_strPath.empty() ? strPath : pArchive->m_strPath);
    case CArchiveException::kNotRegularFile:
      return FormatLocalised("IDS_FILE_NOTREGULAR",
                             pArchive->m_strPath.empty() ? strPath : pArchive->m_strPath);
    case CArchiveException::kReadFailed:
    case CArchiveException::kWriteFailed:
    case CArchiveException::kCreateFailed:
      // The text names the file and the system's reason already.
      return e.what();
    // A cause added later lands here and is reported as damage unless it gets its own case.
    default:
      return FormatLocalised("IDS_FILE_DAMAGEDPROJECT", strPath, std::string(e.what()));
  }
}

std::string ResultsFileErrorText(const std::string& strPath, const CResultsFileError& e) {
  switch (e.m_eKind) {
    case CResultsFileError::kOpenFailed:
    case CResultsFileError::kCreateFailed:
      return e.Describe();
    default:
      return FormatLocalised("IDS_RESULTS_DAMAGED", strPath, e.Describe());
  }
}

std::string TrailingBytesText(const std::string& strPath, uint64_t nBytes) {
  // The count goes before the path, the reverse of the damage texts.
  return FormatLocalised("IDS_FILE_TRAILINGBYTES", static_cast<long long>(nBytes), strPath);
}

}  // namespace mw
