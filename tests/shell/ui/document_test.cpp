// The project document without windows: current network, New, Open, Save,
// Save As, the save-changes question and failed saves.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "model/network.h"
#include "model/project_file.h"
#include "shell/ui/meshwright_doc.h"
#include "text/output_text.h"
#include "text/string_store.h"

namespace mw {
namespace {

namespace fs = std::filesystem;

// Stands in for the windows. The calls whose order matters add a line of text to m_aEvents, so a
// test can compare the whole sequence, while the empty overrides leave no trace. What the planner
// would answer comes from the fields below, which a test sets before it calls the document.
class CFakeDocHost : public IDocumentHost {
 public:
  bool HasNetworkPanel() const override { return true; }
  // The name goes in as text at the time of the call, so the entry stays good after the network
  // itself is deleted.
  void RemoveNetworkItems(CNetwork* p) override { m_aEvents.push_back("remove " + p->m_strName); }
  void InsertNetworkItem(CNetwork* p) override { m_aEvents.push_back("insert " + p->m_strName); }
  void InsertNodeItems(CNetwork* pNetwork) override {
    for (const auto& p : pNetwork->m_aNodes) m_aEvents.push_back("node " + p->m_strName);
  }
  void SelectNetwork(CNetwork* p) override { m_aEvents.push_back("select " + p->m_strName); }
  void ShowNetworkPanel() override {}
  void ResetMaps() override { m_aEvents.push_back("reset maps"); }
  void ClearPlanningLinks() override {}
  void ResetSimulationPanel() override {}
  void ResetAnalysisPanel() override {}
  void ForgetAnalysisNetwork(CNetwork*) override {}
  // The path is noted before the answer is given, so a test can tell a panel that was asked and
  // refused from one that was not asked.
  bool OpenResultsFile(const std::string& s) override {
    m_aEvents.push_back("results " + s);
    return m_bResultsLoad;
  }
  void UpdateAllViews() override {}
  bool IsShuttingDown() const override { return false; }
  std::optional<std::string> PromptSaveFileName() override {
    // Counted before the queue is looked at, so a cancelled prompt counts too. An empty queue acts
    // as Cancel, and so does a queued nullopt.
    ++m_nSavePrompts;
    if (m_aSaveNames.empty()) return std::nullopt;
    std::optional<std::string> s = m_aSaveNames.front();
    m_aSaveNames.pop_front();
    return s;
  }
  std::optional<std::string> PromptOpenFileName() override { return m_strOpenName; }
  EAnswer AskSaveChanges(const std::string& strQuestion) override {
    // Kept so that a test can check the wording, and an empty text afterwards shows that no
    // question came up.
    m_strLastQuestion = strQuestion;
    return m_eAnswer;
  }
  void ReportFailedOpen(const std::string& s, const std::string&) override {
    m_aEvents.push_back("failed open " + s);
  }
  void ReportUnreadableProject(const std::string& s, const std::string& strDetail) override {
    m_aEvents.push_back("unreadable " + s);
    // The detail stays out of m_aEvents, so tests can compare events exactly without depending on
    // the wording of the error.
    m_strUnreadableDetail = strDetail;
  }
  void ReportFailedSave(const std::string& s, const std::string& strReason) override {
    m_aEvents.push_back("failed save " + s);
    m_strLastReason = strReason;
  }
  void TitleChanged() override {}
  void AddToRecentFiles(const std::string&) override {}
  // A read the planner cancels is never run here.
  bool ReadInBackground(const std::string& strPath, const std::function<void()>& fnWork) override {
    // Noted before the cancel check, so a cancelled read still shows up here.
    m_aReads.push_back(strPath);
    if (m_bCancelReads) return false;
    // Runs at once on the calling thread, so the tests need no waiting, and an exception from the
    // work passes straight on to the document.
    fnWork();
    return true;
  }

