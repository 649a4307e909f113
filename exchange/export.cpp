/*
 * Turns a network, and optionally one row of a simulation result, into GeoJSON, KML or CSV bytes
 * and writes them to disk. BuildExportResult first reduces the chosen row to aggregation nodes and
 * links with their colours and widths. ExportBytes then refuses impossible positions and hands the
 * data to one of three format writers, which share the metadata table, the node marks and the
 * coordinate rounding. WriteExportFiles sits on top: it splits nodes and links into two files
 * where the format calls for it, and builds all bytes before it writes any.
 */
#include "exchange/export.h"

#include <cctype>
#include <cmath>
#include <iterator>
#include <pugixml.hpp>
#include <sstream>
#include <stdexcept>

#include "exchange/json_writer.h"
#include "exchange/text.h"
#include "map/draw_links.h"
#include "model/network.h"
#include "model/node_position.h"
#include "model/number_text.h"
#include "model/project_file.h"
#include "model/utf8.h"
#include "text/string_store.h"

namespace mw {

namespace {

// The metadata fields of a node in export order, with the names the exports
// give them.
struct SMetaField {
  // Key under which the node's metadata store is asked for the value.
  const char* pszKey;
  // Name in the output: the GeoJSON property, the KML SimpleData name and the CSV column alike, so
  // renaming it changes all three formats.
  const char* pszName;
};
// The three writers, the KML schema and the CSV header all loop over this table. A new entry
// therefore appears everywhere at once, and header and rows stay in step without further edits.
constexpr SMetaField kMetaFields[] = {
    {kMetaCustomerId, "customer_id"}, {kMetaName, "customer_name"},      {kMetaAddress, "address"},
    {kMetaContact, "contacts"},       {kMetaStation, "station_address"}, {kMetaActive, "active"},
};

// Written as "not the other part", as is WantsLinks, so that kAll satisfies both tests.
bool WantsNodes(EExportWhat e) {
  return e != EExportWhat::kLinks;
}
bool WantsLinks(EExportWhat e) {
  return e != EExportWhat::kNodes;
}

// The serial is exported unsigned, matching the "uint" type in the KML schema. A negative stored
// value wraps modulo 2^32, so -1 would be shown as 4294967295.
uint32_t ShownSerial(const CNetworkNode& node) {
  return static_cast<uint32_t>(node.m_nSerial);
}

// The nodes marked on the map: the result's aggregation nodes while a result
// is shown, else the planner's own marks.
std::vector<bool> MarkedAggregation(const CNetwork& network, const SExportResult* pResult) {
  // One entry per position of the node list, empty positions included, so callers can index it
  // with the same i they use for Node(i). An empty position stays false unless the result names
  // it.
  std::vector<bool> aMarked(network.NodeCount(), false);
  for (size_t i = 0; i < network.NodeCount(); ++i) {
    if (pResult == nullptr && network.Node(i) != nullptr)
      aMarked[i] = network.Node(i)->m_bAggregation;
  }
  if (pResult != nullptr) {
    for (const uint32_t n : pResult->m_aAggregation) {
      // Indices past the end of the list are skipped here, whereas a link that names such a node
      // makes NodeAt throw.
      if (n < aMarked.size()) aMarked[n] = true;
    }
  }
  return aMarked;
}

// Coordinates keep 7 decimals of a degree (about 1 cm on the ground). JSON
// numbers are written shortest: the double of the rounded text has at most
// 7 decimals there.
constexpr int kCoordinateDecimals = 7;
// The one place where a coordinate is rounded. KML, CSV and the WKT column use this text directly
// and GeoJSON uses its parsed value, so the same node has the same position in every format.
std::string CoordinateText(double dDegrees) {
  return FormatFixed(dDegrees, kCoordinateDecimals);
}
// Rounds by way of the text: 8.123456789 becomes "8.1234568" and is read back as the double
// 8.1234568. Should the text not parse, the unrounded value is used.
double Coordinate(double dDegrees) {
  return ParseNumber(CoordinateText(dDegrees)).value_or(dDegrees);
}

// Resolves a link end. An index beyond the list and an empty position are both refused, which
// aborts the whole export instead of drawing a line to a place that does not exist. The reference
// points into the network, so the network must outlive its use.
const CNetworkNode& NodeAt(const CNetwork& network, uint32_t n) {
  const CNetworkNode* pNode = n < network.NodeCount() ? network.Node(n) : nullptr;
  if (pNode == nullptr)
    throw std::invalid_argument("a link names a node that the network does not have");
  return *pNode;
}

// ---------------------------------------------------------------------------
// GeoJSON

void WriteNumberOrNull(CJsonWriter& w, double d) {
  // JSON has no notation for NaN or infinity. Writing null keeps the key present, so every link
  // feature carries the same set of properties.
  if (std::isfinite(d)) {
    w.Number(d);
  } else {
    w.Null();
  }
}

}  // namespace

// Builds one FeatureCollection, node points first and link lines after them. The writer calls are
// strictly nested: every Key is followed by exactly one value, and every Begin has its End, partly
// in later statements, so moving a line can unbalance the document.
std::string GeoJsonBytes(const CNetwork& network, const SExportResult* pResult, EExportWhat eWhat) {
  CJsonWriter w(1);
  w.BeginObject()
      .Member("type", "FeatureCollection")
      .Member("name", network.m_strName)
      .Key("features")
      .BeginArray();
  if (WantsNodes(eWhat)) {
    const std::vector<bool> aMarked = MarkedAggregation(network, pResult);
    for (size_t i = 0; i < network.NodeCount(); ++i) {
      const CNetworkNode* pNode = network.Node(i);
      // An empty position is left out but still counts. With positions 0 and 2 filled and 1 empty,
      // the exported indices are 0 and 2, which is what from_index and to_index of the links refer
      // to.
      if (pNode == nullptr) continue;
      // RFC 7946: positions are longitude, latitude.
      w.BeginObject()
          .Member("type", "Feature")
          .Key("geometry")
          .BeginObject()
          .Member("type", "Point");
      w.Key("coordinates")
          .BeginArray()
          .Number(Coordinate(pNode->m_dLongitude))
          .Number(Coordinate(pNode->m_dLatitude))
          .EndArray();
      // The first EndObject closes the geometry. The feature itself stays open until the pair of
      // EndObject calls after the properties.
      w.EndObject().Key("properties").BeginObject();
      w.Member("kind", "node")
          .Member("index", static_cast<uint64_t>(i))
          .Member("name", pNode->m_strName)
          .Member("serial", ShownSerial(*pNode))
          .Member("building_type", pNode->m_nBuildingType)
          .Member("aggregation", pNode->m_bAggregation);
      // Written only with a result, next to "aggregation", which keeps the planner's own mark; a
      // reader can compare the two. The cast turns the proxy object of vector<bool> into a plain
      // bool for the writer.
      if (pResult != nullptr) w.Member("result_aggregation", static_cast<bool>(aMarked[i]));
      for (const SMetaField& f : kMetaFields)
        w.Member(f.pszName, pNode->m_metaData.GetValue(f.pszKey));
      w.EndObject().EndObject();
    }
  }
  // Links exist only in a result. Asking for links without one gives a valid collection with an
  // empty feature list, not an error.
  if (WantsLinks(eWhat) && pResult != nullptr) {
    for (const SExportLink& l : pResult->m_aLinks) {
      // Both ends are resolved before the feature is begun, so an unknown node throws without a
      // half-written feature.
      const CNetworkNode& from = NodeAt(network, l.m_nFrom);
      const CNetworkNode& to = NodeAt(network, l.m_nTo);
      w.BeginObject()
          .Member("type", "Feature")
          .Key("geometry")
          .BeginObject()
          .Member("type", "LineString");
      // A LineString holds an array of positions, hence one outer array around the two longitude
      // and latitude pairs.
      w.Key("coordinates").BeginArray();
      w.BeginArray()
          .Number(Coordinate(from.m_dLongitude))
          .Number(Coordinate(from.m_dLatitude))
          .EndArray();
      w.BeginArray()
          .Number(Coordinate(to.m_dLongitude))
          .Number(Coordinate(to.m_dLatitude))
          .EndArray();
      w.EndArray().EndObject().Key("properties").BeginObject();
      w.Member("kind", "link")
          .Member("from", from.m_strName)
          .Member("to", to.m_strName)
          .Member("from_index", l.m_nFrom)
          .Member("to_index", l.m_nTo)
          .Key("metric");
      // Supplies the value for the "metric" key that ends the statement above. The keys that
      // follow are paired with their numbers in the same way, because a value that may be null
      // cannot go through Member.
      WriteNumberOrNull(w, l.m_dMetric);
      w.Key("flow_from_to");
      WriteNumberOrNull(w, l.m_dFlowFromTo);
      w.Key("flow_to_from");
      WriteNumberOrNull(w, l.m_dFlowToFrom);
      w.Key("mean_flow");
      WriteNumberOrNull(w, l.m_dMeanFlow);
      w.Member("colour", l.m_strColour).Key("width");
      WriteNumberOrNull(w, l.m_dWidth);
      w.EndObject().EndObject();
    }
  }
  w.EndArray().EndObject();
  return w.Text() + "\n";
}

// ---------------------------------------------------------------------------
// KML

std::string KmlColour(const std::string& strRgb) {
  auto hex = [&](size_t i) {
    return strRgb.size() == 7 && strRgb[0] == '#' ? strRgb.substr(i, 2) : std::string("00");
  };
  std::string s = "ff" + hex(5) + hex(3) + hex(1);
  // The detour over unsigned char is needed because tolower is undefined for negative char values.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

namespace {

// Colours of the node icons: aggregation nodes red and larger, the others
// white (the viewer's default icon tinted).
constexpr const char* kNodeStyle = "node";
// Like kNodeStyle, this is both the id of a Style element and, behind a "#", the styleUrl of the
// placemarks that use it.
constexpr const char* kAggregationStyle = "aggregation_node";

// Appends a child element with text. pugixml copies the string, so the temporary may die after the
// call, and it escapes markup characters itself when saving.
void AddText(pugi::xml_node parent, const char* pszName, const std::string& strText) {
  parent.append_child(pszName).text().set(XmlSafeText(strText).c_str());
}

// The attributes of a placemark are typed by a Schema of the document
// (SimpleField with int, uint, bool, double or string), so that GIS tools
// read numbers as numbers; each placemark's values stand in SchemaData.
struct SKmlField {
  const char* pszName;
  const char* pszType;
};
// The id of the Schema element and the target of schemaUrl; both are made from this constant, so
// the reference cannot drift from its definition.
constexpr const char* kNodeSchema = "node";
constexpr const char* kLinkSchema = "link";
// Names and types the values that KmlBytes adds for a node. The two lists are kept apart, so a
// field added here also needs its AddData call there, under the same name.
constexpr SKmlField kKmlNodeFields[] = {
    {"index", "uint"}, {"serial", "uint"}, {"building_type", "int"}, {"aggregation", "bool"}};
constexpr SKmlField kKmlResultNodeField = {"result_aggregation", "bool"};
// The counterpart for links, likewise to be kept in step with the AddData calls of the link loop.
constexpr SKmlField kKmlLinkFields[] = {{"from", "string"},         {"to", "string"},
                                        {"from_index", "uint"},     {"to_index", "uint"},
                                        {"metric", "double"},       {"flow_from_to", "double"},
                                        {"flow_to_from", "double"}, {"mean_flow", "double"},
                                        {"colour", "string"},       {"width", "double"}};

void AddSchema(pugi::xml_node doc, const char* pszId, const std::vector<SKmlField>& aFields) {
  pugi::xml_node schema = doc.append_child("Schema");
  schema.append_attribute("name").set_value(pszId);
  schema.append_attribute("id").set_value(pszId);
  for (const SKmlField& f : aFields) {
    pugi::xml_node field = schema.append_child("SimpleField");
    field.append_attribute("name").set_value(f.pszName);
    field.append_attribute("type").set_value(f.pszType);
  }
}

// Gives the node schema in the order the values are written: the fixed fields, then
// result_aggregation if there is a result, then the metadata as strings. The flag must agree with
// the pResult test in KmlBytes, or placemarks would use a field that is not declared.
std::vector<SKmlField> KmlNodeFields(bool bResult) {
  std::vector<SKmlField> a(std::begin(kKmlNodeFields), std::end(kKmlNodeFields));
  if (bResult) a.push_back(kKmlResultNodeField);
  for (const SMetaField& f : kMetaFields) a.push_back({f.pszName, "string"});
  return a;
}

// Returns the inner SchemaData element rather than ExtendedData, so that AddData can append to it
// directly.
pugi::xml_node AddSchemaData(pugi::xml_node mark, const char* pszSchema) {
  pugi::xml_node data = mark.append_child("ExtendedData").append_child("SchemaData");
  data.append_attribute("schemaUrl").set_value((std::string("#") + pszSchema).c_str());
  return data;
}

// Every value is stored as text whatever its type; the schema is what tells a reader how to take
// it. Booleans are passed as "1" and "0".
void AddData(pugi::xml_node schemaData, const char* pszName, const std::string& strValue) {
  pugi::xml_node data = schemaData.append_child("SimpleData");
  data.append_attribute("name").set_value(pszName);
  data.text().set(XmlSafeText(strValue).c_str());
}

// The colour is already in KML's alpha, blue, green, red order and does not go through KmlColour:
// "ff0000ff" is opaque red, not blue.
void AddIconStyle(pugi::xml_node doc, const char* pszId, const char* pszColour, double dScale) {
  pugi::xml_node style = doc.append_child("Style");
  style.append_attribute("id").set_value(pszId);
  pugi::xml_node icon = style.append_child("IconStyle");
  AddText(icon, "color", pszColour);
  AddText(icon, "scale", FormatNumber(dScale));
}

// No blank may follow the comma, because in a KML coordinates element blanks separate one point
// from the next.
std::string KmlCoordinate(double dLongitude, double dLatitude) {
  return CoordinateText(dLongitude) + "," + CoordinateText(dLatitude);
}

}  // namespace

// Builds the document as a tree and saves it at the end. Styles and schemas come first, then a
// folder of nodes and a folder of links, so one file can hold both parts. Without a result the
// link schema and an empty "Links" folder are still written when links are wanted.
std::string KmlBytes(const CNetwork& network, const SExportResult* pResult, EExportWhat eWhat) {
  pugi::xml_document xml;
  // pugixml adds a plain declaration of its own only if the document has none. This one names the
  // encoding and must agree with the encoding passed to save.
  pugi::xml_node decl = xml.append_child(pugi::node_declaration);
  decl.append_attribute("version").set_value("1.0");
  decl.append_attribute("encoding").set_value("UTF-8");
  pugi::xml_node kml = xml.append_child("kml");
  kml.append_attribute("xmlns").set_value("http://www.opengis.net/kml/2.2");
  pugi::xml_node doc = kml.append_child("Document");
  AddText(doc, "name", network.m_strName);
  AddIconStyle(doc, kNodeStyle, "ffffffff", 1.0);
  AddIconStyle(doc, kAggregationStyle, "ff0000ff", 1.3);
  if (WantsNodes(eWhat)) AddSchema(doc, kNodeSchema, KmlNodeFields(pResult != nullptr));
  if (WantsLinks(eWhat)) {
    AddSchema(doc, kLinkSchema,
              std::vector<SKmlField>(std::begin(kKmlLinkFields), std::end(kKmlLinkFields)));
  }

  if (WantsNodes(eWhat)) {
    pugi::xml_node folder = doc.append_child("Folder");
    AddText(folder, "name", "Nodes");
    const std::vector<bool> aMarked = MarkedAggregation(network, pResult);
    for (size_t i = 0; i < network.NodeCount(); ++i) {
      const CNetworkNode* pNode = network.Node(i);
      if (pNode == nullptr) continue;
      pugi::xml_node mark = folder.append_child("Placemark");
      AddText(mark, "name", pNode->m_strName);
      // The icon follows the marks of the result when there is one. A node the planner marked but
      // the result did not choose is therefore drawn as an ordinary node, while its "aggregation"
      // value remains "1".
      AddText(mark, "styleUrl", std::string("#") + (aMarked[i] ? kAggregationStyle : kNodeStyle));
      pugi::xml_node extended = AddSchemaData(mark, kNodeSchema);
      AddData(extended, "index", std::to_string(i));
      AddData(extended, "serial", std::to_string(ShownSerial(*pNode)));
      AddData(extended, "building_type", std::to_string(pNode->m_nBuildingType));
      AddData(extended, "aggregation", pNode->m_bAggregation ? "1" : "0");
      if (pResult != nullptr) AddData(extended, "result_aggregation", aMarked[i] ? "1" : "0");
      for (const SMetaField& f : kMetaFields)
        AddData(extended, f.pszName, pNode->m_metaData.GetValue(f.pszKey));
      AddText(mark.append_child("Point"), "coordinates",
              KmlCoordinate(pNode->m_dLongitude, pNode->m_dLatitude));
    }
  }
  if (WantsLinks(eWhat)) {
    pugi::xml_node folder = doc.append_child("Folder");
    AddText(folder, "name", "Links");
    if (pResult != nullptr) {
      for (const SExportLink& l : pResult->m_aLinks) {
        const CNetworkNode& from = NodeAt(network, l.m_nFrom);
        const CNetworkNode& to = NodeAt(network, l.m_nTo);
        pugi::xml_node mark = folder.append_child("Placemark");
        AddText(mark, "name", from.m_strName + " \xE2\x80\x93 " + to.m_strName);
        // Each link has its own width, so its style is inline.
        pugi::xml_node line = mark.append_child("Style").append_child("LineStyle");
        AddText(line, "color", KmlColour(l.m_strColour));
        AddText(line, "width", FormatNumber(l.m_dWidth));
        pugi::xml_node extended = AddSchemaData(mark, kLinkSchema);
        AddData(extended, "from", from.m_strName);
        AddData(extended, "to", to.m_strName);
        AddData(extended, "from_index", std::to_string(l.m_nFrom));
        AddData(extended, "to_index", std::to_string(l.m_nTo));
        AddData(extended, "metric", FormatNumber(l.m_dMetric));
        AddData(extended, "flow_from_to", FormatNumber(l.m_dFlowFromTo));
        AddData(extended, "flow_to_from", FormatNumber(l.m_dFlowToFrom));
        AddData(extended, "mean_flow", FormatNumber(l.m_dMeanFlow));
        AddData(extended, "colour", l.m_strColour);
        AddData(extended, "width", FormatNumber(l.m_dWidth));
        pugi::xml_node geometry = mark.append_child("LineString");
        // Lets the line follow the terrain; without it a long link is drawn straight and can
        // disappear below the ground.
        AddText(geometry, "tessellate", "1");
        AddText(geometry, "coordinates",
                KmlCoordinate(from.m_dLongitude, from.m_dLatitude) + " " +
                    KmlCoordinate(to.m_dLongitude, to.m_dLatitude));
      }
    }
  }
  std::ostringstream os;
  xml.save(os, "  ", pugi::format_default, pugi::encoding_utf8);
  return os.str();
}

// ---------------------------------------------------------------------------
// CSV

namespace {

// A field as RFC 4180 writes it: quoted when it holds the separator, a
// quote, a line break, or blanks at either end (which a reader trims from
// unquoted fields).
std::string CsvField(const std::string& strRaw) {
  // Made valid UTF-8 before the test, so that the decision to quote is taken on the very text that
  // is written.
  const std::string s = ValidUtf8(strRaw);
  // The semicolon is included although the separator is a comma, since some spreadsheets split at
  // semicolons depending on their locale. The test for an empty field guards front() and back().
  const bool bQuote = s.find_first_of(",\"\r\n;") != std::string::npos ||
                      (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.back() == ' ' ||
                                      s.back() == '\t'));
  if (!bQuote) return s;
  std::string out = "\"";
  for (const char c : s) {
    // A quote inside a quoted field is doubled: the field a "b", c is written as "a ""b"", c".
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

// Appends one record to rOut, ended by CR LF as RFC 4180 has it. Quoting happens here, so callers
// pass raw fields; quoting them beforehand would double the quotes.
void CsvLine(std::string& rOut, const std::vector<std::string>& aFields) {
  for (size_t i = 0; i < aFields.size(); ++i) {
    if (i > 0) rOut.push_back(',');
    rOut += CsvField(aFields[i]);
  }
  rOut += "\r\n";
}

std::string CsvHeader(const std::vector<std::string>& aNames) {
  std::string out;
  CsvLine(out, aNames);
  return out;
}

// WKT puts a blank within a point and a comma between points, longitude first. Because of that
// comma, CsvField always quotes this column.
std::string WktLineString(const CNetworkNode& from, const CNetworkNode& to) {
  return "LINESTRING (" + CoordinateText(from.m_dLongitude) + " " +
         CoordinateText(from.m_dLatitude) + ", " + CoordinateText(to.m_dLongitude) + " " +
         CoordinateText(to.m_dLatitude) + ")";
}

}  // namespace

// Meant for free text such as names and metadata. Numbers must not go through it: a longitude of
// -5.25 would become '-5.25 and be read as text. It works on the content, so it comes before the
// quoting in CsvLine.
std::string CsvText(const std::string& strText) {
  // A spreadsheet runs a cell that starts with "=", "+", "-" or "@" as a
  // formula (and some also after a leading tab or carriage return); a
  // leading apostrophe makes it plain text there and is shown by no
  // spreadsheet.
  if (!strText.empty() &&
      std::string_view("=+-@\t\r").find(strText.front()) != std::string_view::npos) {
    return "'" + strText;
  }
  return strText;
}

// Returns either the node table or the link table. kAll is accepted only without a result, where
// it means the nodes; with a result the caller has to ask for each part separately, as
// BuildExportFiles does.
std::string CsvBytes(const CNetwork& network, const SExportResult* pResult, EExportWhat eWhat) {
  // A CSV file holds one table: GIS tools and the node importer read one
  // header and rows of the same columns.
  const bool bLinks = eWhat == EExportWhat::kLinks;
  if (eWhat == EExportWhat::kAll && pResult != nullptr) {
    throw std::invalid_argument(
        "a CSV file holds one table: the nodes and the links go to two files");
  }
  // The byte-order mark lets spreadsheets take the text as UTF-8; the node
  // importer and GDAL skip it.
  std::string out = "\xEF\xBB\xBF";
  if (!bLinks) {
    // The node table uses the importer's column names, so it reads back.
    std::vector<std::string> aHeader = {"name",      "serial",        "latitude",
                                        "longitude", "building_type", "aggregation"};
    // Sits between the fixed columns and the metadata. The rows below push their fields under the
    // same condition and in the same order, otherwise values would land under the wrong heading.
    if (pResult != nullptr) aHeader.push_back("result_aggregation");
    for (const SMetaField& f : kMetaFields) aHeader.push_back(f.pszName);
    out += CsvHeader(aHeader);
    const std::vector<bool> aMarked = MarkedAggregation(network, pResult);
    for (size_t i = 0; i < network.NodeCount(); ++i) {
      const CNetworkNode* pNode = network.Node(i);
      if (pNode == nullptr) continue;
      std::vector<std::string> aFields = {CsvText(pNode->m_strName),
                                          std::to_string(ShownSerial(*pNode)),
                                          CoordinateText(pNode->m_dLatitude),
                                          CoordinateText(pNode->m_dLongitude),
                                          std::to_string(pNode->m_nBuildingType),
                                          pNode->m_bAggregation ? "1" : "0"};
      if (pResult != nullptr) aFields.push_back(aMarked[i] ? "1" : "0");
      for (const SMetaField& f : kMetaFields)
        aFields.push_back(CsvText(pNode->m_metaData.GetValue(f.pszKey)));
      CsvLine(out, aFields);
    }
    return out;
  }
  // The link table: both ends by name, index and position, and the line as
  // WKT, which GDAL and QGIS take as the geometry of a column named "WKT".
  out += CsvHeader({"from", "to", "from_index", "to_index", "from_latitude", "from_longitude",
                    "to_latitude", "to_longitude", "metric", "flow_from_to", "flow_to_from",
                    "mean_flow", "colour", "width", "WKT"});
  // Without a result the link table consists of its header line alone.
  if (pResult != nullptr) {
    for (const SExportLink& l : pResult->m_aLinks) {
      const CNetworkNode& from = NodeAt(network, l.m_nFrom);
      const CNetworkNode& to = NodeAt(network, l.m_nTo);
      // The fields follow the header above one by one. The separate position columns have latitude
      // first, whereas the WKT column has longitude first.
      CsvLine(out, {CsvText(from.m_strName), CsvText(to.m_strName), std::to_string(l.m_nFrom),
                    std::to_string(l.m_nTo), CoordinateText(from.m_dLatitude),
                    CoordinateText(from.m_dLongitude), CoordinateText(to.m_dLatitude),
                    CoordinateText(to.m_dLongitude), FormatNumber(l.m_dMetric),
                    FormatNumber(l.m_dFlowFromTo), FormatNumber(l.m_dFlowToFrom),
                    FormatNumber(l.m_dMeanFlow), l.m_strColour, FormatNumber(l.m_dWidth),
                    WktLineString(from, to)});
    }
  }
  return out;
}

// ---------------------------------------------------------------------------

std::optional<EExportFormat> ExportFormatOfPath(const std::string& strPath) {
  const size_t nDot = strPath.find_last_of('.');
  const size_t nSlash = strPath.find_last_of('/');
  // A dot before the last slash belongs to a directory: "v1.2/net" has no extension and gives no
  // format.
  if (nDot == std::string::npos || (nSlash != std::string::npos && nDot < nSlash))
    return std::nullopt;
  std::string strExt = strPath.substr(nDot + 1);
  // Makes the comparison independent of case, so "net.KML" is recognised.
  for (char& c : strExt) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (strExt == "geojson" || strExt == "json") return EExportFormat::kGeoJson;
  if (strExt == "kml") return EExportFormat::kKml;
  if (strExt == "csv") return EExportFormat::kCsv;
  return std::nullopt;
}

// Accepts exactly these lower-case words; anything else gives nullopt, and the caller decides how
// to report it.
std::optional<EExportWhat> ParseExportWhat(const std::string& strText) {
  if (strText == "nodes") return EExportWhat::kNodes;
  if (strText == "links") return EExportWhat::kLinks;
  if (strText == "all") return EExportWhat::kAll;
  return std::nullopt;
}

// Combines two lists by position: pair k supplies the node indices and the matrix entries, drawn
// link k the colour and width. Both must come from the same M and F, or links would carry the
// style of others.
std::vector<SExportLink> BuildExportLinks(const arma::mat& M, const arma::mat& F,
                                          const CNetwork& network) {
  // The map's own rule gives colours and widths; the pairs come in the same
  // order.
  const CQXDrawLinkArray aDrawn = BuildResultLinks(M, F, network, 1.0);
  const auto aPairs = ResultLinkPairs(M, F);
  std::vector<SExportLink> aLinks;
  aLinks.reserve(aPairs.size());
  for (size_t k = 0; k < aPairs.size(); ++k) {
    const auto [j, i] = aPairs[k];
    SExportLink l;
    l.m_nFrom = j;
    l.m_nTo = i;
    // The smaller of the two directions: entries 3.0 and 2.5 give 2.5. If the comparison does not
    // hold, as with equal values or a NaN, M(i, j) is taken.
    l.m_dMetric = M(i, j) > M(j, i) ? M(j, i) : M(i, j);
    l.m_dFlowFromTo = F(j, i);
    l.m_dFlowToFrom = F(i, j);
    // Half the sum of both directions, so flows of 300 and 100 give 200.
    l.m_dMeanFlow = (F(j, i) + F(i, j)) * 0.5;
    l.m_strColour = aDrawn[k].strokeColor;
    l.m_dWidth = aDrawn[k].strokeWeight;
    aLinks.push_back(std::move(l));
  }
  return aLinks;
}

// Picks one row, counted from 0, out of a result table. The empty table is refused first, which
// also keeps n_rows - 1 in the next message from wrapping below zero. The column check comes
// before the cells are read.
SExportResult BuildExportResult(const SimulationResultSet& results, size_t nRow,
                                const CNetwork& network) {
  if (results.n_rows == 0) throw std::invalid_argument("the result table has no rows");
  if (nRow >= results.n_rows) {
    throw std::invalid_argument("row " + std::to_string(nRow) + " is beyond the last row (" +
                                std::to_string(results.n_rows - 1) + ")");
  }
  if (results.n_cols < kResultColumns)
    throw std::invalid_argument("the result table holds no link metrics or flows");
  return BuildExportResult(nRow, results(nRow, kResultApIndices), results(nRow, kResultLinkMetrics),
                           results.LinkFlows(nRow), network);
}

// Works on the bare matrices, so it also serves a caller that has no result table; the row number
// is only recorded and used in messages.
SExportResult BuildExportResult(size_t nRow, const arma::mat& aggregation, const arma::mat& M,
                                const arma::mat& F, const CNetwork& network) {
  SExportResult result;
  result.m_nRow = nRow;
  // Stored indices are doubles; one that is no node index of the network
  // (a damaged file) is refused before it is converted.
  for (const double d : aggregation) {
    // The range test is negated so that NaN, for which every comparison is false, is refused as
    // well. With 5 nodes 4.0 passes, while 5.0, -1.0 and 2.5 throw. Converting a value outside the
    // range of uint32_t would be undefined, so this must stay ahead of the cast.
    if (!(d >= 0.0 && d < static_cast<double>(network.NodeCount())) || d != std::floor(d)) {
      throw std::invalid_argument("row " + std::to_string(nRow) +
                                  " names an aggregation node that the network does not have");
    }
    result.m_aAggregation.push_back(static_cast<uint32_t>(d));
  }
  result.m_bPacketCheck = PassesPacketRepetitionCheck(M, F);
  // If the check fails the link list stays empty but the aggregation nodes are kept, so the nodes
  // can still be exported with their result marks. m_bPacketCheck tells the caller why there are
  // no links.
  if (result.m_bPacketCheck) result.m_aLinks = BuildExportLinks(M, F, network);
  return result;
}

// Returns the message for the first node whose position is impossible, or nullopt if there is
// none. Empty positions are passed over because they are not exported either.
std::optional<std::string> ImpossibleExportPosition(const CNetwork& network) {
  for (size_t i = 0; i < network.NodeCount(); ++i) {
    const CNetworkNode* pNode = network.Node(i);
    if (pNode == nullptr || IsPossibleLatLng(pNode->m_dLatitude, pNode->m_dLongitude)) continue;
    // In the language of the program: the desktop shows it in its export
    // failure message, the command line on standard error.
    return FormatLocalised("IDS_EXPORT_BADPOSITION", std::to_string(i), ValidUtf8(pNode->m_strName),
                           ValidUtf8(network.m_strName), LocalisedNumber(pNode->m_dLatitude),
                           LocalisedNumber(pNode->m_dLongitude));
  }
  return std::nullopt;
}

// The common way to all three formats. The position check covers every node even when only links
// are wanted, and it runs before any bytes are built.
std::string ExportBytes(EExportFormat eFormat, const CNetwork& network,
                        const SExportResult* pResult, EExportWhat eWhat) {
  // A point without a place would be written as null or "nan", which GIS
  // tools drop or refuse: the export stops and names the node.
  if (const std::optional<std::string> strProblem = ImpossibleExportPosition(network)) {
    throw std::invalid_argument(*strProblem);
  }
  switch (eFormat) {
    case EExportFormat::kGeoJson:
      return GeoJsonBytes(network, pResult, eWhat);
    case EExportFormat::kKml:
      return KmlBytes(network, pResult, eWhat);
    case EExportFormat::kCsv:
      return CsvBytes(network, pResult, eWhat);
  }
  // Reached only by a value outside the enumeration. With no default label in the switch, a
  // compiler can warn when a new format is left out.
  throw std::invalid_argument("unknown export format");
}

// Writes a single file at exactly the given path and never splits it, so CSV with kAll and a
// result throws before anything is written. WriteExportFiles is the variant that splits.
void WriteExportFile(const std::string& strPath, EExportFormat eFormat, const CNetwork& network,
                     const SExportResult* pResult, EExportWhat eWhat) {
  const std::string strBytes = ExportBytes(eFormat, network, pResult, eWhat);
  // The span only borrows the bytes, so strBytes has to live until the call returns.
  WriteTextExportFile(
      strPath,
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(strBytes.data()), strBytes.size()));
}

std::string ExportPartPath(const std::string& strPath, const char* pszPart) {
  const size_t nSlash = strPath.find_last_of('/');
  const size_t nDot = strPath.find_last_of('.');
  // Finds where the part name goes: "out/net.geojson" with "nodes" gives "out/net_nodes.geojson".
  // Without an extension it is appended, so "v1.2/net" gives "v1.2/net_nodes". A dot that begins
  // the file name starts no extension. That also holds without a slash, because npos + 1 wraps to
  // 0: ".csv" gives ".csv_nodes".
  const size_t nStem = nDot == std::string::npos ||
                               (nSlash != std::string::npos && nDot < nSlash) || nDot == nSlash + 1
                           ? strPath.size()
                           : nDot;
  return strPath.substr(0, nStem) + "_" + pszPart + strPath.substr(nStem);
}

// Only a request for everything with a result has two parts to separate. KML is exempt since it
// keeps them in two folders of one document.
bool ExportNeedsTwoFiles(EExportFormat eFormat, const SExportResult* pResult, EExportWhat eWhat) {
  return eWhat == EExportWhat::kAll && pResult != nullptr && eFormat != EExportFormat::kKml;
}

// Builds the content in memory and touches no file. In the split case ExportBytes is called with
// kNodes and kLinks, never with kAll, which is what keeps CsvBytes from refusing the request.
std::vector<SExportFile> BuildExportFiles(const std::string& strPath, EExportFormat eFormat,
                                          const CNetwork& network, const SExportResult* pResult,
                                          EExportWhat eWhat) {
  std::vector<SExportFile> aFiles;
  if (ExportNeedsTwoFiles(eFormat, pResult, eWhat)) {
    aFiles.push_back({ExportPartPath(strPath, "nodes"), EExportWhat::kNodes,
                      ExportBytes(eFormat, network, pResult, EExportWhat::kNodes)});
    aFiles.push_back({ExportPartPath(strPath, "links"), EExportWhat::kLinks,
                      ExportBytes(eFormat, network, pResult, EExportWhat::kLinks)});
  } else {
    aFiles.push_back({strPath, eWhat, ExportBytes(eFormat, network, pResult, eWhat)});
  }
  return aFiles;
}

std::vector<std::string> WriteExportFiles(const std::string& strPath, EExportFormat eFormat,
                                          const CNetwork& network, const SExportResult* pResult,
                                          EExportWhat eWhat) {
  // Every file's bytes exist before the first is written: a refused export
  // (a node without a position) writes nothing.
  const std::vector<SExportFile> aFiles =
      BuildExportFiles(strPath, eFormat, network, pResult, eWhat);
  // The span points into the string held by aFiles, which is const and outlives both loops below.
  auto bytesOf = [](const SExportFile& f) {
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(f.m_strBytes.data()),
                                    f.m_strBytes.size());
  };
  // A refused target (a project or results file) stops the export before
  // the first of its files is written: the writer reports the refusal.
  for (const SExportFile& f : aFiles) {
    if (IsProjectOrResultsTarget(f.m_strPath)) WriteTextExportFile(f.m_strPath, bytesOf(f));
  }
  // Collects the paths actually used, nodes before links. After a split neither of them equals
  // strPath, so a caller should report these.
  std::vector<std::string> aWritten;
  for (const SExportFile& f : aFiles) {
    WriteTextExportFile(f.m_strPath, bytesOf(f));
    aWritten.push_back(f.m_strPath);
  }
  return aWritten;
}

}  // namespace mw
