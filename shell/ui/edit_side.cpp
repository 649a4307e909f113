#include "shell/ui/edit_side.h"

#include <QAction>
#include <QKeySequence>
#include <QUndoCommand>
#include <QUndoStack>
#include <utility>

#include "model/project_edit.h"
#include "panels/project_notifier.h"
#include "panels/ui_text.h"
#include "text/string_store.h"

namespace mw {

namespace {

// The stack's command for one project edit. QUndoStack::push calls redo()
// at once: that first application is shown by whoever gave the edit, every
// later redo and every undo is announced through the notifier.
class CEditCommand : public QUndoCommand {
 public:
  CEditCommand(std::unique_ptr<CProjectEdit> pEdit, CProjectNotifier* pNotifier)
      : m_pEdit(std::move(pEdit)), m_pNotifier(pNotifier) {
    setText(LocalisedText(m_pEdit->TextKey().c_str()));
  }
  void redo() override {
    if (m_bFirst) {
      // Applied by Perform before the push, so that a refused edit never
      // enters the stack.
      m_bFirst = false;
      return;
    }
    m_pEdit->Apply();
    m_pEdit->Announce(*m_pNotifier, false);
  }
  void undo() override {
    m_pEdit->Revert();
    m_pEdit->Announce(*m_pNotifier, true);
  }
  // Consecutive edits may become one step (see CProjectEdit::MergeWith).
  int id() const override { return 1; }
  bool mergeWith(const QUndoCommand* pOther) override {
    return m_pEdit->MergeWith(*static_cast<const CEditCommand*>(pOther)->m_pEdit);
  }
  // The caption follows the language.
  void Relabel() { setText(LocalisedText(m_pEdit->TextKey().c_str())); }

 private:
  std::unique_ptr<CProjectEdit> m_pEdit;
  CProjectNotifier* m_pNotifier;
  bool m_bFirst = true;
};

QString Caption(const char* pszKey, const QString& strEditName) {
  if (strEditName.isEmpty()) return LocalisedText(pszKey);
  return ToQ(FormatText(LoadLocalisedString(std::string(pszKey) + "_WHAT"), {FromQ(strEditName)}));
}

}  // namespace

CEditSide::CEditSide(QObject* pParent)
    : QObject(pParent),
      m_pStack(new QUndoStack(this)),
      m_pNotifier(new CProjectNotifier(this)),
      m_pUndo(new QAction(this)),
      m_pRedo(new QAction(this)) {
  m_pUndo->setObjectName(QStringLiteral("cmdEditUndo"));
  m_pRedo->setObjectName(QStringLiteral("cmdEditRedo"));
  m_pUndo->setShortcuts(QKeySequence::Undo);
  m_pRedo->setShortcuts(QKeySequence::Redo);
  // The generic key scheme names Ctrl+Shift+Z for Redo only on some
  // platforms; the planner gets it everywhere.
  if (!m_pRedo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z))) {
    QList<QKeySequence> aKeys = m_pRedo->shortcuts();
    aKeys.prepend(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    m_pRedo->setShortcuts(aKeys);
  }
  connect(m_pUndo, &QAction::triggered, m_pStack, &QUndoStack::undo);
  connect(m_pRedo, &QAction::triggered, m_pStack, &QUndoStack::redo);
  // Every step of the stack states the mark, not only a change of the
  // clean state: a mark set outside the stack is then never left standing
  // or cleared by mistake.
  connect(m_pStack, &QUndoStack::indexChanged, this, [this] {
    UpdateActions();
    emit modifiedChanged(!m_pStack->isClean());
  });
  connect(m_pStack, &QUndoStack::cleanChanged, this,
          [this](bool bClean) { emit modifiedChanged(!bClean); });
  UpdateActions();
}

CEditSide::~CEditSide() = default;

bool CEditSide::Perform(std::unique_ptr<CProjectEdit> pEdit) {
  if (!pEdit || pEdit->ChangesNothing()) return false;
  pEdit->Apply();
  m_pStack->push(new CEditCommand(std::move(pEdit), m_pNotifier));
  return true;
}

void CEditSide::SetClean() {
  m_pStack->setClean();
}

void CEditSide::Clear() {
  m_pStack->clear();
  UpdateActions();
}

void CEditSide::MarkChangedOutside() {
  m_pStack->resetClean();
  emit modifiedChanged(true);
}

bool CEditSide::IsClean() const {
  return m_pStack->isClean();
}

QString CEditSide::UndoCaption(const QString& strEditName) {
  return Caption("EDIT_UNDO", strEditName);
}

QString CEditSide::RedoCaption(const QString& strEditName) {
  return Caption("EDIT_REDO", strEditName);
}

void CEditSide::SetLanguage() {
  for (int i = 0; i < m_pStack->count(); ++i) {
    // Only our commands are pushed.
    static_cast<CEditCommand*>(const_cast<QUndoCommand*>(m_pStack->command(i)))->Relabel();
  }
  UpdateActions();
}

void CEditSide::SetBlocked(bool bBlocked) {
  if (m_bBlocked == bBlocked) return;
  m_bBlocked = bBlocked;
  UpdateActions();
}

void CEditSide::UpdateActions() {
  m_pUndo->setEnabled(m_pStack->canUndo() && !m_bBlocked);
  m_pRedo->setEnabled(m_pStack->canRedo() && !m_bBlocked);
  m_pUndo->setText(UndoCaption(m_pStack->canUndo() ? m_pStack->undoText() : QString()));
  m_pRedo->setText(RedoCaption(m_pStack->canRedo() ? m_pStack->redoText() : QString()));
  // Shown in the status bar and read by screen readers without the menu's
  // mnemonic mark.
  for (QAction* pAction : {m_pUndo, m_pRedo}) {
    QString strPlain = pAction->text();
    strPlain.remove(QLatin1Char('&'));
    pAction->setStatusTip(strPlain);
    pAction->setToolTip(strPlain);
  }
}

}  // namespace mw
