// meshwright-cli export-metadata PROJECT.mwp OUT.txt [--network NAME]: the
// metadata export file of one network, byte for byte as the desktop
// program's File > Export metadata writes it.
#include <iostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/network_output.h"
#include "exchange/text.h"
#include "model/archive.h"
#include "model/metadata_export.h"
#include "model/network.h"
#include "model/project_file.h"
#include "runs/file_messages.h"
#include "text/string_store.h"

namespace mw::cli {

namespace {

// The network named NAME (its name, else its key); without a name the
// network the project marks as current, as the desktop program shows it
// after opening the project.
const CNetwork* ChooseNetwork(const CNetworksMap& map, const std::string* pName) {
  if (pName != nullptr) {
    for (const auto& [strKey, pNet] : map) {
      if (pNet->m_strName == *pName) return pNet.get();
    }
    const CNetwork* pByKey = map.Lookup(*pName);
    return pByKey;
  }
  for (const auto& [strKey, pNet] : map) {
    if (pNet->m_bActive) return pNet.get();
  }
  return nullptr;
}

std::string NetworkNames(const CNetworksMap& map) {
  std::string str;
  for (const auto& [strKey, pNet] : map)
    str += (str.empty() ? "\"" : ", \"") + TerminalText(pNet->m_strName) + "\"";
  return str.empty() ? "none" : str;
}

int RunExportMetadata(const ParsedArgs& args) {
  const std::vector<std::string>& aFiles = args.Operands();
  const bool bNetwork = args.Has("--network");
  const std::string strNetwork = args.Value("--network").value_or("");
  if (aFiles.size() != 2) throw UsageError("a project file and an output file are needed");
  const std::string& strProject = aFiles[0];
  const std::string& strOut = aFiles[1];
  if (!IsStdStream(strProject) && !IsReadablePath(strProject, kProjectExtension)) {
    std::cerr << "meshwright-cli export-metadata: \"" << strProject
              << "\" is not read: a project file name ends in \".mwp\" (in small letters)\n";
    return kExitFileError;
  }
  CNetworksMap map;
  if (IsStdStream(strProject)) {
    ReadProjectBytes(ReadStandardInput(), map);
  } else {
    ReadProjectFile(strProject, map);  // archive errors: exit 1 from main
  }
  const CNetwork* pNetwork = ChooseNetwork(map, bNetwork ? &strNetwork : nullptr);
  if (pNetwork == nullptr) {
    std::cerr << "meshwright-cli export-metadata: "
              << (bNetwork
                      ? "the project has no network \"" + strNetwork + "\""
                      : std::string(
                            "the project marks no network as current; name one with --network"))
              << " (networks: " << NetworkNames(map) << ")\n";
    return kExitFileError;
  }
  SMetaExport result;
  try {
    if (IsStdStream(strOut)) {
      result = BuildMetaDataExport(pNetwork);
      WriteStandardOutput(std::string_view(reinterpret_cast<const char*>(result.m_aBytes.data()),
                                           result.m_aBytes.size()));
    } else {
      result = WriteMetaDataExport(strOut, pNetwork);
    }
  } catch (const CArchiveException& e) {
    // The desktop program's message in the language of --lang, with the reason.
    std::cerr << "meshwright-cli export-metadata: "
              << FormatLocalised("IDS_META_EXPORT_FAILED", ProjectFileErrorText(strOut, e)) << "\n";
    return kExitFileError;
  }
  if (!result.m_aReplacedNodes.empty()) {
    std::string strNodes;
    for (const std::string& s : result.m_aReplacedNodes)
      strNodes += (strNodes.empty() ? "" : ", ") + s;
    std::string strWarning = FormatLocalised("IDS_META_EXPORT_REPLACED", strNodes);
    std::erase(strWarning, '\r');
    std::cerr << "meshwright-cli export-metadata: " << strWarning << "\n";
  }
  return kExitOk;
}

const CCommandRegistrar g_exportMetadata(Command{
    "export-metadata",
    "export-metadata PROJECT.mwp OUT.txt [--network NAME]",
    "Write the metadata export file of the current (or the named) network, as File > Export "
    "metadata does.",
    {{"PROJECT.mwp", "The project file (\"-\": standard input).", "mwp"},
     {"OUT.txt", "The export file, Windows-1252 (\"-\": standard output).", "txt"}},
    {{"--network",
      "NAME",
      "The network by name or key (default: the current network).",
      {},
      "--network needs a network name"}},
    &RunExportMetadata});

}  // namespace

}  // namespace mw::cli
