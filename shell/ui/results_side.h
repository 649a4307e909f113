#pragma once
// CResultsSide: the network analysis panel's host. Gives the panel the
// project's network, both maps to draw on and the analysis map's own
// network, and shows a loaded results file's network. User-interface
// thread only.
#include <QObject>

#include "panels/results_bar_host.h"

namespace mw {

struct SFrameParts;

class CResultsSide : public QObject, public IResultsBarHost {
  Q_OBJECT
 public:
  explicit CResultsSide(SFrameParts& parts, QObject* pParent = nullptr)
      : QObject(pParent), m_parts(parts) {}

  CNetwork* CurrentProjectNetwork() override;
  bool SaveModified() override;
  void ResetProject() override;
  IResultsMapPage* PlanningResultsPage() override;
  bool IsPlanningMapReady() const override;
  void ShowPlanningMapTab() override;
  IResultsMapPage* AnalysisResultsPage() override;
  const CNetwork* AnalysisNetwork() override;
  std::unique_ptr<CNetwork> TakeAnalysisNetwork() override;
  void RestoreAnalysisNetwork(std::unique_ptr<CNetwork> pNetwork) override;
  void ShowLoadedNetwork(std::unique_ptr<CNetwork> pNetwork) override;
  std::optional<std::string> ChooseDiFile() override;
  std::optional<std::string> ChooseResultsFile() override;
  void ShowMessage(const std::string& strText) override;
  COutputGroups* OutputPane() override;
  void RefreshOutput() override;

 signals:
  // A results file's network became the project's.
  void NetworkShown();

 private:
  std::optional<std::string> PromptFile(const QString& strTitle, const QString& strFilter,
                                        const QString& strSuffix, const QString& strAccept);

  SFrameParts& m_parts;
};

}  // namespace mw