  std::vector<std::string> m_aEvents;
  std::deque<std::optional<std::string>> m_aSaveNames;
  std::optional<std::string> m_strOpenName;
  // With kNo as the default, a modified project is given up without a save unless the test chooses
  // another answer.
  EAnswer m_eAnswer = EAnswer::kNo;
  std::string m_strLastQuestion;
  std::string m_strUnreadableDetail;
  std::string m_strLastReason;
  int m_nSavePrompts = 0;
  bool m_bResultsLoad = true;
  bool m_bCancelReads = false;
  std::vector<std::string> m_aReads;  // paths given to ReadInBackground
};

// Gives each test a folder of its own, named after the process and the test, so runs side by side
// do not meet. Some tests count the entries of this folder, so a helper that left extra files in
// it would break them.
class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The language is shared by the whole process. Setting it here keeps a test that switched it
    // and stopped early from changing the texts the next test expects.
    StringStore().SetLanguage("eng");
    m_dir = fs::temp_directory_path() /
            ("mw_doc_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that crashed may have left a folder of the same name, and the tests need to start from
    // an empty one.
    fs::remove_all(m_dir);
    // The name of a parameterised test holds a slash, as in "Name/0", so the folder can lie inside
    // another that has to be made as well.
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  std::string PathOf(const std::string& strName) const { return (m_dir / strName).string(); }

  // A project with one network of two nodes, written to strPath.
  static void WriteSampleProject(const std::string& strPath, const std::string& strActive = "B") {
    CNetworksMap map;
    // Makes two networks, A and B, with one node each, named A0 and B0. With strActive "B" only B
    // is marked active, and a name that fits neither leaves both inactive.
    for (const char* pszName : {"A", "B"}) {
      auto p = std::make_unique<CNetwork>();
      p->m_strName = pszName;
      p->m_bActive = strActive == pszName;
      p->PlaceNode(0, 47.0, 8.0, 133.9, 90.1)->m_strName = std::string(pszName) + "0";
      // The map takes over the network, so p must not be used after this line.
      map.SetAt(pszName, std::move(p));
    }
    WriteProjectFile(strPath, &map);
  }

  static std::string FileText(const std::string& strPath) {
    const std::vector<uint8_t> aBytes = ReadWholeFile(strPath);
    // Built from the byte range and not from a C string, so zero bytes inside the file do not cut
    // the text short.
    return {aBytes.begin(), aBytes.end()};
  }

  CFakeDocHost m_host;
  fs::path m_dir;
};

TEST_F(DocumentTest, ANewProjectHasOneActiveNetworkNamedNetzwerk1) {
  CMeshwrightDoc doc(&m_host);
  doc.OnNewDocument();
  CNetwork* pNetwork = doc.GetCurrentNetwork();
  ASSERT_NE(pNetwork, nullptr);
  EXPECT_EQ(pNetwork->m_strName, "Netzwerk_#1");
  EXPECT_TRUE(pNetwork->m_bActive);
  EXPECT_EQ(doc.Networks()->Lookup("Netzwerk_#1"), pNetwork);
  // Asked a second time, the document has to give the same network, not make another.
  EXPECT_EQ(doc.GetCurrentNetwork(), pNetwork);
  EXPECT_EQ(doc.Title(), "Untitled");
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocumentTest, WithoutAStoredCurrentNetworkTheFirstActiveOneIsReturned) {
  CMeshwrightDoc doc(&m_host);
  WriteSampleProject(PathOf("p.mwp"), "B");
  ASSERT_TRUE(doc.OnOpenDocument(PathOf("p.mwp")));
  // Drops the choice made by opening the file, so the next call has to search. B comes after A in
  // the project, so getting B shows that the active mark decides and not the position.
  doc.SetCurrentNetwork(nullptr);
  ASSERT_NE(doc.GetCurrentNetwork(), nullptr);
  EXPECT_EQ(doc.GetCurrentNetwork()->m_strName, "B");
  // The search only answers the caller. It does not store what it found as the current network.
  EXPECT_EQ(doc.StoredCurrentNetwork(), nullptr);
}

TEST_F(DocumentTest, OpeningRebuildsTheTreeAndSelectsTheActiveNetwork) {
  CMeshwrightDoc doc(&m_host);
  WriteSampleProject(PathOf("p.mwp"), "B");
  ASSERT_TRUE(doc.OnOpenDocument(PathOf("p.mwp")));
  // The order is part of the check: maps are reset before anything is inserted, each network comes
  // before its nodes, and the selection is last because its row must already exist.
  const std::vector<std::string> expected{"reset maps", "insert A", "node A0",
                                          "insert B",   "node B0",  "select B"};
  EXPECT_EQ(m_host.m_aEvents, expected);
  EXPECT_EQ(doc.Title(), "p.mwp");
  EXPECT_FALSE(doc.IsModified());
  // The node's link to its owner has to point at the network held in the map after loading.
  EXPECT_EQ(doc.Networks()->Lookup("B")->Node(0)->m_pNetwork, doc.Networks()->Lookup("B"));
}

TEST_F(DocumentTest, AnEmptyFileOpensAsAnEmptyProjectWithItsName) {
  CMeshwrightDoc doc(&m_host);
  std::ofstream(PathOf("empty.mwp")).close();
  ASSERT_TRUE(doc.OnOpenDocument(PathOf("empty.mwp")));
  EXPECT_EQ(doc.Title(), "empty.mwp");
  // Either no map or an empty one is accepted here, so code that uses Networks() after opening
  // such a file has to allow for null.
  EXPECT_TRUE(doc.Networks() == nullptr || doc.Networks()->IsEmpty());
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocumentTest, AFileThatCannotBeOpenedKeepsTheCurrentProject) {
  CMeshwrightDoc doc(&m_host);
  doc.OnNewDocument();
  // The node marks this project: a count of 1 after the failed open shows that it was not replaced
  // by a fresh one.
  doc.GetCurrentNetwork()->PlaceNode(0, 1, 2, 3, 4);
  doc.SetModifiedFlag(true);
  EXPECT_FALSE(doc.OnOpenDocument(PathOf("missing.mwp")));
  EXPECT_EQ(doc.GetCurrentNetwork()->NodeCount(), 1u);
  EXPECT_EQ(m_host.m_aEvents.back(), "failed open " + PathOf("missing.mwp"));
}

// A truncated project is found out before anything of the open project is
// touched: the project, its path and title, its modified mark and its tree
// stay exactly as they were.
TEST_F(DocumentTest, AGarbledFileKeepsTheProjectThatWasOpen) {
  CMeshwrightDoc doc(&m_host);
  WriteSampleProject(PathOf("whole.mwp"));
  ASSERT_TRUE(doc.OnOpenDocument(PathOf("whole.mwp")));
  CNetwork* pNetwork = doc.GetCurrentNetwork();
  ASSERT_NE(pNetwork, nullptr);
  // Changes the project in memory only. The file holds one node for B, so a count of 2 later
  // proves that the project was kept and not read again from disk.
  pNetwork->PlaceNode(1, 47.1, 8.1, 134.0, 90.0);
  doc.SetModifiedFlag(true);
  const std::string strWhole = FileText(PathOf("whole.mwp"));
  // The file begins like a whole project and breaks off only near its end. A reader that filled
  // the open project as it went would have changed it before noticing the damage.
  std::ofstream(PathOf("bad.mwp"), std::ios::binary) << strWhole.substr(0, strWhole.size() - 9);
  m_host.m_aEvents.clear();

  EXPECT_FALSE(doc.OnOpenDocument(PathOf("bad.mwp")));
  // Exactly one event: a reset, removal or insertion in the tree would make the list longer.
  EXPECT_EQ(m_host.m_aEvents, std::vector<std::string>{"unreadable " + PathOf("bad.mwp")});
  EXPECT_FALSE(m_host.m_strUnreadableDetail.empty());
  EXPECT_EQ(doc.Title(), "whole.mwp");
  EXPECT_EQ(doc.PathName(), PathOf("whole.mwp"));
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(doc.GetCurrentNetwork(), pNetwork);
  EXPECT_EQ(pNetwork->NodeCount(), 2u);
  EXPECT_EQ(doc.Networks()->GetCount(), 2u);
}

// A read the planner cancels leaves the project, its path and title, its
// modified mark and its tree as they were, and says nothing.
TEST_F(DocumentTest, ACancelledReadKeepsTheProjectThatWasOpen) {
  CMeshwrightDoc doc(&m_host);
  WriteSampleProject(PathOf("whole.mwp"));
  ASSERT_TRUE(doc.OnOpenDocument(PathOf("whole.mwp")));
  // Opening passes its read to the host once, which is what gives the planner a chance to cancel.
  EXPECT_EQ(m_host.m_aReads, std::vector<std::string>{PathOf("whole.mwp")});
  CNetwork* pNetwork = doc.GetCurrentNetwork();
  ASSERT_NE(pNetwork, nullptr);
  pNetwork->PlaceNode(1, 47.1, 8.1, 134.0, 90.0);
  doc.SetModifiedFlag(true);
  // A whole, readable project, so only the cancel can be the reason that the next open returns
  // false.
  WriteSampleProject(PathOf("other.mwp"), "A");
  m_host.m_aEvents.clear();
  m_host.m_bCancelReads = true;

  EXPECT_FALSE(doc.OnOpenDocument(PathOf("other.mwp")));
  EXPECT_EQ(m_host.m_aReads.back(), PathOf("other.mwp"));
  EXPECT_TRUE(m_host.m_aEvents.empty()) << "no message, no tree change";
  EXPECT_EQ(doc.Title(), "whole.mwp");
  EXPECT_EQ(doc.PathName(), PathOf("whole.mwp"));
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(doc.GetCurrentNetwork(), pNetwork);
  EXPECT_EQ(pNetwork->NodeCount(), 2u);
  // The start-up open tells a cancel from a failure by this: a cancel is
  // not reported as a file that could not be loaded.
  EXPECT_TRUE(doc.OpenWasCancelled());
  m_host.m_bCancelReads = false;
  {
    // The inner block closes the stream, which writes the bytes out before the document reads the
    // file.
    std::ofstream damaged(PathOf("damaged.mwp"), std::ios::binary);
    damaged << "not a project";
  }
  EXPECT_FALSE(doc.OnOpenDocument(PathOf("damaged.mwp")));
  // The answer belongs to the latest open: a failed read clears what the cancel before it had set,
  // and so does the successful one below.
  EXPECT_FALSE(doc.OpenWasCancelled());
  ASSERT_TRUE(doc.OnOpenDocument(PathOf("other.mwp")));
  EXPECT_FALSE(doc.OpenWasCancelled());
}

struct SSaveAsCase {
  const char* pszTyped;    // as the save dialog returns it
  const char* pszWritten;  // the file that must exist afterwards
};

class SaveAsNameTest : public DocumentTest, public ::testing::WithParamInterface<SSaveAsCase> {};

TEST_P(SaveAsNameTest, TheProjectExtensionIsAppendedUnlessThereIsAThreeLetterOne) {
  CMeshwrightDoc doc(&m_host);
  doc.OnNewDocument();
  doc.GetCurrentNetwork();
  // The fake prompt hands back the queued name unchanged, so the extension step of the dialog is
  // applied here first.
  m_host.m_aSaveNames.push_back(
      CMeshwrightDoc::WithDialogExtension(PathOf(GetParam().pszTyped), "mwp"));
  ASSERT_TRUE(doc.FileSaveAs());
  EXPECT_TRUE(fs::exists(PathOf(GetParam().pszWritten)));
  EXPECT_EQ(doc.PathName(), PathOf(GetParam().pszWritten));
  EXPECT_EQ(doc.Title(), GetParam().pszWritten);
}

// "town.txt" gets the project extension added at the dialog step, though WithProjectExtension
// alone would leave a three-letter ending such as .txt as it is. "town.mwp.bak" passes through
// unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, SaveAsNameTest,
                         ::testing::Values(SSaveAsCase{"town", "town.mwp"},
                                           SSaveAsCase{"town.txt", "town.txt.mwp"},
                                           SSaveAsCase{"town.mwp", "town.mwp"},
                                           SSaveAsCase{"town.mwp.bak", "town.mwp.bak"}));

// Only an ending of exactly three letters is kept: "a.txt" stays, while "a.mw" has two letters and
// becomes "a.mw.mwp".
TEST(DocumentNameTest, DoSaveKeepsAnyThreeLetterExtension) {
  EXPECT_EQ(CMeshwrightDoc::WithProjectExtension("a"), "a.mwp");
  EXPECT_EQ(CMeshwrightDoc::WithProjectExtension("a.txt"), "a.txt");
  EXPECT_EQ(CMeshwrightDoc::WithProjectExtension("a.mw"), "a.mw.mwp");
  EXPECT_EQ(CMeshwrightDoc::WithProjectExtension("ab"), "ab.mwp");
}

TEST_F(DocumentTest, CancellingTheSaveChangesQuestionBeforeNewKeepsTheProject) {
  CMeshwrightDoc doc(&m_host);
  doc.OnNewDocument();
  doc.GetCurrentNetwork()->PlaceNode(0, 1, 2, 3, 4);
  doc.SetModifiedFlag(true);
  // Cancel has to stop FileNew before it touches the project, so both the node and the modified
  // mark are checked afterwards.
  m_host.m_eAnswer = IDocumentHost::EAnswer::kCancel;
  EXPECT_FALSE(doc.FileNew());
  EXPECT_EQ(doc.GetCurrentNetwork()->NodeCount(), 1u);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(m_host.m_strLastQuestion, "Save changes to Untitled?");
}

TEST_F(DocumentTest, TheSaveChangesQuestionFollowsTheLanguageAndNamesTheFile) {
  CMeshwrightDoc doc(&m_host);
  WriteSampleProject(PathOf("town.mwp"));
  ASSERT_TRUE(doc.OnOpenDocument(PathOf("town.mwp")));
  StringStore().SetLanguage("deu");
  // The text is UTF-8, with the first letter given as two bytes. The hex escape ends at the "n"
  // because that is not a hex digit; a letter from a to f there would be read as part of it.
  EXPECT_EQ(doc.SaveChangesQuestion(), "\xC3\x84nderungen in town.mwp speichern?");
  StringStore().SetLanguage("eng");
  EXPECT_EQ(doc.SaveChangesQuestion(), "Save changes to town.mwp?");
}

TEST_F(DocumentTest, AnsweringYesSavesAndNoDiscards) {
  CMeshwrightDoc doc(&m_host);
  WriteSampleProject(PathOf("town.mwp"));
  ASSERT_TRUE(doc.OnOpenDocument(PathOf("town.mwp")));
  // Changes the name but not the key in the map, so the network is still found under "A" both here
  // and after reading the file back.
  doc.Networks()->Lookup("A")->m_strName = "Renamed";
  doc.SetModifiedFlag(true);
  m_host.m_eAnswer = IDocumentHost::EAnswer::kYes;
  ASSERT_TRUE(doc.FileNew());
  EXPECT_EQ(m_host.m_nSavePrompts, 0) << "an existing project file is saved in place";
  CNetworksMap reread;
  ReadProjectFile(PathOf("town.mwp"), reread);
  EXPECT_EQ(reread.Lookup("A")->m_strName, "Renamed");

  // The second half puts a node into the new project. Answering No must lose it, so the next
  // project counts 0 nodes.
  doc.GetCurrentNetwork()->PlaceNode(0, 1, 2, 3, 4);
  doc.SetModifiedFlag(true);
  m_host.m_eAnswer = IDocumentHost::EAnswer::kNo;
  EXPECT_TRUE(doc.FileNew());
  EXPECT_EQ(doc.GetCurrentNetwork()->NodeCount(), 0u);
}

// Bytes after the last network open as the project they follow, with a
// warning in the output pane that a save would drop them.
TEST_F(DocumentTest, BytesAfterTheLastNetworkAreReportedInTheOutputPane) {
  CMeshwrightDoc doc(&m_host);
  WriteSampleProject(PathOf("p.mwp"));
  // Appends 9 bytes, counting the space, and that is the number the warning has to give.
  std::ofstream(PathOf("p.mwp"), std::ios::app | std::ios::binary) << "left over";
  // The output groups outlive a single document, so text from earlier work is cleared before
  // looking for the warning.
  ClearOutputGroup(kOutputGroupPlanning);
  ASSERT_TRUE(doc.OnOpenDocument(PathOf("p.mwp")));
  EXPECT_EQ(doc.Networks()->GetCount(), 2u);
  const std::optional<std::string> strOutput = OutputGroups().BuildText(kOutputGroupPlanning);
  ASSERT_TRUE(strOutput.has_value());
  EXPECT_NE(
      strOutput->find("Warning: 9 bytes after the end of the data in \"" + PathOf("p.mwp") + "\""),
      std::string::npos)
      << *strOutput;
  // A whole file gives no warning.
  ClearOutputGroup(kOutputGroupPlanning);
  WriteSampleProject(PathOf("q.mwp"));
  ASSERT_TRUE(doc.OnOpenDocument(PathOf("q.mwp")));
  // A group without text may come back as nullopt or as an empty string, and both count as no
  // warning.
  EXPECT_EQ(OutputGroups().BuildText(kOutputGroupPlanning).value_or(""), "");
}

// Save As onto a pipe (here through a link): refused, the pipe stays, the
// project stays modified.
TEST_F(DocumentTest, SaveAsOntoAPipeIsRefused) {
  CMeshwrightDoc doc(&m_host);
  doc.OnNewDocument();
  doc.GetCurrentNetwork()->PlaceNode(0, 48.0, 9.0, 134.0, 88.0);
  doc.SetModifiedFlag(true);
  // Nothing reads from this pipe, and an ordinary open for writing would wait for a reader. The
  // save therefore has to look at the kind of file first.
  ASSERT_EQ(::mkfifo(PathOf("pipe").c_str(), 0600), 0);
  fs::create_symlink(PathOf("pipe"), PathOf("plan.mwp"));
  m_host.m_aSaveNames.push_back(PathOf("plan.mwp"));
  EXPECT_FALSE(doc.FileSaveAs());
  EXPECT_EQ(m_host.m_aEvents.back(), "failed save " + PathOf("plan.mwp"));
  EXPECT_NE(m_host.m_strLastReason.find("is not a regular file"), std::string::npos)
      << m_host.m_strLastReason;
  EXPECT_TRUE(fs::is_fifo(PathOf("pipe")));
  // A save that moved a new file over the name would have replaced the link, so the link is
  // checked as well as the pipe.
  EXPECT_TRUE(fs::is_symlink(PathOf("plan.mwp")));
  EXPECT_TRUE(doc.IsModified());
  // Just the pipe and the link: the refused save left no partial file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator{}), 2);
}

TEST_F(DocumentTest, AFailedSaveLeavesTheOldFileIntactAndTheProjectModified) {
  CMeshwrightDoc doc(&m_host);
  WriteSampleProject(PathOf("town.mwp"));
  ASSERT_TRUE(doc.OnOpenDocument(PathOf("town.mwp")));
  const std::string strBefore = FileText(PathOf("town.mwp"));
  // The 199 extra nodes make the project far larger than the limit set below, so the save is sure
  // to run into it.
  for (int i = 1; i < 200; ++i) doc.Networks()->Lookup("A")->PlaceNode(i, 1, 2, 3, 4);
  doc.SetModifiedFlag(true);
  // Files may not grow beyond 64 bytes for this save; even root cannot
  // write past the limit.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit tiny = old;
  // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
  // without special rights.
  tiny.rlim_cur = 64;
  setrlimit(RLIMIT_FSIZE, &tiny);
  const bool bSaved = doc.FileSave();
  // Restored before the first check, because the limit holds for the whole process and would also
  // hit test output written to a file.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_FALSE(bSaved);
  EXPECT_EQ(m_host.m_aEvents.back(), "failed save " + PathOf("town.mwp"));
  // Equal bytes show that the failed save did not write into the old file.
  EXPECT_EQ(FileText(PathOf("town.mwp")), strBefore);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(doc.PathName(), PathOf("town.mwp"));
  // Nothing else is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator{}), 1);
}

TEST_F(DocumentTest, AFileThatIsNeitherProjectNorResultsIsRefusedAndTheProjectStays) {
  CMeshwrightDoc doc(&m_host);
  WriteSampleProject(PathOf("town.mwp"));
  ASSERT_TRUE(doc.OnOpenDocument(PathOf("town.mwp")));
  // With the project modified, replacing it would call for the save question, so the empty
  // question below shows that the refusal came first.
  doc.SetModifiedFlag(true);
  std::ofstream(PathOf("notes.txt"), std::ios::binary) << "planner's notes";
  m_host.m_aEvents.clear();
  // The first name is an existing file of another kind. The second was not written under that
  // spelling, so where file names are case-sensitive it is missing. Both must be refused in the
  // same way.
  for (const char* pszName : {"notes.txt", "TOWN.MWP"}) {
    m_host.m_strOpenName = PathOf(pszName);
    EXPECT_FALSE(doc.FileOpen());
    EXPECT_EQ(m_host.m_aEvents.back(), "failed open " + PathOf(pszName));
  }
  // No question was asked, nothing was deleted or replaced.
  EXPECT_TRUE(m_host.m_strLastQuestion.empty());
  EXPECT_EQ(m_host.m_aEvents.size(), 2u);
  EXPECT_EQ(doc.PathName(), PathOf("town.mwp"));
  EXPECT_TRUE(doc.IsModified());
  ASSERT_NE(doc.Networks(), nullptr);
  EXPECT_EQ(doc.Networks()->GetCount(), 2u);
  EXPECT_EQ(FileText(PathOf("notes.txt")), "planner's notes");
}

TEST_F(DocumentTest, AResultsFileGoesToTheAnalysisPanelAndIsNeverOverwrittenBySave) {
  CMeshwrightDoc doc(&m_host);
  std::ofstream(PathOf("r.mwr"), std::ios::binary) << "x";
  ASSERT_TRUE(doc.OnOpenDocument(PathOf("r.mwr")));
  EXPECT_EQ(m_host.m_aEvents.back(), "results " + PathOf("r.mwr"));
  // The panel reset the project itself: Open deleted nothing before it.
  EXPECT_EQ(std::count(m_host.m_aEvents.begin(), m_host.m_aEvents.end(), "reset maps"), 0);
  EXPECT_EQ(doc.PathName(), PathOf("r.mwr"));
  EXPECT_FALSE(doc.IsModified());
  // The document's path is now the results file, so this mark is what keeps a plain Save from
  // writing a project over it.
  EXPECT_TRUE(doc.SaveNeedsNewName());
  doc.GetCurrentNetwork()->PlaceNode(0, 1, 2, 3, 4);
  doc.SetModifiedFlag(true);
  m_host.m_aSaveNames.push_back(PathOf("r2.mwp"));
  ASSERT_TRUE(doc.FileSave());
  EXPECT_EQ(m_host.m_nSavePrompts, 1) << "Save asked for a new name";
  EXPECT_EQ(FileText(PathOf("r.mwr")), "x");
  EXPECT_EQ(doc.PathName(), PathOf("r2.mwp"));
  // The path now names a project file, so the next Save can write in place again.
  EXPECT_FALSE(doc.SaveNeedsNewName());
}

TEST_F(DocumentTest, AResultsFileThePanelCouldNotLoadIsNotTakenAsTheProjectsFile) {
  CMeshwrightDoc doc(&m_host);
  std::ofstream(PathOf("bad.mwr"), std::ios::binary) << "x";
  // The panel is asked and answers that it could not load the file. The document must then fail
  // the open and keep its path empty.
  m_host.m_bResultsLoad = false;
  EXPECT_FALSE(doc.OnOpenDocument(PathOf("bad.mwr")));
  EXPECT_EQ(m_host.m_aEvents.back(), "results " + PathOf("bad.mwr"));
  EXPECT_TRUE(doc.PathName().empty());
}

TEST_F(DocumentTest, AdoptingANetworkReplacesEveryNetworkOfTheProject) {
  CMeshwrightDoc doc(&m_host);
  WriteSampleProject(PathOf("town.mwp"));
  ASSERT_TRUE(doc.OnOpenDocument(PathOf("town.mwp")));
  auto pLoaded = std::make_unique<CNetwork>();
  pLoaded->m_strName = "Stored";
  pLoaded->PlaceNode(0, 47.0, 8.0, 1.0, 2.0)->m_strName = "Pump";
  // Taken before the move, which leaves pLoaded empty, so the checks below can tell that the very
  // same object was adopted.
  CNetwork* pRaw = pLoaded.get();
  m_host.m_aEvents.clear();
  EXPECT_EQ(doc.AdoptNetwork(std::move(pLoaded)), pRaw);
  // Both old networks leave the tree before the new one enters, and the selection follows once its
  // rows are there.
  EXPECT_EQ(m_host.m_aEvents, (std::vector<std::string>{"remove A", "remove B", "insert Stored",
                                                        "node Pump", "select Stored"}));
  ASSERT_EQ(doc.Networks()->GetCount(), 1u);
  EXPECT_EQ(doc.Networks()->Lookup("Stored"), pRaw);
  EXPECT_EQ(doc.GetCurrentNetwork(), pRaw);
  // The test did not set this mark, nor the current network: adopting the network does both.
  EXPECT_TRUE(pRaw->m_bActive);
  EXPECT_EQ(pRaw->m_aNodes[0]->m_pNetwork, pRaw);
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocumentTest, CancellingTheSaveDialogSavesNothing) {
  CMeshwrightDoc doc(&m_host);
  doc.OnNewDocument();
  doc.SetModifiedFlag(true);
  // A new project has no path, so Save has to ask for one. The empty queue answers with Cancel,
  // and the modified mark must stay because nothing was written.
  EXPECT_FALSE(doc.FileSave());
  EXPECT_EQ(m_host.m_nSavePrompts, 1);
  EXPECT_TRUE(doc.IsModified());
}

}  // namespace
}  // namespace mw
