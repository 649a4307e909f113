#include "panels/metadata_export_dialog.h"

#include <QFileInfo>
#include <QLineEdit>

#include "model/metadata_export.h"
#include "panels/ui_text.h"

namespace mw {

namespace {
// The filter name of the export's document template (resource 225, fourth
// field): "Meshwright (*.txt)".
QString ExportFileFilter() {
  std::string strTemplate;
  LoadStringResource(res::IDR_METADATAEXPORT, strTemplate);
  const QStringList aFields = ToQ(strTemplate).split(QLatin1Char('\n'));
  return aFields.size() > 3 && !aFields[3].isEmpty() ? aFields[3]
                                                     : QStringLiteral("Meshwright (*.txt)");
}
}  // namespace

CMetaDataExportDialog::CMetaDataExportDialog(QWidget* pParent,
                                             std::function<void(const QString&)> fnMessage,
                                             std::function<bool(const QString&)> fnAskReplace)
    : QFileDialog(pParent, LocalisedText("MY_IDS_SAVEFILECOPY")),
      m_fnMessage(std::move(fnMessage)),
      m_fnAskReplace(std::move(fnAskReplace)) {
  setObjectName(QStringLiteral("metaDataExportDialog"));
  // The dialog's own OK handling carries the name check.
  setOption(QFileDialog::DontUseNativeDialog, true);
  // Replacing is asked for the adjusted path, not for the typed one.
  setOption(QFileDialog::DontConfirmOverwrite, true);
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  setNameFilter(ExportFileFilter());
  setLabelText(QFileDialog::Accept, LocalisedText("IDS_SAVE"));
  setLabelText(QFileDialog::FileName, LocalisedText("IDS_FILENAME_LABEL"));
  selectFile(QString());  // starts with an empty name
}

QLineEdit* CMetaDataExportDialog::FileNameField() const {
  return findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

void CMetaDataExportDialog::accept() {
  // A name that cannot be read from the dialog is not checked.
  if (QLineEdit* pField = FileNameField()) {
    const QString strTyped = pField->text();
    if (strTyped.isEmpty()) return;
    const EMetaFileNameError eError = CheckMetaDataFileName(FromQ(strTyped));
    if (eError != EMetaFileNameError::kNone) {
      if (m_fnMessage) m_fnMessage(LocalisedText(MetaFileNameMessageKey(eError)));
      return;
    }
  }
  const QStringList aFiles = selectedFiles();
  if (aFiles.isEmpty()) return;
  if (QFileInfo(aFiles.front()).isDir()) {
    QFileDialog::accept();  // a folder typed or chosen: the dialog opens it
    return;
  }
  const QString strPath = ToQ(AdjustMetaDataExportPath(FromQ(aFiles.front())));
  if (QFileInfo::exists(strPath) && m_fnAskReplace &&
      !m_fnAskReplace(
          LocalisedFormat("IDS_META_EXPORT_REPLACE", FromQ(QFileInfo(strPath).fileName())))) {
    return;
  }
  m_strChosenPath = strPath;
  QFileDialog::accept();
}

}  // namespace mw
