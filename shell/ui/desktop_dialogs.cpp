/*
 * Puts the program's questions to the planner as modal Qt windows and hands the answers back as
 * plain values. The file prompts set up their own title, filter, suffix and mode, and then all go
 * through ChosenFile, which labels the name field, runs the dialog and turns a cancel into
 * nullopt. The save prompts for exports, results and reports share SaveFile on the way there,
 * while the project prompt builds its dialog itself for both directions. Yes/No questions share
 * AskYesNo, and texts come from the localised string table.
 */
#include "shell/ui/desktop_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <string>

#include "panels/choose_agg_node.h"
#include "panels/ui_text.h"
#include "resources/string_table.h"
#include "shell/ui/export_what_dialog.h"
#include "shell/ui/help_document.h"
#include "shell/ui/meshwright_app.h"
#include "text/string_store.h"

namespace mw {

namespace {
// The project file type of the dialogs: the filter name of the document
// template (string resource 128, fourth field), e.g. "Meshwright(*.mwp)".
QString ProjectFileFilter() {
  std::string strTemplate;
  LoadStringResource(res::IDR_MAINFRAME, strTemplate);
  // The fields are separated by line feeds, so "a\nb\nc\nPlan(*.mwp)" splits into four and index 3
  // is the filter. A template with fewer fields, or with an empty fourth one, gives the fixed text
  // instead.
  const QStringList aFields = ToQ(strTemplate).split(QLatin1Char('\n'));
  return aFields.size() > 3 && !aFields[3].isEmpty() ? aFields[3]
                                                     : QStringLiteral("Meshwright(*.mwp)");
}

// The chosen file of a dialog the planner accepted; nullopt otherwise.
std::optional<QString> ChosenFile(QFileDialog& dlg) {
  dlg.setLabelText(QFileDialog::FileName, LocalisedText("IDS_FILENAME_LABEL"));
  // The file list is read after exec() has returned, and it is tested because front() needs a
  // non-empty list: an accepted dialog without a file counts as a cancel.
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
  return dlg.selectedFiles().front();
}

// A save dialog with the program's Save button, proposing strProposed.
std::optional<QString> SaveFile(QWidget* pOwner, const char* pszTitleKey, const QString& strFilter,
                                const QString& strSuffix, const QString& strProposed) {
  QFileDialog dlg(pOwner, LocalisedText(pszTitleKey));
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setNameFilter(strFilter);
  // Applies only to a name accepted without a suffix: with "csv", "plan" becomes "plan.csv" while
  // "plan.txt" stays.
  dlg.setDefaultSuffix(strSuffix);
  dlg.setLabelText(QFileDialog::Accept, LocalisedText("IDS_SAVE"));
  dlg.selectFile(strProposed);
  return ChosenFile(dlg);
}

// True only for Yes; however else the box is closed, the answer is no. No is also the default
// button, so pressing Enter straight away neither replaces nor deletes anything.
bool AskYesNo(QWidget* pOwner, const QString& strQuestion) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Meshwright"), strQuestion,
                  QMessageBox::Yes | QMessageBox::No, pOwner);
  // Without these texts the standard buttons would carry Qt's own translation, which need not
  // match the language of the question.
  box.button(QMessageBox::Yes)->setText(LocalisedText("IDS_BTN_YES"));
  box.button(QMessageBox::No)->setText(LocalisedText("IDS_BTN_NO"));
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}
}  // namespace

void CDesktopDialogs::ShowMessage(const QString& strText) {
  if (m_pApp) {
    m_pApp->ShowMessage(strText);
  } else {
    QMessageBox::information(m_pOwner, QStringLiteral("Meshwright"), strText);
  }
}

// Escape or closing the window ends in the Cancel button, and the default branch maps every result
// other than Yes and No to kCancel, so dismissing the question is never taken as leave to drop the
// changes.
IDocumentHost::EAnswer CDesktopDialogs::AskSaveChanges(const QString& strQuestion) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Meshwright"), strQuestion,
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, m_pOwner);
  box.button(QMessageBox::Yes)->setText(LocalisedText("IDS_BTN_YES"));
  box.button(QMessageBox::No)->setText(LocalisedText("IDS_BTN_NO"));
  box.button(QMessageBox::Cancel)->setText(LocalisedText("IDS_BTN_CANCEL"));
  switch (box.exec()) {
    case QMessageBox::Yes:
      return IDocumentHost::EAnswer::kYes;
    case QMessageBox::No:
      return IDocumentHost::EAnswer::kNo;
    default:
      return IDocumentHost::EAnswer::kCancel;
  }
}

