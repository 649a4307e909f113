// Saving and reading files on disk: targets that are not regular files,
// saves killed part-way, and readers that meet devices and pipes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "model/archive.h"
#include "model/project_file.h"

namespace mw {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Gives each test a folder of its own, so that Names can tell exactly which files a save left
// behind.
class DiskFiles : public testing::Test {
 protected:
  void SetUp() override {
    // Parameterised test names hold "/".
    std::string strName = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(strName.begin(), strName.end(), '/', '_');
    // The process id keeps test programs that run at the same time apart.
    m_dir = fs::temp_directory_path() / ("mw_disk_" + std::to_string(::getpid()) + "_" + strName);
    // A run that was cut off may have left a folder of the same name.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  // Links are removed as links and not followed, so the targets outside the folder stay.
  void TearDown() override { fs::remove_all(m_dir); }
  std::vector<std::string> Names() const {
    std::vector<std::string> a;
    // Names starting with a dot are listed too, which the checks for left temporaries rely on. The
    // order of a directory listing is unspecified, hence the sort.
    for (const auto& e : fs::directory_iterator(m_dir)) a.push_back(e.path().filename().string());
    std::sort(a.begin(), a.end());
    return a;
  }
  static std::string Content(const fs::path& p) {
    Bytes b = ReadWholeFile(p.string());
    return std::string(b.begin(), b.end());
  }
  fs::path m_dir;
};

Bytes BytesOf(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// A bound Unix socket stands in for a node the system owns.
void MakeSocket(const fs::path& p) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path field of a socket address is short. The size must be strictly smaller, to leave room
  // for the end mark that strcpy writes.
  ASSERT_LT(p.string().size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, p.c_str());
  // Binding creates the node in the file system, and it stays there after the descriptor is
  // closed.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << std::strerror(errno);
  ::close(fd);
}

enum class ENode { kFifo, kSocket, kFolder };
struct NodeCase {
  const char* pszName;
  ENode eNode;
  // The save is given a link to the node instead of the node itself.
  bool bThroughLink;
};

class SaveOverNonRegularFile : public DiskFiles, public testing::WithParamInterface<NodeCase> {};

// A save that put its file in place by renaming would replace the pipe or socket by a regular
// file. The test therefore wants an exception and compares the node itself before and after.
TEST_P(SaveOverNonRegularFile, IsRefusedAndTheNodeStays) {
  const NodeCase& c = GetParam();
  const fs::path node = m_dir / "node.mwp";
  switch (c.eNode) {
    case ENode::kFifo:
      ASSERT_EQ(::mkfifo(node.c_str(), 0600), 0);
      break;
    case ENode::kSocket:
      MakeSocket(node);
      break;
    case ENode::kFolder:
      fs::create_directory(node);
      break;
  }
  const struct stat before = [&] {
    struct stat st {};
    ::stat(node.c_str(), &st);
    return st;
  }();
  fs::path target = node;
  if (c.bThroughLink) {
    target = m_dir / "link.mwp";
    fs::create_symlink(node, target);
  }
  try {
    WriteFileAtomically(target.string(), BytesOf("project"));
    ADD_FAILURE() << "the save was not refused";
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_eCause, CArchiveException::kNotRegularFile);
    // The message names the path the caller gave, which is the link in the linked cases and not
    // the node behind it.
    EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
    const std::string strWhat = e.what();
    EXPECT_TRUE(strWhat.find("not a regular file") != std::string::npos ||
                strWhat.find("folder") != std::string::npos)
        << strWhat;
  }
  struct stat after {};
  // lstat does not follow links, so a node replaced by a link would be noticed.
  ASSERT_EQ(::lstat(node.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
  // Type and inode together show that it is the same node and not a new one of the same kind.
  EXPECT_EQ(after.st_ino, before.st_ino);
  if (c.bThroughLink) {
    EXPECT_TRUE(fs::is_symlink(target));
  }
  // Nothing else appeared beside it.
  EXPECT_EQ(Names().size(), c.bThroughLink ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Nodes, SaveOverNonRegularFile,
                         testing::Values(NodeCase{"Fifo", ENode::kFifo, false},
                                         NodeCase{"LinkToFifo", ENode::kFifo, true},
                                         NodeCase{"Socket", ENode::kSocket, false},
                                         NodeCase{"LinkToSocket", ENode::kSocket, true},
                                         NodeCase{"LinkToFolder", ENode::kFolder, true}),
                         [](const testing::TestParamInfo<NodeCase>& p) {
                           return std::string(p.param.pszName);
                         });

TEST_F(DiskFiles, SaveThroughADanglingLinkCreatesTheNamedFile) {
  const fs::path link = m_dir / "link.mwp";
  // The link's target is relative and resolved from the folder of the link. A writer that took it
  // from the working directory would create the file elsewhere.
  fs::create_symlink("real.mwp", link);
  WriteFileAtomically(link.string(), BytesOf("new"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Content(m_dir / "real.mwp"), "new");
}

// Links that lead round in a loop: the save is refused and the links stay
// links (renaming over the last one would replace a link by a file).
TEST_F(DiskFiles, SaveThroughALinkLoopIsRefusedAndTheLinksStay) {
  // Two links that point at each other and one that points at itself; neither form ever reaches a
  // file.
  fs::create_symlink("b.mwp", m_dir / "a.mwp");
  fs::create_symlink("a.mwp", m_dir / "b.mwp");
  fs::create_symlink("self.mwp", m_dir / "self.mwp");
  for (const char* pszName : {"a.mwp", "self.mwp"}) {
    try {
      WriteFileAtomically((m_dir / pszName).string(), BytesOf("new"));
      ADD_FAILURE() << pszName << ": the save was not refused";
    } catch (const CArchiveException& e) {
      // No node was found that could be of the wrong kind, so the cause differs from that of a
      // pipe or folder.
      EXPECT_EQ(e.m_eCause, CArchiveException::kWriteFailed);
      EXPECT_NE(std::string(e.what()).find("loop"), std::string::npos) << e.what();
    }
  }
  for (const char* pszName : {"a.mwp", "b.mwp", "self.mwp"})
    EXPECT_TRUE(fs::is_symlink(m_dir / pszName)) << pszName;
  EXPECT_EQ(Names().size(), 3u);
}

// The writer of text exports refuses any target that is, or leads to, a
// project or results file, by name in any letter case or by content.
TEST_F(DiskFiles, TextExportNeverReplacesAProjectOrResultsFile) {
  // A version header and a zero count are enough for the content to be known as a project, as the
  // refusal of renamed.txt shows.
  std::vector<uint8_t> project;
  {
    CArchive ar(project);
    WriteVersionHeader(ar);
    ar.WriteInt32(0);
  }
  auto put = [&](const char* pszName, const Bytes& b) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // when put returns.
    std::ofstream(m_dir / pszName, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  };
  put("p.mwp", project);
  // This content is no real results file; the name alone has to protect it.
  put("r.mwr", BytesOf("results"));
  put("renamed.txt", project);
  fs::create_symlink("p.mwp", m_dir / "link.csv");
  // A link to a link: the writer has to follow the chain to its end, since neither name gives the
  // project away.
  fs::create_symlink("link.csv", m_dir / "link2.kml");
  struct SCase {
    const char* pszTarget;
    bool bRefused;
  };
  // new.MWP and x.Mwr do not exist and are refused by name alone. In p.mwp.txt only the last
  // extension counts, so that one is written.
  for (const SCase& c :
       {SCase{"p.mwp", true}, SCase{"r.mwr", true}, SCase{"new.MWP", true}, SCase{"x.Mwr", true},
        SCase{"link.csv", true}, SCase{"link2.kml", true}, SCase{"renamed.txt", true},
        SCase{"new.txt", false}, SCase{"p.mwp.txt", false}}) {
    const fs::path target = m_dir / c.pszTarget;
    // Follows links, so for link.csv it asks about p.mwp.
    const bool bExisted = fs::exists(target);
    const std::string strBefore = bExisted ? Content(target) : "";
    try {
      WriteTextExportFile(target.string(), BytesOf("export\n"));
      EXPECT_FALSE(c.bRefused) << c.pszTarget << " was replaced";
      EXPECT_EQ(Content(target), "export\n") << c.pszTarget;
    } catch (const CArchiveException& e) {
      EXPECT_TRUE(c.bRefused) << c.pszTarget << ": " << e.what();
      EXPECT_EQ(e.m_eCause, CArchiveException::kProtectedTarget) << c.pszTarget;
      // A refused export must not create the file either.
      EXPECT_EQ(fs::exists(target), bExisted) << c.pszTarget;
      if (bExisted) {
        EXPECT_EQ(Content(target), strBefore) << c.pszTarget;
      }
    }
  }
  EXPECT_EQ(Content(m_dir / "p.mwp"), std::string(project.begin(), project.end()));
}

// Content made while it is written: what arrives in pieces is the file,
// under either form of temporary; a writer that fails part-way leaves the
// earlier file and no temporary.
TEST_F(DiskFiles, ContentWrittenInPiecesOrFailingPartWay) {
  const fs::path target = m_dir / "r.mwr";
  // False leaves the writer free to use a temporary without a name; true makes it use a named one.
  for (const bool bNamedOnly : {false, true}) {
    WriteFileAtomically(
        target.string(),
        [](const ByteSink& sink) {
          sink(BytesOf("first "));
          // An empty piece adds nothing and must not end the content.
          sink(BytesOf(""));
          sink(BytesOf("second"));
        },
        bNamedOnly);
    EXPECT_EQ(Content(target), "first second");
    // The exception of the content function has to come out as it is, not turned into a
    // CArchiveException.
    EXPECT_THROW(WriteFileAtomically(
                     target.string(),
                     [](const ByteSink& sink) {
                       sink(BytesOf("half of it"));
                       throw std::bad_alloc();
                     },
                     bNamedOnly),
                 std::bad_alloc);
    EXPECT_EQ(Content(target), "first second") << (bNamedOnly ? "named" : "unnamed");
    // Also shows that the named temporary was removed after the failure.
    EXPECT_EQ(Names(), std::vector<std::string>{"r.mwr"});
  }
}

TEST_F(DiskFiles, NewFileGetsTheUsualPermissions) {
  // Fixes the mask so that the result does not depend on the user's setting: 0666 without 022 is
  // 0644. The mask belongs to the whole process, so the old one is put back.
  const mode_t nOld = ::umask(022);
  WriteFileAtomically((m_dir / "a.mwp").string(), BytesOf("x"));
  ::umask(nOld);
  EXPECT_EQ(fs::status(m_dir / "a.mwp").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
}

// A save in a child process that kills itself at one stage of the write.
struct KillCase {
  const char* pszStage;
  bool bNamedOnly;
  // Whether the kill can leave a named temporary (the next save removes it).
  bool bLeavesTemporary;
};

// The hook receives nothing but the stage, so the stage to die at has to be a global. It is set in
// the child only.
const char* g_pszKillStage = nullptr;
// SIGKILL cannot be caught, so no destructor or handler gets to remove the temporary.
void KillAtStage(const char* pszStage) {
  if (std::strcmp(pszStage, g_pszKillStage) == 0) ::raise(SIGKILL);
}

class KilledSave : public DiskFiles, public testing::WithParamInterface<KillCase> {};

TEST_P(KilledSave, LeavesTheOldFileAndNoTemporaryAfterTheNextSave) {
  const KillCase& c = GetParam();
  const fs::path target = m_dir / "plan.mwp";
  WriteFileAtomically(target.string(), BytesOf("old content"));
  // Three MiB of one byte value, unlike the old content in size and bytes, so that any part of it
  // in the target would show.
  const Bytes big(3 << 20, 0x5A);
  // The child has its own copy of the memory, so the hook it sets does not reach the saves of this
  // process.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    g_pszKillStage = c.pszStage;
    SetWriteStageHook(KillAtStage);
    // An exception must not leave this block: the child would return into the test runner, go on
    // with its tests and delete the folder the parent still needs.
    try {
      WriteFileAtomically(target.string(), big, c.bNamedOnly);
    } catch (...) {
    }
    ::_exit(3);  // the hook was never reached
  }
  int nStatus = 0;
  // Waiting also frees the child's process id. Until then it would still be in use, and the next
  // save tells the temporaries of dead processes from those of live ones.
  ASSERT_EQ(::waitpid(pid, &nStatus, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(nStatus)) << "exit status " << WEXITSTATUS(nStatus);
  EXPECT_EQ(WTERMSIG(nStatus), SIGKILL);
  // Holds for every stage, the last ones included: the target changes only in the final step,
  // after the content is written and synced.
  EXPECT_EQ(Content(target), "old content");
  const std::vector<std::string> aAfterKill = Names();
  if (c.bLeavesTemporary) {
    ASSERT_EQ(aAfterKill.size(), 2u);
    // The dot sorts before "p", so the temporary comes first. Searching backwards from position 0
    // tests whether the name starts with target, process id and dot; what follows is left open.
    EXPECT_EQ(aAfterKill[0].rfind(".plan.mwp.tmp" + std::to_string(pid) + ".", 0), 0u)
        << aAfterKill[0];
  } else {
    EXPECT_EQ(aAfterKill, std::vector<std::string>{"plan.mwp"});
  }
  // The next save of the same target clears what the dead process left;
  // a temporary of another target, or of this live process, stays.
  { std::ofstream(m_dir / ".other.mwp.tmp1.0") << "x"; }
  { std::ofstream(m_dir / (".plan.mwp.tmp" + std::to_string(::getpid()) + ".99")) << "x"; }
  WriteFileAtomically(target.string(), BytesOf("new"));
  EXPECT_EQ(Content(target), "new");
  EXPECT_EQ(Names(), (std::vector<std::string>{".other.mwp.tmp1.0",
                                               ".plan.mwp.tmp" + std::to_string(::getpid()) + ".99",
                                               "plan.mwp"}));
}

// A temporary without a name vanishes with its process, so a kill leaves nothing until the
// "linked" stage has given it one. A named temporary is there from the start.
INSTANTIATE_TEST_SUITE_P(
    Stages, KilledSave,
    testing::Values(KillCase{"written", false, false}, KillCase{"synced", false, false},
                    KillCase{"linked", false, true}, KillCase{"written", true, true},
                    KillCase{"synced", true, true}),
    [](const testing::TestParamInfo<KillCase>& p) {
      return std::string(p.param.pszStage) + (p.param.bNamedOnly ? "Named" : "Unnamed");
    });

TEST_F(DiskFiles, ReadersRefuseDevicesPipesAndFolders) {
  const fs::path fifo = m_dir / "pipe.mwp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path zeroLink = m_dir / "zero.mwp";
  // A device that delivers zeros without end: a reader that did not check the kind of file first
  // would not finish.
  fs::create_symlink("/dev/zero", zeroLink);
  fs::create_directory(m_dir / "dir.mwp");
  // A pipe without a writer would block an ordinary open; this returns.
  for (const fs::path& p : {fifo, zeroLink, m_dir / "dir.mwp"}) {
    try {
      ReadWholeFile(p.string());
      ADD_FAILURE() << p << " was read";
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.m_eCause, CArchiveException::kNotRegularFile) << p;
      // As with saving, the message holds the path as it was given, so the link and not the
      // device.
      EXPECT_NE(std::string(e.what()).find(p.string()), std::string::npos) << e.what();
    }
  }
}

TEST_F(DiskFiles, ReadGivesTheWholeRegularFile) {
  const fs::path p = m_dir / "a.bin";
  Bytes b(200000);
  // The product is cut to one byte, and as 7 is odd, each run of 256 bytes holds every value, zero
  // and line ends among them. The length is no multiple of a usual buffer size, so the last read
  // is a short one.
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 7);
  { std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size()); }
  EXPECT_EQ(ReadWholeFile(p.string()), b);
  { std::ofstream(m_dir / "empty.mwp"); }
  // An empty file is read as no bytes and is not an error.
  EXPECT_TRUE(ReadWholeFile((m_dir / "empty.mwp").string()).empty());
}

}  // namespace
}  // namespace mw
