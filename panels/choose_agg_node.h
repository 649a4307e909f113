#pragma once
// CChooseAggNode: the prompt shown when a run starts and no node of the
// network is marked as aggregation node. exec() answers 1 for "Select first
// node as an aggregation node." and 2 for "Back to planning", Escape or the
// close box.
#include <QDialog>

class QLabel;
class QPushButton;

namespace mw {

class CChooseAggNode : public QDialog {
  Q_OBJECT
 public:
  enum EControl : int { kChooseFirst = 1, kBack = 2, kText = 1119 };
  enum EAnswer : int { kAnswerChooseFirst = 1, kAnswerBack = 2 };

  explicit CChooseAggNode(QWidget* pParent = nullptr);

  QPushButton* ChooseFirstButton() const { return m_pFirst; }
  QPushButton* BackButton() const { return m_pBack; }
  QLabel* TextLabel() const { return m_pText; }

 public slots:
  void reject() override;

 private:
  QLabel* m_pText;
  QPushButton* m_pFirst;
  QPushButton* m_pBack;
};

}  // namespace mw
