#pragma once
// GDAL's ogrinfo and ogr2ogr as an independent reader of the exports: the
// tests run them as child processes and read their text output.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace mw::test {

// The output (standard output and error) of a command line; the exit status
// goes to *pExit.
inline std::string RunTool(const std::vector<std::string>& aArgs, int* pExit = nullptr) {
  std::string strCommand;
  for (const std::string& a : aArgs) {
    std::string q = "'";
    for (const char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    strCommand += q + "' ";
  }
  strCommand += "2>&1";
  std::string out;
  std::FILE* p = ::popen(strCommand.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int nStatus = ::pclose(p);
  if (pExit) *pExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
  return out;
}

inline bool HaveOgrTools() {
  return std::filesystem::exists(MW_OGRINFO) && std::filesystem::exists(MW_OGR2OGR);
}

// One feature as ogrinfo -al prints it: its layer, its fields (name ->
// value as text), its style string and its geometry in WKT.
struct SOgrFeature {
  std::string strLayer;
  std::map<std::string, std::string> mapFields;
  std::string strStyle;
  std::string strGeometry;
};

// The features of every layer of a file, read with `ogrinfo -al -q`.
inline std::vector<SOgrFeature> ReadFeatures(const std::string& strPath, int* pExit = nullptr) {
  const std::string strOut = RunTool({MW_OGRINFO, "-al", "-q", strPath}, pExit);
  std::vector<SOgrFeature> aFeatures;
  size_t nPos = 0;
  while (nPos < strOut.size()) {
    size_t nEnd = strOut.find('\n', nPos);
    if (nEnd == std::string::npos) nEnd = strOut.size();
    const std::string strLine = strOut.substr(nPos, nEnd - nPos);
    nPos = nEnd + 1;
    if (strLine.rfind("OGRFeature(", 0) == 0) {
      SOgrFeature f;
      f.strLayer = strLine.substr(11, strLine.find(')') - 11);
      aFeatures.push_back(f);
      continue;
    }
    if (aFeatures.empty() || strLine.size() < 3 || strLine.rfind("  ", 0) != 0) continue;
    const std::string strBody = strLine.substr(2);
    if (strBody.rfind("Style = ", 0) == 0) {
      aFeatures.back().strStyle = strBody.substr(8);
    } else if (const size_t nEq = strBody.find(") = ");
               nEq != std::string::npos && strBody.find(" (") < nEq) {
      aFeatures.back().mapFields[strBody.substr(0, strBody.find(" ("))] = strBody.substr(nEq + 4);
    } else if (strBody.rfind("POINT", 0) == 0 || strBody.rfind("LINESTRING", 0) == 0) {
      aFeatures.back().strGeometry = strBody;
    }
  }
  return aFeatures;
}

}  // namespace mw::test
