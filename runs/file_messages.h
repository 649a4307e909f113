#pragma once
// The planner's texts for problems with project and results files, in the
// current language: which file, what is wrong with it, and the technical
// detail last. Shared by the command line and the desktop program.
#include <cstdint>
#include <exception>
#include <string>

namespace mw {

class CResultsFileError;

// A failure while reading a project file (or saving one): a target that is no
// regular file, a file that cannot be opened or written (the system's
// reason), or a damaged file (the archive's detail after the file's name).
std::string ProjectFileErrorText(const std::string& strPath, const std::exception& e);
// A failure while reading a results file: a damaged file is named first and
// said not to be a readable results file, the reader's text (for example the
// matrix library's bounds message) follows as the detail.
std::string ResultsFileErrorText(const std::string& strPath, const CResultsFileError& e);
// The warning for bytes after the end of what the format holds.
std::string TrailingBytesText(const std::string& strPath, uint64_t nBytes);

}  // namespace mw
