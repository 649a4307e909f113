#pragma once
// The question of the exports while a result is on the map: the nodes, the
// links or both. Both go to two files (NAME_nodes and NAME_links) in CSV and
// GeoJSON and to two folders of one file in KML (exchange/export.h).
#include <QDialog>

#include "exchange/export.h"

class QPushButton;
class QRadioButton;

namespace mw {

class CExportWhatDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CExportWhatDialog(QWidget* pParent = nullptr);

  // The choice of the radio buttons (both when the dialog opens).
  EExportWhat Choice() const;
  QRadioButton* NodesButton() const { return m_pNodes; }
  QRadioButton* LinksButton() const { return m_pLinks; }
  QRadioButton* BothButton() const { return m_pBoth; }
  QPushButton* OkButton() const { return m_pOk; }
  QPushButton* CancelButton() const { return m_pCancel; }

 private:
  QRadioButton* m_pNodes;
  QRadioButton* m_pLinks;
  QRadioButton* m_pBoth;
  QPushButton* m_pOk;
  QPushButton* m_pCancel;
};

}  // namespace mw