// The parent is looked up at the moment of the call; with no modal window open it is null and the
// box has no parent.
bool CDesktopDialogs::AskReplace(const QString& strQuestion) {
  // Asked from within the metadata export's own dialog.
  return AskYesNo(QApplication::activeModalWidget(), strQuestion);
}

bool CDesktopDialogs::ConfirmDeletion(const QString& strQuestion) {
  return AskYesNo(m_pOwner, strQuestion);
}

std::optional<QString> CDesktopDialogs::PromptProjectFile(bool bOpen) {
  QFileDialog dlg(m_pOwner, LocalisedText(bOpen ? "MY_IDS_OPENFILE" : "MY_IDS_SAVEFILECOPY"));
  dlg.setNameFilter(ProjectFileFilter());
  if (bOpen) {
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile allows a single file that is already there, so ChosenFile loses nothing by
    // taking the first entry.
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setLabelText(QFileDialog::Accept, LocalisedText("MY_IDS_OPENFILE"));
  } else {
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setLabelText(QFileDialog::Accept, LocalisedText("IDS_SAVE"));
    dlg.setOption(QFileDialog::DontConfirmOverwrite, false);
  }
  return ChosenFile(dlg);
}

std::optional<QString> CDesktopDialogs::PromptAnalysisFile(const QString& strTitle,
                                                           const QString& strFilter,
                                                           const QString& strSuffix,
                                                           const QString& strAccept) {
  QFileDialog dlg(m_pOwner, strTitle);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setFileMode(QFileDialog::ExistingFile);
  dlg.setNameFilter(strFilter);
  dlg.setDefaultSuffix(strSuffix);
  // An empty strAccept leaves the dialog's standard button text in place.
  if (!strAccept.isEmpty()) dlg.setLabelText(QFileDialog::Accept, strAccept);
  return ChosenFile(dlg);
}

std::optional<QString> CDesktopDialogs::PromptImportFile() {
  QFileDialog dlg(m_pOwner, LocalisedText("IDS_IMPORT_TITLE"));
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setFileMode(QFileDialog::ExistingFile);
  dlg.setNameFilter(LocalisedText("IDS_IMPORT_FILTER"));
  return ChosenFile(dlg);
}

std::optional<QString> CDesktopDialogs::PromptExportFile(EExportFormat eFormat,
                                                         const QString& strProposed) {
  // The last branch of both chains catches every other format as CSV, so a new format needs its
  // own case here and in the suffix below.
  const char* pszFilter = eFormat == EExportFormat::kGeoJson ? "IDS_EXPORT_FILTER_GEOJSON"
                          : eFormat == EExportFormat::kKml   ? "IDS_EXPORT_FILTER_KML"
                                                             : "IDS_EXPORT_FILTER_CSV";
  const QString strSuffix = eFormat == EExportFormat::kGeoJson ? QStringLiteral("geojson")
                            : eFormat == EExportFormat::kKml   ? QStringLiteral("kml")
                                                               : QStringLiteral("csv");
  // The suffix is put on the proposal here because Qt's default suffix is skipped for a name that
  // already has a dot: a network "Site 1.2" exported as KML is proposed as "Site 1.2.kml".
  return SaveFile(m_pOwner, "IDS_EXPORT_TITLE", LocalisedText(pszFilter), strSuffix,
                  strProposed + QLatin1Char('.') + strSuffix);
}

std::optional<EExportWhat> CDesktopDialogs::PromptExportWhat() {
  CExportWhatDialog dlg(m_pOwner);
  // The choice counts only after the dialog was accepted, so a cancel stays distinct from each of
  // the choices.
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  return dlg.Choice();
}

std::optional<QString> CDesktopDialogs::PromptResultsFile(const QString& strProposed) {
  return SaveFile(m_pOwner, "IDS_SAVERESULTS", LocalisedText("IDS_RESULTSFILE_FILTER"),
                  QStringLiteral("mwr"), strProposed);
}

std::optional<QString> CDesktopDialogs::PromptReportFile(const QString& strProposed) {
  return SaveFile(m_pOwner, "IDS_RPT_TITLE", LocalisedText("IDS_RPT_FILTER"), QStringLiteral("pdf"),
                  strProposed);
}

// The dialog's own result code goes back unmapped, so a change to the codes CChooseAggNode ends
// with reaches the caller directly.
int CDesktopDialogs::AskAggregationNode() {
  CChooseAggNode dlg(m_pOwner);
  return dlg.exec();
}

void CDesktopDialogs::OpenDocument(const QString& strPath, const QString& strTitle) {
  // Shown by the program itself: a desktop without a PDF program would
  // otherwise show nothing. A missing file is reported with its path.
  ShowHelpDocument(
      strPath, [this](const QString& strText) { ShowMessage(strText); }, strTitle);
}

}  // namespace mw
