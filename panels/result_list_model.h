#pragma once
// CResultListModel: the ranked result list of the simulation panel and of
// the analysis panel as an item model. One row per result row in rank
// order, four columns: "#", the aggregation nodes, the rank and the score.
// The texts come from ResultRowTexts (Qt-free); the model only presents
// them, and the views show and select its rows.
#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

#include "panels/simulation_rows.h"

namespace mw {

class CResultListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum EColumn : int {
    kColumnNumber = 0,
    kColumnAggregation = 1,
    kColumnRank = 2,
    kColumnScore = 3,
    kColumnCount = 4
  };
  // The result row (0-based position in the ranked results) of a list row.
  static constexpr int kRoleResultRow = Qt::UserRole;

  explicit CResultListModel(QObject* pParent = nullptr);

  // Replaces every row (one reset, so the views rebuild once).
  void SetRows(std::vector<SResultRowText> aRows);
  void Clear();
  // Column titles in column order; the header follows at once.
  void SetHeaders(const QStringList& aHeaders);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int nRole = Qt::DisplayRole) const override;
  QVariant headerData(int nSection, Qt::Orientation eOrientation,
                      int nRole = Qt::DisplayRole) const override;
  // Rows are chosen, never edited.
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  std::vector<SResultRowText> m_aRows;
  QStringList m_aHeaders;
};

}  // namespace mw
