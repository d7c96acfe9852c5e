#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tempdir.h"

namespace {

struct Result {
  int status;
  std::string out, err;
};

// Runs the program in its own temporary directory with the given input.
// `limit` is a shell prefix such as "ulimit -v 2000000;".
Result RunKerv(const std::string& dir, const std::string& args, const std::string& input = "",
               const std::string& limit = "") {
  WriteFile(dir + "/in.txt", input);
  const std::string cmd = "cd '" + dir + "' && (" + limit + " exec '" KERV_BINARY "' " + args +
                          " < in.txt > out.txt 2> err.txt)";
  const int raw = std::system(cmd.c_str());
  Result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(dir + "/out.txt"), ReadFile(dir + "/err.txt")};
  return r;
}

struct TempDir {
  std::string path = MakeTempDir();
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

TEST(Program, QuitEndsWithStatusZero) {
  TempDir d;
  EXPECT_EQ(RunKerv(d.path, "", "uci\nisready\nquit\n").status, 0);
  EXPECT_EQ(RunKerv(d.path, "-threads 4 -hash 1", "quit\n").status, 0);
}

TEST(Program, Bench2PrintsNothingAndEmptiesTheLog) {
  TempDir d;
  WriteFile(d.path + "/kerv.log", "stale line\n");
  const Result r = RunKerv(d.path, "-bench2");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  ASSERT_TRUE(std::filesystem::exists(d.path + "/kerv.log"));
  EXPECT_EQ(ReadFile(d.path + "/kerv.log"), "");
}

TEST(Program, MkconfigCreatesAnEmptyRcFile) {
  TempDir d;
  WriteFile(d.path + "/kerv.rc", "old setting\n");
  Result r = RunKerv(d.path, "-mkconfig");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  ASSERT_TRUE(std::filesystem::exists(d.path + "/kerv.rc"));
  EXPECT_EQ(std::filesystem::file_size(d.path + "/kerv.rc"), 0u);

  // Cannot be created: said, status 1.
  std::filesystem::remove(d.path + "/kerv.rc");
  std::filesystem::create_directories(d.path + "/kerv.rc/x");
  r = RunKerv(d.path, "-mkconfig");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "can't write kerv.rc\n");
}

TEST(Program, LogFolderIsLeftAloneAndTheRunGoesOn) {
  TempDir d;
  std::filesystem::create_directories(d.path + "/kerv.log");
  const Result r = RunKerv(d.path, "-log -bench2");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "kerv.log is a folder, left alone: no log\n");
  EXPECT_TRUE(std::filesystem::is_directory(d.path + "/kerv.log"));
}

// The log is emptied at start: a tool that would read it, by any name, is refused before that.
TEST(Program, ToolWhoseInputIsTheLogIsRefusedAndTheLogKept) {
  TempDir d;
  const std::string games = "[Event \"a\"]\n\n1. e4 e5 *\n";
  WriteFile(d.path + "/kerv.log", games);
  std::filesystem::create_symlink("kerv.log", d.path + "/link.pgn");
  const std::vector<std::string> inputs = {"-scan_pgn1 kerv.log", "-mkbook ./link.pgn", "-anepd " + d.path + "/kerv.log"};
  for (const std::string& input : inputs) {
    const Result r = RunKerv(d.path, "-log " + input);
    EXPECT_EQ(r.status, 1) << input;
    EXPECT_EQ(r.out, input.substr(input.find(' ') + 1) + " is also the output kerv.log, nothing done\n");
    EXPECT_EQ(ReadFile(d.path + "/kerv.log"), games) << input;
  }
}

TEST(Program, NpsPrintsTheRatingButDoesNotLogIt) {
  TempDir d;
  const Result r = RunKerv(d.path, "-log -nps 20000 -bench2");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Elo= 2436\n");
  EXPECT_EQ(ReadFile(d.path + "/kerv.log"), "");
}

TEST(Program, TableThatCannotBeAllocatedEndsWithStatusOneSilently) {
  TempDir d;
  // The same limit leaves room for a normal table.
  Result r = RunKerv(d.path, "-hash 64", "quit\n", "ulimit -v 2000000;");
  EXPECT_EQ(r.status, 0);
  r = RunKerv(d.path, "-hash 8192", "quit\n", "ulimit -v 2000000;");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

// A save that a file-size limit cuts short leaves tmp.pgn byte for byte; one
// onto a file whose last line has no line feed (as an editor may leave it)
// begins with one; every game saved loads whole and saves again whole.
TEST(Program, FailedSaveLeavesTmpPgnAsItWas) {
  TempDir d;
  const std::string limit = "trap '' XFSZ; ulimit -f 4;";  // in blocks of the shell's own size
  std::system(("cd '" + d.path + "' && (" + limit + " head -c 9000 /dev/zero > most)").c_str());
  const size_t most = std::filesystem::file_size(d.path + "/most");
  const std::string old = "[Event \"old\"]\n\n1. e4 {" + std::string(most - 80, 'c') + "} 1-0";
  WriteFile(d.path + "/tmp.pgn", old);
  const std::string game = "[Event \"Unknown\"]\n\ne4 e5 Nf3 Nc6 *\n\n";  // room for one
  std::string in = "e4\ne5\nNf3\nNc6\n";
  for (int i = 0; i < 4; i++) in += "save\n";
  Result r = RunKerv(d.path, "-hash 1 -c", in + "quit\n", limit);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("game saved to tmp.pgn\ncan't write tmp.pgn\ncan't write tmp.pgn\ncan't write tmp.pgn\n"),
            std::string::npos) << r.out;
  EXPECT_TRUE(ReadFile(d.path + "/tmp.pgn") == old + "\n" + game);

  r = RunKerv(d.path, "-hash 1 -c", "load tmp.pgn 2\nsave\nquit\n");
  EXPECT_NE(r.out.find("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -"), std::string::npos) << r.out;
  EXPECT_TRUE(ReadFile(d.path + "/tmp.pgn") == old + "\n" + game + game);
}

