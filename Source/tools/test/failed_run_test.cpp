// A tool's run that fails leaves every file that was there byte for byte and none
// of its own; one that succeeds, or that "quit" ends, replaces them through links.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "run_tool.h"

namespace {

const std::string kGames = "'" KERV_TESTDATA_DIR "/book/games.pgn'";
const std::string kOutputs[] = {"tmp.pgn",  "tmp.epd",   "tmpX.epd",     "tune_new.epd", "unsolved.epd", "tune.log",
                                "junk.epd", "junk2.epd", "tmp_book.bin", "g.pgn",        "self.pgn"};

// Each entry of the folder but the program's input, screen and log: a file's
// bytes (an input's size), a link's target, "/" for a folder.
std::map<std::string, std::string> Entries(const std::string& dir) {
  std::map<std::string, std::string> all;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    all[e.path().filename().string()] = e.is_symlink()        ? "-> " + std::filesystem::read_symlink(e.path()).string()
                                        : e.is_directory()    ? "/"
                                        : e.file_size() < 100 ? ReadFile(e.path().string())
                                                              : std::to_string(e.file_size());
  for (const char* run : {"in.txt", "out.txt", "kerv.log"}) all.erase(run);
  return all;
}

// Each output holds "old <name>", in files/ behind a link of its name when
// linked; in.dat is a training set without best moves, none.dat of no use.
void WriteFiles(bool linked = false) {
  std::string set;
  for (int i = 0; i < 256; i++) set += "6k1/5ppp/8/8/8/8/5PPP/6K1 w - - ce 0; c9 \"1/2-1/2\";\n";
  WriteFile("in.dat", set);
  WriteFile("none.dat", "[Event \"x\"]\n[Result \"1-0\"]\n\n1. e4 1-0\n");
  WriteFile("test1.rc", "contempt 10\n");
  if (linked) std::filesystem::create_directory("files");
  for (const std::string& out : kOutputs) {
    WriteFile((linked ? "files/" : "") + out, "old " + out);
    if (linked) std::filesystem::create_symlink("files/" + out, out);
  }
}

}  // namespace

// No usable input (n: none.dat); each output in turn a folder (d), a link to a full
// device (f) or on a disk that fills (x: a limit on the size of a file, the screen's too).
TEST(FailedRun, LeavesEveryFileAsItWas) {
  const std::string cases[][4] = {
      {"-mktune", "in.dat", "tune_new.epd", "ndx"},
      {"-quiet -d 1 -anepd", "in.dat", "unsolved.epd", "ndx"},
      {"-scan_pgn1", kGames, "tmp.pgn tmpX.epd", "d"},
      {"-scan_pgn2", kGames, "tmp.epd", "fx"},
      {"-tune", "in.dat", "tune.log junk.epd junk2.epd", "ndf"},  // junk.epd: the log and junk2.epd begun
      {"-mkbook", kGames, "tmp_book.bin", "ndfx"},
      {"-d 1 -match", "g.pgn", "g.pgn", "dfx"},  // after a game or more
      {"-d 1 -tune4", "", "self.pgn", "dfx"},
  };
  for (const auto& [tool, input, outputs, hows] : cases)
    for (const char how : hows) {
      std::istringstream names(how == 'n' ? "-" : outputs);
      for (std::string bad; names >> bad;) {
        InTempDir tmp;
        WriteFiles();
        if (how == 'd' || how == 'f') std::filesystem::remove(bad);
        if (how == 'd') std::filesystem::create_directories(bad + "/x");
        if (how == 'f') std::filesystem::create_symlink("/dev/full", bad);
        const auto before = Entries(".");
        const std::string args = tool + " " + (how == 'n' ? "none.dat" : input);
        const auto out = RunTool(tmp.dir, args, "", 1, how == 'x' ? "trap '' XFSZ; ulimit -f 4;" : "");
        const std::string why = how == 'n'   ? "no "
                                : how != 'd' ? "can't write " + bad
                                             : (tool == "-mkbook" ? "can't create " : "can't open ") + bad;
        EXPECT_EQ(out.empty() ? "" : out.back().substr(0, why.size()), why) << args << " " << how << " " << bad;
        EXPECT_EQ(Entries("."), before) << args << " " << how << " " << bad;
      }
    }
}

