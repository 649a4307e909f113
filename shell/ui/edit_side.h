#pragma once
// CEditSide: the project's undo stack and the Edit menu's Undo and Redo.
// Every change to the project reaches it as a CProjectEdit (Perform), which
// it wraps in a QUndoCommand and pushes. The stack's clean state is the
// project's modified mark: saving sets it clean, undoing back to the saved
// state clears the mark, and replacing the project (New, Open, a results
// file) empties the stack, since its edits name networks and nodes that are
// gone. Undone and redone edits are announced through the notifier; the
// first application is shown by the panel or map that gave the edit.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QUndoStack;

namespace mw {

class CProjectEdit;
class CProjectNotifier;

class CEditSide : public QObject {
  Q_OBJECT
 public:
  explicit CEditSide(QObject* pParent);
  ~CEditSide() override;

  // Applies the edit and records it. False, and nothing recorded, when it
  // changes nothing; an edit that does not fit the project throws
  // (std::invalid_argument) and leaves the project as it was.
  bool Perform(std::unique_ptr<CProjectEdit> pEdit);

  // The project was saved: the present state is the clean one.
  void SetClean();
  // The project was replaced: no edit can be taken back.
  void Clear();
  // The project changed outside the stack: the mark stays until the next
  // save, whatever is undone.
  void MarkChangedOutside();
  bool IsClean() const;
  // While blocked (a run reads the project) Undo and Redo are not offered.
  void SetBlocked(bool bBlocked);

  QUndoStack* Stack() const { return m_pStack; }
  CProjectNotifier* Notifier() const { return m_pNotifier; }
  // Undo (Ctrl+Z) and Redo (Ctrl+Shift+Z); their captions name the edit.
  QAction* UndoAction() const { return m_pUndo; }
  QAction* RedoAction() const { return m_pRedo; }
  // Captions in the current language.
  void SetLanguage();

  // The caption of Undo and Redo for an edit's name ("Undo move node").
  static QString UndoCaption(const QString& strEditName);
  static QString RedoCaption(const QString& strEditName);

 signals:
  // The modified mark changed (not clean = modified).
  void modifiedChanged(bool bModified);

 private:
  void UpdateActions();

  QUndoStack* m_pStack;
  CProjectNotifier* m_pNotifier;
  QAction* m_pUndo;
  QAction* m_pRedo;
  bool m_bBlocked = false;
};

}  // namespace mw