// A save through a link that fails keeps the link, and what it leads to is as
// it was: gone where the save would have made it, else byte for byte.
TEST(Program, FailedSaveThroughALinkKeepsTheLink) {
  TempDir d;
  std::filesystem::create_directory(d.path + "/sub");
  std::filesystem::create_symlink("sub/games.pgn", d.path + "/tmp.pgn");
  for (const bool there : {false, true}) {
    if (there) WriteFile(d.path + "/sub/games.pgn", "[Event \"old\"]\n\n1. d4 *\n");
    // The screen through a pipe, which no file-size limit stops.
    std::system(("cd '" + d.path + "' && (trap '' XFSZ; ulimit -f 0; printf 'e4\\ne5\\nsave\\nquit\\n' | exec '" KERV_BINARY
                 "' -hash 1 -c) | cat >out.txt").c_str());
    const std::string out = ReadFile(d.path + "/out.txt");
    EXPECT_NE(out.find("\ncan't write tmp.pgn\n"), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::is_symlink(d.path + "/tmp.pgn"));
    EXPECT_EQ(std::filesystem::exists(d.path + "/sub/games.pgn"), there);
  }
  EXPECT_EQ(ReadFile(d.path + "/sub/games.pgn"), "[Event \"old\"]\n\n1. d4 *\n");
}

#ifndef KERV_SANITIZED  // a sanitizer's address space is its own
namespace {

// test.epd and big.pgn, each with a line of 64 MB; the position with the id
// "small" comes before it or after it.
void WriteFilesLongerThanMemory(const std::string& dir, bool small_first) {
  const std::string huge = "8/8/8/8/8/8/8/K6k w - - c0 \"" + std::string(64 << 20, 'x') + "\";\n";
  const std::string small = "4k3/8/8/8/8/8/8/4K3 w - - id \"small\";\n";
  WriteFile(dir + "/test.epd", small_first ? small + huge : huge + small);
  WriteFile(dir + "/big.pgn", "[Event \"a\"]\n\n1. e4 e5\n{" + std::string(64 << 20, 'x') + "} 2. Nf3 *\n");
}

}  // namespace

// Commands short of memory, many more than the files a process may hold open,
// close what they opened: the save and the get after them work.
TEST(Program, ConsoleShortOfMemoryClosesItsFiles) {
  TempDir d;
  WriteFilesLongerThanMemory(d.path, true);
  std::string in;
  for (int i = 0; i < 12; i++) in += "get other\nload big.pgn\ntune king_safety test.epd\n";
  const Result r = RunKerv(d.path, "-hash 0 -c", in + "save\nget small\nquit\n", "ulimit -n 16; ulimit -v 60000;");
  EXPECT_EQ(r.status, 0);
  size_t failed = 0;
  for (size_t at = 0; (at = r.out.find("out of memory, game kept\n", at)) != std::string::npos; at++) failed++;
  EXPECT_EQ(failed, 36u);
  EXPECT_NE(r.out.find("game saved to tmp.pgn\n4k3/8/8/8/8/8/8/4K3 w - - id \"small\";\n"), std::string::npos);
}

// A line longer than memory holds costs get, load (after the moves before it
// are played) and tune one line each; the game stays as it was and the console
// reads on.
TEST(Program, ConsoleShortOfMemoryKeepsTheGame) {
  TempDir d;
  WriteFilesLongerThanMemory(d.path, false);
  const Result r = RunKerv(d.path, "-hash 0 -c", "d4\nget small\nload big.pgn\ntune king_safety test.epd\nbd\nundo\nquit\n",
                           "ulimit -v 60000;");
  EXPECT_EQ(r.status, 0);
  const std::string d4 = "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3\n";
  const std::string shown = r.out.substr(r.out.find("1. move d4\n"));
  std::string lines;
  std::istringstream in(shown);
  for (std::string l; std::getline(in, l);)
    if (l.find('/') != l.npos || l.starts_with("out of") || l.starts_with("load") || l.starts_with("tune file"))
      lines += l + "\n";
  EXPECT_EQ(lines, d4 + "out of memory, game kept\nloading big.pgn, tag \nout of memory, game kept\n" +
                       "tune file= test.epd\nout of memory, game kept\n" + d4 +
                       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n")
      << r.out;
}
#endif
