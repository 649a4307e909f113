// mw_make_help_docs: writes the help documents that the Help menu opens,
// as PDF, from their Markdown sources.
//
//   mw_make_help_docs SOURCE_DIR PICTURE_DIR OUT_DIR
//
// SOURCE_DIR holds user-guide-en.md, user-guide-de.md, licence.md and the
// licence texts (licences/<SPDX identifier>.txt); pictures named in the
// guides (![..](step1_eng.png)) are taken from PICTURE_DIR and drawn across
// the text width. The licence document gets the table of the libraries the
// program uses and ships, from the same list the About box shows, and the
// full text of every licence named there.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <cstdio>
#include <set>

#include "shell/third_party.h"
#include "text/qt/qstring_utf8.h"

namespace {

bool ReadText(const QString& strPath, QString& rText) {
  QFile file(strPath);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    std::fprintf(stderr, "mw_make_help_docs: cannot read %s\n", mw::FromQ(strPath).c_str());
    return false;
  }
  rText = QString::fromUtf8(file.readAll());
  return true;
}

QString Escaped(const std::string& str) {
  return mw::ToQ(str).toHtmlEscaped();
}

// The single licences named by an SPDX expression ("A OR B", "(A AND B)").
std::vector<QString> LicenceIds(const std::string& strExpression) {
  std::vector<QString> aIds;
  const QStringList aParts =
      mw::ToQ(strExpression)
          .split(QRegularExpression(QStringLiteral("[()\\s]+|\\bOR\\b|\\bAND\\b|\\bWITH\\b")),
                 Qt::SkipEmptyParts);
  for (const QString& strPart : aParts) {
    if (strPart != QStringLiteral("OR") && strPart != QStringLiteral("AND") &&
        strPart != QStringLiteral("WITH")) {
      aIds.push_back(strPart);
    }
  }
  return aIds;
}

// The libraries as Markdown: a table, then each licence text once.
bool ThirdPartyMarkdown(const QString& strSourceDir, QString& rMarkdown) {
  QString strTable = QStringLiteral(
      "\n\n## Bibliotheken / Libraries / Bibliothèques\n\n"
      "| Library | Version | Licence | Copyright |\n|---|---|---|---|\n");
  std::vector<QString> aOrder;
  std::set<QString> seen;
  for (const mw::SThirdPartyComponent& c : mw::ThirdPartyComponents()) {
    if (c.strVersion.empty()) continue;
    strTable += QStringLiteral("| %1 | %2 | %3 (%4) | %5 |\n")
                    .arg(Escaped(c.strName), Escaped(c.strVersion), Escaped(c.strLicenceName),
                         Escaped(c.strLicence), Escaped(c.strCopyright));
    for (const QString& strId : LicenceIds(c.strLicence)) {
      if (seen.insert(strId).second) aOrder.push_back(strId);
    }
  }
  // The LGPL is a set of additions to the GPL; both texts go with it.
  if (seen.count(QStringLiteral("LGPL-3.0-only")) ||
      seen.count(QStringLiteral("LGPL-3.0-or-later"))) {
    if (seen.insert(QStringLiteral("GPL-3.0-only")).second)
      aOrder.push_back(QStringLiteral("GPL-3.0-only"));
  }
  QString strTexts = QStringLiteral("\n\n## Lizenztexte / Licence texts / Textes des licences\n\n");
  for (const QString& strId : aOrder) {
    QString strText;
    if (!ReadText(strSourceDir + QStringLiteral("/licences/") + strId + QStringLiteral(".txt"),
                  strText))
      return false;
    strTexts += QStringLiteral("### %1\n\n```\n%2\n```\n\n").arg(strId, strText.trimmed());
  }
  rMarkdown += strTable + strTexts;
  return true;
}

