// The MIME types of project and results files as a desktop sees them: the
// installed type definition compiled by update-mime-database into a private
// data folder, asked through Qt's MIME database by content and by name.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QString g_strWork;  // the private data folder, set up by main

// Runs a program; true when it ended with status 0.
bool RunProgram(const QString& strProgram, const QStringList& aArgs) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(strProgram, aArgs);
  return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
}

QByteArray ReadAll(const QString& strPath) {
  QFile file(strPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct STownCase {
  const char* pszName;
  int nNodes;
  int nCandidates;
  bool bLongBlock;  // the results file's matrix block needs the 4-byte length
};

class MimeTest : public ::testing::TestWithParam<STownCase> {};

TEST_P(MimeTest, ProjectAndResultsFilesAreKnownByContentAndByName) {
  const QString strBase = g_strWork + QLatin1Char('/') + QString::fromLatin1(GetParam().pszName);
  ASSERT_TRUE(RunProgram(QStringLiteral(MW_GEN_TOWN_PATH),
                         {strBase + QStringLiteral(".mwp"), QStringLiteral("--nodes"),
                          QString::number(GetParam().nNodes), QStringLiteral("--candidates"),
                          QString::number(GetParam().nCandidates), QStringLiteral("--radius"),
                          QStringLiteral("150"), QStringLiteral("--seed"), QStringLiteral("3")}));
  ASSERT_TRUE(RunProgram(QStringLiteral(MW_CLI_PATH),
                         {QStringLiteral("simulate"), strBase + QStringLiteral(".mwp"),
                          QStringLiteral("--save-results"), strBase + QStringLiteral(".mwr")}));
  const QByteArray project = ReadAll(strBase + QStringLiteral(".mwp"));
  const QByteArray results = ReadAll(strBase + QStringLiteral(".mwr"));
  ASSERT_GT(results.size(), 40);
  // The fixture has the block length form the case is about.
  const bool bLong = static_cast<unsigned char>(results[30]) == 0xFF &&
                     static_cast<unsigned char>(results[31]) == 0xFF;
  ASSERT_EQ(bLong, GetParam().bLongBlock);

  const QMimeDatabase db;
  // By content alone (the name says nothing).
  EXPECT_EQ(db.mimeTypeForData(project).name().toStdString(), "application/x-meshwright-project");
  EXPECT_EQ(db.mimeTypeForData(results).name().toStdString(), "application/x-meshwright-results");
  // By name alone.
  EXPECT_EQ(db.mimeTypeForFile(QStringLiteral("town.mwp"), QMimeDatabase::MatchExtension)
                .name()
                .toStdString(),
            "application/x-meshwright-project");
  EXPECT_EQ(db.mimeTypeForFile(QStringLiteral("town.mwr"), QMimeDatabase::MatchExtension)
                .name()
                .toStdString(),
            "application/x-meshwright-results");
  // A results file renamed to something else is still a results file.
  QFile renamed(strBase + QStringLiteral("-results.bin"));
  ASSERT_TRUE(renamed.open(QIODevice::WriteOnly));
  renamed.write(results);
  renamed.close();
  EXPECT_EQ(
      db.mimeTypeForFile(renamed.fileName(), QMimeDatabase::MatchContent).name().toStdString(),
      "application/x-meshwright-results");
}

INSTANTIATE_TEST_SUITE_P(Cases, MimeTest,
                         ::testing::Values(STownCase{"SmallTown", 12, 2, false},
                                           STownCase{"LargeTown", 40, 5, true}),
                         [](const ::testing::TestParamInfo<STownCase>& param) {
                           return std::string(param.param.pszName);
                         });

TEST(MimeTypes, BothShowTheProgramsIconAndHaveGermanNames) {
  const QMimeDatabase db;
  for (const char* pszType :
       {"application/x-meshwright-project", "application/x-meshwright-results"}) {
    const QMimeType type = db.mimeTypeForName(QString::fromLatin1(pszType));
    ASSERT_TRUE(type.isValid()) << pszType;
    EXPECT_EQ(type.iconName().toStdString(), "meshwright") << pszType;
  }
  const QByteArray xml = ReadAll(QStringLiteral(MW_SOURCE_DIR "/resources/meshwright-mime.xml"));
  EXPECT_TRUE(xml.contains("<comment xml:lang=\"de\">Meshwright-Projekt</comment>"));
  EXPECT_TRUE(xml.contains("<comment xml:lang=\"de\">Meshwright-Simulationsergebnisse</comment>"));
}

}  // namespace

int main(int argc, char** argv) {
  // The MIME database is read from the data folders at its first use: only
  // the private folder, with the type definition as it is installed.
  QTemporaryDir work;
  if (!work.isValid()) return 1;
  g_strWork = work.path();
  const QString strMime = work.filePath(QStringLiteral("share/mime"));
  QDir().mkpath(strMime + QStringLiteral("/packages"));
  QFile::copy(QStringLiteral(MW_SOURCE_DIR "/resources/meshwright-mime.xml"),
              strMime + QStringLiteral("/packages/meshwright.xml"));
  qputenv("XDG_DATA_DIRS", work.filePath(QStringLiteral("share")).toLocal8Bit());
  qputenv("XDG_DATA_HOME", work.filePath(QStringLiteral("home")).toLocal8Bit());
  QCoreApplication app(argc, argv);
  if (!RunProgram(QStringLiteral("update-mime-database"), {strMime})) {
    std::fprintf(stderr, "update-mime-database failed on %s\n", qPrintable(strMime));
    return 1;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