// The scan reads its games from a pipe; once its outputs are open a folder
// takes tmpX.epd's place, so that tmpX.epd cannot be replaced at the end:
// tmp.pgn, put in place first, gets its old file back.
TEST(FailedRun, OutputsGoInPlaceAllOrNone) {
  InTempDir tmp;
  WriteFiles();
  std::filesystem::create_directory("in");
  ASSERT_EQ(mkfifo("in/games.pgn", 0600), 0);
  int raw = -1;
  std::thread run([&] { raw = std::system("exec '" KERV_BINARY "' -scan_pgn1 in/games.pgn >out.txt 2>&1"); });
  {
    std::ofstream games("in/games.pgn");
    games << ReadFile(KERV_TESTDATA_DIR "/book/games.pgn") << std::flush;
    for (int i = 0; i < 3000 && !std::filesystem::exists("tmpX.epd.new"); i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::filesystem::remove("tmpX.epd");
    std::filesystem::create_directories("tmpX.epd/x");
  }
  run.join();
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1);
  const auto out = Lines(ReadFile("out.txt"));
  EXPECT_EQ(out.empty() ? "" : out.back(), "can't write tmpX.epd");
  auto files = Entries(".");
  EXPECT_EQ(files["tmp.pgn"], "old tmp.pgn");
  EXPECT_EQ(files["tmpX.epd"], "/");
  EXPECT_EQ(files.size(), std::size(kOutputs) + 4);  // the inputs and test1.rc, nothing beside
}

// A link to the program's own output is written through, after what the
// program printed there; the lines it prints after stay.
TEST(ToolOutput, ALinkToTheStandardOutputIsWrittenInPlace) {
  InTempDir tmp;
  std::filesystem::create_symlink("/dev/stdout", "tmp.epd");
  const auto out = RunTool(tmp.dir, "-scan_pgn3 " + kGames);
  ASSERT_GE(out.size(), 3u);
  EXPECT_NE(out.front().find(" bm "), std::string::npos);
  EXPECT_EQ(out.back().rfind("games= 420, positions= ", 0), 0u) << out.back();
  EXPECT_TRUE(std::filesystem::is_symlink("tmp.epd"));
  EXPECT_EQ(Entries(".").size(), 2u);  // tmp.epd and tmpX.epd
}

// "quit" comes before the tuner's first pass: junk.epd, never drawn, stays.
TEST(ToolOutput, ASucceedingRunReplacesWhatItsLinksLeadTo) {
  const std::pair<std::string, std::string> cases[] = {{"-scan_pgn1 " + kGames, "tmp.pgn tmpX.epd "},
                                                       {"-mkbook " + kGames, "tmp_book.bin "},
                                                       {"-tune in.dat", "tune.log junk2.epd "}};
  for (const auto& [args, written] : cases) {
    InTempDir tmp;
    WriteFiles(true);
    RunTool(tmp.dir, args, "quit\n");
    std::string replaced;
    for (const std::string& out : kOutputs)
      replaced += !std::filesystem::is_symlink(out) ? out + " unlinked "
                  : ReadFile(out) != "old " + out   ? out + " "
                                                    : "";
    EXPECT_EQ(replaced, written) << args;
    EXPECT_EQ(Entries("files").size() + Entries(".").size(), 2 * std::size(kOutputs) + 4) << args;  // no other file
  }
}