// Builds the document from Markdown and writes it as PDF.
bool WritePdf(const QString& strMarkdown, const QString& strPictureDir, const QString& strTitle,
              const QString& strOut) {
  QTextDocument doc;
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(10.0);
  doc.setDefaultFont(font);
  doc.setDefaultStyleSheet(
      QStringLiteral("h1 { color: #990000; } h2 { color: #990000; } h3 { color: #333333; }"));
  // Pictures named in the text are taken from the picture folder: their
  // names become file addresses, which the copy of the document that
  // printing lays out loads again by itself.
  static const QRegularExpression kImage(QStringLiteral("(!\\[[^\\]]*\\]\\()([^)\\s]+)\\)"));
  QString strText = strMarkdown;
  for (auto it = kImage.globalMatch(strMarkdown); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    const QString strFile = QDir(strPictureDir).absoluteFilePath(match.captured(2));
    const QImage image(strFile);
    if (image.isNull()) {
      std::fprintf(stderr, "mw_make_help_docs: no picture %s\n", mw::FromQ(strFile).c_str());
      return false;
    }
    const QUrl url = QUrl::fromLocalFile(strFile);
    doc.addResource(QTextDocument::ImageResource, url, image);
    strText.replace(match.captured(0), match.captured(1) + url.toString() + QLatin1Char(')'));
  }
  doc.setMarkdown(strText);
  QPdfWriter writer(strOut);
  writer.setTitle(strTitle);
  writer.setCreator(QStringLiteral("Meshwright"));
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(18, 16, 18, 16), QPageLayout::Millimeter));
  // The document is laid out in pixels of the screen's resolution, which
  // printing scales onto the page; its pages are the page's text area.
  const QScreen* pScreen = QGuiApplication::primaryScreen();
  const double dDpi = pScreen ? pScreen->logicalDotsPerInchX() : 96.0;
  const QRectF text = writer.pageLayout().paintRect(QPageLayout::Inch);
  doc.setPageSize(QSizeF(text.width() * dDpi, text.height() * dDpi));
  const double dTextWidth = doc.pageSize().width() - 2 * doc.documentMargin();
  // Every picture spans the text width, keeping its proportions.
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.charFormat().isImageFormat()) continue;
      QTextImageFormat format = fragment.charFormat().toImageFormat();
      const QImage image =
          doc.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
      if (image.isNull()) continue;
      const double dWidth = dTextWidth - 4.0;
      format.setWidth(dWidth);
      format.setHeight(dWidth * image.height() / image.width());
      QTextCursor cursor(&doc);
      cursor.setPosition(fragment.position());
      cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
      cursor.setCharFormat(format);
    }
  }
  doc.setMetaInformation(QTextDocument::DocumentTitle, strTitle);
  doc.print(&writer);
  if (!QFile::exists(strOut)) {
    std::fprintf(stderr, "mw_make_help_docs: cannot write %s\n", mw::FromQ(strOut).c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList aArgs = QCoreApplication::arguments();
  if (aArgs.size() != 4) {
    std::fprintf(stderr, "usage: mw_make_help_docs SOURCE_DIR PICTURE_DIR OUT_DIR\n");
    return 2;
  }
  const QString strSource = aArgs[1];
  const QString strPictures = aArgs[2];
  const QString strOut = aArgs[3];
  if (!QDir().mkpath(strOut)) return 1;
  struct SDoc {
    const char* pszSource;
    const char* pszTitle;
    const char* pszOut;
    bool bLicence;
  };
  const SDoc aDocs[] = {
      {"user-guide-en.md", "Meshwright - User guide", "SB_Meshwright_EN001.pdf", false},
      {"user-guide-de.md", "Meshwright - Benutzerhandbuch", "SB_Meshwright_DE001.pdf", false},
      {"licence.md", "Meshwright - Lizenz / Licence / Licence", "Licence-de-en-fr.pdf", true},
  };
  for (const SDoc& d : aDocs) {
    QString strMarkdown;
    if (!ReadText(strSource + QLatin1Char('/') + QLatin1String(d.pszSource), strMarkdown)) return 1;
    if (d.bLicence && !ThirdPartyMarkdown(strSource, strMarkdown)) return 1;
    if (!WritePdf(strMarkdown, strPictures, mw::ToQ(d.pszTitle),
                  strOut + QLatin1Char('/') + QLatin1String(d.pszOut))) {
      return 1;
    }
  }
  return 0;
}
