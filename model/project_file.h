#pragma once
// The project file (".mwp"): a version header string, then the networks of the
// project (network count, then key and network record of each). The version
// header and probe are shared with the results file (".mwr").
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "model/archive.h"

namespace mw {

class CNetworksMap;

inline constexpr const char* kProjectExtension = ".mwp";
inline constexpr const char* kResultsExtension = ".mwr";

// "Meshwright Version :" followed by the program's version text.
std::string VersionHeaderText();
// The running program's version as the probe reads it (1.01 for 1.01.0.36).
double ProgramFileVersion();
// Reads a decimal number from the start of the text, every "," counting as
// ".", as the C library reads one (leading blanks, sign, exponent) but
// independent of the locale; stops at the first character that cannot
// continue the number. 0.0 when no number starts there.
double ParseVersionNumber(const std::string& strText);

// The extension test: the path must end in strExt, with exact letter case
// ("x.MWP" and "a.mwp.bak" fail; "old.mwp/a.mwp" and "a.mwp.bak.mwp" pass).
bool IsReadablePath(const std::string& strPath, const std::string& strExt);

// The version probe. A file longer than 72 bytes: the text of its first 70
// bytes (up to the first zero byte) is searched for "Version"; absent gives
// 1.0, present gives the number 9 characters after it. A file of 72 bytes or
// less is not probed and gets dShortFileVersion (the program's version for
// project files, 0 for results files).
double ProbeFileVersion(std::span<const uint8_t> fileBytes, double dShortFileVersion);
// The same on an open file; the file is positioned at its start afterwards.
// Throws CArchiveException (kReadFailed) when the file cannot be read.
double ProbeFileVersion(std::FILE* pFile, double dShortFileVersion);

// Writes the header string.
void WriteVersionHeader(CArchive& ar);
// Sets ar.m_dFileVersion to dFileVersion and, when it is above 1.0, reads the
// header string and discards it.
void ReadVersionHeader(CArchive& ar, double dFileVersion);

// The whole project: header, network count (0 when pMap is null), networks.
void WriteProject(CArchive& ar, const CNetworksMap* pMap);
std::vector<uint8_t> WriteProjectBytes(const CNetworksMap* pMap);
// Probes, then reads the networks into rOut (cleared first; left empty when
// reading fails), restores every node's m_pNetwork and returns the file
// version. An empty input is an empty project of version 0.0. The extension
// test is the caller's (IsReadablePath). Throws CArchiveException, also for a
// negative network count. Bytes after the last network are not read; their
// number goes to *pTrailingBytes when given, so that the caller can warn that
// a save would drop them.
double ReadProjectBytes(std::span<const uint8_t> fileBytes, CNetworksMap& rOut,
                        uint64_t* pTrailingBytes = nullptr);

// Writes a temporary file beside strPath, flushes and syncs it, then renames
// it over strPath, so a failed write leaves the earlier file as it was. A
// symbolic link stays a link: the file it points to is replaced. A target that
// exists but is not a regular file (device, pipe, socket, folder) is never
// replaced: CArchiveException (kNotRegularFile) and nothing is written.
// The temporary file is unnamed (O_TMPFILE) until it is complete where the
// file system offers that, so a process killed while writing leaves nothing;
// elsewhere it is named ".NAME.tmpPID.N", and such names left by processes
// that no longer run are removed by the next save of the same target.
// Throws CArchiveException (kWriteFailed) with the path and the system's
// reason, also for symbolic links that lead round in a loop (the links stay).
void WriteFileAtomically(const std::string& strPath, std::span<const uint8_t> bytes);
// The same; bNamedOnly uses the named temporary even where an unnamed one is
// possible.
void WriteFileAtomically(const std::string& strPath, std::span<const uint8_t> bytes,
                         bool bNamedOnly);
// A piece of a file's content, and what writes the whole content piece by
// piece to the sink it is given (a sink throws what a failed write throws).
// The writer may be called a second time, and must then give the same bytes.
using ByteSink = std::function<void(std::span<const uint8_t>)>;
using ContentWriter = std::function<void(const ByteSink&)>;
// The same for content made while it is written, so that a large file never
// has to be whole in memory. What the writer throws leaves the earlier file
// as it was.
void WriteFileAtomically(const std::string& strPath, const ContentWriter& write);
void WriteFileAtomically(const std::string& strPath, const ContentWriter& write, bool bNamedOnly);

// Test seam of WriteFileAtomically: called with "written" (all bytes in the
// temporary), "synced" (on disk) and, for an unnamed temporary, "linked" (it
// has its temporary name). A test process kills itself there.
using WriteStageHook = void (*)(const char* pszStage);
void SetWriteStageHook(WriteStageHook pfnHook);
// Process-wide switch of the unnamed temporary (on by default).
void SetUnnamedTemporariesEnabled(bool bEnabled);

// Bytes a file may grow by while ReadWholeFile reads it.
inline constexpr size_t kReadMarginBytes = 1 << 20;
// The whole content of a regular file, never more than its size when opened
// plus kReadMarginBytes. Anything else (a device such as /dev/zero, a pipe, a
// folder) is refused with CArchiveException (kNotRegularFile) before a byte is
// read. Other failures throw CArchiveException (kReadFailed).
std::vector<uint8_t> ReadWholeFile(const std::string& strPath);

// Whether a text export must not be written to strPath: the path's file
// name, or the name of the file its symbolic links lead to, ends in ".mwp" or
// ".mwr" in any letter case, or the file there begins with the version header
// of project and results files (a project renamed to "a.txt").
bool IsProjectOrResultsTarget(const std::string& strPath);
// The one writer of every export (metadata export, node coordinates,
// GeoJSON, KML, CSV, the PDF report) of both programs: WriteFileAtomically,
// except that a target IsProjectOrResultsTarget names is refused with
// CArchiveException (kProtectedTarget) and nothing is written.
void WriteTextExportFile(const std::string& strPath, std::span<const uint8_t> bytes);

void WriteProjectFile(const std::string& strPath, const CNetworksMap* pMap);
double ReadProjectFile(const std::string& strPath, CNetworksMap& rOut,
                       uint64_t* pTrailingBytes = nullptr);

// Sets m_pNetwork of every node to the network that lists it.
void RestoreNodeLinks(CNetworksMap& rMap);

}  // namespace mw