// kerv.rc and the book go as every output goes: onto the program's own output
// after what is there, and a file its user may not write refused in one line,
// kept as it was.
TEST(ToolOutput, KervRcAndTheBookFollowTheRuleOfEveryOutput) {
  InTempDir tmp;
  std::filesystem::create_symlink("/dev/stdout", "kerv.rc");
  WriteFile("log.txt", "NOTES\n");
  EXPECT_EQ(std::system("exec '" KERV_BINARY "' -mkconfig >>log.txt"), 0);
  EXPECT_EQ(ReadFile("log.txt"), "NOTES\n");
  EXPECT_TRUE(std::filesystem::is_symlink("kerv.rc"));
  std::filesystem::remove("kerv.rc");

  // Root writes any file: the runs go as an ordinary user.
  const std::string user = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  std::filesystem::permissions(".", std::filesystem::perms::all);
  const std::pair<std::string, std::string> runs[] = {{"-mkbook " + kGames, "can't create tmp_book.bin"},
                                                      {"-mkconfig", "can't write kerv.rc"},
                                                      {"-scan_pgn2 " + kGames, "can't open tmp.epd"}};
  for (const auto& [args, refused] : runs) {
    const std::string name = refused.substr(refused.rfind(' ') + 1);
    WriteFile(name, "old " + name);
    std::filesystem::permissions(name, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    const int raw = std::system(("exec " + user + "'" KERV_BINARY "' " + args + " </dev/null >out.txt 2>&1").c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << args;
    const auto out = Lines(ReadFile("out.txt"));
    EXPECT_EQ(out.empty() ? "" : out.back(), refused);
    EXPECT_EQ(ReadFile(name), "old " + name);
  }
}

#ifndef KERV_SANITIZED  // the watch is loaded before the C library, as a sanitizer would be
// After each rename of a run every output's name is looked at: none is ever
// missing, whether the run puts them all in place or, one refused, none.
TEST(ToolOutput, NamesStayWhileOutputsGoInPlace) {
  const std::pair<std::string, std::string> runs[] = {{"-scan_pgn1 " + kGames, "tmp.pgn tmpX.epd"},
                                                      {"-tune in.dat", "tune.log junk2.epd junk.epd"}};
  for (const auto& [args, outputs] : runs) {
    std::vector<std::string> refusals = {""};  // none refused first
    std::istringstream names(outputs);
    for (std::string name; names >> name;) refusals.push_back(name);
    for (const std::string& refused : refusals) {
      InTempDir tmp;
      WriteFiles();
      const auto before = Entries(".");
      RunTool(tmp.dir, args, "", refused.empty() ? 0 : 1,
              "export LD_PRELOAD='" KERV_RENAME_WATCH "' RENAME_WATCH='" + outputs +
                  "' RENAME_WATCH_LOG=watch.txt RENAME_FAIL='" + refused + "';");
      EXPECT_EQ(ReadFile("watch.txt"), "") << args << " " << refused;
      if (!refused.empty()) {
        EXPECT_EQ(Entries("."), before) << args << " " << refused;
      }
    }
  }
}

// The limit rises until the book is written. Below the first that lets the book
// writer start, the loader, the C++ runtime or the start-up refuses the program;
// above it every allocation that fails costs one line, status 1, the old book
// kept. A line longer than memory costs every tool that one line too.
TEST(FailedRun, OutOfMemoryCostsOneLineAndKeepsTheFiles) {
  InTempDir tmp;
  WriteFile("tmp_book.bin", "an older book");
  const auto before = Entries(".");
  int started = 0;
  for (int kb = 8192; kb < 100000; kb += 64) {
    const int raw = std::system(
        ("ulimit -v " + std::to_string(kb) + "; exec '" KERV_BINARY "' -hash 0 -mkbook " + kGames + " >out.txt 2>&1")
            .c_str());
    const auto out = Lines(ReadFile("out.txt"));
    if (WIFEXITED(raw) && WEXITSTATUS(raw) == 0) break;
    EXPECT_EQ(Entries("."), before) << kb;
    const bool began = !out.empty() && out[0].starts_with(" Creating file tmp_book.bin from games in ");
    EXPECT_TRUE(began ? WIFEXITED(raw) && WEXITSTATUS(raw) == 1 && out.size() == 3 &&
                            out[1].find_first_not_of('.') == std::string::npos &&
                            out[2] == "out of memory, tmp_book.bin not written"
                      : !started)
        << kb << " KB: " << ReadFile("out.txt");
    started += began;
  }
  EXPECT_TRUE(started >= 3 && ReadFile("tmp_book.bin").size() == 264 * 16) << started;

  WriteFile("huge.txt", std::string(64 << 20, 'x'));
  WriteFiles();
  const auto files = Entries(".");
  for (const std::string tool : {"-mktune", "-anepd", "-scan_pgn1", "-tune", "-mkbook"}) {
    const auto out = RunTool(tmp.dir, "-hash 0 " + tool + " huge.txt", "", 1, "ulimit -v 60000;");
    EXPECT_EQ(out.empty() ? "" : out.back(),
              tool == "-mkbook" ? "out of memory, tmp_book.bin not written" : "out of memory, nothing written");
    EXPECT_EQ(Entries("."), files) << tool;
  }
}
#endif
