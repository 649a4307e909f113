#pragma once
// The save dialog of the metadata export: the planner types a name that
// the controllers' tools accept ("MD" and at most nine more characters,
// ".txt"). OK checks the typed name and keeps the dialog open with a message
// when it does not fit; the chosen path gets ".txt" and the capital "MD"
// prefix, and replacing an existing file at that path is asked first.
#include <QFileDialog>
#include <QString>
#include <functional>

class QLineEdit;

namespace mw {

class CMetaDataExportDialog : public QFileDialog {
  Q_OBJECT
 public:
  // fnMessage shows a message; fnAskReplace asks whether an existing file
  // may be replaced (true: replace).
  CMetaDataExportDialog(QWidget* pParent, std::function<void(const QString&)> fnMessage,
                        std::function<bool(const QString&)> fnAskReplace);

  // The path to write, valid after the dialog was accepted.
  const QString& ChosenPath() const { return m_strChosenPath; }
  // The file-name field (nullptr if the dialog has none).
  QLineEdit* FileNameField() const;

  void accept() override;

 private:
  std::function<void(const QString&)> m_fnMessage;
  std::function<bool(const QString&)> m_fnAskReplace;
  QString m_strChosenPath;
};

}  // namespace mw
