#pragma once
// Export of a network and, when one is shown, a simulation result, as
// GeoJSON (RFC 7946), KML 2.2 and CSV for GIS tools and spreadsheets. The
// command line and the desktop program both call ExportBytes, so the same
// network and result give the same bytes from either.
#include <armadillo>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/simulation.h"

namespace mw {

class CNetwork;

enum class EExportFormat { kGeoJson, kKml, kCsv };
// Which features an export holds.
enum class EExportWhat { kNodes, kLinks, kAll };

// The format a path names by its extension (".geojson" or ".json", ".kml",
// ".csv"; letter case ignored); nullopt for any other.
std::optional<EExportFormat> ExportFormatOfPath(const std::string& strPath);
// "nodes", "links", "all"; nullopt for any other text.
std::optional<EExportWhat> ParseExportWhat(const std::string& strText);

// One drawn result link, as the map draws it: the pair (from node j, to
// node i, j > i), the smaller metric of both directions, the flows of both
// directions and their mean (bit/s), the quality colour ("#rrggbb") and the
// line width in pixels.
struct SExportLink {
  uint32_t m_nFrom = 0;
  uint32_t m_nTo = 0;
  double m_dMetric = 0.0;
  double m_dFlowFromTo = 0.0;  // F(from, to)
  double m_dFlowToFrom = 0.0;  // F(to, from)
  double m_dMeanFlow = 0.0;
  std::string m_strColour;
  double m_dWidth = 1.0;
};

// The result shown with a network: its row, its aggregation nodes and its
// drawn links (none when the result fails the packet-repetition check, as
// the map then shows none).
struct SExportResult {
  size_t m_nRow = 0;
  std::vector<uint32_t> m_aAggregation;
  bool m_bPacketCheck = true;
  std::vector<SExportLink> m_aLinks;
};

// The links the map draws for metrics M and flows F over the network (the
// same rule, colours and widths). Throws std::invalid_argument for matrices
// that do not fit the network.
std::vector<SExportLink> BuildExportLinks(const arma::mat& linkMetrics, const arma::mat& linkFlows,
                                          const CNetwork& network);
// Row nRow of a result table over the network it was computed for. Throws
// std::invalid_argument naming the fault for a row beyond the table, a table
// without metrics and flows, or aggregation indices the network lacks.
SExportResult BuildExportResult(const SimulationResultSet& results, size_t nRow,
                                const CNetwork& network);
// The same for one row given by its matrices (aggregation node indices as
// doubles, metrics, flows), as a panel holds the row it shows.
SExportResult BuildExportResult(size_t nRow, const arma::mat& aggregation,
                                const arma::mat& linkMetrics, const arma::mat& linkFlows,
                                const CNetwork& network);

// The text naming the first node whose position is no place on the earth
// (not finite, or outside the ranges of latitude and longitude); nullopt
// when every node has one.
std::optional<std::string> ImpossibleExportPosition(const CNetwork& network);

// The export file's bytes (UTF-8). pResult null: the network alone (a links
// export then holds no features). Coordinates have 7 decimals (about 1 cm).
// Throws std::invalid_argument naming the node when a node has no valid
// position (ImpossibleExportPosition), and for CSV nodes and links of a
// result together (a CSV file holds one table).
std::string ExportBytes(EExportFormat eFormat, const CNetwork& network,
                        const SExportResult* pResult, EExportWhat eWhat = EExportWhat::kAll);
// Writes them through WriteFileAtomically (an earlier file survives a failed
// write). Throws CArchiveException with the system's reason.
void WriteExportFile(const std::string& strPath, EExportFormat eFormat, const CNetwork& network,
                     const SExportResult* pResult, EExportWhat eWhat = EExportWhat::kAll);

// One file of an export: where it goes, what it holds, its bytes.
struct SExportFile {
  std::string m_strPath;
  EExportWhat m_eWhat;
  std::string m_strBytes;
};
// Whether nodes and links of a result go to two files: in CSV (one table per
// file) and in GeoJSON (one geometry type per layer, which shapefiles and
// other GIS formats need); KML keeps them in one file as two folders.
bool ExportNeedsTwoFiles(EExportFormat eFormat, const SExportResult* pResult, EExportWhat eWhat);
// "dir/town.csv" with the part "links": "dir/town_links.csv".
std::string ExportPartPath(const std::string& strPath, const char* pszPart);
// The files of an export named strPath: that file, or NAME_nodes.EXT and
// NAME_links.EXT beside it when ExportNeedsTwoFiles. Throws as ExportBytes.
std::vector<SExportFile> BuildExportFiles(const std::string& strPath, EExportFormat eFormat,
                                          const CNetwork& network, const SExportResult* pResult,
                                          EExportWhat eWhat);
// Builds them all, then writes each through WriteTextExportFile; returns the
// paths written. Nothing is written when building fails or a target is a
// project or results file.
std::vector<std::string> WriteExportFiles(const std::string& strPath, EExportFormat eFormat,
                                          const CNetwork& network, const SExportResult* pResult,
                                          EExportWhat eWhat);

// A CSV text cell as a spreadsheet shows it and never runs it: a text that
// starts with "=", "+", "-", "@", a tab or a carriage return gets a leading
// apostrophe.
std::string CsvText(const std::string& strText);

// The pieces, for the tests and for callers that need one format.
std::string GeoJsonBytes(const CNetwork& network, const SExportResult* pResult, EExportWhat eWhat);
std::string KmlBytes(const CNetwork& network, const SExportResult* pResult, EExportWhat eWhat);
std::string CsvBytes(const CNetwork& network, const SExportResult* pResult, EExportWhat eWhat);

// KML's colour of an "#rrggbb" colour at full opacity: "ffbbggrr".
std::string KmlColour(const std::string& strRgb);

}  // namespace mw
