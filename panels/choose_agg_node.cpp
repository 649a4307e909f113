/*
 * Builds a modal prompt with two buttons and reports the choice as the dialog's result code. Both
 * buttons and the overridden reject() end in done(), whose argument is what exec() returns.
 */
#include "panels/choose_agg_node.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "panels/ui_text.h"

namespace mw {

CChooseAggNode::CChooseAggNode(QWidget* pParent) : QDialog(pParent) {
  setObjectName(QStringLiteral("CChooseAggNode"));
  // The caption is the same in every language.
  setWindowTitle(LocalisedText("IDS_CHOOSEAGG_CAPTION"));
  setModal(true);
  auto* pLayout = new QVBoxLayout(this);
  pLayout->setContentsMargins(24, 18, 12, 10);
  m_pText = new QLabel(LocalisedText("IDS_CHOOSEAGG"), this);
  m_pText->setObjectName(ControlName(kText));
  m_pText->setWordWrap(true);
  pLayout->addWidget(m_pText);
  auto* pButtons = new QHBoxLayout();
  m_pFirst = new QPushButton(LocalisedText("IDS_CHOOSEFIRST"), this);
  m_pFirst->setObjectName(ControlName(kChooseFirst));
  m_pFirst->setDefault(true);
  m_pFirst->setAutoDefault(true);
  m_pBack = new QPushButton(LocalisedText("IDS_WARNING_BACK"), this);
  m_pBack->setObjectName(ControlName(kBack));
  // Without this, Back would answer Return while it has the focus; now Return goes to the default
  // button and Space still presses Back.
  m_pBack->setAutoDefault(false);
  for (QPushButton* p : {m_pFirst, m_pBack}) {
    p->setAccessibleName(p->text());
    p->setMinimumWidth(260);
    pButtons->addWidget(p);
  }
  m_pText->setAccessibleName(m_pText->text());
  pLayout->addLayout(pButtons);
  connect(m_pFirst, &QPushButton::clicked, this, [this] { done(kAnswerChooseFirst); });
  connect(m_pBack, &QPushButton::clicked, this, [this] { done(kAnswerBack); });
}

// QDialog's own reject() would give 0, which is neither answer.
void CChooseAggNode::reject() {
  done(kAnswerBack);
}

}  // namespace mw
